/*
 * Correlates two traces of a document at lags from -L to L and shows the result as a correlogram
 * with confidence lines. A change of either trace leads to Calc, which has the base class settle
 * the window, reads both traces, fills m_Coefs and m_LagTimes and adds the series.
 * DrawConfidenceLimits uses the sample count and start that FindWindow stored, so it has to run
 * after it. The "Auto correct" box redraws the lines alone, as the coefficients do not depend on
 * it.
 */
#include "frequency/TraceCrosscorr.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "doc/DataDoc.h"
#include "frequency/TraceCorrelation.h"
#include "graphs/XYGraph.h"
#include "kit/HelpTopic.h"
#include "kit/TraceEdit.h"
#include "platform/Host.h"

CTraceCrosscorr::CTraceCrosscorr(CSkelmora* view, QWidget* parent) : CTraceCorrBase(view, parent)
{
    setWindowTitle(QStringLiteral("Trace Cross-Correlation"));
    setObjectName(QStringLiteral("CTraceCrosscorr"));
    auto* box = new QGroupBox(QStringLiteral("Traces"), this);
    m_pTrace1 = new CTraceEdit(box);
    m_pTrace1->setObjectName(QStringLiteral("trace1"));
    m_pTrace2 = new CTraceEdit(box);
    m_pTrace2->setObjectName(QStringLiteral("trace2"));
    m_pAutoCorrect = new QCheckBox(QStringLiteral("Auto correct"), box);
    CDlgForm(*this, box, &m_Form)
        .Row({{"Trace 1 (t)", m_pTrace1, "Enter ID of data trace."}})
        .Row({{"Trace 2 (t+k)", m_pTrace2, "Enter ID of data trace."}})
        .Row({{nullptr, m_pAutoCorrect, "Apply auto-correlation correction to confidence limits",
               FormCheck(m_bAutoCorrect)}});
    SideLayout()->insertWidget(0, box);
    connect(m_pTrace1, &CTraceEdit::TraceChanged, this, [this] { Calc(); });
    connect(m_pTrace2, &CTraceEdit::TraceChanged, this, [this] { Calc(); });
    // UpdateData comes first because it copies the box into m_bAutoCorrect, which
    // DrawConfidenceLimits reads.
    connect(m_pAutoCorrect, &QCheckBox::clicked, this, [this] {
        if (UpdateData(true) && m_bShowConfidence) DrawConfidenceLimits();
    });
}

bool CTraceCrosscorr::event(QEvent* e)
{
    // F1 is this window's, not a shortcut of the main window.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        // Accepting the override makes Qt deliver F1 as an ordinary key press, which keyPressEvent
        // then handles.
        e->accept();
        return true;
    }
    return CTraceCorrBase::event(e);
}

void CTraceCrosscorr::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        ShowHelpTopic(this, QStringLiteral("crosscorrelation"));
        e->accept();
        return;
    }
    CTraceCorrBase::keyPressEvent(e);
}

bool CTraceCrosscorr::OnInitDialog()
{
    CTraceCorrBase::OnInitDialog();
    // Trace numbers start at 0, so 4 traces give a top of 3; the max keeps the range at 0 to 0
    // when the document has none.
    const int top = m_pDoc ? std::max(0, m_pDoc->GetNumTraces() - 1) : 0;
    m_pTrace2->Init(0, top, false, QString());
    m_pTrace1->Init(0, top, false, QString());
    const double big = std::numeric_limits<double>::max();
    // Lags run below zero here, so the lower bound must be negative too; a maximum lag of 10 gives
    // an axis from -10 to 10 ms.
    Graph()->SetXLowerBound(-big);
    Graph()->SetXUpperBound(big);
    Graph()->SetAxes(-double(m_MaxLag), double(m_MaxLag), -1.0, 1.0, QStringLiteral("Lag (ms)"),
                     QStringLiteral("X Corr"));
    Calc();
    WarnIfEpisodic(QStringLiteral("TraceCrosscorrEpisodic"));
    return true;
}

void CTraceCrosscorr::Calc()
{
    SetCaption(QString());
    // Cleared before the checks, so an early return leaves an empty graph and not the previous
    // correlogram.
    Graph()->RemoveAllSeries();
    if (!m_pDoc) return;
    const int L = MaxLagSamples();
    if (!FindWindow(L)) {
        SetCaption(QString::fromLatin1(kCorrRecalculate));
        return;
    }
    if (!ConfirmLargeWindow("correlate")) return;
    const std::vector<double> x1 = ReadTrace(m_pTrace1->GetTrace()), x2 = ReadTrace(m_pTrace2->GetTrace());
    std::string message;
    bool ok;
    {
        // The inner block destroys the progress display before an error message or the new series
        // appears.
        std::unique_ptr<IProgress> progress = Host().BeginProgress("", true);
        ok = TraceCrosscorrelation(x1, x2, L, m_Coefs, message, progress.get());
    }
    if (!ok) {
        m_Coefs.clear();
        SetCaption(QString::fromLatin1(kCorrRecalculate));
        // A cancel is the user's own choice, so it gets the caption but no message box.
        if (message != "User cancelled.") ShowError(message);
        return;
    }
    m_LagTimes.resize(m_Coefs.size());
    // Adding L turns a lag into an index: with L = 3, lag -3 goes to 0, lag 0 to 3 and lag 3 to 6.
    // This relies on m_Coefs holding 2L + 1 values.
    for (int k = -L; k <= L; ++k) m_LagTimes[std::size_t(k + L)] = float(m_pDoc->SampleToTime(k));
    AddSeries();
    if (m_bShowConfidence) DrawConfidenceLimits();
}

void CTraceCrosscorr::DrawConfidenceLimits()
{
    if (m_nNumSamples == 0 || m_nStartSample < 0) return;
    double c = 1.0;
    if (m_bAutoCorrect) {
        double r[2] = {0.0, 0.0};   // Trace 2, then Trace 1
        const int traces[2] = {m_pTrace2->GetTrace(), m_pTrace1->GetTrace()};
        for (int i = 0; i < 2; ++i) {
            std::vector<float> acf;
            std::string message;
            if (!TraceAutocorrelation(ReadTrace(traces[i]), 5, 0, acf, message, nullptr)) {
                SetCaption(QString::fromStdString(message));
                ShowError(message);
                return;
            }
            // Element 0 is the lag-1 coefficient, the one the correction is built on.
            r[i] = acf[0];
        }
        c = CrossCorrCorrection(r[1], r[0]);
    }
    m_Correction = c;
    // The old lines go before the new limit is tested, so a limit that is not finite leaves none
    // on the graph.
    RemoveConfidenceLimits();
    const double limit = CorrConfidenceLimit(m_PValue, m_nNumSamples, c);
    if (std::isfinite(limit)) AddConfidenceLines(limit);
}
