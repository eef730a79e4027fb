/*
 * Plots the value of one event measure against the value of the next event, in 2-D and on request
 * in 3-D. RetrieveData does the main work: it checks channel, base channel and parent trace, fills
 * m_TimeColours and m_Values with one entry per event, sets the axes and adds the series.
 * OnColourTime and On3D reuse these vectors instead of collating again, so they depend on an
 * earlier RetrieveData. Both plots take their pairs from PairRange and so show the same points.
 */
#include "events/analysis/EventLorenzPlot.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "graphs/XYGraph.h"
#include "graphs/gl/Small3DGraphs.h"
#include "kit/ColourMap.h"
#include "kit/DataExchange.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

namespace {

// Title and bounds for the two axes of one measure. The limit codes are turned into bounds by the
// limits lambda in RetrieveData, where -1 means that the setters are not called at all.
struct SLorenzAxis {
    const char* title;   // "%s(n)" and "%s(n+1)"
    int xLimit;          // 0 none, 1 from 0, 2 from 0 to 1
    int yLimit;          // the same, -1 unchanged
};

// Keyed by measure code, with an entry for each code in OfferedParams. A code without an entry
// would get an empty title and leave the bounds of both axes untouched.
const std::map<int, SLorenzAxis> kAxes = {
    {6, {"ms", 1, 1}},      {8, {"Hz", 1, 1}},       {10, {"ms", 1, 1}},      {11, {"d.c. ", 2, -1}},
    {12, {"var", 0, 0}},    {13, {"P2P amp", 0, 0}}, {14, {"P2P dur", 1, 1}}, {16, {"max", 0, 0}},
    {17, {"min", 0, 0}},    {18, {"avg", 0, 0}},     {23, {"area", 0, 0}},    {24, {"area re base", 0, 0}},
    {26, {"RMS", 1, 1}},    {27, {"energy", 1, 1}},  {28, {"phs", 2, -1}},    {31, {"lat", 1, 1}},
    {32, {"nr lat", 0, 0}}, {33, {"lat pr", 0, 0}},  {39, {"pc1", 0, 0}},     {40, {"pc2", 0, 0}},
    {41, {"pc3", 0, 0}},
};

// Measures taken relative to a second event channel. For these the second channel edit is enabled,
// RetrieveData refuses an empty base channel, and the base is passed to the event block.
bool IsBaseChanKind(int code)
{
    return code == 28 || code == 31 || code == 32 || code == 33;
}

// Measures read from the parent trace. RetrieveData refuses them without a valid parent and passes
// the trace to the block only for them.
bool IsTraceKind(int code)
{
    return code == 13 || code == 14 || code == 16 || code == 17 || code == 18 || code == 23 || code == 24 ||
           code == 26 || code == 27 || code == 39 || code == 40 || code == 41;
}

}   // namespace

// The list is built once and lives as long as the program, so the reference stays valid. A code
// added here also needs a row in kAxes, and a place in IsBaseChanKind or IsTraceKind if it uses a
// second channel or a trace.
const std::vector<int>& CEventLorenzPlot::OfferedParams()
{
    static const std::vector<int> codes = {6,  8,  10, 11, 12, 13, 14, 16, 17, 18, 23,
                                           24, 26, 27, 28, 31, 32, 33, 39, 40, 41};
    return codes;
}

// Ten events give 8 pairs for code 8 and 9 for code 6. With a single event code 8 would come to
// -1, which the max turns into no pairs.
std::pair<int, int> CEventLorenzPlot::PairRange(int code, int n)
{
    // The interval measures hold n - 1 values (the last event has no next): n - 2 pairs.
    const int pairs = (code == 8 || code == 10 || code == 11) ? n - 2 : n - 1;
    return {0, std::max(0, pairs)};
}

CEventLorenzPlot::CEventLorenzPlot(QWidget* parent)
    : CBase2DSelGraphDlg({true, true, true}, EAnalysisWnd::Count, parent)
{
    setWindowTitle(QStringLiteral("Lorenz (Poincaré) Return Plot"));
    setObjectName(QStringLiteral("CEventLorenzPlot"));
    if (RegionCheck()) RegionCheck()->hide();   // always the whole file
    m_pParam = new CEvParamCombo(this);
    m_pParam->setObjectName(QStringLiteral("parameter"));
    m_pColourTime = new QCheckBox(QStringLiteral("Colour time"), this);
    m_pColTable = new QPushButton(QStringLiteral("Col table"), this);
    m_p3D = new QPushButton(QStringLiteral("3D"), this);
    m_p3D->setObjectName(QStringLiteral("show3D"));
    m_pGapsNote = new QLabel(QStringLiteral("Note: gaps in parent trace report as 0-value"), this);
    m_pGapsNote->hide();
    QHBoxLayout* row = ExtraRow();
    row->addWidget(new QLabel(QStringLiteral("Parameter"), this));
    row->addWidget(m_pParam);
    row->addWidget(m_pColourTime);
    row->addWidget(m_pColTable);
    row->addWidget(m_p3D);
    MainLayout()->addWidget(m_pGapsNote);
    // The activated signal comes from a choice by the user, not from code, so selecting the first
    // measure in OnInitDialog does not plot by itself.
    connect(m_pParam, &QComboBox::activated, this, [this] { OnParamChanged(); });
    connect(m_pColourTime, &QCheckBox::clicked, this, [this] { OnColourTime(); });
    connect(m_pColTable, &QPushButton::clicked, this, [this] { OnColourTable(); });
    connect(m_p3D, &QPushButton::clicked, this, [this] { On3D(); });
}

// The combo is filled before a measure is selected in it, and the average replaces the member's
// initial kind. RetrieveData comes last because it needs both the measure and the controls in
// place.
bool CEventLorenzPlot::OnInitDialog()
{
    CBase2DSelGraphDlg::OnInitDialog();
    AddToolTip(m_pColourTime, QStringLiteral("Check to colour graph according to relative time of source data."));
    AddToolTip(m_p3D, QStringLiteral("Display return plot in 3D (z = time)."));
    m_pParam->Init(OfferedParams(), GetEvParamName);
    m_nParamKind = kEvParamAverage;
    m_pParam->SelectParam(m_nParamKind, GetEvParamName);
    m_pColTable->setEnabled(m_bColourByTime != 0);
    Graph()->SetColourLinesByPoint(m_bColourByTime);
    if (Chan1Edit()) Chan1Edit()->LinkEvParamCombo(m_pParam);
    if (Chan2Edit()) Chan2Edit()->EnableWindow(IsBaseChanKind(m_nParamKind));
    RetrieveData();
    return true;
}

void CEventLorenzPlot::DoDataExchange(CDataExchange* pDX)
{
    CBase2DSelGraphDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pColourTime, m_bColourByTime);
}

// Returns nothing so that RetrieveData can report and leave in one statement. The old series are
// already gone by then, so the text stands over an empty graph.
void CEventLorenzPlot::ShowProblem(const QString& text)
{
    Graph()->SetCaption(text);
    Graph()->update();
}

void CEventLorenzPlot::RetrieveData()
{
    m_pGapsNote->hide();
    if (!UpdateData(true)) return;
    CBase2DSelGraphDlg::RetrieveData();
    Graph()->SetCaption(QString());
    Graph()->RemoveAllSeries();
    CDataDoc* doc = GetViewDoc();
    if (!doc) return ShowProblem(QStringLiteral("No active view"));
    // The plot covers the whole file: its events are the ones a click on a point finds.
    GatherRegionEvents();
    const int chan = GetChan1(), base = GetChan2();
    // A negative channel counts as one without events, so both cases end in the same message and
    // the code below can rely on event 0 and event n - 1.
    const int n = chan >= 0 ? doc->GetNumEvents(chan) : 0;
    if (n == 0) return ShowProblem(QStringLiteral("No events"));
    const int code = m_nParamKind;
    if (IsBaseChanKind(code) && (base < 0 || doc->GetNumEvents(base) == 0))
        return ShowProblem(QStringLiteral("No events in base channel"));
    const int parent = doc->GetEventChanParentTrace(chan);
    if (IsTraceKind(code)) {
        if (parent < 0) return ShowProblem(QStringLiteral("This analysis needs a parent trace for the event channel."));
        if (parent >= doc->GetNumTraces())
            return ShowProblem(
                QStringLiteral("Invalid event parent trace: reset using Event edit: Set parent trace command."));
    }
    // Colours by relative time: entry 0 for the first event, 255 for one starting at the span's end.
    const double t0 = doc->GetEventStartTime(chan, 0);
    const double span = doc->SampleToTime(doc->GetEventEnd(chan, n - 1)) - t0;
    // Entry 0 is the default for all events and remains if the span is zero, which avoids a
    // division by zero. With events from 10 to 20 s, one starting at 12 s gets entry 255 * 2 / 10
    // = 51; the clamp keeps the index inside the table.
    m_TimeColours.assign(std::size_t(n), ProgramColourMap[0]);
    if (span > 0.0)
        for (int i = 0; i < n; ++i) {
            const int k =
                std::clamp(numerics::RoundToInt(255.0 * (doc->GetEventStartTime(chan, i) - t0) / span), 0, 255);
            m_TimeColours[std::size_t(i)] = ProgramColourMap[std::size_t(k)];
        }
    // One value per event of the channel: the whole-file block's values placed by event index, NaN for
    // an event the block does not hold.
    const CEventBlock block =
        CEventBlock::WholeFile(*doc, chan, IsBaseChanKind(code) ? base : -1, IsTraceKind(code) ? parent : -1);
    std::vector<float> collated;
    CollateEventData(code, block, collated);
    m_Values.assign(std::size_t(n), std::numeric_limits<float>::quiet_NaN());
    const std::vector<int> list = block.GetEvList1();
    // If the block lists events 0 and 2 of three, the result is first value, NaN, second value, so
    // neighbours in m_Values are true neighbours in the channel. The loop stops at the shorter
    // vector because interval measures yield fewer values than events.
    for (std::size_t k = 0; k < list.size() && k < collated.size(); ++k)
        if (list[k] >= 0 && list[k] < n) m_Values[std::size_t(list[k])] = collated[k];

    const auto axis = kAxes.find(code);
    const char* title = axis != kAxes.end() ? axis->second.title : "";
    Graph()->SetXLabel(QStringLiteral("%1(n)").arg(QString::fromLatin1(title)));
    Graph()->SetYLabel(QStringLiteral("%1(n+1)").arg(QString::fromLatin1(title)));
    // Kind 0 leaves the axis open both ways, kind 1 starts it at 0 with no upper bound, and kind 2
    // holds it between 0 and 1. DBL_MAX stands for no bound.
    const auto limits = [](int kind, auto setLower, auto setUpper) {
        if (kind < 0) return;
        setLower(kind == 0 ? -DBL_MAX : 0.0);
        setUpper(kind == 2 ? 1.0 : DBL_MAX);
    };
    if (axis != kAxes.end()) {
        CXYGraph* g = Graph();
        limits(
            axis->second.xLimit, [g](double v) { g->SetXLowerBound(v); }, [g](double v) { g->SetXUpperBound(v); });
        limits(
            axis->second.yLimit, [g](double v) { g->SetYLowerBound(v); }, [g](double v) { g->SetYUpperBound(v); });
    }
    const auto [start, pairs] = PairRange(code, n);
    // X and Y are the same array shifted by one, so point i is (value i, value i + 1). Four pairs
    // read values 0 to 4, which is why the pair count must stay below n.
    if (pairs > 0)
        Graph()->AddSeriesFloat(m_Values.data() + start, m_Values.data() + start + 1, pairs, nullptr, 0x000000, 1,
                                m_nSymbol, m_nSymbolSize, m_bJoin, nullptr, 0, true, false);
    Graph()->update();
    const int trace = ParentTraceEdit() ? ParentTraceEdit()->GetTrace() : -1;
    if (trace >= 0 && trace < doc->GetNumTraces() && doc->GetNumSegments(trace) > 1) m_pGapsNote->show();
}

void CEventLorenzPlot::OnParamChanged()
{
    if (!UpdateData(true)) return;
    const int code = m_pParam->GetSelParam();
    // With nothing selected in the combo the former measure is kept.
    if (code != CEvParamCombo::CB_ERR) m_nParamKind = code;
    if (Chan2Edit()) Chan2Edit()->EnableWindow(IsBaseChanKind(m_nParamKind));
    RetrieveData();
}

// Recolours the series already in the graph without computing the values again. A null pointer is
// passed when the option is off or no colours have been made.
void CEventLorenzPlot::OnColourTime()
{
    if (!UpdateData(true)) return;
    m_pColTable->setEnabled(m_bColourByTime != 0);
    if (Graph()->GetNumSeries() > 0)
        Graph()->SetSeriesPointColours(m_bColourByTime && !m_TimeColours.empty() ? m_TimeColours.data() : nullptr, 0);
    Graph()->update();
}

void CEventLorenzPlot::OnColourTable()
{
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    CColourMap dlg(this);
    // The dialog edits this copy through a raw pointer, so it has to outlive DoModal. The
    // program's table changes only on OK.
    CProgramColourMap copy = ProgramColourMap;
    dlg.m_pTable = copy.data();
    // The same span as in RetrieveData: the start of the first event to the end of the last.
    if (doc && chan >= 0 && doc->GetNumEvents(chan) > 0) {
        dlg.m_Bottom = float(doc->GetEventStartTime(chan, 0));
        dlg.m_Top = float(doc->SampleToTime(doc->GetEventEnd(chan, doc->GetNumEvents(chan) - 1)));
    }
    dlg.SetLimitsReadOnly(1);
    dlg.m_Label = QStringLiteral("Time");
    if (dlg.DoModal() != IDOK) return;
    ProgramColourMap = copy;
    Graph()->update();
}

void CEventLorenzPlot::On3D()
{
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    const int n = int(m_Values.size());
    // The stored values must match the channel's present number of events, since they are paired
    // by index with the times collected below. Fewer than two events make no pair.
    if (!doc || chan < 0 || n != doc->GetNumEvents(chan) || n < 2) return;
    std::vector<float> times(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) times[std::size_t(i)] = float(doc->GetEventStartTime(chan, i));
    const auto [start, pairs] = PairRange(m_nParamKind, n);
    if (pairs <= 0) return;
    // The interval and frequency of a pair's first value belong to the interval that ends at the next
    // event, whose time is z.
    const int zStart = (m_nParamKind == 8 || m_nParamKind == 10) ? start + 1 : start;
    // The dialog gets pointers into the members and the local times, which stay valid because
    // DoModal returns only after it has closed.
    C3DLorenzPlot dlg(this);
    dlg.m_pX = m_Values.data() + start;
    dlg.m_pY = m_Values.data() + start + 1;
    dlg.m_pZ = times.data() + zStart;
    dlg.m_pColours = m_TimeColours.size() == std::size_t(n) ? m_TimeColours.data() + zStart : nullptr;
    dlg.m_nCount = pairs;
    dlg.m_nEventChan = chan;
    dlg.DoModal();
}
