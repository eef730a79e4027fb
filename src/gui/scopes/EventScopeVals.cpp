/*
 * Builds the measurement dialog and gathers its results in one text, m_Output, which the output
 * box displays. AddNodeLine turns the value members into a table row, while OnBnClickedMeasure
 * takes the two times from the scope and appends a whole report. UpdateData drives DoDataExchange
 * in both directions: true reads the controls into the variables, false shows the variables. The
 * row, mode, clear and measure paths share m_bHeaderWritten, which decides whether the next row is
 * preceded by a header.
 */
#include "scopes/EventScopeVals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "doc/DataDoc.h"
#include "export/PictureExport.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "kit/TabStops.h"
#include "scopes/DrawStack.h"
#include "scopes/ScopeMeasure.h"
#include "view/Skelmora.h"

namespace {

QPushButton* ScopeValsButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter in one of the edits could otherwise
    // click a button.
    b->setAutoDefault(false);
    return b;
}

}   // namespace

// The object names of the buttons matter: OnInitDialog finds the buttons by them to attach
// tooltips, because no member keeps a pointer to them.
CEventScopeVals::CEventScopeVals(CDrawStack* scope) : CResizableDlg(scope), m_pScope(scope)
{
    setWindowTitle(tr("Measure"));
    setObjectName(QStringLiteral("CEventScopeVals"));
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    main->addLayout(grid);
    const QString labels[6] = {tr("Time (rel Scope)"), tr("Time (abs)"), tr("Trace value"),
                               tr("Trace SD"),         tr("Trace ID"),   tr("Event ID/\nCol ID")};
    const char* names[6] = {"timeReScope", "absTime", "traceValue", "traceSD", "traceID", "eventID"};
    // Column i holds a label in row 0 and its read-only field in row 1. DoDataExchange,
    // SetAverageMode and the tooltip list use the same index, so a change of order must be made in
    // all of them.
    for (int i = 0; i < 6; ++i) {
        m_pLabels[i] = new QLabel(labels[i], this);
        m_pFields[i] = new CEditEnter(this);
        m_pFields[i]->setObjectName(QLatin1String(names[i]));
        m_pFields[i]->setReadOnly(true);
        grid->addWidget(m_pLabels[i], 0, i);
        grid->addWidget(m_pFields[i], 1, i);
    }
    m_pT1 = new CEditEnter(this);
    m_pT1->setObjectName(QStringLiteral("time1"));
    m_pT2 = new CEditEnter(this);
    m_pT2->setObjectName(QStringLiteral("time2"));
    m_pTimeToAvg = new CEditEnter(this);
    m_pTimeToAvg->setObjectName(QStringLiteral("timeToAvg"));
    auto* measure = ScopeValsButton(this, tr("Measure"), "measure");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Time 1"), this));
    row->addWidget(m_pT1);
    row->addWidget(new QLabel(tr("Time 2"), this));
    row->addWidget(m_pT2);
    row->addWidget(new QLabel(tr("time to avg"), this));
    row->addWidget(m_pTimeToAvg);
    row->addWidget(measure);
    main->addLayout(row);
    m_pOutput = new QPlainTextEdit(this);
    m_pOutput->setObjectName(QStringLiteral("output"));
    m_pOutput->setReadOnly(true);
    m_pOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    main->addWidget(m_pOutput, 1);
    auto* buttons = new QHBoxLayout;
    auto* wider = ScopeValsButton(this, QStringLiteral("<>"), "tabWider");
    auto* narrower = ScopeValsButton(this, QStringLiteral("><"), "tabNarrower");
    auto* copy = ScopeValsButton(this, tr("Copy"), "copy");
    auto* clear = ScopeValsButton(this, tr("Clear"), "clear");
    auto* close = ScopeValsButton(this, tr("Close"), "close");
    for (QPushButton* b : {wider, narrower, copy, clear}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    main->addLayout(buttons);
    connect(wider, &QPushButton::clicked, this, [this] { OnTabStep(true); });
    connect(narrower, &QPushButton::clicked, this, [this] { OnTabStep(false); });
    // Copies the whole of m_Output, whatever is selected in the box.
    connect(copy, &QPushButton::clicked, this, [this] { CopyTextToClipboard(m_Output); });
    connect(clear, &QPushButton::clicked, this, &CEventScopeVals::OnClear);
    connect(measure, &QPushButton::clicked, this, &CEventScopeVals::OnBnClickedMeasure);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    for (CEditEnter* e : {m_pT1, m_pT2})
        connect(e, &CEditEnter::KillFocus, this, [this] {
            // Leaving either edit stores both times in the scope, then repaints its plot so that
            // it can show them. m_pScope is a QPointer and becomes null when the scope is
            // destroyed, hence the test.
            if (UpdateData(true) && m_pScope && m_pScope->PlotArea()) m_pScope->PlotArea()->update();
        });
    connect(m_pTimeToAvg, &CEditEnter::KillFocus, this, [this] { UpdateData(true); });
    resize(620, 360);
}

bool CEventScopeVals::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    const QString tips[6] = {
        tr("Shows the trigger-relative time of the data node nearest to the mouse location on the Scope View display."),
        tr("Shows the absolute (file relative) time of the data node nearest to the mouse location on the Scope View "
           "display."),
        tr("Shows the Y value of the data node nearest to the mouse location on the Scope View display."),
        tr("Shows the Y standard deviation of the data node nearest to the mouse location on the Scope View display."),
        tr("Shows the trace ID with the data node nearest to the mouse location on the Scope View display."),
        tr("Shows the event ID with the data node nearest to the mouse location on the Scope View display.")};
    for (int i = 0; i < 6; ++i) AddToolTip(m_pFields[i], tips[i]);
    AddToolTip(findChild<QPushButton*>(QStringLiteral("tabWider")), tr("Increment tab stops"));
    AddToolTip(findChild<QPushButton*>(QStringLiteral("tabNarrower")), tr("Decrement tab stops"));
    AddToolTip(m_pOutput, tr("Show results of measurement."));
    AddToolTip(findChild<QPushButton*>(QStringLiteral("copy")), tr("Copy output to clipboard."));
    AddToolTip(findChild<QPushButton*>(QStringLiteral("clear")), tr("Clear output display."));
    AddToolTip(findChild<QPushButton*>(QStringLiteral("measure")),
               tr("Measure values at Time 1 and Time 2 relative to display from each trace. Optionally average for "
                  "selected time"));
    AddToolTip(m_pT1, tr("Set time relative to display at which first measurement is made. Interacts with cursors"));
    AddToolTip(m_pT2, tr("Set time relative to display at which second measurement is made. Interacts with cursors"));
    AddToolTip(m_pTimeToAvg, tr("Set time to average following each selected measurement time"));
    // m_TabStop counts quarters of an average character width, so the default of 64 puts a stop
    // every 16 characters.
    m_pOutput->setTabStopDistance(m_pOutput->fontMetrics().averageCharWidth() * m_TabStop / 4.0);
    // The constructor leaves all the fields enabled; this greys out those the current mode does
    // not use.
    SetAverageMode(m_bAverage);
    UpdateData(false);
    return true;
}

// Time 1 and Time 2 have no variables in this class: they are bound straight to the scope's m_T1
// and m_T2, so reading the dialog changes the scope. They are left out once the scope is gone.
void CEventScopeVals::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pFields[0], m_TimeReScope);
    DDX_Text(pDX, m_pFields[1], m_AbsTime);
    DDX_Text(pDX, m_pFields[2], m_TraceValue);
    DDX_Text(pDX, m_pFields[3], m_TraceSD);
    DDX_Text(pDX, m_pFields[4], m_TraceID);
    DDX_Text(pDX, m_pFields[5], m_EventID);
    if (m_pScope) {
        DDX_Text(pDX, m_pT1, m_pScope->m_T1);
        DDX_Text(pDX, m_pT2, m_pScope->m_T2);
    }
    DDX_Text(pDX, m_pTimeToAvg, m_TimeToAvg);
}

// Fields 1 and 5, absolute time and event ID, apply to single sweeps and field 3, the SD, to
// averages, so each mode disables what belongs to the other. The header flag is dropped even if
// the mode stays the same, so a repeated call also leads to a new header.
void CEventScopeVals::SetAverageMode(bool average)
{
    m_bAverage = average;
    for (int i : {1, 5}) {
        m_pLabels[i]->setEnabled(!average);
        m_pFields[i]->setEnabled(!average);
    }
    m_pLabels[3]->setEnabled(average);
    m_pFields[3]->setEnabled(average);
    m_bHeaderWritten = false;
}

void CEventScopeVals::ClearValues()
{
    m_TimeReScope = m_AbsTime = m_TraceValue = 0.0f;
    m_TraceID = m_EventID = 0;
    UpdateData(false);
}

void CEventScopeVals::ShowOutput()
{
    // The columns line up under their headings: the tab stop widens to clear the widest cell.
    if (const int fitting = TabStops::Fitting(m_pOutput, m_Output); fitting > m_TabStop) {
        // Output only widens the stop: with a fitting width of 80, a stop of 48 becomes 80 and one
        // of 96 stays. A stop the user has narrowed too far therefore grows again with the next
        // output.
        m_TabStop = fitting;
        m_pOutput->setTabStopDistance(m_pOutput->fontMetrics().averageCharWidth() * m_TabStop / 4.0);
    }
    m_pOutput->setPlainText(m_Output);
    // setPlainText puts the view back at the top, so the scroll bar goes to its end afterwards to
    // keep the newest lines in sight.
    m_pOutput->verticalScrollBar()->setValue(m_pOutput->verticalScrollBar()->maximum());
}

// Uses the value members as they stand, so the caller must fill them first. The header is written
// once per run of rows; a clear, a mode change or a measurement ends the run.
void CEventScopeVals::AddNodeLine()
{
    if (!m_bHeaderWritten) {
        m_Output += QString::fromStdString(ScopeNodeHeader(m_bAverage));
        m_bHeaderWritten = true;
    }
    m_Output += QString::fromStdString(
        ScopeNodeLine(m_bAverage, m_TimeReScope, m_AbsTime, m_TraceValue, m_TraceSD, m_TraceID, m_EventID));
    ShowOutput();
}

void CEventScopeVals::OnClear()
{
    m_Output.clear();
    m_pOutput->clear();
    // The old header went with the text, so the next row has to bring its own.
    m_bHeaderWritten = false;
}

// One click moves the stop by m_TabStep, 16 units or four characters, and narrowing stops at one
// step: 32 becomes 16, and 16 stays 16 because max(16, 0) is 16.
void CEventScopeVals::OnTabStep(bool wider)
{
    m_TabStop = wider ? m_TabStop + m_TabStep : std::max(m_TabStep, m_TabStop - m_TabStep);
    m_pOutput->setTabStopDistance(m_pOutput->fontMetrics().averageCharWidth() * m_TabStop / 4.0);
    m_pOutput->viewport()->update();
}

void CEventScopeVals::OnBnClickedMeasure()
{
    // Ends a run of node rows with a line break, so that the report stands apart and later rows
    // start under a fresh header.
    if (m_bHeaderWritten) {
        m_bHeaderWritten = false;
        m_Output += QStringLiteral("\r\n");
    }
    // The edits must be read before the request is filled, since it copies m_T1, m_T2 and
    // m_TimeToAvg. HasSweeps guards the document and view pointers that are dereferenced below.
    if (!UpdateData(true) || !m_pScope || !m_pScope->HasSweeps()) return;
    CDrawStack& scope = *m_pScope;
    const CDataDoc& doc = *scope.SweepDocument();
    SScopeMeasureRequest request;
    request.startReTrigMs = scope.m_StartReTrig;
    request.t1Ms = scope.m_T1;
    request.t2Ms = scope.m_T2;
    request.timeToAvgMs = m_TimeToAvg;
    request.average = m_bAverage;
    // The request lists the visible traces by their own index: with trace 1 of three hidden it
    // holds 0 and 2.
    for (int t = 0; t < scope.Sweeps().NumTraces(); ++t)
        if (scope.SweepMainView()->IsTraceVisible(t)) request.traces.push_back(t);
    // Stays as constructed in sweep mode. In average mode mean and sd are handed over as pointers,
    // so what they point to must remain alive and unchanged until the report is made.
    SScopeMeasureAverages averages;
    if (m_bAverage) {
        const CDrawStack::SScopeAverages& a = scope.Averages(false);
        averages.traces = scope.Sweeps().NumTraces();
        averages.mean = &a.mean;
        averages.sd = &a.sd;
        for (const SScopeGroup& g : a.groups) averages.groupCounts.push_back(int(g.sweeps.size()));
    }
    const SScopeMeasureResult r = ScopeMeasureReport(doc, scope.TriggerChan(), scope.Sweeps(), request, averages);
    // The averaging time returned by the report replaces the requested one, in the variable and in
    // the edit, before the message appears. The report text is still appended once the message is
    // closed.
    if (r.shortened) {
        m_TimeToAvg = float(r.timeToAvgMs);
        UpdateData(false);
        AfxMessageBox(tr("Sweep duration too short for selected average. Adjusting average."), MB_ICONEXCLAMATION,
                      QString(), this);
    }
    m_Output += QString::fromStdString(r.text);
    ShowOutput();
}
