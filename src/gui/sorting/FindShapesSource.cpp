// The sorter's first page, "Choose source": the source event channel, the trace and the spike window;
// "Read" cuts one waveform per event (optionally aligned on its peak), "Load" takes a saved template
// set and goes straight to the template page.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPen>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "kit/TypedEntry.h"
#include "numerics/ValarrayFloatAvg.h"
#include "platform/Host.h"
#include "scopes/Scope.h"
#include "sorting/FindShapes.h"
#include "view/Skelmora.h"

namespace {

// Six significant digits without trailing zeros, so -1.5 shows as "-1.5". OnWindowEdited reads
// this text back but compares in samples, which normally absorbs the rounding.
QString Num(double v)
{
    return QString::number(v, 'g', 6);
}

}   // namespace

// Draws the rows in grey and accumulates them on the way, so that the mean needs no second pass
// over the matrix. A matrix without rows, or with fewer than two columns, leaves a blank scope.
void DrawSpikeRows(CScope* scope, const CSharedFloatMatrix& spikes)
{
    // Clearing comes before the early return, because DropSpikes relies on an empty matrix wiping
    // the old sweeps.
    scope->ClearDisplay();
    const std::uint32_t rows = spikes.GetNumRows(), cols = spikes.GetNumCols();
    if (rows == 0 || cols < 2) return;
    QPen grey(QColor(0x80, 0x80, 0x80), 1);
    CValarrayFloatAvg avg(cols);
    for (std::uint32_t i = 0; i < rows; ++i) {
        // The row is held in a named valarray, as DrawSweep takes an iterator into it that must
        // stay valid during the call.
        const std::valarray<float> row = spikes.Row(i);
        scope->DrawSweep(std::begin(row), cols, 0, &grey);
        avg.Add(row);
    }
    // The mean is drawn after the loop so that it lies on top of the grey sweeps.
    const std::valarray<float> mean = avg.GetAverage();
    QPen red(QColor(255, 0, 0), 2);
    scope->DrawSweep(std::begin(mean), cols, 0, &red);
}

// Builds the controls and wires them into two kinds of change. Typed times, the window buttons,
// the dragged cursor and the zoom band meet in ApplyWindow, which cuts the spikes again if some
// were read. A new trace, source channel or count makes the spikes meaningless and goes to
// DropSpikes instead.
CFindShapesChooseSource::CFindShapesChooseSource(CFindShapes* sheet) : CFindShapesPage(sheet)
{
    setTitle(tr("Choose source"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    // Places a label at the given column and its widget one to the right, so callers use columns
    // 0, 2 and 4. A null tip leaves the widget's tooltip as it is.
    auto add = [&](int row, int col, const char* label, QWidget* w, const char* tip) {
        grid->addWidget(new QLabel(tr(label), this), row, col);
        grid->addWidget(w, row, col + 1);
        if (tip) w->setToolTip(tr(tip));
    };
    m_pSourceEdit = new CEventChanEdit(this);
    m_pDestEdit = new CEventChanEdit(this);
    m_pTraceEdit = new CTraceEdit(this);
    m_pPreTrigEdit = new CEditEnter(this);
    m_pDurationEdit = new CEditEnter(this);
    m_pCountEdit = new CEditEnter(this);
    m_pAlign = new QCheckBox(tr("Align peaks"), this);
    m_pAlign->setChecked(true);
    m_pAlign->setToolTip(tr("Align destination events on peaks within source events."));
    m_pFreqMult = new QComboBox(this);
    for (const char* t : {"1", "2", "4", "8", "16", "32"}) m_pFreqMult->addItem(QString::fromLatin1(t));
    // Index 4 is the entry "16". ReadSpikesNow passes on the index and not the factor, so the
    // order of the entries matters: entry i stands for 2 to the power i.
    m_pFreqMult->setCurrentIndex(4);
    // Each channel edit with the count of its channel's events beside it.
    auto withCount = [this](CEventChanEdit* edit, const char* name) {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(edit, 1);
        row->addWidget(new QLabel(tr("n"), box));
        auto* count = new QLineEdit(box);
        count->setObjectName(QString::fromLatin1(name));
        count->setReadOnly(true);
        // Wide enough for seven digits plus 12 pixels for the frame.
        count->setMaximumWidth(count->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
        row->addWidget(count);
        edit->AttachCountEdit(count);
        return std::make_pair(box, count);
    };
    auto [sourceBox, sourceCount] = withCount(m_pSourceEdit, "sourceCount");
    auto [destBox, destCount] = withCount(m_pDestEdit, "destCount");
    // The count boxes are kept as members because OnSetActive attaches them again to refresh their
    // numbers.
    m_pSourceCount = sourceCount;
    m_pDestCount = destCount;
    // The tooltip goes on the channel edit below and not on the box around it, hence the null tip
    // here.
    add(0, 0, "Source ev", sourceBox, nullptr);
    m_pSourceEdit->setToolTip(tr("Source event channel for spikes"));
    add(0, 2, "Dest ev", destBox, nullptr);
    m_pDestEdit->setToolTip(tr("Destination event channel for sorted spikes"));
    add(0, 4, "Trace", m_pTraceEdit, nullptr);
    add(1, 0, "pre-trigger (ms)", m_pPreTrigEdit, nullptr);
    add(1, 2, "duration (ms)", m_pDurationEdit, nullptr);
    add(1, 4, "Freq mult", m_pFreqMult, "Frequency multiplier for optimal alignment.");
    grid->addWidget(m_pAlign, 2, 0, 1, 2);
    add(2, 2, "Num spike to process (-1 = all)", m_pCountEdit,
        "Set/show number of spikes to process. -1 means process all.");
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    m_pPreview = new QPushButton(tr("Preview spks"), this);
    m_pPreview->setToolTip(tr("Preview individual spikes with frequency multiplier to determine optimal setting."));
    m_pRead = new QPushButton(tr("Read"), this);
    m_pRead->setToolTip(tr("Read and display spikes."));
    m_pLoad = new QPushButton(tr("Load"), this);
    m_pLoad->setToolTip(tr("Load template parameter set from skmr-cfg file, skip clustering"));
    // Load scores the spikes already on the page against the saved template span, so it stays
    // disabled until a Read has run to its end.
    m_pLoad->setEnabled(false);
    for (QPushButton* b : {m_pPreview, m_pRead, m_pLoad}) {
        // Push buttons in a QDialog are auto-default, so without this Enter typed in one of the
        // edits could also press a button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addSpacing(12);
    m_pExpand = new QPushButton(tr("<>"), this);
    m_pExpand->setToolTip(tr("Shorter window"));
    m_pCompress = new QPushButton(tr("><"), this);
    m_pCompress->setToolTip(tr("Longer window"));
    m_pEarlier = new QPushButton(tr("<<"), this);
    m_pEarlier->setToolTip(tr("Shift display region earlier"));
    m_pLater = new QPushButton(tr(">>"), this);
    m_pLater->setToolTip(tr("Shift display region later"));
    m_pZoom = new QPushButton(tr("Zoom"), this);
    m_pZoom->setToolTip(tr("Mark the part of the window to keep."));
    for (QPushButton* b : {m_pExpand, m_pCompress, m_pEarlier, m_pLater, m_pZoom}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addSpacing(12);
    m_pScope = new CScope(this);
    m_TraceButtons = AddSorterTraceButtons(this, buttons, {m_pScope}, [this] {
        // After a range button the new range is stored for the current trace before the redraw, so
        // that later ShowScopeRange calls for that trace find it.
        KeepScopeRange(m_pScope, m_pTraceEdit->GetTrace());
        DrawSpikes();
    });
    buttons->addStretch(1);
    m_pScope->setMinimumSize(400, 300);
    top->addWidget(m_pScope, 1);
    connect(m_pExpand, &QPushButton::clicked, this, [this] { OnExpand(true); });
    connect(m_pCompress, &QPushButton::clicked, this, [this] { OnExpand(false); });
    connect(m_pEarlier, &QPushButton::clicked, this, [this] { OnShift(true); });
    connect(m_pLater, &QPushButton::clicked, this, [this] { OnShift(false); });
    // This only starts the marking. The result arrives later through FocusRectEnded, which runs
    // OnZoomEnded.
    connect(m_pZoom, &QPushButton::clicked, this, [this] { m_pScope->StartBandSelection(); });
    connect(m_pScope, &CScope::FocusRectEnded, this, [this] { OnZoomEnded(); });
    connect(m_pScope, &CScope::VCursorChanged, this, [this] { OnCursorDragged(); });

    connect(m_pRead, &QPushButton::clicked, this, [this] { OnBnClickedRead(); });
    connect(m_pLoad, &QPushButton::clicked, this, [this] { OnBnClickedLoad(); });
    connect(m_pPreview, &QPushButton::clicked, this, [this] { OnBnClickedPreview(); });
    // Typed times go to the nearest sample.
    SetTypedRounding(m_pPreTrigEdit, tr("the nearest sample"));
    SetTypedRounding(m_pDurationEdit, tr("the nearest sample"));
    // Both time edits share one handler, since the two values are checked and applied as a pair.
    connect(m_pPreTrigEdit, &CEditEnter::KillFocus, this, [this] { OnWindowEdited(); });
    connect(m_pDurationEdit, &CEditEnter::KillFocus, this, [this] { OnWindowEdited(); });
    connect(m_pCountEdit, &CEditEnter::KillFocus, this, [this] { OnCountEdited(); });
    connect(m_pAlign, &QCheckBox::toggled, this, [this](bool on) {
        m_pFreqMult->setEnabled(on);
        // Rows on the page mean that a Read was done, so the new setting is applied to them at
        // once. Before the first Read there is nothing to redo.
        if (m_Spikes.GetNumRows() > 0) ReadSpikesNow();
        DrawSpikes();
    });
    connect(m_pFreqMult, &QComboBox::currentIndexChanged, this, [this] {
        if (m_Spikes.GetNumRows() > 0) ReadSpikesNow();
        DrawSpikes();
    });
    connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this] {
        ShowScopeRange(m_pScope, m_pTraceEdit->GetTrace());
        // m_PeakPos belongs to one pair of trace and source channel, so a change of either empties
        // it. A change of window, alignment or multiplier keeps it for the next ReadSpikesNow.
        m_PeakPos.clear();
        DropSpikes();
    });
    connect(m_pSourceEdit, &CEventChanEdit::EventChanChanged, this, [this] {
        m_PeakPos.clear();
        DropSpikes();
    });
    connect(m_pScope, &CScope::NeedData, this, [this] { DrawSpikes(); });
    // Runs last because it fills the edits created above and sets the first window.
    InitControls();
}

// Chooses the starting channels, trace and window from the document. A missing free destination
// channel is only reported here; validatePage is what stops the user from going on without a valid
// one.
void CFindShapesChooseSource::InitControls()
{
    CDataDoc& doc = Doc();
    // A negative result, when no channel is in use, becomes channel 0 so that the edit and the
    // parent trace lookup get a usable index.
    const int source = std::max(doc.EventChans().GetFirstUsedEventChan(), 0);
    const int dest = doc.EventChans().GetFirstFreeEventChan();
    if (dest < 0)
        Host().MessageBox("You do not have any empty event channels in which to store results.", MB_ICONEXCLAMATION);
    m_pSourceEdit->Init(source, false);
    m_pDestEdit->Init(dest, true);
    m_pTraceEdit->Init(std::max(0, doc.GetEventChanParentTrace(source)), doc.GetNumTraces() - 1, false, {});
    // m_Duration counts samples including both ends, hence the + 1: at 0.1 ms per sample, 3 ms is
    // 30 intervals and 31 samples. m_PreTrig is the window's start relative to the event, negative
    // when it lies before it, here -15.
    m_Duration = doc.TimeToSample(3.0) + 1;
    m_PreTrig = doc.TimeToSample(-1.5);
    m_pCountEdit->setText(QStringLiteral("-1"));
    m_bInit = true;
}

// Runs on each entry to the page, also when the user comes back to it, and so must rebuild the
// display from the sorter's state as well as from the page's own fields.
void CFindShapesChooseSource::OnSetActive()
{
    CSpikeSorter& s = State();
    // Coming back here cancels an earlier Load, so that Next goes through clustering again unless
    // Load is used once more.
    s.m_bTemplatesLoaded = false;
    // The counts as the channels now stand (a sort run since may have filled the destination).
    m_pSourceEdit->AttachCountEdit(m_pSourceCount);
    m_pDestEdit->AttachCountEdit(m_pDestCount);
    // Spikes handed over earlier by validatePage are taken back together with their window, as the
    // column count must equal m_Duration. With none in the state the page keeps its own values.
    if (s.m_Spikes.GetNumRows() > 0) {
        m_Spikes = s.m_Spikes;
        m_Duration = int(m_Spikes.GetNumCols());
        m_PreTrig = s.m_PreTrig;
    }
    UpdateTimes();
    ShowScopeRange(m_pScope, m_pTraceEdit->GetTrace());
    m_pScope->RemoveAllCursors();
    m_pScope->AddCursor(0.5f, RGB(0x80, 0x80, 0x80), 2, 1, true, true);
    // The cursor marks the event as a fraction of the width: a start of -15 in 31 samples gives 15
    // / 30 = 0.5. The max prevents a division by zero for a one-sample window.
    m_pScope->SetCursorPos(0, float(-m_PreTrig) / float(std::max(m_Duration - 1, 1)));
    DrawSpikes();
    m_pSheet->SetInstruction(tr("Set parameters; Read."));
    m_pSheet->ShowFinish(false);
}

// Shows the window in ms. The duration spans one interval fewer than its samples, matching the + 1
// in OnWindowEdited: 31 samples at 0.1 ms show as 3.
void CFindShapesChooseSource::UpdateTimes()
{
    const double dt = Doc().GetSampleInterval();
    m_pPreTrigEdit->setText(Num(m_PreTrig * dt));
    m_pDurationEdit->setText(Num((m_Duration - 1) * dt));
}

// Checks both times together and then works in samples. Refused input is replaced by the window in
// force, so the edits do not keep a value that was not applied.
void CFindShapesChooseSource::OnWindowEdited()
{
    bool ok1 = false, ok2 = false;
    const double pre = m_pPreTrigEdit->text().toDouble(&ok1), dur = m_pDurationEdit->text().toDouble(&ok2);
    if (!ok1 || !ok2 || dur <= 0.0) {
        Host().MessageBox("Please enter a number.", MB_ICONEXCLAMATION);
        UpdateTimes();
        return;
    }
    // A window longer than the recording holds no spike (and its counts of samples would overflow).
    const double most = Doc().GetDuration();
    if (std::abs(pre) > most || dur > most) {
        Host().MessageBox(std::abs(pre) > most ? RealRangeMessage(-most, most, 15) : RealRangeMessage(0.0, most, 15),
                          MB_ICONEXCLAMATION);
        UpdateTimes();
        return;
    }
    const int P = Doc().TimeToSample(pre), D = Doc().TimeToSample(dur) + 1;
    // Leaving an edit also ends up here when nothing was typed. Returning early avoids cutting the
    // spikes again for the same window.
    if (P == m_PreTrig && D == m_Duration) return;
    ApplyWindow(P, D);
}

// Takes a window in samples, shows it rounded to those samples, moves the cursor and cuts the
// spikes again if there are some. Skipping that last step would leave m_Spikes with a column count
// that no longer matches m_Duration.
void CFindShapesChooseSource::ApplyWindow(int preTrig, int duration)
{
    m_PreTrig = preTrig;
    // At least 3 samples, which also keeps the divisor m_Duration - 1 below from reaching zero.
    m_Duration = std::max(duration, 3);
    UpdateTimes();
    m_pScope->SetCursorPos(0, float(-m_PreTrig) / float(m_Duration - 1));
    if (m_Spikes.GetNumRows() > 0) ReadSpikesNow();
    DrawSpikes();
}

// Shorter (two thirds) or longer (one and a half times) window.
void CFindShapesChooseSource::OnExpand(bool shorter)
{
    // Only the end of the window moves, since m_PreTrig is passed on unchanged. At 0.1 ms per
    // sample, 31 samples (3 ms) become 21 (2 ms) when shorter and 46 (4.5 ms) when longer.
    const double dur = (m_Duration - 1) * Doc().GetSampleInterval() * (shorter ? 0.6666667 : 1.5);
    ApplyWindow(m_PreTrig, Doc().TimeToSample(dur) + 1);
}

// The window moves by a quarter of its duration.
void CFindShapesChooseSource::OnShift(bool earlier)
{
    // At 0.05 ms per sample a 3 ms window moves by 0.75 ms, or 15 samples: a start of -30 becomes
    // -45 for earlier and -15 for later.
    const double dt = Doc().GetSampleInterval(), quarter = (m_Duration - 1) * dt / 4.0;
    ApplyWindow(Doc().TimeToSample(m_PreTrig * dt + (earlier ? -quarter : quarter)), m_Duration);
}

// The dragged cursor marks the spike position: the window starts that far before it.
void CFindShapesChooseSource::OnCursorDragged()
{
    // The reverse of the cursor fraction set in ApplyWindow: a cursor at 0.25 of a 3 ms window
    // puts the start at -0.75 ms. ApplyWindow then moves the cursor onto the sample that was
    // chosen.
    const double dur = (m_Duration - 1) * Doc().GetSampleInterval();
    ApplyWindow(Doc().TimeToSample(-dur * double(m_pScope->GetCursorPos(0))), m_Duration);
}

// The marked span (fractions of the width) becomes the window.
void CFindShapesChooseSource::OnZoomEnded()
{
    float top = 0, x1 = 0, bottom = 0, x2 = 0;
    m_pScope->GetSelectionFractions(&top, &x1, &bottom, &x2);
    // A band drawn from right to left comes with its ends reversed.
    if (x1 > x2) std::swap(x1, x2);
    // Written as a negation so that a NaN is rejected along with a band of zero width.
    if (!(x2 > x1)) return;
    const double dt = Doc().GetSampleInterval(), dur = (m_Duration - 1) * dt;
    // The band is measured from the window's start, so the old pre-trigger is added back: 0.25 to
    // 0.75 of a 3 ms window starting at -1.5 ms gives 1.5 ms starting at -0.75 ms.
    const double newDur = double(x2 - x1) * dur, newPre = double(x1) * dur + m_PreTrig * dt;
    ApplyWindow(Doc().TimeToSample(newPre), Doc().TimeToSample(newDur) - 1);
}

// A new number of spikes to process (at most the source channel's events) drops the spikes read.
void CFindShapesChooseSource::OnCountEdited()
{
    bool ok = false;
    int n = m_pCountEdit->text().toInt(&ok);
    if (!ok || n < -1) {
        Host().MessageBox(IntRangeMessage(-1, INT_MAX), MB_ICONEXCLAMATION);
        // Restores the count in force, as the typed one was not accepted.
        m_pCountEdit->setText(QString::number(m_Count));
        return;
    }
    // The minimum leaves -1 (all) alone and cuts down larger numbers: 500 typed for a channel of
    // 300 events becomes 300.
    n = std::min(n, Doc().GetNumEvents(m_pSourceEdit->GetChan()));
    m_pCountEdit->setText(QString::number(n));
    // Leaving the edit without a change must not throw away the spikes.
    if (n == m_Count) return;
    m_Count = n;
    DropSpikes();
}

// Clears the sorter's copy as well as the page's, because OnSetActive would otherwise bring the
// old spikes back. The positions go with the rows, which they match by index.
void CFindShapesChooseSource::DropSpikes()
{
    m_Spikes = CSharedFloatMatrix();
    m_SpikePos.resize(0);
    State().m_Spikes = CSharedFloatMatrix();
    DrawSpikes();
}

// Cuts the spikes with the settings now on the page and replaces rows and positions together.
// Returns false and keeps the old spikes when no source channel is chosen. It asks nothing; the
// questions to the user are in OnBnClickedRead.
bool CFindShapesChooseSource::ReadSpikesNow()
{
    CDataDoc& doc = Doc();
    const int chan = m_pSourceEdit->GetChan();
    if (chan < 0) return false;
    cSpikeReadSettings s;
    s.trace = m_pTraceEdit->GetTrace();
    s.count = m_pCountEdit->text().toInt();
    s.preTrig = m_PreTrig;
    s.duration = m_Duration;
    s.alignPeaks = m_pAlign->isChecked();
    s.multIndex = m_pFreqMult->currentIndex();
    // m_PeakPos and m_MinPeak go along with the settings. validatePage later takes m_MinPeak as
    // the peak threshold when the peaks were aligned.
    cSpikeReadResult r = ReadSpikes(doc, *doc.GetEventChan(chan), s, m_PeakPos, m_MinPeak);
    m_Spikes = r.spikes;
    m_SpikePos = r.positions;
    return true;
}

void CFindShapesChooseSource::OnBnClickedRead()
{
    const int events = Doc().GetNumEvents(m_pSourceEdit->GetChan());
    bool ok = false;
    int n = m_pCountEdit->text().toInt(&ok);
    if (!ok || n < -1) {
        Host().MessageBox(IntRangeMessage(-1, INT_MAX), MB_ICONEXCLAMATION);
        return;
    }
    // n is resolved to a real number of spikes only for the two checks below; ReadSpikesNow reads
    // the edit itself.
    n = (n == -1 || n > events) ? events : n;
    // A warning only: reading continues with so few spikes.
    if (n < 20)
        Host().MessageBox("I doubt that the wizard will work successfully with fewer than 20 spikes.",
                          MB_ICONEXCLAMATION);
    if (n > 4000 &&
        MessageBoxF(MB_YESNO | MB_ICONQUESTION,
                    "This will process %d spikes, which might take a while. Are all settings correct to continue?",
                    n) != IDYES)
        return;
    ReadSpikesNow();
    // The range is fitted before ShowScopeRange, so that the scope is drawn with the range that
    // suits the new spikes.
    m_pSheet->FitScopeRange(m_pTraceEdit->GetTrace(), m_Spikes);
    ShowScopeRange(m_pScope, m_pTraceEdit->GetTrace());
    DrawSpikes();
    m_pLoad->setEnabled(true);
}

void CFindShapesChooseSource::DrawSpikes()
{
    DrawSpikeRows(m_pScope, m_Spikes);
}

// Checks the input and then hands the page's results to the shared sorter state, from which the
// later pages work. The state is written after the last question, so a refusal leaves it as it
// was.
bool CFindShapesChooseSource::validatePage()
{
    if (m_Spikes.GetNumRows() == 0) {
        Host().MessageBox("You have not yet read any spike data.", MB_ICONSTOP);
        return false;
    }
    // The pages that write need a valid destination channel.
    if (const std::string why = CheckDestinationChannels(m_pDestEdit->GetChan(), 1); !why.empty()) {
        Host().MessageBox(why, MB_ICONEXCLAMATION);
        return false;
    }
    CDataDoc& doc = Doc();
    const int chan = m_pSourceEdit->GetChan();
    // More than one colour among the source events is taken as the sign of an earlier sort.
    if (doc.GetEventChan(chan)->GetNumColours() > 1 &&
        Host().MessageBox("The selected channel appears to be sorted already. OK to overwrite existing events?",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    CSpikeSorter& s = State();
    s.m_DestChan = m_pDestEdit->GetChan();
    s.m_Trace = m_pTraceEdit->GetTrace();
    s.m_PreTrig = m_PreTrig;
    s.m_Spikes = m_Spikes;
    s.m_SpikePos = m_SpikePos;
    // The analysed time is the whole recording, from 0 to its duration in ms.
    s.m_AnalStartMs = 0.0;
    s.m_AnalEndMs = doc.GetDuration();
    // Without peak alignment no peak value was measured: the smallest maximum of the rows stands in.
    if (!m_pAlign->isChecked() || m_PeakPos.empty()) {
        // Row maxima of 12, 9 and 15 give 9. The starting value is always replaced, since a matrix
        // without rows was turned away above.
        float least = std::numeric_limits<float>::max();
        for (std::uint32_t i = 0; i < m_Spikes.GetNumRows(); ++i)
            least = std::min(least, std::valarray<float>(m_Spikes.Row(i)).max());
        m_MinPeak = least;
    }
    s.m_PeakThresh = m_MinPeak;
    // After a Load the clustering step is passed over, and the template page has to be prepared
    // here instead.
    if (s.m_bTemplatesLoaded) return m_pSheet->PrepareTemplatePage();
    return true;
}

void CFindShapesChooseSource::OnBnClickedLoad()
{
    FileDialogSpec spec;
    spec.title = "Load configuration file";
    spec.filter = "config (*.skmr-cfg)|*.skmr-cfg||";
    spec.defaultExt = "skmr-cfg";
    const auto files = Host().ChooseOpenFiles(spec);
    // Cancelling the dialog changes nothing.
    if (!files || files->empty()) return;
    cTemplateFile f;
    try {
        f = ReadTemplateFile(files->front());
    } catch (const CTemplateFileError& e) {
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
        return;
    }
    CSpikeSorter& s = State();
    s.m_Clusters = f.m_Clusters;
    s.m_PcaStart = f.m_PcaStart;
    s.m_PcaCount = f.m_PcaCount;
    s.m_PreTrig = f.m_PreTrig;
    // Saved templates can be compared only with spikes cut by the same window. If start or length
    // differs, the page takes over the file's window and reads again, with the same questions as
    // the Read button.
    if (f.m_PreTrig != m_PreTrig || f.m_Samples != m_Duration) {
        m_PreTrig = f.m_PreTrig;
        m_Duration = f.m_Samples;
        UpdateTimes();
        OnBnClickedRead();
    }
    // The file's start is relative to the event, while scores need a column of the row: a start of
    // -5 in a window from -15 is column 10.
    s.m_PcScores = SpikeScores(m_Spikes, f.m_PcaStart - f.m_PreTrig, f.m_PcaCount);
    // Must be set before next(), which runs validatePage, where the flag chooses the way to the
    // template page.
    s.m_bTemplatesLoaded = true;
    wizard()->next();
}

void CFindShapesChooseSource::OnBnClickedPreview()
{
    CSkelmora* view = m_pSheet->View();
    const int trace = m_pTraceEdit->GetTrace();
    // The dialog gets the page's current window and the trace's axis range. Nothing is read back
    // from it, so the multiplier must be set on the page by hand.
    CFreqMult dlg(Doc(), m_pSourceEdit->GetChan(), trace, m_Duration, m_PreTrig, view->GetTraceAxisMax(trace),
                  view->GetTraceAxisMin(trace), nullptr);
    dlg.exec();
}
