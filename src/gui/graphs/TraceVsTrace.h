#pragma once
// CTraceVsTrace: one trace of a recording against another, sample by sample, as one joined curve
// coloured by the relative time of the samples, over the stretch that the embedded analysis window
// chooses (whole file, visible screen or user times; it opens on the visible screen).
#include <valarray>

#include "graphs/Base2DSelGraphDlg.h"
#include "platform/GdiTypes.h"

class cAnalWnd;
class CDataDoc;
class CTraceEdit;
class QCheckBox;
class QPushButton;

class CTraceVsTrace : public CBase2DSelGraphDlg {
    Q_OBJECT
public:
    explicit CTraceVsTrace(QWidget* parent = nullptr);

    void SetDocument(CDataDoc* doc) { m_pDoc = doc; }
    void RetrieveData() override;

    cAnalWnd* AnalWnd() const { return m_pAnalWnd; }
    CTraceEdit* XTraceEdit() const { return m_pXTrace; }
    CTraceEdit* YTraceEdit() const { return m_pYTrace; }
    int NumPoints() const { return int(m_X.size()); }
    const std::valarray<float>& XValues() const { return m_X; }
    const std::valarray<float>& YValues() const { return m_Y; }
    const std::valarray<COLORREF>& Colours() const { return m_Colours; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnGraphLButtonDown(CPoint) override {}

private:
    void OnColourTable();

    CDataDoc* m_pDoc = nullptr;
    int m_bColourByTime = 1;
    cAnalWnd* m_pAnalWnd = nullptr;
    CTraceEdit* m_pXTrace = nullptr;
    CTraceEdit* m_pYTrace = nullptr;
    QCheckBox* m_pColourCheck = nullptr;
    QPushButton* m_pColTable = nullptr;
    QPushButton* m_pHorzMag = nullptr;
    QPushButton* m_pVertMag = nullptr;
    std::valarray<float> m_X, m_Y;
    std::valarray<COLORREF> m_Colours;
};
