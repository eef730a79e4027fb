#pragma once
// CFitTimeConstBase: the base of the exponential-relaxation dialogs (the drift removal and the time
// constants after events). It shows a stretch of a trace (the display buffer) with the start and end
// levels, the fit region and the model curve, and below it ln |V - V(inf)| of the data and of the
// model against time; it holds the models (one or two exponentials, an error-function rise) with their
// parameters and held levels, runs the least-squares fit over the fit region, and gives the Bayesian
// information criterion of a fit. The derived dialog fills the display buffer (RetrieveData), sets the
// time zero and adds its own buttons to ButtonRow().
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "fitting/ExpFit.h"
#include "fitting/RelaxationFit.h"
#include "kit/DlgForm.h"
#include "kit/ExTooltipDialog.h"
#include "transforms/PreviewHost.h"

class CDataDoc;
class CEditEnter;
class IProgressLog;
class CSkelmora;
class CXYGraph;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QCheckBox;
class QPainter;
class QVBoxLayout;

// A fit end typed before the end of the averaging window that ends at it.
extern const char* const kFitEndAvgTooLongText;

class CFitTimeConstBase : public CExTooltipDialog, public CPreviewHost {
    Q_OBJECT
public:
    explicit CFitTimeConstBase(bool wholeTrace, QWidget* parent = nullptr);
    ~CFitTimeConstBase() override;

    // Reloads the display buffer from the document.
    virtual void RetrieveData() {}
    // Follows a change of the parameters or the model (the drift removal's BIC and preview).
    void UpdatePreview() override {}

    // Clears the fit's results and shows them.
    void ResetIterStuff();
    // The fit over the region with Escape and the progress; a failed fit puts the parameters back
    // and resets the results (the caller reports it). With log, its Skip and Cancel are read after
    // every iteration: a press stops the fit and is kept in m_nLogPress (1 Skip, 2 Cancel; else 0).
    SFitOutcome RunFit(bool interactive, IProgressLog* log = nullptr);
    double CalcBIC() const;
    SExpFitBuffer Buffer() const;
    double SampleInterval() const;

    // The upper display drawn into rect of a painter (the screen, the clipboard's pictures, files).
    void DrawFitArea(QPainter& painter, const QRect& rect);
    // The semilog graph rebuilt from the display buffer (its limits fitted to the data once), and its
    // model curves (with the peeled slow component of two exponentials) from the parameters.
    void UpdateLogGraph();
    // The semilog graph's axes and scaling as the window opens.
    void ResetLogAxes();
    void UpdateLogFit();
    // A choice of a display's copy menu (0: the button itself); lower: the semilog display.
    void OnCopyDisplay(bool lower, int id);

    // Dragging the lines of the upper display: mode 1 V(0), 2 V(inf), 3 fit start, 4 fit end, 5 and 6
    // the averaging marks at the start and the end. Points are the display's own coordinates.
    enum EDrag { DragNone = 0, DragV0, DragVinf, DragFitStart, DragFitEnd, DragAvgStart, DragAvgEnd };
    EDrag HitTest(const QPoint& p) const;
    void OnDragPress(const QPoint& p);
    void OnDragMove(const QPoint& p);
    void OnDragRelease(const QPoint& p);
    EDrag DragMode() const { return m_Drag; }
    // The display's mapping as last drawn: a level to y, a time from the zero to x, and back.
    int LevelToY(double v) const;
    double YToLevel(int y) const;
    int TimeToX(double t) const;

    CDataDoc* m_pDoc = nullptr;
    CSkelmora* m_pView = nullptr;
    bool m_bWholeTrace = false;
    int m_Trace = 1;   // one-based, as shown
    std::vector<float> m_Waveform;
    double m_DisplayStart = 0.0;   // ms of the first buffer sample from the time zero
    SExpParams m_Params;
    SExpFitSettings m_Fit;
    SFitState m_State;
    float m_Wt1 = 0.3f;
    int m_bMarks = 1;
    bool m_bStopped = false;    // the last fit was ended by Escape
    int m_nLogPress = 0;        // the log's press that ended the last fit
    float m_FitEndAvg = 0.0f;   // ms averaged before the fit end for V(inf) (drift removal)
    // The averaging marks at the start and end of a stretch after an event (null: none).
    SRelaxationGuess* m_pAveraging = nullptr;

    CEditEnter *m_pTrace = nullptr, *m_pV0 = nullptr, *m_pVinf = nullptr, *m_pTau0 = nullptr, *m_pTau1 = nullptr,
               *m_pWt0 = nullptr, *m_pSD = nullptr, *m_pFitStart = nullptr, *m_pFitEnd = nullptr, *m_pStep = nullptr,
               *m_pMaxIter = nullptr, *m_pConv = nullptr;
    QLabel *m_pWt1 = nullptr, *m_pIterDone = nullptr, *m_pRms = nullptr, *m_pDelta = nullptr, *m_pPValue = nullptr,
           *m_pBIC = nullptr;
    std::array<QRadioButton*, 3> m_pModel{};
    QCheckBox *m_pFixV0 = nullptr, *m_pFixVinf = nullptr, *m_pMarksCheck = nullptr;
    QWidget* m_pFitArea = nullptr;
    CXYGraph* m_pLogGraph = nullptr;
    // The semilog graph's series: time, ln of the data's and of the model's distance from V(inf);
    // the same for the slow component left when the fast one is taken away.
    std::vector<float> m_LogX, m_LogY, m_LogFit, m_PeelX, m_PeelY, m_PeelFit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The layout below the displays, where derived dialogs add their boxes, and the row of buttons.
    QVBoxLayout* Controls() const { return m_pControls; }
    QHBoxLayout* ButtonRow() const { return m_pButtons; }
    void EnableModelEdits();
    void Redraw();

    CFormExchange m_Form;

private:
    void OnModelClicked(int model);
    void OnParamEdited();
    void OnFitEndEdited();
    void ShowResults();

    // The geometry of the upper display as last drawn.
    void MapDisplay(const QRect& full);
    int IndexToX(double i) const;

    QVBoxLayout* m_pControls = nullptr;
    QHBoxLayout* m_pButtons = nullptr;
    bool m_bFitting = false;
    QRect m_Area;   // the drawing rectangle inside the frame
    double m_DispMin = -1.0, m_DispMax = 1.0, m_XScale = 1.0;
    EDrag m_Drag = DragNone;
    QPoint m_DragPos;
};
