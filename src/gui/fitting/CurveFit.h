#pragma once
// CCurveFit ("Curve Fit", Analyse > Non-linear curve fit): fits an equation in t with parameters a to
// h to one trace of the active view, between its first two vertical cursors or across the visible
// window, by least squares. It draws the data and the curve, tests the equation at a time, can add
// test noise to the loaded values, reverts or resets the parameters, shows the fit's report, and
// subtracts the fitted curve from the trace into a new data file. Modeless; it follows the active
// view and reloads when the view's window, display or cursors change.
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fitting/LeastSquaresFit.h"
#include "kit/DlgForm.h"
#include "kit/ExTooltipDialog.h"
#include "view/AnalysisWindowHub.h"

class CEditEnter;
class CSkelmora;
class QCheckBox;
class QPainter;
class QPoint;
class QRect;
class QLabel;
class QPushButton;
class QWidget;
namespace numerics {
class EquationParser;
}   // namespace numerics

extern const char* const kCurveFitNeedsViewText;      // "Curve fitting requires an active view."
extern const char* const kCurveFitTooFewPointsText;   // string 149

class CCurveFit : public CExTooltipDialog, public IAnalysisWindow {
    Q_OBJECT
public:
    explicit CCurveFit(QWidget* parent = nullptr);
    ~CCurveFit() override;

    // The region of the active view, read again (with new test noise).
    void LoadData();
    void RefreshData();
    void CheckChangeView();
    void OnCurveFit();
    void OnDetails();
    void OnTestCalc();
    void OnSetParamsToOne();
    void OnRevert();
    void OnSubtract();
    void OnEquationChanged();
    void OnParamChanged();
    void OnTraceChanged();
    void OnNoiseChanged();

    void ViewActivated(ITraceView* view) override;
    void ViewChangedHorzDisp(ITraceView* view) override;
    void ViewChangedVertDisp(ITraceView* view) override;
    void CursorsChanged(ITraceView* view) override;

    // The equation's value at t with the current parameters (NaN after a parser error, shown).
    double EvaluateAt(double t);
    const std::vector<float>& Data() const { return m_Data; }
    int RegionStart() const { return m_RegionStart; }
    const SFitState& FitState() const { return m_State; }
    // The data and the curve drawn into rect of a painter (the screen, the clipboard's pictures, files).
    void DrawGraph(QPainter& painter, const QRect& rect);
    // "fit\tdata\n", then the curve's value and the datum of every point; empty (said why) without a view.
    std::string GetGraphDataText();
    // A choice of the "Copy" menu (0: the button itself).
    void OnCopyMenu(int id);
    // The trace spin's step.
    void OnTraceSpin(int delta);
    void OnTestTChanged();
    // The mouse readout: the time and value at a point of the graph area; empty outside it.
    void ShowMousePos(const QPoint& pos);

    // Settings and results (the controls' members).
    double m_DataSD = 1.0;
    float m_NoiseSD = 0.0f;
    std::string m_Equation = "a + b * t";
    int m_MaxIter = 10;
    double m_StepSize = 1.0;
    double m_ConvCrit = 0.001;
    int m_Trace = 1;   // one-based
    std::array<double, 8> m_Params{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<double, 8> m_Revert{1, 1, 1, 1, 1, 1, 1, 1};
    double m_TestT = 0.0;
    int m_bWriteNewFile = 1;
    int m_bAddTrace = 1;
    int m_NumParams = 1;

    CEditEnter* m_pEquation = nullptr;
    std::array<CEditEnter*, 8> m_pParams{};
    CEditEnter *m_pDataSD = nullptr, *m_pNoise = nullptr, *m_pMaxIter = nullptr, *m_pStep = nullptr, *m_pConv = nullptr,
               *m_pTrace = nullptr, *m_pTestT = nullptr;
    QLabel *m_pIterDone = nullptr, *m_pRms = nullptr, *m_pPValue = nullptr, *m_pDelta = nullptr,
           *m_pTestResult = nullptr, *m_pResidSD = nullptr, *m_pBIC = nullptr, *m_pNumPoints = nullptr,
           *m_pEscNote = nullptr, *m_pMouseX = nullptr, *m_pMouseY = nullptr;
    QCheckBox *m_pWriteNew = nullptr, *m_pAddTrace = nullptr;
    QWidget* m_pGraph = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ShowResults();
    void ResetIterStuff();
    bool RegionOfView(CSkelmora& view, int& start, int& n) const;
    void ParamsToParser();

    CFormExchange m_Form;
    CSkelmora* m_pView = nullptr;
    std::unique_ptr<numerics::EquationParser> m_pParser;
    std::vector<float> m_Data;
    int m_RegionStart = 0;
    int m_NumTraces = 1;
    double m_GraphMax = 1.0, m_GraphMin = 0.0;   // the graph's vertical range as last drawn
    SFitState m_State;
    bool m_bFitting = false;
    bool m_bStop = false;
};
