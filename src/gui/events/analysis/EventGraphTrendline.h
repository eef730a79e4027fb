#pragma once
// The two companion windows of the 2-D scatter graph of event measures: CEventGraphMeasure, the
// "Results" window into which a click in "Measure" mode writes the document's title and the clicked
// point's x and y; and CEventGraphTrendline, the "Trendline/Smooth" window that fits a robust
// polynomial or a robust local smooth (LOWESS) to the points and draws it over them, with a text
// copy of the fit.
#include <QDialog>

#include "events/analysis/EventGraphOps.h"
#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CEditEnter;
class CEventGraph;
class QCheckBox;
class QPlainTextEdit;
class QRadioButton;

class CEventGraphMeasure : public QDialog {
    Q_OBJECT
public:
    explicit CEventGraphMeasure(CEventGraph* owner);

    void AddPoint(const QString& title, float x, float y);
    void OnClear();
    QString Text() const { return m_Text; }

protected:
    void reject() override;

private:
    CEventGraph* m_pOwner;
    QString m_Text;
    QPlainTextEdit* m_pEdit = nullptr;
};

class CEventGraphTrendline : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventGraphTrendline(CEventGraph* owner);
    ~CEventGraphTrendline() override;

    // Fits the owner's points and draws the fit (polyline 0, or series 1 for the smooth).
    void Fit();
    // The axes changed: refits when only the visible points are fitted.
    void OnGraphRescaled();
    // "Copy text": the table of the fit over the owner's points (also to the clipboard).
    QString CopyText();
    void SetOperation(int op);

    int m_nDegree = 2;
    int m_nHalfWindow = 3;
    int m_nOperation = 0;
    int m_nRobustIter = 3;
    int m_nLineSize = 1;
    COLORREF m_Colour = 0x0000FF;
    double m_OutlierThresh = 6.0;
    int m_bOnlyVisible = 0;
    int m_bFitDataOnly = 0;
    QString m_Coefficients;
    SEventTrendline m_Fit;

    CEditEnter* m_pDegree = nullptr;
    CEditEnter* m_pHalfWindow = nullptr;
    CEditEnter* m_pIter = nullptr;
    CEditEnter* m_pThresh = nullptr;
    CEditEnter* m_pSize = nullptr;
    QRadioButton* m_pOp[2] = {};
    QCheckBox* m_pOnlyVisible = nullptr;
    QCheckBox* m_pFitOnly = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void reject() override;

private:
    void RemoveFit();

    CEventGraph* m_pOwner;
    QPlainTextEdit* m_pCoeffs = nullptr;
    CClrButton* m_pColourBtn = nullptr;
};
