#pragma once
// CRasterPlot: the raster graph: one row per trial (0 at the bottom), and in each row a short tick
// at the latency of every event of that trial, in the event's colour. Trial numbers label the y
// axis. The user outlines events with the graph's selection and the owner reads back which lie
// inside. When the user edits an x limit the owner is asked for new trials (NeedData).
//
// How an analysis shows a raster:
//     auto* raster = new CRasterPlot(dialog);
//     raster->SetAxes(-50, 200, 0, 1, "Latency (ms)", "");
//     raster->SetTrials(trials);                          // std::vector<std::vector<RasterEvent>>
//     connect(raster, &CRasterPlot::NeedData, dialog, [=] { raster->SetTrials(Rebuild()); });
#include <array>
#include <utility>
#include <vector>

#include "graphs/Graph.h"
#include "graphs/RasterLayout.h"

class QLabel;

class CRasterPlot : public CGraph {
    Q_OBJECT
public:
    explicit CRasterPlot(QWidget* parent = nullptr);

    void SetTrials(const std::vector<std::vector<RasterEvent>>& trials);
    std::vector<std::vector<RasterEvent>> GetTrials() const { return m_Trials; }
    void ClearTrials();
    void SetTickWidth(int width);
    void SetShowZeroLine(bool show);
    // (trial index, event id) of the events inside the selection outline.
    std::vector<std::pair<int, int>> GetSelectedEvents();
    // The label texts shown beside the y axis (empty for a hidden label), for the owner and tests.
    std::vector<QString> GetTrialLabelTexts() const;

    bool CopyDataToClipboard() override { return false; }
    void DrawGraph(QPainter& dc) override;
    void AutoScaleY() override {}
    void SetAutoScaleX(int, int) override {}

signals:
    // The x window was edited: the owner rebuilds the trials for it (sent).
    void NeedData(CRasterPlot* raster);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void OnEditLostFocus(int id) override;

private:
    void UpdateLabels();
    void PlaceLabels();
    // The pixel of an event's tick foot (x, base y) in trial t.
    std::pair<int, int> EventPixel(int t, float latency) const;
    void CollectSelection();

    std::vector<std::vector<RasterEvent>> m_Trials;
    QLabel* m_pCaption;
    std::array<QLabel*, 10> m_pLabels{};
    std::array<int, 10> m_nLabelTrials{};
    int m_nTickWidth = 1;
    int m_bShowZeroLine = 1;
    std::vector<std::pair<int, int>> m_Selected;
};
