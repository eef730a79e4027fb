#pragma once
// CCurveFitGen ("Non_Linear Curve Fit", Analyse (external data) > Curve fit): fits an equation
// y = f(x; a .. h) the user types to XY points from outside any recording (pasted, loaded or dropped)
// by least squares, draws the fitted values (or a continuous curve) over the points, and shows the
// fit's report.
#include <array>
#include <string>
#include <vector>

#include "fitting/LeastSquaresFit.h"
#include "graphs/XYGraphDlgBase.h"
#include "kit/DlgForm.h"

class CClrButton;
class CEditEnter;
class QCheckBox;
class QLabel;
namespace numerics {
class EquationParser;
}   // namespace numerics

class CCurveFitGen : public CXYGraphDlgBase {
    Q_OBJECT
public:
    explicit CCurveFitGen(QWidget* parent = nullptr);
    ~CCurveFitGen() override;

    void OnCurveFit();
    void OnEquationChanged();
    void OnRevert();
    void OnSetParamsToOne();
    void OnTestCalc();
    void ShowFitCurve();
    double CalcBIC();

    void OnBnClickedPaste() override;
    void OnBnClickedLoad() override;
    void OnDropFiles(const QStringList& paths) override;
    // "Sort": the points by ascending x, then the fitted values again.
    void OnBnClickedSort() override;

    // The continuous curve's colour button.
    void OnFitCurveColour();

    const SFitState& FitState() const { return m_State; }
    const std::vector<double>& FittedY() const { return m_YFit; }

    std::string m_Equation = "a + x";
    std::array<double, 8> m_Params{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<double, 8> m_Saved{1, 1, 1, 1, 1, 1, 1, 1};
    double m_DataSD = 1.0;
    int m_MaxIter = 10;
    double m_StepSize = 1.0;
    double m_ConvCrit = 0.001;
    double m_TestX = 0.0;
    int m_bContinuous = 0;
    int m_NumParams = 1;
    COLORREF m_FitCurveColour = 0xFF00FF;   // magenta

    CEditEnter* m_pEquation = nullptr;
    std::array<CEditEnter*, 8> m_pParams{};
    CEditEnter *m_pDataSD = nullptr, *m_pMaxIter = nullptr, *m_pStep = nullptr, *m_pConv = nullptr, *m_pTestX = nullptr;
    QLabel *m_pIterDone = nullptr, *m_pRms = nullptr, *m_pDelta = nullptr, *m_pPValue = nullptr, *m_pBIC = nullptr,
           *m_pResidSD = nullptr, *m_pTestY = nullptr;
    QCheckBox* m_pContinuous = nullptr;
    CClrButton* m_pFitCurveColour = nullptr;

protected:
    // The fitted values of the first point (0, 0) and their criterion.
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The base's colour button colours the fitted values only.
    void OnBnClickedColour() override;

private:
    void AfterLoad(bool loaded);
    void ResetFitResults();
    void ShowResults();
    void ShowResidualSD();
    double Evaluate(double x);

    CFormExchange m_Form;
    std::unique_ptr<numerics::EquationParser> m_pParser;
    SFitState m_State;
    std::vector<double> m_CurveX, m_CurveY;   // the continuous curve
};
