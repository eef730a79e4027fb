#pragma once
// CEventMultiChanPattern ("Event Multi-Channel Latency Analysis"): for every event of a base channel
// in the analysis region, the latency to the nearest event of each dependent channel, shown as a
// heat plot with one row per dependent channel (marks coloured by how many fall on the same pixel),
// exported as text and handed to the 3-D scatter and clustering dialog, whose cluster colours go to
// the base channel's events.
#include <vector>

#include "events/analysis/EventAnalRgnBase.h"
#include "platform/GdiTypes.h"

class CEventChanListEdit;
class CGraphCopyButton;
class QCheckBox;
class QLineEdit;
class QPainter;
class QRadioButton;

class CEventMultiChanPattern : public CEventAnalRgnBase {
    Q_OBJECT
public:
    explicit CEventMultiChanPattern(QWidget* parent = nullptr);
    ~CEventMultiChanPattern() override;

    void RetrieveData(int reason) override;
    void Analyse();
    void OnChannelsChanged();
    void OnBnClickedAutoscale();
    void OnBnClicked3D();
    void OnBnClickedCopy(int id);
    // The heat plot into any painter over the plot widget's rectangle.
    void DrawGraph(QPainter& dc);
    std::string GetDataAsText() const;
    // Magnifies the time axis to the pixels left..right of the plot widget.
    void MagnifyTo(int left, int right);

    int GetNumBaseEvents() const;
    const std::vector<std::vector<float>>& Latencies() const { return m_Latencies; }
    int DisplayCount() const { return m_nDisplayed; }
    QWidget* PlotWidget() const { return m_pPlot; }
    CEventChanListEdit* ThreeDListEdit() const { return m_p3DList; }
    QCheckBox* AutoscaleCheck() const { return m_pAutoscale; }
    QRadioButton* DisplayRadio(int i) const { return m_pDisplay[i]; }
    QRadioButton* ValuesRadio(int i) const { return m_pValues[i]; }
    // The plot's time axis in pixels of the plot widget.
    int AxisLeft() const;
    int AxisRight() const;

    double m_Earliest = -50.0, m_Latest = 50.0;
    int m_bAutoscale = 1;
    int m_nValues = 0;        // to the 3-D dialog: 0 the latencies, 1 their principal components
    int m_nDisplayType = 0;   // 0 heat plot (a row per channel), 1 overlap heat (one row), 2 histogram
    static constexpr int kHistogramBins = 50;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void reject() override;
    // A new base channel leaves the dependent channels as they were.
    void OnEventChanChanged(int id, int chan) override;

private:
    void WriteColours(const std::vector<COLORREF>& colours);
    void OnRangeEdited();
    // The marks of the heat plots and the bars of the histogram, over rows from top of height h.
    void DrawMarks(QPainter& dc, const std::vector<int>& offsets, int top, int half, double s, int left, int right);
    void DrawHistograms(QPainter& dc, const std::vector<int>& offsets, float h, int top, double s, int left, int right);

    std::vector<int> m_Dependents;
    std::vector<std::vector<float>> m_Latencies;
    std::vector<int> m_BaseEvents;          // channel indices of the region's base events
    std::vector<COLORREF> m_SavedColours;   // every event of the base channel
    int m_nDisplayed = 0;
    QWidget* m_pPlot = nullptr;
    CEventChanListEdit* m_p3DList = nullptr;
    QCheckBox* m_pAutoscale = nullptr;
    QLineEdit* m_pEarliestEdit = nullptr;
    QLineEdit* m_pLatestEdit = nullptr;
    QLineEdit* m_pCount = nullptr;
    QPushButton* m_pMagnify = nullptr;
    QRadioButton* m_pDisplay[3] = {};
    QRadioButton* m_pValues[2] = {};
    CGraphCopyButton* m_pCopy = nullptr;
    bool m_bMagnifying = false;
};
