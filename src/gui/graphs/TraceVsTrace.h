#pragma once
// CTraceVsTrace: one trace of a recording against another, sample by sample, as one joined curve
// coloured by the relative time of the samples, over the stretch that the embedded analysis window
// chooses (whole file, visible screen or user times; it opens on the visible screen).
#include <valarray>

#include "graphs/TimeCurveDlg.h"

class cAnalWnd;
class CDataDoc;
class CTraceEdit;

class CTraceVsTrace : public CTimeCurveDlg {
    Q_OBJECT
public:
    explicit CTraceVsTrace(QWidget* parent = nullptr);

    void RetrieveData() override;
    void On3D() override;

    cAnalWnd* AnalWnd() const { return m_pAnalWnd; }
    CTraceEdit* XTraceEdit() const { return m_pXTrace; }
    CTraceEdit* YTraceEdit() const { return m_pYTrace; }
    int NumPoints() const { return int(m_X.size()); }
    const std::valarray<float>& XValues() const { return m_X; }
    const std::valarray<float>& YValues() const { return m_Y; }
    const std::valarray<COLORREF>& Colours() const { return m_Colours; }

protected:
    bool OnInitDialog() override;
    void OnGraphLButtonDown(CPoint) override {}

private:
    cAnalWnd* m_pAnalWnd = nullptr;
    CTraceEdit* m_pXTrace = nullptr;
    CTraceEdit* m_pYTrace = nullptr;
    int m_nStart = 0;   // first sample plotted
    std::valarray<float> m_X, m_Y;
    std::valarray<COLORREF> m_Colours;
};
