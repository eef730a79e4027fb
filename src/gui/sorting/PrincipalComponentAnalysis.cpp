/*
 * Runs a dialog that computes the principal components of one channel's event waveforms on one
 * trace and reports them as text. The controls feed Calculate, which fills m_Result and formats
 * the report from it; saving, copying weights, reconstruction and clustering then read m_Result
 * without computing again. m_bStale links the two halves: an edit that affects the calculation
 * sets it through MakeStale, a successful Calculate clears it, and EnableControls turns it into
 * button states. Cluster and Reconstruct are offered only if the result also covers every event in
 * the channel.
 */
#include "sorting/PrincipalComponentAnalysis.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/GeneralUtils.h"
#include "doc/DataDoc.h"
#include "events/edit/EventEditColours.h"
#include "export/PictureExport.h"
#include "graphs/ClusterCtrl.h"
#include "kit/DlgForm.h"
#include "kit/EventChanEdit.h"
#include "kit/IntEdit.h"
#include "kit/MessageBox.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/TraceEdit.h"
#include "numerics/PrincipalComponents.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

// The view may be null, which leaves m_pDoc null; OnInitDialog then finds no channel and closes
// the dialog.
CPrincipalComponentAnalysis::CPrincipalComponentAnalysis(CSkelmora* view, QWidget* parent)
    : CResizableDlg(parent), m_pDoc(view ? view->GetDocument() : nullptr), m_pView(view)
{
    setWindowTitle(tr("Principal Component Analysis (Covariance)"));
    auto* top = new QVBoxLayout(this);
    auto* box = new QWidget(this);
    top->addWidget(box);
    m_pChanEdit = new CEventChanEdit(box);
    m_pTraceEdit = new CTraceEdit(box);
    m_pCountEdit = new CEditEnter(box);
    m_pCountEdit->setReadOnly(true);
    m_pNumToUseEdit = new CEditEnter(box);
    m_pPCsEdit = new CIntEdit(box);
    m_pRescale = new QCheckBox(tr("re-scale PCs"), box);
    CDlgForm(*this, box)
        .Row({{"Event channel", m_pChanEdit,
               "Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."},
              {"Trace", m_pTraceEdit, "Trace for PC analysis"}})
        .Row({{"count", m_pCountEdit, "Shows number of events in selected channel."},
              {"Number to calculate (-1 = all)", m_pNumToUseEdit, "Number of events to use in calculation (-1 = all)"}})
        .Row({{"Number PCs", m_pPCsEdit, "Enter number of PCs to be calculated."},
              {nullptr, m_pRescale, "Check to retain DC components in PCs (useful for reconstruction). "}});
    m_pGapsNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    top->addWidget(m_pGapsNote);
    // What the waveforms are: their length is the first event's, which a threshold channel makes
    // very short; the note says so and how to give every event one length.
    m_pLengthNote = new QLabel(this);
    m_pLengthNote->setWordWrap(true);
    top->addWidget(m_pLengthNote);
    m_pReport = new QPlainTextEdit(this);
    m_pReport->setReadOnly(true);
    m_pReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pReport->setMinimumSize(420, 220);
    AddToolTip(m_pReport, tr("Shows output of PCA calculation."));
    top->addWidget(m_pReport, 1);
    auto* row = new QHBoxLayout;
    top->addLayout(row);
    m_pClusterNote = new QLabel(this);
    m_pClusterNote->setWordWrap(true);
    top->addWidget(m_pClusterNote);
    // Buttons whose state changes later hand over a member's address so that EnableControls can
    // reach them. Copy and OK give none and stay available throughout.
    FormButtonRow(
        *this, this, row,
        {FormButton(
             "Calculate", "Performs PCA calculation.", [this] { OnBnClickedCalculate(); }, &m_pCalculate),
         FormButton("Copy", "Copy text output to clipboard. If any selected text, copy then cancel selected text only.",
                    [this] { OnBnClickedCopy(); }),
         FormButton(
             "Reconstruct", "Reconstruct data values of events using principal components and save to file. ",
             [this] { OnBnClickedReconstruct(); }, &m_pReconstruct),
         FormButton(
             "Save", "Save output from principal component analysis to file.", [this] { OnBnClickedSave(); }, &m_pSave),
         FormButton(
             "Copy wts", "Copy selected number of PC weighting coefficients (scores) to clipboard.",
             [this] { OnBnClickedCopyWts(); }, &m_pCopyWts),
         FormButton(
             "Cluster", "Cluster data.", [this] { OnBnClickedCluster(); }, &m_pCluster),
         FormButton(
             "Partition", "Partition events by writing each colour cluster to separate  (empty) event channel.",
             [this] { OnBnClickedPartition(); }, &m_pPartition),
         FormButton("OK", "Close dialog.", [this] { accept(); })});

    connect(m_pChanEdit, &CEventChanEdit::EventChanChanged, this, [this] { OnEventChanChanged(); });
    connect(m_pPCsEdit, &CIntEdit::IntEditChanged, this, [this] { OnParamChanged(); });
    connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this] { OnParamChanged(); });
    connect(m_pNumToUseEdit, &CEditEnter::KillFocus, this, [this] { OnKillFocusNumToUse(); });
    connect(m_pRescale, &QCheckBox::toggled, this, [this] { OnBnClickedRescale(); });
}

// Starts on the first channel with at least two events. If there is none, or no document, it shows
// a message and ends the dialog before the edits are set up.
bool CPrincipalComponentAnalysis::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    m_Chan = -1;
    for (int c = 0; m_pDoc && c < kMaxEventChans; ++c)
        if (m_pDoc->GetNumEvents(c) > 1) {
            m_Chan = c;
            break;
        }
    if (m_Chan < 0) {
        AfxMessageBox(QString::fromLatin1(kPCANeedTwoEventsText), MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
        return true;
    }
    m_bHasChannel = true;
    m_pChanEdit->Init(m_Chan, false);
    m_pChanEdit->AttachCountEdit(m_pCountEdit);
    m_Count = m_pDoc->GetNumEvents(m_Chan);
    // Starts with at most 500 events to limit the work: a channel of 1200 gives 500, one of 80
    // gives 80.
    m_NumToUse = std::min(m_Count, 500);
    m_pPCsEdit->Init(3, std::max(3, m_Count), 3);
    // A negative parent trace falls back to trace 0, so the edit starts with a valid index.
    m_pTraceEdit->Init(std::max(0, m_pDoc->GetEventChanParentTrace(m_Chan)), m_pDoc->GetNumTraces() - 1, false, {});
    UpdateData(false);
    EnableControls();
    return true;
}

void CPrincipalComponentAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pCountEdit, m_Count);
    DDX_Text(pDX, m_pNumToUseEdit, m_NumToUse);
    // -1 is the lowest value let through because it stands for all events.
    DDV_MinMaxInt(pDX, m_pNumToUseEdit, m_NumToUse, -1, INT_MAX);
    DDX_Check(pDX, m_pRescale, m_bRetainDC);
    // The report goes only from member to window; reading the controls back leaves m_Report alone.
    if (!pDX->m_bSaveAndValidate) m_pReport->setPlainText(QString::fromStdString(m_Report));
}

QString CPrincipalComponentAnalysis::ReportText() const
{
    return m_pReport->toPlainText();
}

// Derives the button states and the explanatory notes from m_bStale, m_Result and m_Count, so it
// must run after these have changed. Calculate is enabled only while the result is stale.
void CPrincipalComponentAnalysis::EnableControls()
{
    const bool current = !m_bStale;
    // Scores for a subset cannot be matched to the whole channel. With 500 of 1200 events
    // calculated, Save and Copy wts are enabled, while Cluster and Reconstruct stay off and the
    // note tells why.
    const bool all = current && m_Result.m_N == m_Count;
    m_pReconstruct->setEnabled(all);
    m_pCluster->setEnabled(all);
    m_pSave->setEnabled(current);
    m_pCopyWts->setEnabled(current);
    m_pCalculate->setEnabled(!current);
    const int trace = m_pTraceEdit->GetTrace();
    m_pGapsNote->setVisible(m_pDoc && trace >= 0 && m_pDoc->HasGaps());
    // Why Cluster is not offered.
    QString why;
    if (m_Count >= 2 && !current)
        why = tr("Press Calculate: Cluster uses the weights of the last calculation.");
    else if (m_Count >= 2 && !all)
        why = tr("Cluster and Reconstruct need the components of all %1 events; these are of the first %2. Set "
                 "\"Number to calculate\" to -1 and Calculate again.")
                  .arg(m_Count)
                  .arg(m_Result.m_N);
    m_pClusterNote->setText(why);
    m_pClusterNote->setVisible(!why.isEmpty());
    m_pCluster->setToolTip(why.isEmpty() ? tr("Cluster data.") : why);
    ShowLengthNote();
}

// Shows the waveform length in samples and milliseconds, taken from event 0 alone. With 32 samples
// at an interval of 0.05 ms it reads 1.6 ms.
void CPrincipalComponentAnalysis::ShowLengthNote()
{
    // Event 0 is asked for only when the channel has events; without one the length counts as 0,
    // which also brings up the advice for lengths under 8.
    const int bins = m_pDoc && m_Chan >= 0 && m_Count > 0 ? std::max(0, m_pDoc->GetEventDuration(m_Chan, 0)) : 0;
    QString text = tr("Each waveform is %1 samples (%2 ms) from its event's start: the length of the channel's first "
                      "event.")
                       .arg(bins)
                       .arg(m_pDoc ? bins * m_pDoc->GetSampleInterval() : 0.0, 0, 'g', 4);
    if (bins < 8)
        text += tr(" For a fixed window round each spike, give every event that length first (Event edit > Timing > "
                   "Set duration).");
    m_pLengthNote->setText(text);
}

// Marks the result as out of date and updates the buttons. m_Result keeps its old contents, so
// users of it have to test m_bStale first. With clearReport false the previous report stays on
// screen and can still be copied.
void CPrincipalComponentAnalysis::MakeStale(bool clearReport)
{
    if (clearReport) {
        m_Report.clear();
        m_pReport->clear();
    }
    m_bStale = 1;
    EnableControls();
}

// Takes the trace, count and default number of events from the new channel. m_Chan and m_Count
// have to be set before MakeStale, because the buttons and the length note are worked out from
// them.
void CPrincipalComponentAnalysis::OnEventChanChanged()
{
    m_Chan = m_pChanEdit->GetChan();
    m_pTraceEdit->SetTrace(std::max(0, m_pDoc->GetEventChanParentTrace(m_Chan)), false, false);
    m_Count = m_pDoc->GetNumEvents(m_Chan);
    // With fewer than two events the old limit is kept, as Calculate turns such a channel down
    // anyway.
    if (m_Count > 1) m_pPCsEdit->SetMax(m_Count);
    m_NumToUse = std::min(m_Count, 500);
    m_pCountEdit->setText(QString::number(m_Count));
    m_pNumToUseEdit->setText(QString::number(m_NumToUse));
    MakeStale(true);
}

void CPrincipalComponentAnalysis::OnParamChanged()
{
    MakeStale(true);
}

void CPrincipalComponentAnalysis::OnKillFocusNumToUse()
{
    const int old = m_NumToUse;
    bool ok = false;
    const int n = m_pNumToUseEdit->text().toInt(&ok);
    // Only a whole number of at least -1 that differs from the current one counts as a change.
    // Passing through the edit without altering it therefore keeps the results valid.
    if (ok && n != old && n >= -1) {
        m_NumToUse = n;
        MakeStale(false);
    }
}

// Whether the DC part is kept is an input to the calculation, so toggling the box discards the
// report and makes a new Calculate necessary.
void CPrincipalComponentAnalysis::OnBnClickedRescale()
{
    m_bRetainDC = m_pRescale->isChecked() ? 1 : 0;
    MakeStale(true);
    m_pReconstruct->setEnabled(false);
}

// Checks the trace and event count, computes into m_Result and publishes the report. If a step
// fails, the function returns before m_bStale is cleared, so the results are not offered as
// current.
void CPrincipalComponentAnalysis::OnBnClickedCalculate()
{
    const int trace = m_pTraceEdit->GetTrace();
    if (trace < 0) {
        AfxMessageBox(QString::fromLatin1(kPCANoTraceText), MB_ICONEXCLAMATION);
        return;
    }
    if (m_Count < 2) {
        AfxMessageBox(QString::fromLatin1(kPCANeedTwoEventsText), MB_ICONEXCLAMATION);
        return;
    }
    if (!UpdateData(true)) return;
    // Caps the request at the events present: -1 with 1200 events gives 1200, 500 gives 500, and
    // 500 with only 80 events gives 80. The notice appears only in the middle case, where events
    // are left out.
    int n = m_NumToUse == -1 ? m_Count : std::min(m_NumToUse, m_Count);
    if (n != m_Count) Host().ShowNotice("TooManyEventsForFullPC", kPCASubsetNoticeText);
    std::string problem;
    try {
        // Declared inside the try block so that the progress display is released before a message
        // box opens below, on failure as well as success.
        std::unique_ptr<IProgress> progress = Host().BeginProgress("Principal components", true);
        problem = CalcEventWaveformPCA(*m_pDoc, m_Chan, trace, n, m_pPCsEdit->GetValue(), m_bRetainDC != 0, m_Result,
                                       progress.get());
    } catch (const CPcaCancelled&) {
        m_Result = cEventPCAResult();   // cancelled: nothing computed, the results stay stale
        MakeStale(true);
        return;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        AfxMessageBox(QString::fromStdString(problem), MB_ICONEXCLAMATION);
        return;
    }
    for (const std::string& note : m_Result.m_Notes) AfxMessageBox(QString::fromStdString(note), MB_ICONEXCLAMATION);
    // The document is notified only after a run over all events; a subset leaves the other views
    // as they are.
    if (n == m_Count) m_pDoc->OnEventChansChanged();   // the weights stored in the channel
    m_bStale = 0;
    // The report has to be formatted before UpdateData(false), which copies m_Report into the
    // window.
    m_Report = FormatEventPCAReport(m_Result);
    UpdateData(false);
    EnableControls();
}

// Copies the selection if there is one, otherwise the whole report, and then removes the
// selection.
void CPrincipalComponentAnalysis::OnBnClickedCopy()
{
    QString text = m_pReport->textCursor().selectedText();
    if (text.isEmpty())
        text = m_pReport->toPlainText();
    else
        text.replace(QChar(0x2029), QLatin1Char('\n'));
    CopyTextToClipboard(text);
    // textCursor() returns a copy, so clearing its selection has no effect on the window until it
    // is set back.
    QTextCursor c = m_pReport->textCursor();
    c.clearSelection();
    m_pReport->setTextCursor(c);
}

void CPrincipalComponentAnalysis::OnBnClickedReconstruct()
{
    // Repeats the condition behind the button, so a stale m_Result is not written out even if the
    // call comes from elsewhere.
    if (!m_bStale) SaveTextToFile({}, FormatEventPCAReconstruction(m_Result));
}

void CPrincipalComponentAnalysis::OnBnClickedSave()
{
    if (!m_bStale) SaveTextToFile({}, FormatEventPCASaveText(m_Result));
}

void CPrincipalComponentAnalysis::OnBnClickedCopyWts()
{
    if (!m_bStale) CopyTextToClipboard(QString::fromStdString(FormatEventPCAWeights(m_Result)));
}

// Hands the scores to the cluster dialog as a table with a row per event and a column per PC, for
// example 1200 x 3. The loop reads a score for each of the channel's m_Count events, hence the
// test that m_Result covers them all.
void CPrincipalComponentAnalysis::OnBnClickedCluster()
{
    if (m_bStale || m_Result.m_N != m_Count) return;
    CDoubleMatrix table{std::uint32_t(m_Count), std::uint32_t(m_Result.m_PCs)};
    for (int i = 0; i < m_Count; ++i)
        for (int k = 0; k < m_Result.m_PCs; ++k) table[std::uint32_t(i)][std::uint32_t(k)] = m_Result.Score(i, k);
    CClusterCtrl dlg(table, m_Chan, static_cast<COLORREF*>(nullptr), nullptr);
    // DoModal returns only when the dialog closes, so the local table outlives its use there.
    dlg.DoModal();
}

// Works from the colours the events have in the document, so it needs neither a current result nor
// a calculation.
void CPrincipalComponentAnalysis::OnBnClickedPartition()
{
    PartitionEventsByColour(*m_pDoc, m_Chan, this);
}
