/*
 * Correlates one trace with itself and shows the coefficients, their confidence lines, a Ljung-Box
 * test and a rhythm measure. Calc drives it all: it fixes the window, reads the samples, computes
 * the coefficients, adds the curve and then fills the statistics. Element i of m_Coefs belongs to
 * lag i + 1, and the rhythm code depends on that offset. The rhythm comes from a trough and a
 * later peak, which CalcRhythmicityAuto searches for and CalcRhythmicityManual takes from two
 * cursors, and both report through ShowRhythm.
 */
#include "frequency/TraceAutocorr.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "doc/DataDoc.h"
#include "frequency/TraceCorrelation.h"
#include "graphs/XYGraph.h"
#include "kit/DataExchange.h"
#include "kit/MessageBox.h"
#include "kit/TraceEdit.h"
#include "numerics/TroughAndPeak.h"
#include "platform/Host.h"

namespace {

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// COLORREF keeps blue in the high byte and red in the low one, the reverse of the usual RGB
// notation.
constexpr COLORREF kBlue = 0xFF0000, kRed = 0x0000FF;

}   // namespace

CTraceAutocorr::CTraceAutocorr(CSkelmora* view, QWidget* parent) : CTraceCorrBase(view, parent)
{
    setWindowTitle(QStringLiteral("Trace Auto-Correlation"));
    setObjectName(QStringLiteral("CTraceAutocorr"));
    auto* box = new QGroupBox(QStringLiteral("Auto-correlation"), this);
    m_pTrace = new CTraceEdit(box);
    m_pTrace->setObjectName(QStringLiteral("trace"));
    FormRadios(*this, box, m_pType, {"Autocovariance", "DSP"},
               {"Calculate statistical auto-correlation (de-mean: normalized autocovariance)",
                "Calculate DSP-type auto-correlation (does not de-mean)"});
    m_pQ = ReadOnlyEdit(box, "q");
    m_pProb = ReadOnlyEdit(box, "prob");
    m_pIndex = ReadOnlyEdit(box, "index");
    m_pPeriod = ReadOnlyEdit(box, "period");
    m_pManual = new QCheckBox(QStringLiteral("Manual adjust"), box);
    CDlgForm(*this, box, &m_Form)
        .Row({{"Data trace", m_pTrace, "Enter ID of data trace."}})
        .Row({{nullptr, m_pType[0]}, {nullptr, m_pType[1]}})
        .Row({{"Ljung-Box Q val", m_pQ,
               "Ljung-Box statistic testing overall randomness of correlation coefficients at all lags"},
              {"prob", m_pProb, "Ljung-Box probability that correlation coefficients show randomness"}})
        .Row({{"Rhythmicity idx", m_pIndex,
               "Rhythmicity index (strength of rhythm): normalized height from first trough to next peak"},
              {"period", m_pPeriod, "Time to first peak after first trough; indicates period of fastest rhythm"}})
        .Row({{nullptr, m_pManual, nullptr, FormCheck(m_bManualAdjust)}});
    // Position 0 puts this group above those the base constructor has already added.
    SideLayout()->insertWidget(0, box);
    connect(m_pTrace, &CTraceEdit::TraceChanged, this, [this] { Calc(); });
    for (QRadioButton* r : m_pType)
        connect(r, &QRadioButton::clicked, this, [this] {
            // The type must be copied from the radios into m_nCorrType before Calc reads it. The
            // trace handler above needs no such step, since Calc asks the trace edit directly.
            if (UpdateData(true)) Calc();
        });
    connect(m_pManual, &QCheckBox::clicked, this, [this] { OnManualAdjust(); });
    connect(Graph(), &CGraph::GraphVCursorMoved, this, [this](int index, CDragLine*) { OnVertCursorMoved(index); });
}

bool CTraceAutocorr::OnInitDialog()
{
    // The base class may raise m_MaxLag to suit the sample interval, so it has to run before the
    // axis is set from that value.
    CTraceCorrBase::OnInitDialog();
    m_pTrace->Init(0, m_pDoc ? std::max(0, m_pDoc->GetNumTraces() - 1) : 0, false, QString());
    Graph()->SetXLowerBound(0.0);
    Graph()->SetAxes(0.0, double(m_MaxLag), -1.0, 1.0, QStringLiteral("Lag (ms)"), QStringLiteral("Corr"));
    Calc();
    WarnIfEpisodic(QStringLiteral("TraceAutocorrEpisodic"));
    return true;
}

void CTraceAutocorr::DoDataExchange(CDataExchange* pDX)
{
    CTraceCorrBase::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate)
        m_nCorrType = m_pType[1]->isChecked() ? 1 : 0;
    else
        m_pType[m_nCorrType == 1 ? 1 : 0]->setChecked(true);
}

// Starts by removing the old curve, so a run that stops early leaves no outdated one on display.
void CTraceAutocorr::Calc()
{
    SetCaption(QString());
    Graph()->RemoveAllSeries();
    if (!m_pDoc) return;
    const int L = MaxLagSamples();
    // The order matters: FindWindow sets m_nNumSamples, which ConfirmLargeWindow tests and
    // ReadTrace uses.
    if (!FindWindow(L) || !ConfirmLargeWindow("autocorrelate")) return;
    m_LagTimes.resize(std::size_t(std::max(L, 0)));
    // Lag 0 is left out, so lag k is stored at k - 1. An L of 3 fills elements 0 to 2 with the
    // times of lags 1 to 3.
    for (int k = 1; k <= L; ++k) m_LagTimes[std::size_t(k - 1)] = float(m_pDoc->SampleToTime(k));
    const std::vector<double> x = ReadTrace(m_pTrace->GetTrace());
    std::string message;
    bool ok;
    {
        // The inner block destroys the progress object before an error message can open.
        std::unique_ptr<IProgress> progress = Host().BeginProgress("", true);
        ok = TraceAutocorrelation(x, L, m_nCorrType, m_Coefs, message, progress.get());
    }
    if (!ok) {
        // With no coefficients left, ShowRhythm blanks its boxes and OnManualAdjust places its
        // cursors at 0.
        m_Coefs.clear();
        SetCaption(QString::fromLatin1(kCorrRecalculate));
        ShowError(message);
        return;
    }
    // The curve must be in the graph before the rhythm step, which tags points of series 0 and
    // blanks its boxes when there is no series.
    AddSeries();
    UpdateRhythmicity();
    RemoveConfidenceLimits();
    if (m_bShowConfidence) DrawConfidenceLimits();
    const SLjungBox lb = LjungBox(m_Coefs.data(), L, m_nNumSamples);
    m_pQ->setText(QString::number(lb.q, 'f', 3));
    m_pProb->setText(QString::number(lb.p, 'f', 3));
}

void CTraceAutocorr::DrawConfidenceLimits()
{
    if (m_nNumSamples == 0) return;
    const double limit = CorrConfidenceLimit(m_PValue, m_nNumSamples);
    // Old lines go first, so a new p-value replaces the pair instead of adding a second one.
    RemoveConfidenceLimits();
    if (std::isfinite(limit)) AddConfidenceLines(limit);
}

void CTraceAutocorr::UpdateRhythmicity()
{
    if (m_bManualAdjust)
        CalcRhythmicityManual();
    else
        CalcRhythmicityAuto();
}

// Takes indices into m_Coefs and clears both boxes unless 0 <= trough < peak < size, so callers
// pass -1, -1 for no result. The height is halved because coefficients span -1 to 1. A trough of
// -0.4 at index 4 and a peak of 0.6 at index 9 give an index of 0.500 and the time of lag 10 as
// the period.
void CTraceAutocorr::ShowRhythm(int trough, int peak)
{
    if (trough >= 0 && peak > trough && std::size_t(peak) < m_Coefs.size()) {
        m_pIndex->setText(QString::number((m_Coefs[std::size_t(peak)] - m_Coefs[std::size_t(trough)]) / 2.0f, 'f', 3));
        m_pPeriod->setText(QString::number(m_pDoc ? m_pDoc->SampleToTime(peak + 1) : 0.0, 'f', 3));
    } else {
        m_pIndex->clear();
        m_pPeriod->clear();
    }
}

void CTraceAutocorr::CalcRhythmicityAuto()
{
    if (Graph()->GetNumSeries() == 0) {
        ShowRhythm(-1, -1);
        return;
    }
    const auto [trough, peak] = numerics::FindFirstTroughAndPeak(m_Coefs.data(), unsigned(m_Coefs.size()));
    // Old tags are cleared even when no new pair is found, so the marks agree with the boxes.
    Graph()->ClearSeriesTags(0);
    if (trough >= 0 && peak > trough) {
        Graph()->AddSeriesTag(0, peak, 0, kBlue);
        Graph()->AddSeriesTag(0, trough, 0, kRed);
    }
    ShowRhythm(trough, peak);
    Graph()->update();
}

void CTraceAutocorr::CalcRhythmicityManual()
{
    if (Graph()->GetNumVertCursors() < 2 || Graph()->GetNumSeries() == 0) {
        ShowRhythm(-1, -1);
        return;
    }
    // Cursor 0 is the blue one for the peak and cursor 1 the red one for the trough, in the order
    // OnManualAdjust adds them.
    const float blue = Graph()->GetVertCursorPos(0), red = Graph()->GetVertCursorPos(1);
    if (!(red < blue)) {
        AfxMessageBox(
            QStringLiteral("Switch cursor positions:\nred cursor should be on first trough, blue cursor should "
                           "be on following peak"),
            MB_ICONEXCLAMATION, {}, this);
        ShowRhythm(-1, -1);
        return;
    }
    // Two cursors close together can meet at the same point. ShowRhythm then blanks the boxes, as
    // the peak must lie after the trough.
    ShowRhythm(Graph()->FindNearestX(0, double(red)), Graph()->FindNearestX(0, double(blue)));
}

void CTraceAutocorr::OnManualAdjust()
{
    if (!UpdateData(true)) return;
    if (m_bManualAdjust) {
        if (Graph()->GetNumSeries() > 0) Graph()->ClearSeriesTags(0);
        const int L = int(m_Coefs.size());
        const auto xAt = [this, L](int i) {
            return L > 0 && Graph()->GetNumSeries() > 0 ? float(Graph()->GetPointX(0, std::min(i, L - 1))) : 0.0f;
        };
        // Adding blue before red fixes the indices CalcRhythmicityManual reads. With 100
        // coefficients blue starts at element 75 and red at 25, so the pair begins in a valid
        // order.
        Graph()->AddCursor(true, xAt(3 * L / 4), kBlue, 0, 1, true, true, false);
        Graph()->AddCursor(true, xAt(L / 4), kRed, 0, 1, true, true, false);
    } else {
        Graph()->ClearVertCursors();
    }
    UpdateRhythmicity();
    Graph()->update();
}

// Snaps the moved cursor to the nearest plotted lag, so that its position on screen is the point
// the index and period are taken from.
void CTraceAutocorr::OnVertCursorMoved(int index)
{
    if (Graph()->GetNumSeries() > 0 && index >= 0 && index < Graph()->GetNumVertCursors()) {
        const int nearest = Graph()->FindNearestX(0, double(Graph()->GetVertCursorPos(index)));
        if (nearest >= 0) Graph()->SetVertCursorPos(index, float(Graph()->GetPointX(0, nearest)));
    }
    CalcRhythmicityManual();
}
