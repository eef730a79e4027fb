#pragma once
// The circular plot: a histogram wrapped round a circle as a rose diagram, one wedge per bin with
// its length proportional to the bin's count. CCircPlotWnd draws it; CCircularPlot is the modeless
// "Circular Plot" dialog that holds it with a Copy menu. The histogram windows open it with their
// "Show circular plot" button and close it through the same button (the dialog's Close asks them).
#include <QWidget>
#include <functional>
#include <string>
#include <valarray>

#include "kit/ResizableDlg.h"

class CGraphCopyButton;
class QPainter;

class CCircPlotWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCircPlotWnd(QWidget* parent = nullptr);

    // cycles: start and end are in cycles (0 to 1 is one turn) and the bins sit at their own
    // angles; otherwise the bins fill the whole circle.
    void SetData(float start, float end, const std::valarray<float>& counts, bool cycles);
    // The count drawn at the full radius; a negative value takes the largest count at the next
    // drawing (kept until set again).
    void SetScaleMax(float scaleMax);
    void ClearData();
    std::string GetDataAsText() const;
    float GetScaleMax() const { return m_ScaleMax; }
    const std::valarray<float>& GetCounts() const { return m_Counts; }

    // Records the drawing as a vector picture: on the clipboard with an empty path, else into it.
    bool CopyAsMetafile(const QString& path);
    virtual void DrawPlot(QPainter& dc, bool picture = false);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::valarray<float> m_Counts;
    float m_Start = 0.0f;
    float m_End = 1.0f;
    float m_ScaleMax = -1.0f;
    bool m_bCycles = false;
};

class CCircularPlot : public CResizableDlg {
    Q_OBJECT
public:
    explicit CCircularPlot(QWidget* parent = nullptr);

    void SetPlotData(float start, float end, const std::valarray<float>& counts, bool cycles)
    {
        m_pPlot->SetData(start, end, counts, cycles);
    }
    void SetScaleMax(float scaleMax) { m_pPlot->SetScaleMax(scaleMax); }
    void ClearData() { m_pPlot->ClearData(); }
    CCircPlotWnd* Plot() const { return m_pPlot; }
    CGraphCopyButton* CopyButton() const { return m_pCopy; }
    // Close asks the owner to close the plot (its open-or-close handler); without one it closes.
    void SetCloseHandler(std::function<void()> handler) { m_OnClose = std::move(handler); }
    // Close: the owner's handler, else closes.
    void reject() override;
    // A copy-menu choice (0: the button itself, a bitmap).
    void OnCopy(int id);

protected:
    bool OnInitDialog() override;

private:
    CCircPlotWnd* m_pPlot = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    std::function<void()> m_OnClose;
};
