/*
 * Builds a dialog that measures listed traces over a chosen region and shows a growing
 * tab-separated report. UpdateData moves values between the boxes and the members through
 * DoDataExchange; Measure then describes the region once and adds one line per trace to
 * m_OutputText. That string is the master copy of the report: the text box is refilled from it and
 * Copy reads it. m_pDoc is to be set before the dialog opens, because OnInitDialog takes the
 * header's time units and the gaps note from it; without a document Measure does nothing.
 */
#include "fitting/TraceStats.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <vector>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "fitting/TraceSampleStats.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/LinkedLimits.h"
#include "platform/Host.h"

// A const pointer at namespace scope is local to its source file by default; the extern
// declaration in the header is what lets other files link to it.
const char* const kTraceStatsTimesText = "End analysis time must be after start analysis time.";

CTraceStats::CTraceStats(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Trace Statistics"));
    auto* top = new QVBoxLayout(this);
    auto* input = new QGroupBox(this);
    top->addWidget(input);
    m_pTraceList = new CEditEnter(input);
    auto* regionBox = new QGroupBox(QStringLiteral("Region"), input);
    auto* regionLayout = new QHBoxLayout(regionBox);
    FormRadios(*this, regionBox, m_pRegion, {"Whole file", "Visible screen", "User time", "Gate chan"},
               {"Analyse the whole file", "Analyse the data visible in the main view",
                "Analyse between the start and end times", "Analyse within the events of the gate channel"},
               regionLayout);
    // clicked is emitted for user actions and not for setChecked, so the setChecked calls in
    // DoDataExchange do not come back into OnRegionChanged.
    for (QRadioButton* r : m_pRegion) connect(r, &QRadioButton::clicked, this, [this] { OnRegionChanged(); });
    m_pStart = new CEditEnter(input);
    m_pEnd = new CEditEnter(input);
    m_pGate = new CEventChanEdit(input);
    CDlgForm form(*this, input, &m_Exchange);
    form.Row({{"Trace list", m_pTraceList, "Enter comma-, space- or hyphen-separated list of traces to process.",
               FormText(m_TraceList), 3}})
        .Span(regionBox, 0, 4)
        .Row({{"Start", m_pStart, "Start time of the analysis (ms)",
               FormDouble(m_StartTime, 0.0, 1.7976931348623157e308)},
              {"End", m_pEnd, "End time of the analysis (ms)", FormDouble(m_EndTime)}})
        .Row({{"Gate chan", m_pGate, "Event channel whose events define the analysis region"}});
    // The labels are found by grid place: row 0 holds the trace list, row 1 the region box and row
    // 2 the times, with labels in columns 0 and 2. Moving a form row means changing these
    // positions too.
    m_pStartLabel = qobject_cast<QLabel*>(form.Grid()->itemAtPosition(2, 0)->widget());
    m_pEndLabel = qobject_cast<QLabel*>(form.Grid()->itemAtPosition(2, 2)->widget());
    m_pTimes = new CLinkedLimits(m_pStart, QStringLiteral("Start"), m_pEnd, QStringLiteral("End"),
                                 QString::fromLatin1(kTraceStatsTimesText), this);
    connect(m_pStart, &CEditEnter::KillFocus, this, [this] { OnTimesKillFocus(); });
    connect(m_pEnd, &CEditEnter::KillFocus, this, [this] { OnTimesKillFocus(); });

    m_pGapsNote = new QLabel(QStringLiteral("Note: only active data contribute to the statisitics"), this);
    top->addWidget(m_pGapsNote);
    m_pReport = new QPlainTextEdit(this);
    m_pReport->setReadOnly(true);
    m_pReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Nine columns of numbers (a tab stop each) show without scrolling, Median and MAD included.
    const QFontMetrics fm = m_pReport->fontMetrics();
    m_pReport->setTabStopDistance(fm.horizontalAdvance(QStringLiteral("-0000.000000  ")));
    m_pReport->setMinimumSize(int(9 * m_pReport->tabStopDistance()) + 2 * m_pReport->frameWidth() +
                                  int(2 * m_pReport->document()->documentMargin()) + 4,
                              200);
    top->addWidget(m_pReport, 1);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    FormButtonRow(*this, this, buttons,
                  {FormButton(
                       "Measure", "Measure the listed traces and add a line per trace to the report",
                       [this] { Measure(); }, &m_pMeasure),
                   FormButton("Clear", "Clear the report", [this] { OnClear(); }),
                   FormButton("Copy", "Copy the report to the clipboard",
                              [this] { QApplication::clipboard()->setText(m_OutputText); }),
                   FormButton("Close", nullptr, [this] { reject(); })});
}

bool CTraceStats::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    WriteHeader();
    m_pGate->Init(0, false);
    UpdateData(false);
    EnableRegionControls();
    m_pGapsNote->setVisible(m_pDoc && m_pDoc->HasGaps());
    m_pMeasure->setDefault(true);
    // Focus is placed here, and the false returned below follows the MFC convention for a dialog
    // that has set its own focus.
    m_pMeasure->setFocus();
    return false;
}

void CTraceStats::DoDataExchange(CDataExchange* pDX)
{
    // The times as they stood before the exchange, kept because Run can overwrite both members;
    // m_pTimes gets the old and the new pair.
    const double start = m_StartTime, end = m_EndTime;
    m_Exchange.Run(pDX);
    // Times typed crossed stay as typed and marked; Measure refuses them, naming the box to change.
    m_pTimes->Exchange(pDX, m_StartTime, m_EndTime, start, end, m_StartTime < m_EndTime);
    if (!pDX->m_bSaveAndValidate) {
        // The button index is the region number: 0 whole file, 1 visible screen, 2 user times, 3
        // gate channel. When saving with no button checked, m_nRegion keeps its value.
        for (int i = 0; i < 4; ++i) m_pRegion[i]->setChecked(i == m_nRegion);
    } else {
        for (int i = 0; i < 4; ++i)
            if (m_pRegion[i]->isChecked()) m_nRegion = i;
    }
}

int CTraceStats::TimeUnits() const
{
    // Without a document or an active main view the units fall back to 0.
    const ITraceView* view = m_pDoc ? m_pDoc->GetActiveMainView() : nullptr;
    return view ? view->GetViewDisplaySettings().m_TimeUnits : 0;
}

void CTraceStats::WriteHeader()
{
    // Assigning rather than appending drops all measured lines, which is how OnClear empties the
    // report.
    m_OutputText = QString::fromStdString(TraceStatsHeader(TimeUnits()));
    m_pReport->setPlainText(m_OutputText);
}

void CTraceStats::EnableRegionControls()
{
    const bool user = m_nRegion == 2;
    for (QWidget* w : {static_cast<QWidget*>(m_pStart), static_cast<QWidget*>(m_pEnd),
                       static_cast<QWidget*>(m_pStartLabel), static_cast<QWidget*>(m_pEndLabel)})
        if (w) w->setEnabled(user);
    m_pGate->EnableWindow(m_nRegion == 3);
}

void CTraceStats::OnRegionChanged()
{
    // A click on the button already checked also arrives here; comparing with the old region skips
    // the enabling work when nothing changed.
    const int before = m_nRegion;
    if (!UpdateData(true)) return;
    if (m_nRegion != before) EnableRegionControls();
}

void CTraceStats::OnTimesKillFocus()
{
    UpdateData(true);
}

void CTraceStats::Measure()
{
    if (!m_pDoc || !UpdateData(true)) return;
    // The order of the times matters only for region 2, so crossed times do not stop a measurement
    // of the other regions.
    if (m_nRegion == 2 && !m_pTimes->CheckInUse()) return;
    std::vector<int> traces;
    // Trace numbers start at 1 and end at the document's trace count. A list that fails to parse
    // ends the call with the report unchanged.
    if (!ParseSortedNumberList(traces, m_TraceList, 1, m_pDoc->GetNumTraces(), true)) return;
    STraceRegion region;
    region.m_Region = m_nRegion;
    region.m_GateChan = m_pGate->GetChan();
    // Only regions 1 and 2 get times here; for 0 and 3 the start and end keep the defaults of
    // STraceRegion.
    if (m_nRegion == 1) {
        region.m_StartMs = m_pDoc->GetActiveViewStartTime();
        region.m_EndMs = m_pDoc->GetActiveViewEndTime();
    } else if (m_nRegion == 2) {
        region.m_StartMs = m_StartTime;
        region.m_EndMs = m_EndTime;
    }
    const int units = TimeUnits();
    // Qt stacks override cursors, so this call needs exactly one restore. The early returns all
    // come before it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<IProgress> progress;
    // The samples are counted only until a progress window exists. If the second of three traces
    // is the first to reach kTraceStatsStreamCount, the window opens there and is passed on for
    // the third, whatever its length.
    for (int t : traces) {
        // The progress window is only wanted by the streaming path.
        if (!progress && CountValidSamplesInRuns(*m_pDoc, t, TraceStatsRuns(*m_pDoc, region)) >= kTraceStatsStreamCount)
            progress = Host().BeginProgress("Trace statistics");
        m_OutputText += QString::fromStdString(MeasureTraceLine(*m_pDoc, t, region, units, progress.get()));
    }
    QApplication::restoreOverrideCursor();
    // The whole text is set again, so lines from earlier measurements stay above the new ones.
    m_pReport->setPlainText(m_OutputText);
}
