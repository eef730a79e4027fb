#pragma once
// CEventGraph: the modeless "2-D Scatter Graph" of event measures. One point per channel-1 event
// of the analysis region, placed by the X and Y measures and drawn in the event's colour; the
// points shown can be limited to tagged or untagged events. The selected points' events can be
// deleted, kept alone ("Crop"), tagged, copied to another channel or coloured; all points can be
// clustered and the channel split by colour. A click goes to the point's event, writes its values
// to the measurement read-out, picks its colour or recolours every event of that colour; a robust
// polynomial or LOWESS trend line can be drawn over the points. Event analyse > 2-D scatter graph
// opens it.
#include <vector>

#include "events/analysis/EventAnalRgnGraphBase.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CEvParamCombo;
class CEventChanEdit;
class CEventGraphMeasure;
class CEventGraphTrendline;
class QComboBox;
class QLabel;
class QSpinBox;

class CEventGraph : public CEventAnalRgnGraphBase {
    Q_OBJECT
public:
    explicit CEventGraph(QWidget* parent = nullptr);
    ~CEventGraph() override;

    // The measures offered on both axes, in combo order.
    static const std::vector<int>& OfferedParams();

    void RetrieveData(int reason) override;
    void OnSelXParam();
    void OnSelYParam();
    void OnSelShow();
    void OnSelOnClick();
    void OnBnClickedTrendline();
    void OnBnClickedSel();
    void OnBnClickedZoom();
    void OnBnClickedDelete();
    void OnBnClickedCrop();
    void OnBnClickedTag();
    void OnBnClickedCopyTo();
    void OnBnClickedColour();
    void OnBnClickedCluster();
    void OnBnClickedPartition();
    void OnBnClickedVCursor();
    void OnBnClickedHCursor();
    void OnGraphClick(CPoint p);
    void DisableSelControls();
    // The trend line refitted after the axes changed (only when it fits the visible points).
    void TrendlineRefresh();
    // The trend-line window closes: its box is cleared.
    void TrendlineClosed();
    void MeasureClosed();

    const std::vector<float>& XValues() const { return m_XValues; }
    const std::vector<float>& YValues() const { return m_YValues; }
    const std::vector<COLORREF>& PointColours() const { return m_Colours; }
    CEvParamCombo* XCombo() const { return m_pXCombo; }
    CEvParamCombo* YCombo() const { return m_pYCombo; }
    QComboBox* ShowCombo() const { return m_pShow; }
    QComboBox* OnClickCombo() const { return m_pOnClick; }
    QCheckBox* TrendlineCheck() const { return m_pTrendCheck; }
    QPushButton* Button(const QString& text) const;
    QLineEdit* NumPointsEdit() const { return m_pNumPoints; }
    CEventChanEdit* TargetChanEdit() const { return m_pTargetEdit; }
    CEventGraphMeasure* MeasureWindow() const { return m_pMeasure; }
    CEventGraphTrendline* TrendlineWindow() const { return m_pTrendline; }
    QString Caption() const { return m_Caption; }

    int m_XParam = 4;
    int m_YParam = 8;
    int m_Show = 0;
    int m_OnClick = 0;
    int m_LastOnClick = 0;
    int m_bTrendline = 0;
    int m_TargetChan = 2;
    COLORREF m_TargetColour = 0x0000FF;
    COLORREF m_RangeMarkColour = 0xC000C0;
    float m_VCursorPos = 0.0f;
    float m_HCursorPos = 0.0f;
    int m_bVCursor = 0;
    int m_bHCursor = 0;

protected:
    bool ShowsMeasureIn(int lo, int hi) const override
    {
        return (m_XParam >= lo && m_XParam <= hi) || (m_YParam >= lo && m_YParam <= hi);
    }
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowCaption(const QString& caption);
    void SetValidRangeMark();
    // The selected points (ascending); empty after the message when there are none.
    std::vector<int> Selection(const char* noneText, int icon);
    // The common end of an edit: history, windows refreshed, the selection cancelled when the
    // option says so.
    void AfterEdit(const std::string& history, bool retrieve);
    void OnParamChanged(int axis);

    std::vector<float> m_XValues, m_YValues;
    std::vector<int> m_Tags;
    std::vector<COLORREF> m_Colours;
    QString m_Caption;
    bool m_bNoRetrieve = false;

    CEventGraphMeasure* m_pMeasure = nullptr;
    CEventGraphTrendline* m_pTrendline = nullptr;
    CEvParamCombo* m_pXCombo = nullptr;
    CEvParamCombo* m_pYCombo = nullptr;
    QComboBox* m_pShow = nullptr;
    QComboBox* m_pOnClick = nullptr;
    QCheckBox* m_pTrendCheck = nullptr;
    QLineEdit* m_pNumPoints = nullptr;
    CEventChanEdit* m_pTargetEdit = nullptr;
    CClrButton* m_pTargetColour = nullptr;
    CClrButton* m_pRangeColour = nullptr;
    QLabel* m_pRangeLabel = nullptr;
    QCheckBox* m_pVCheck = nullptr;
    QCheckBox* m_pHCheck = nullptr;
    QLineEdit* m_pVPos = nullptr;
    QLineEdit* m_pHPos = nullptr;
    QLabel* m_pGapsNote = nullptr;
    std::vector<QPushButton*> m_SelButtons;   // Del, Crop, Copy to, Tag, Colour
};
