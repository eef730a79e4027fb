/*
 * Lets the user fit a single-exponential, double-exponential or error-function curve to one trace,
 * by typing values, by dragging lines over the drawn waveform, or by running the iterative fit.
 * Typed values pass through UpdateData into the parameter and fit members; edits and drags that
 * change them then clear the old fit results and refresh the views that depend on them. The upper
 * area plots the waveform with the model, and the lower graph plots logarithms of distances from
 * V(inf). Painting calls MapDisplay first, and that sets the pixel mapping which hit testing and
 * dragging read afterwards, so the mouse code works with the geometry of the last drawing.
 */
#include "fitting/FitTimeConstBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "app/NumberText.h"
#include "doc/DataDoc.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/XYGraph.h"
#include "kit/EditEnter.h"
#include "kit/TypedEntry.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

// Shown when a typed fit end is smaller than the averaging window that has to fit before it.
const char* const kFitEndAvgTooLongText = "The time to average is greater than the fit region. Resetting.";

namespace {

// A drawing area that its dialog paints.
class CFitTimeConstArea : public QWidget {
public:
    explicit CFitTimeConstArea(CFitTimeConstBase& dlg) : QWidget(&dlg), m_Dlg(dlg)
    {
        setMinimumSize(420, 100);   // with the semilog graph the whole dialog fits a screen 800 pixels high
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) m_Dlg.OnDragPress(e->position().toPoint());
    }
    // Qt sends moves only while a button is held unless mouse tracking is turned on, and
    // OnDragMove ignores them until a press has picked a line.
    void mouseMoveEvent(QMouseEvent* e) override { m_Dlg.OnDragMove(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) m_Dlg.OnDragRelease(e->position().toPoint());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_Dlg.DrawFitArea(painter, rect());
    }

private:
    // The area is a child widget of this dialog, so the reference stays valid for as long as the
    // area can receive events.
    CFitTimeConstBase& m_Dlg;
};

QString FitNum(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

}   // namespace

// Builds the two drawing areas, the three parameter groups and their handlers. The rows given to
// m_Form tie each entry to a member together with its allowed range, and DoDataExchange later
// moves all of them in one run. The model radios and the result labels are not tied to members
// here, so DoDataExchange handles them by hand.
CFitTimeConstBase::CFitTimeConstBase(bool wholeTrace, QWidget* parent)
    : CExTooltipDialog(parent), m_bWholeTrace(wholeTrace)
{
    auto* top = new QVBoxLayout(this);
    m_pFitArea = new CFitTimeConstArea(*this);
    // The semilog graph: ln |V - V(inf)| of the data and of the model against the time from the zero.
    m_pLogGraph = new CXYGraph(this);
    m_pLogGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pLogGraph->setMinimumSize(420, 125);
    ResetLogAxes();
    top->addWidget(m_pFitArea, 2);
    top->addWidget(m_pLogGraph, 1);

    auto edit = [](QWidget* p) { return new CEditEnter(p); };
    auto label = [](QWidget* p) {
        auto* l = new QLabel(p);
        l->setMinimumWidth(90);
        return l;
    };
    auto* model = new QGroupBox(QStringLiteral("Model"), this);
    FormRadios(*this, model, m_pModel.data(), {"Single exponential", "Double exponential", "Error func"},
               {"Fit an exponential curve to the data.", "Fit the sum of two weighted exponential curves to the data.",
                "Fit an error-function rise to the data."});
    m_pTrace = edit(model);
    m_pMarksCheck = new QCheckBox(QStringLiteral("Marks"), model);
    CDlgForm(*this, model, &m_Form)
        .Row({{nullptr, m_pModel[0]}, {nullptr, m_pModel[1]}, {nullptr, m_pModel[2]}})
        .Row({{"Trace", m_pTrace, "Enter ID of trace on which to operate.", FormInt(m_Trace, 1, 128)},
              {nullptr, m_pMarksCheck, "Draw the level lines and the fit region marks", FormCheck(m_bMarks)}});
    // The index i is the model number stored in m_Params.model: 0 single exponential, 1 double
    // exponential, 2 error function.
    for (int i = 0; i < 3; ++i)
        connect(m_pModel[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { OnModelClicked(i); });
    connect(m_pMarksCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pFitArea->update();
    });

    auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
    m_pV0 = edit(params);
    m_pVinf = edit(params);
    m_pTau0 = edit(params);
    m_pTau1 = edit(params);
    m_pWt0 = edit(params);
    m_pWt1 = label(params);
    m_pFixV0 = new QCheckBox(QStringLiteral("fix"), params);
    m_pFixVinf = new QCheckBox(QStringLiteral("fix"), params);
    const char* fixTip = "Fix parameter at its user-set value so it does not get changed during curve fit or initial "
                         "estimation.";
    CDlgForm(*this, params, &m_Form)
        .Row({{"V(0)", m_pV0, "Enter an initial estimate of the start value; updated during curve fit.",
               FormFloat(m_Params.v0)},
              {nullptr, m_pFixV0, fixTip, FormCheck(m_Params.fixV0)},
              {"V(inf)", m_pVinf, "Enter an initial estimate of the final (relaxed) value; updated during curve fit.",
               FormFloat(m_Params.vinf)},
              {nullptr, m_pFixVinf, fixTip, FormCheck(m_Params.fixVinf)}})
        .Row({{"tau 0", m_pTau0, "Enter an initial estimate of the (first) time constant; updated during curve fit.",
               FormFloat(m_Params.tau0, 0.001f, 3.4028235e38f)},
              {"tau 1", m_pTau1, "Enter an initial estimate of the second time constant; updated during curve fit.",
               FormFloat(m_Params.tau1, 0.001f, 3.4028235e38f)},
              {"wt 0", m_pWt0,
               "Enter an initial estimate of the weight of the first time constant; updated during curve fit.",
               FormFloat(m_Params.wt0, 0.0f, 1.0f)},
              {"wt 1", m_pWt1, "Shows the value of the weight of the second time constant (1-wt 0)."}});
    // The five parameter edits share one handler, which finds out by comparison whether a value
    // really changed.
    for (CEditEnter* e : {m_pV0, m_pVinf, m_pTau0, m_pTau1, m_pWt0})
        connect(e, &CEditEnter::KillFocus, this, [this] { OnParamEdited(); });

    auto* fit = new QGroupBox(QStringLiteral("Fit"), this);
    m_pSD = edit(fit);
    m_pFitStart = edit(fit);
    m_pFitEnd = edit(fit);
    m_pStep = edit(fit);
    m_pMaxIter = edit(fit);
    m_pConv = edit(fit);
    m_pIterDone = label(fit);
    m_pRms = label(fit);
    m_pDelta = label(fit);
    m_pPValue = label(fit);
    m_pBIC = label(fit);
    CDlgForm(*this, fit, &m_Form)
        .Row({{"Data S.D.", m_pSD, "Standard deviation of the data (weight of every point)",
               FormDouble(m_Fit.sigma, 1e-5, 1e8)},
              {"fit start", m_pFitStart, "The start time of the region of data that will be used to fit curve.",
               FormDouble(m_Fit.fitStart, 0.0, 1e8)},
              {"fit end", m_pFitEnd, "The end time of the region of data that will be used to fit curve.",
               FormDouble(m_Fit.fitEnd, 0.0, 1e8)},
              {"step size", m_pStep,
               "Enter relative size of steps taken in fitting equation to data.  Small values work slower but may "
               "ensure convergence.",
               FormDouble(m_Fit.step, 0.001, 1.0)}})
        .Row({{"max iter", m_pMaxIter,
               "Enter maximum number of iterations that will be performed before process stops to allow review.",
               FormInt(m_Fit.maxIter, 1, 5000)},
              {"Convg crit (%)", m_pConv,
               "Enter convergence criterion as maximum allowed percentage change in any parameter between iterations.",
               FormDouble(m_Fit.convergencePct, 1e-8, 0.1)},
              {"iter done", m_pIterDone, "Shows progress (number of iterations) in fit process."},
              {"delta %", m_pDelta,
               "Tracks progress towards convergence by showing largest percentage change in any parameter between "
               "successive iterations. "}})
        .Row({{"RMS", m_pRms, "RMS error of the fit"},
              {"p value", m_pPValue, "Goodness-of-fit probability"},
              {"BIC", m_pBIC,
               "Shows the Bayesian Information Criterion; lower values indicate models with better relative fit."}});
    // Leaving the field without changing the number must not discard the results of a finished
    // fit, so the old value is compared first. The log graph is left alone because it does not use
    // the fit region.
    connect(m_pFitStart, &CEditEnter::KillFocus, this, [this] {
        const double old = m_Fit.fitStart;
        if (!UpdateData(true) || old == m_Fit.fitStart) return;
        ResetIterStuff();
        m_pFitArea->update();
    });
    connect(m_pFitEnd, &CEditEnter::KillFocus, this, [this] { OnFitEndEdited(); });
    // The waveform is fetched again only if the entry was accepted and names a different trace.
    connect(m_pTrace, &CEditEnter::KillFocus, this, [this] {
        const int old = m_Trace;
        if (UpdateData(true) && old != m_Trace) RetrieveData();
    });

    m_pControls = new QVBoxLayout;
    m_pControls->addWidget(model);
    m_pControls->addWidget(params);
    m_pControls->addWidget(fit);
    top->addLayout(m_pControls);
    // The button row is created empty here, below the control groups.
    m_pButtons = new QHBoxLayout;
    top->addLayout(m_pButtons);
}

CFitTimeConstBase::~CFitTimeConstBase()
{
    delete m_pPreview.data();   // while this host still exists
}

// Without a document the interval is 1.0, so the many divisions by it stay defined and times equal
// sample indices.
double CFitTimeConstBase::SampleInterval() const
{
    return m_pDoc ? m_pDoc->GetSampleInterval() : 1.0;
}

// Hands out a pointer into m_Waveform rather than a copy, so the result must not be kept across a
// change of the waveform's size.
SExpFitBuffer CFitTimeConstBase::Buffer() const
{
    return {m_Waveform.data(), int(m_Waveform.size()), m_DisplayStart, SampleInterval()};
}

// When saving, m_Form fills the members first, then the model is taken from the checked radio.
// When loading, the radio is set from the model, clamped to 0..2 so that it is a valid index. The
// second weight is derived in both directions and has no entry of its own: a wt0 of 0.7 gives 0.3.
void CFitTimeConstBase::DoDataExchange(CDataExchange* pDX)
{
    m_Form.Run(pDX);
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 3; ++i)
            if (m_pModel[std::size_t(i)]->isChecked()) m_Params.model = i;
        m_Wt1 = 1.0f - m_Params.wt0;
    } else {
        m_pModel[std::size_t(std::clamp(m_Params.model, 0, 2))]->setChecked(true);
        m_Wt1 = 1.0f - m_Params.wt0;
        m_pWt1->setText(FitNum(m_Wt1, 6));
        ShowResults();
    }
}

// Accepts a new fit end only if the averaging window fits before it. With a window of 50 and an
// entry of 30, the old end is put back and shown again before the message is raised; an entry of
// exactly 50 passes.
void CFitTimeConstBase::OnFitEndEdited()
{
    const double old = m_Fit.fitEnd;
    if (!UpdateData(true) || old == m_Fit.fitEnd) return;
    // The averaging window before the fit end must lie inside the fit region.
    if (double(m_FitEndAvg) > m_Fit.fitEnd) {
        m_Fit.fitEnd = old;
        UpdateData(false);
        RefuseEntryLater(m_pFitEnd, QString::fromLatin1(kFitEndAvgTooLongText));
        return;
    }
    ResetIterStuff();
    m_pFitArea->update();
}

void CFitTimeConstBase::ShowResults()
{
    m_pIterDone->setText(QString::number(m_State.iterDone));
    m_pRms->setText(FitNum(m_State.rms, 6));
    m_pDelta->setText(FitNum(m_State.deltaPct, 6));
    m_pPValue->setText(FitNum(m_State.pValue, 6));
    // The BIC is worked out afresh from the current parameters, so it can show a value even before
    // any fit. With no waveform it is NaN and the field is left blank.
    const double bic = CalcBIC();
    m_pBIC->setText(std::isfinite(bic) ? FitNum(bic, 0) : QString());
}

// The iteration count, RMS, delta and p value describe one particular set of parameters and fit
// region, so whatever changes those calls this to avoid showing results that no longer belong to
// them.
void CFitTimeConstBase::ResetIterStuff()
{
    m_State.Reset();
    ShowResults();
}

void CFitTimeConstBase::Redraw()
{
    m_pFitArea->update();
    UpdateLogGraph();
}

// The second time constant and the weights matter for the double exponential alone, which is model
// 1.
void CFitTimeConstBase::EnableModelEdits()
{
    const bool two = m_Params.model == 1;
    m_pTau1->setEnabled(two);
    m_pWt0->setEnabled(two);
    m_pWt1->setEnabled(two);
}

void CFitTimeConstBase::OnModelClicked(int model)
{
    // Reads the other fields first so that pending entries are not lost. The result is not
    // checked: the model is assigned from the argument whether or not the entries were accepted.
    UpdateData(true);
    m_Params.model = model;
    ResetIterStuff();
    EnableModelEdits();
    m_pFitArea->update();
    UpdateLogFit();
    UpdatePreview();
}

void CFitTimeConstBase::OnParamEdited()
{
    // UpdateData overwrites m_Params, so a copy is needed to tell a real edit from a mere loss of
    // focus. The fix flags are not compared, since they do not move the curve.
    const SExpParams old = m_Params;
    if (!UpdateData(true)) return;
    if (old.v0 == m_Params.v0 && old.vinf == m_Params.vinf && old.tau0 == m_Params.tau0 && old.tau1 == m_Params.tau1 &&
        old.wt0 == m_Params.wt0)
        return;
    ResetIterStuff();
    // Writes the values back so that the derived wt 1 label follows a changed wt 0.
    UpdateData(false);
    m_pFitArea->update();
    // The data's distances hang on V(inf); the other parameters move the model only.
    if (old.vinf != m_Params.vinf)
        UpdateLogGraph();
    else
        UpdateLogFit();
    UpdatePreview();
}

// The NaN for an empty waveform is the signal ShowResults turns into an empty field.
double CFitTimeConstBase::CalcBIC() const
{
    return m_Waveform.empty() ? std::nan("") : ExpFitBIC(m_Params, Buffer(), m_Fit);
}

void CFitTimeConstBase::keyPressEvent(QKeyEvent* e)
{
    // Escape during a fit raises a flag instead of reaching the dialog's usual key handling. The
    // key can arrive at all because RunFit processes events while it works, and the fit sees the
    // flag at its next callback.
    if (m_bFitting && e->key() == Qt::Key_Escape) {
        m_bStopped = true;
        return;
    }
    CExTooltipDialog::keyPressEvent(e);
}

// Runs the fit to its end or until the callback returns true, which happens after Escape or a
// nonzero answer from the log. Both stop flags are cleared first so that an earlier stop cannot
// end this run. Afterwards the fields, graphs and preview are brought up to date whatever the
// outcome, and the outcome is returned to the caller.
SFitOutcome CFitTimeConstBase::RunFit(bool interactive, IProgressLog* log)
{
    m_bStopped = false;
    m_nLogPress = 0;
    m_bFitting = true;
    QElapsedTimer polled;
    polled.start();
    const SFitOutcome out = FitExponential(m_Params, Buffer(), m_Fit, m_State, [&](int) {
        // Events are processed at most about every 100 ms, so that the window stays responsive
        // without slowing the iterations much. The log, in contrast, is asked on every callback.
        if (polled.elapsed() >= 100) {
            polled.restart();
            if (interactive) ShowResults();
            QApplication::processEvents();
        }
        if (log) m_nLogPress = log->CheckSkipOrCancel();
        return m_bStopped || m_nLogPress != 0;
    });
    m_bFitting = false;
    // A failed fit leaves no figures worth showing; with the other outcomes, the state reached is
    // kept. This must come before UpdateData(false), which displays it.
    if (out.result == EFitResult::Failed) m_State.Reset();
    UpdateData(false);
    EnableModelEdits();
    Redraw();
    UpdatePreview();
    return out;
}

// Copies either display with the same drawing code as the screen. DrawFitArea resets the shared
// pixel mapping, and passing it the widget's own rectangle keeps that mapping right for later
// mouse work.
void CFitTimeConstBase::OnCopyDisplay(bool lower, int id)
{
    QWidget* area = lower ? static_cast<QWidget*>(m_pLogGraph) : m_pFitArea;
    const GraphPictureDraw draw = [this, area, lower](QPainter& p) {
        if (lower)
            m_pLogGraph->DrawGraph(p);
        else
            DrawFitArea(p, area->rect());
    };
    RunPaintedCopyCommand(area, area->rect(), draw, id);
}

// Sets the plot rectangle, the level range and the pixels per sample that the conversion methods
// below rely on. The range comes from the data, or from the view's axis when there are both a view
// and a document, and is widened by a fifteenth at each end: 0 to 15 becomes -1 to 16.
void CFitTimeConstBase::MapDisplay(const QRect& full)
{
    m_Area = full.adjusted(1, 1, -2, -2);
    const int n = int(m_Waveform.size());
    double lo = -1.0, hi = 1.0;
    if (n > 0) {
        const auto [lo0, hi0] = std::minmax_element(m_Waveform.begin(), m_Waveform.end());
        lo = *lo0;
        hi = *hi0;
    }
    if (m_pView && m_pDoc) {
        // m_Trace counts from 1 and the view's traces from 0; the clamp keeps a number beyond the
        // document's traces from indexing past them.
        const int t = std::clamp(m_Trace - 1, 0, m_pDoc->GetNumTraces() - 1);
        lo = m_pView->GetTraceAxisMin(t);
        hi = m_pView->GetTraceAxisMax(t);
    }
    const double margin = (hi - lo) / 15.0;
    m_DispMax = hi + margin;
    m_DispMin = lo - margin;
    // The n samples span n - 1 intervals. The fallback of 1.0 avoids dividing by zero for a single
    // sample.
    m_XScale = n > 1 ? double(m_Area.width()) / double(n - 1) : 1.0;
}

// Screen y grows downward, so the scaled level is subtracted from the bottom. With a range of -1
// to 16, a height of 97 and the bottom at 97, level 0 is 5.7 pixels up, rounds to 6 and lands on y
// = 91.
int CFitTimeConstBase::LevelToY(double v) const
{
    const double range = m_DispMax - m_DispMin;
    if (!(range > 0.0)) return m_Area.center().y();
    // Levels far off the plot are held within 1000 ranges of it, which keeps the conversion to int
    // from overflowing while the line still lies outside the plot.
    v = std::clamp(v, m_DispMin - 1e3 * range, m_DispMax + 1e3 * range);
    return m_Area.bottom() - numerics::RoundToInt((v - m_DispMin) * m_Area.height() / range);
}

// Inverse of LevelToY, apart from the rounding to whole pixels. In a range of 17 over 97 pixels
// one pixel is worth about 0.175, which is the finest step a drag can set.
double CFitTimeConstBase::YToLevel(int y) const
{
    return m_DispMin + double(m_Area.bottom() - y) * (m_DispMax - m_DispMin) / m_Area.height();
}

int CFitTimeConstBase::IndexToX(double i) const
{
    return m_Area.left() + numerics::RoundToInt(m_XScale * i);
}

// m_DisplayStart is the time of the first sample, negative when the buffer begins before time
// zero. With a start of -10 and an interval of 0.5, time zero is sample 20 and a time of 5 is
// sample 30. The zero is truncated to a whole sample, as in the drawing of the model.
int CFitTimeConstBase::TimeToX(double t) const
{
    const double dt = SampleInterval();
    return IndexToX(std::trunc(-m_DisplayStart / dt) + t / dt);
}

// Returns the first line within reach of the pointer, so the order of the tests settles overlaps:
// the levels win over the region ends, and those win over the averaging marks. Fixed levels cannot
// be picked, and neither can the fit start or the averaging marks in whole-trace mode.
CFitTimeConstBase::EDrag CFitTimeConstBase::HitTest(const QPoint& p) const
{
    if (!m_Area.contains(p) || m_Waveform.size() < 2) return DragNone;
    const int margin = HitMargin;
    const double dt = SampleInterval();
    if (std::abs(p.y() - LevelToY(m_Params.v0)) <= margin && !m_Params.fixV0) return DragV0;
    if (std::abs(p.y() - LevelToY(m_Params.vinf)) <= margin && !m_Params.fixVinf) return DragVinf;
    if (!m_bWholeTrace && std::abs(p.x() - TimeToX(m_Fit.fitStart)) <= margin) return DragFitStart;
    if (std::abs(p.x() - TimeToX(m_Fit.fitEnd)) < margin) return DragFitEnd;
    if (!m_bWholeTrace && m_pAveraging && m_pAveraging->avgTime > 0.0) {
        // The averaging width in pixels, measured inward from the left or right edge: a time of 5
        // at an interval of 0.5 and 2 pixels per sample gives 20.
        const int d = numerics::RoundToInt(m_XScale * m_pAveraging->avgTime / dt);
        if (m_pAveraging->avgStart && std::abs(p.x() - (m_Area.left() + d)) <= margin) return DragAvgStart;
        if (m_pAveraging->avgEnd && std::abs(p.x() - (m_Area.right() - d)) <= margin) return DragAvgEnd;
    }
    return DragNone;
}

void CFitTimeConstBase::OnDragPress(const QPoint& p)
{
    // A drag is refused during a fit, because RunFit processes events while the parameters are
    // being worked on. Pending entries are read first so that the hit test uses current values; a
    // rejected entry blocks the drag.
    if (m_bFitting || !UpdateData(true)) return;
    m_Drag = HitTest(p);
    if (m_Drag == DragNone) return;
    m_DragPos = p;
    m_pFitArea->setCursor(Qt::UpArrowCursor);
    m_pFitArea->update();
}

// Moves just the dotted line; the parameter itself changes on release.
void CFitTimeConstBase::OnDragMove(const QPoint& p)
{
    if (m_Drag == DragNone) return;
    // The pointer is held inside the drawing rectangle.
    m_DragPos =
        QPoint(std::clamp(p.x(), m_Area.left(), m_Area.right()), std::clamp(p.y(), m_Area.top(), m_Area.bottom()));
    m_pFitArea->update();
}

// Turns the final pointer position into the value of the line that was picked. The mode is saved
// and m_Drag cleared first, so that the next painting no longer shows the dotted line.
void CFitTimeConstBase::OnDragRelease(const QPoint& p)
{
    if (m_Drag == DragNone) return;
    OnDragMove(p);
    const EDrag mode = m_Drag;
    m_Drag = DragNone;
    m_pFitArea->unsetCursor();
    const double dt = SampleInterval();
    const double x = double(m_DragPos.x() - m_Area.left()) / m_XScale;   // buffer index at the pointer
    switch (mode) {
    case DragV0: m_Params.v0 = float(YToLevel(m_DragPos.y())); break;
    case DragVinf: m_Params.vinf = float(YToLevel(m_DragPos.y())); break;
    case DragFitStart:
    case DragFitEnd: {
        // The region's ends are single-precision times: shown as the decimals they stand for.
        const double t = FloatAsDecimal(float(dt * (x - std::trunc(-m_DisplayStart / dt))));
        (mode == DragFitStart ? m_Fit.fitStart : m_Fit.fitEnd) = t;
        // Dragging one end past the other swaps their roles: with a region of 10 to 40, pulling
        // the start to 60 gives 40 to 60.
        if (m_Fit.fitStart > m_Fit.fitEnd) std::swap(m_Fit.fitStart, m_Fit.fitEnd);
        // The region may not reach before time zero, even when the buffer does.
        m_Fit.fitStart = std::max(m_Fit.fitStart, 0.0);
        m_Fit.fitEnd = std::max(m_Fit.fitEnd, 0.0);
        // The fit end must stay beyond its averaging window: with a window of 20, an end dropped
        // at 15 becomes 21.
        if (double(m_FitEndAvg) >= m_Fit.fitEnd) m_Fit.fitEnd = double(m_FitEndAvg) + 1.0;
        break;
    }
    // Both averaging cases come from HitTest only when m_pAveraging is set, so it can be used
    // unchecked here.
    case DragAvgStart: m_pAveraging->avgTime = dt * x; break;
    // The end average is measured back from the last sample: with 101 samples at 0.5, a pointer at
    // sample 80 gives 50 - 40 = 10.
    case DragAvgEnd: m_pAveraging->avgTime = dt * double(m_Waveform.size() - 1) - dt * x; break;
    default: break;
    }
    ResetIterStuff();
    UpdateData(false);
    m_pFitArea->update();
    if (mode == DragVinf)
        UpdateLogGraph();
    else if (mode == DragV0)
        UpdateLogFit();
    // The fit region and averaging times do not alter the model curve, so moving them leaves the
    // preview as it is.
    if (mode == DragV0 || mode == DragVinf) UpdatePreview();
}

// Paints in layers: the data, then the optional marks, then the model, and the dragged line on
// top. MapDisplay has to run first because each coordinate below depends on it.
void CFitTimeConstBase::DrawFitArea(QPainter& painter, const QRect& full)
{
    MapDisplay(full);
    const QRect r = m_Area;
    painter.fillRect(full, Qt::white);
    painter.drawRect(r.adjusted(-1, -1, 1, 1));
    if (!m_pDoc) {
        painter.drawText(r.left() + 10, r.top() + 20, QStringLiteral("no data file"));
        return;
    }
    const int n = int(m_Waveform.size());
    // Written as a negated comparison so that a NaN limit also ends the drawing here.
    if (n < 2 || !(m_DispMax > m_DispMin)) return;
    // LevelToY can return positions well outside the plot, so drawing is clipped to it.
    painter.setClipRect(r);
    const double dt = SampleInterval();
    auto y = [&](double v) { return LevelToY(v); };
    auto x = [&](int i) { return r.left() + int(i * m_XScale); };
    QPolygon trace;
    // Samples that are not finite are left out, and the polyline joins their neighbours directly.
    for (int i = 0; i < n; ++i)
        if (std::isfinite(m_Waveform[std::size_t(i)])) trace << QPoint(x(i), y(m_Waveform[std::size_t(i)]));
    painter.setPen(Qt::black);
    painter.drawPolyline(trace);
    if (m_bMarks) {
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        painter.drawLine(r.left(), y(m_Params.v0), r.right(), y(m_Params.v0));
        painter.drawLine(r.left(), y(m_Params.vinf), r.right(), y(m_Params.vinf));
        painter.drawText(r.right() - 40, y(m_Params.v0) + 15, QStringLiteral("V(0)"));
        painter.drawText(r.left() + 10, y(m_Params.vinf) + 15, QStringLiteral("V(inf)"));
        const int tick = r.height() / 15;
        if (!m_bWholeTrace && m_pAveraging) {
            painter.setPen(QPen(QColor(255, 0, 255), 2));
            // Whole samples in the averaging time: 2.2 at an interval of 0.5 gives 4. A time
            // shorter than one sample gives 0 and draws no mark.
            const int k = int(m_pAveraging->avgTime / dt);
            if (m_pAveraging->avgStart && k > 0) {
                const int xx = r.left() + int(k * m_XScale);
                painter.drawLine(xx, y(m_Params.v0) - tick, xx, y(m_Params.v0) + tick);
            }
            if (m_pAveraging->avgEnd && k > 0) {
                const int xx = r.right() - int(k * m_XScale);
                painter.drawLine(xx, y(m_Params.vinf) - tick, xx, y(m_Params.vinf) + tick);
            }
        }
        painter.setPen(QPen(QColor(0, 0, 255), 2));
        int first = 0, end = 0;
        ExpFitRegion(Buffer(), m_Fit, first, end);
        for (int i : {first, end}) {
            // In whole-trace mode the start of the region is not adjustable, so it gets no mark.
            if (i == first && m_bWholeTrace) continue;
            const int k = std::clamp(i, 0, n - 1);   // a mark past the buffer at its last sample
            // A missing sample has no level to centre the mark on, so the middle of the plot is
            // used.
            const int yy = std::isfinite(m_Waveform[std::size_t(k)]) ? y(m_Waveform[std::size_t(k)]) : r.center().y();
            painter.drawLine(x(k), yy - tick, x(k), yy + tick);
            // The bar reaching back from the end mark shows how much time before the fit end is
            // averaged.
            if (i == end && m_FitEndAvg > 0.0f)
                painter.drawLine(x(k), yy - tick, x(k) - int(m_XScale * m_FitEndAvg / dt), yy - tick);
        }
    }
    // The model from the time zero.
    const int k0 = std::clamp(int(-m_DisplayStart / dt), 0, n - 1);
    QPolygon model;
    // The model is flat at V(0) up to time zero, then follows Value with the time counted from
    // there.
    model << QPoint(r.left(), y(m_Params.v0)) << QPoint(x(k0), y(m_Params.v0));
    for (int i = k0; i < n; ++i) model << QPoint(x(i), y(m_Params.Value(float((i - k0) * dt))));
    painter.setPen(QColor(255, 0, 0));
    painter.drawPolyline(model);
    // The line being dragged, dotted.
    if (m_Drag != DragNone) {
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
        if (m_Drag == DragV0 || m_Drag == DragVinf)
            painter.drawLine(r.left(), m_DragPos.y(), r.right(), m_DragPos.y());
        else
            painter.drawLine(m_DragPos.x(), r.top(), m_DragPos.x(), r.bottom());
    }
}

// Also turns Y autoscaling back on, which UpdateLogGraph switches off once it has fitted the
// limits to data.
void CFitTimeConstBase::ResetLogAxes()
{
    m_pLogGraph->SetAxes(0.0, 1.0, -4.0, 1.0, QStringLiteral("time"), QStringLiteral("ln mV"));
    m_pLogGraph->SetAutoScaleX(0, 0);
    m_pLogGraph->SetAutoScaleY(1);
}

// Rebuilds the data points and the axis limits, then calls UpdateLogFit for the model. The old
// series are removed before the vectors they were built from are cleared.
void CFitTimeConstBase::UpdateLogGraph()
{
    m_pLogGraph->RemoveAllSeries();
    const int n = int(m_Waveform.size());
    const double dt = SampleInterval();
    const int k0 = std::clamp(int(-m_DisplayStart / dt), 0, std::max(n - 1, 0));   // the time zero
    const bool rise = m_Params.vinf > m_Params.v0;
    m_LogX.clear();
    m_LogY.clear();
    // ln of the data's distance from V(inf) (above it for a decay, below it for a rise), from the zero on.
    for (int i = k0; i < n; ++i) {
        const float v = m_Waveform[std::size_t(i)];
        const float d = rise ? m_Params.vinf - v : v - m_Params.vinf;
        // A sample at or past V(inf) has no logarithm and is dropped, as is a NaN, so entries of
        // m_LogX need not be evenly spaced and each carries its own time. For a decay from -60 to
        // -70, a sample of -65 has a distance of 5 and plots at 1.61.
        if (d > 0.0f) {
            m_LogX.push_back(float(dt * (i - k0)));
            m_LogY.push_back(std::log(d));
        }
    }
    // Gives the model series its length and, until UpdateLogFit fills it, the data's own values,
    // so the autoscaling below is governed by the data alone.
    m_LogFit = m_LogY;
    if (m_LogX.empty()) {
        m_PeelX.clear();
        m_PeelY.clear();
        m_PeelFit.clear();
        // Nothing to show: the axes of the graph as it opens, not those of the data shown before.
        ResetLogAxes();
        m_pLogGraph->UpdateData(false);
        return;
    }
    const int count = int(m_LogX.size());
    m_pLogGraph->AddSeriesFloat(m_LogX.data(), m_LogY.data(), count, nullptr, RGB(0, 0, 0), 1, 1, 1, 0, nullptr, 0,
                                true, false);
    m_pLogGraph->AddSeriesFloat(m_LogX.data(), m_LogFit.data(), count, nullptr, RGB(255, 0, 0), 1, 0, 0, 1, nullptr, 0,
                                true, false);
    // The limits fit the data once and then stay.
    m_pLogGraph->SetAutoScaleX(1, 0);
    m_pLogGraph->SetAutoScaleY(1);
    m_pLogGraph->SetAutoScaleX(0, 0);
    m_pLogGraph->SetAutoScaleY(0);
    // Below e^-4 of the distance the points are noise; a distance that never reaches e^-4 (data in
    // small units) keeps the fitted minimum.
    if (m_pLogGraph->GetYMax() > -4.0) m_pLogGraph->SetYMin(-4.0);
    m_pLogGraph->UpdateData(false);
    UpdateLogFit();
}

// Refreshes the model while keeping the data series and axis limits. Series 0 and 1 are the data
// and the model; later ones belong to the peeling and are rebuilt on each call. m_LogFit is
// overwritten in place, so it must keep the length of m_LogX.
void CFitTimeConstBase::UpdateLogFit()
{
    while (m_pLogGraph->GetNumSeries() > 2) m_pLogGraph->RemoveSeries(m_pLogGraph->GetNumSeries() - 1);
    const bool rise = m_Params.vinf > m_Params.v0;
    auto lnDist = [rise](float v, float from) {
        const float d = rise ? from - v : v - from;
        // The value -100 marks a distance that is zero or negative and so has no logarithm.
        return d > 0.0f ? std::log(d) : -100.0f;
    };
    if (m_pLogGraph->GetNumSeries() > 0)
        for (std::size_t j = 0; j < m_LogX.size(); ++j) m_LogFit[j] = lnDist(m_Params.Value(m_LogX[j]), m_Params.vinf);
    m_PeelX.clear();
    m_PeelY.clear();
    m_PeelFit.clear();
    const int n = int(m_Waveform.size());
    if (m_Params.model == 1 && m_pLogGraph->GetNumSeries() > 0) {
        // Peeling: what is left of the data and of the model when component 0 is taken away.
        const double dt = SampleInterval();
        const int k0 = std::clamp(int(-m_DisplayStart / dt), 0, std::max(n - 1, 0));
        for (int i = k0; i < n; ++i) {
            const float t = float(dt * (i - k0));
            // Component 0 alone, decaying onto V(inf). With V(0) -60, V(inf) -70, wt0 0.6 and tau0
            // 10, at time 10 it is 2.21 above V(inf), or -67.79; a sample of -66 leaves 1.79,
            // plotted at 0.58.
            const float fast =
                (m_Params.v0 - m_Params.vinf) * m_Params.wt0 * std::exp(-t / m_Params.tau0) + m_Params.vinf;
            const float l = lnDist(m_Waveform[std::size_t(i)], fast);
            // Samples with nothing left after the subtraction are skipped. The model's value is
            // stored even if it is -100, so that the three vectors stay the same length.
            if (l > -100.0f) {
                m_PeelX.push_back(t);
                m_PeelY.push_back(l);
                m_PeelFit.push_back(lnDist(m_Params.Value(t), fast));
            }
        }
        if (!m_PeelX.empty()) {
            const int count = int(m_PeelX.size());
            m_pLogGraph->AddSeriesFloat(m_PeelX.data(), m_PeelY.data(), count, nullptr, RGB(0, 0, 0), 1, 1, 1, 0,
                                        nullptr, 0, true, false);
            m_pLogGraph->AddSeriesFloat(m_PeelX.data(), m_PeelFit.data(), count, nullptr, RGB(255, 0, 0), 1, 0, 0, 1,
                                        nullptr, 0, true, false);
        }
    }
    // A repaint is enough, since the limits set by UpdateLogGraph are meant to stay.
    m_pLogGraph->update();
}
