/*
 * Draws a raster with one row per stimulus and marks at the response latencies, and lets the user
 * select, tag, colour, list and copy those marks. FillRaster is the centre: it reads both channels
 * from the document, has StimResponseRows sort the responses into rows and hands them to the plot.
 * It runs again after new channel data, a colour choice, an event edit or a request from the plot.
 * A selection comes back as pairs of stimulus and response index; TagPairs and ColourPairs change
 * those events, and AfterEventEdit then refreshes the views, the history and the raster. Indices
 * count from 0 inside and from 1 in shown text.
 */
#include "events/analysis/StimRespRaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdint>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "events/analysis/EventTimingCalc.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/RasterPlot.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/NumericEditWithSpin.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/RadioIndex.h"

CStimRespRaster::CStimRespRaster(QWidget* parent)
    : CBase2EvChan(SControls{true, false, false}, EAnalysisWnd::StimRespRaster, parent)
{
    setWindowTitle(tr("Stimulus-Response Latency Raster"));
    setObjectName(QStringLiteral("CStimRespRaster"));
    // The base's two channel rows are the stimulus and the response.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == tr("Event chan"))
            l->setText(tr("Stimulus"));
        else if (l->text() == tr("Base chan"))
            l->setText(tr("Response"));
    }
    MainLayout()->addWidget(new QLabel(tr("Click display to centre response in main view"), this));

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(tr("Line size"), this));
    m_pLineSize = new CNumericEditWithSpin(this);
    m_pLineSize->setObjectName(QStringLiteral("lineSize"));
    options->addWidget(m_pLineSize);
    // Mode 0 takes each response event's colour and mode 1 the target colour; FillRaster tests for
    // 0.
    m_pColourMode[0] = new QRadioButton(tr("From events"), this);
    m_pColourMode[1] = new QRadioButton(tr("Choose"), this);
    options->addWidget(m_pColourMode[0]);
    options->addWidget(m_pColourMode[1]);
    m_pTarget = new CClrButton(tr("Target col"), this);
    options->addWidget(m_pTarget);
    m_pShowZero = new QCheckBox(tr("Show zero"), this);
    m_pShowGrid = new QCheckBox(tr("Show grid"), this);
    options->addWidget(m_pShowZero);
    options->addWidget(m_pShowGrid);
    MainLayout()->addLayout(options);

    m_pRaster = new CRasterPlot(this);
    m_pRaster->setMinimumSize(420, 240);
    MainLayout()->addWidget(m_pRaster, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, this);
        buttons->addWidget(b);
        return b;
    };
    m_pSel = button(tr("Sel"));
    m_pTag = button(tr("Tag"));
    m_pColourSel = button(tr("Colour sel"));
    m_pListSel = button(tr("List sel"));
    m_pCopy = new CGraphCopyButton(this);
    buttons->addWidget(m_pCopy);
    auto readout = [&](const QString& label, const char* name) {
        buttons->addWidget(new QLabel(label, this));
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(80);
        buttons->addWidget(e);
        return e;
    };
    m_pStimAt = readout(tr("Stim"), "stimAt");
    m_pLatencyAt = readout(tr("Latency (ms)"), "latencyAt");
    MainLayout()->addLayout(buttons);

    connect(m_pSel, &QPushButton::clicked, this, [this] { OnBnClickedMakeCancelSel(); });
    connect(m_pTag, &QPushButton::clicked, this, [this] { TagPairs(m_pRaster->GetSelectedEvents()); });
    connect(m_pColourSel, &QPushButton::clicked, this, [this] { ColourPairs(m_pRaster->GetSelectedEvents()); });
    connect(m_pListSel, &QPushButton::clicked, this, [this] { OnBnClickedListSel(); });
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, [this](int id) { OnBnClickedCopy(id); });
    connect(m_pLineSize, &CNumericEditWithSpin::NumericEditChanged, this,
            [this] { m_pRaster->SetTickWidth(m_pLineSize->GetIntValue()); });
    for (QRadioButton* r : m_pColourMode)
        connect(r, &QRadioButton::clicked, this, [this] {
            // The click changes only the button. UpdateData brings m_nColourMode up to date before
            // the refill reads it.
            UpdateData(true);
            FillRaster();
        });
    connect(m_pTarget, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) SetTargetColour(dlg.GetColour());
    });
    connect(m_pShowZero, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pRaster->SetShowZeroLine(m_bShowZero != 0);
    });
    connect(m_pShowGrid, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pRaster->ShowGrid(m_bShowGrid);
    });
    // The rows depend on the plot's current X minimum, so a changed view needs a new fill and not
    // just a repaint.
    connect(m_pRaster, &CRasterPlot::NeedData, this, [this](CRasterPlot*) { FillRaster(); });
    connect(m_pRaster, &CGraph::GraphMousePos, this, [this](CGraph*, CPoint p) { OnRasterMouseMove(p); });
    connect(m_pRaster, &CGraph::GraphLButtonDown, this, [this](CGraph*, CPoint p) { OnRasterClick(p); });
}

bool CStimRespRaster::OnInitDialog()
{
    CBase2EvChan::OnInitDialog();
    Chan1Edit()->setToolTip(tr("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    Chan2Edit()->setToolTip(Chan1Edit()->toolTip());
    AddToolTip(m_pLineSize, tr("Adjust the width of the markers in the display"));
    AddToolTip(m_pColourMode[0], tr("Raster colours are set by colours of individual response events"));
    AddToolTip(m_pColourMode[1], tr("Raster colour is set to Target colour"));
    AddToolTip(m_pTarget, tr("Set the colour of the markers in the display"));
    AddToolTip(m_pShowZero, tr("Check to show the zero latency time as a line on the plot"));
    AddToolTip(m_pShowGrid, tr("Check to show gridlines on the plot"));
    AddToolTip(m_pSel, tr("Click-and-drag around responses to select them. Cntrl-click for fixed, alt-click for "
                          "editable rectangular selection. Click again to Cancel the selection"));
    AddToolTip(m_pTag, tr("Tag selected stim and response events"));
    AddToolTip(m_pColourSel, tr("Colour selected stimulus and response events with Target colour"));
    AddToolTip(m_pListSel, tr("List data values of selected items"));
    AddToolTip(m_pStimAt, tr("Shows the stimulus number of the current mouse location on the plot"));
    AddToolTip(m_pLatencyAt, tr("Shows the latency of the current mouse location on the plot"));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    m_pRaster->SetAutoScaleY(0);
    // The X range has to be set before the first FillRaster below, which takes its left edge from
    // it.
    m_pRaster->SetXMin(0.0);
    m_pRaster->SetXMax(100.0);
    m_pRaster->SetShowZeroLine(m_bShowZero != 0);
    m_pRaster->ShowGrid(m_bShowGrid);
    m_pTarget->SetColours(0, m_TargetColour, 0xD3D3D3);
    m_pLineSize->InitInt(1, 20, 1, QStringLiteral("%d"), 2);
    // The plot is given the same starting width as the edit, so the two agree before the user
    // changes anything.
    m_pRaster->SetTickWidth(2);
    EnableSelButtons(false);
    UpdateData(false);
    FillRaster();
    return true;
}

// The members follow the controls only when UpdateData(true) runs, which is why the click handlers
// call it before they use them.
void CStimRespRaster::DoDataExchange(CDataExchange* pDX)
{
    CBase2EvChan::DoDataExchange(pDX);
    DDX_RadioIndex(pDX, m_pColourMode, 2, m_nColourMode);
    DDX_Check(pDX, m_pShowZero, m_bShowZero);
    DDX_Check(pDX, m_pShowGrid, m_bShowGrid);
}

void CStimRespRaster::RetrieveData()
{
    CBase2EvChan::RetrieveData();
    FillRaster();
}

// The new colour shows on the marks only in colour mode 1, but ColourPairs writes it to events in
// either mode.
void CStimRespRaster::SetTargetColour(COLORREF c)
{
    m_TargetColour = c;
    m_pTarget->SetColours(0, c, 0xD3D3D3);
    FillRaster();
}

// Rebuilds all rows from the document. Marks carry the response's index as their id, which the
// text output uses later.
void CStimRespRaster::FillRaster()
{
    // The plot is created late in the constructor; before that there is nothing to fill.
    if (!m_pRaster) return;
    CDataDoc* doc = GetViewDoc();
    const int sc = StimChan(), rc = RespChan();
    if (!doc || sc < 0 || rc < 0 || doc->GetNumEvents(sc) == 0 || doc->GetNumEvents(rc) == 0) {
        // Without a document, a channel or events the plot is emptied, so that no marks of an
        // earlier choice remain.
        m_pRaster->SetTrials({});
        return;
    }
    std::vector<int> stim, resp;
    for (int i = 0; i < doc->GetNumEvents(sc); ++i) stim.push_back(doc->GetEventStart(sc, i));
    for (int i = 0; i < doc->GetNumEvents(rc); ++i) resp.push_back(doc->GetEventStart(rc, i));
    // As a 64-bit count: an x minimum beyond an int's samples must not come back as one far before.
    const std::int64_t offset = numerics::RoundToCount(m_pRaster->GetXMin() / doc->GetSampleInterval());
    // The offset is the plot's left edge in samples: an X minimum of -50 ms at 0.25 ms per sample
    // gives -200, so a row can begin before its stimulus.
    const auto rows = StimResponseRows(stim, resp, offset, doc->GetSampleInterval());
    const CEventChan& respChan = *doc->GetEventChan(rc);
    // Sized for all rows up front: a stimulus without responses keeps an empty row, and the row
    // number stays equal to the stimulus index.
    std::vector<std::vector<RasterEvent>> trials(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (const SStimRespMark& m : rows[i])
            trials[i].push_back(
                {m.m_Event, m.m_Latency, m_nColourMode == 0 ? respChan.GetEventColour(m.m_Event) : m_TargetColour});
    m_pRaster->SetTrials(trials);
}

void CStimRespRaster::OnRasterMouseMove(CPoint p)
{
    if (m_pRaster->IsInPlotArea(p) && GetNumEvents1() >= 1 && GetNumEvents2() >= 1) {
        const auto [x, y] = m_pRaster->ClientToData(p);
        // Rows count from 0, so a height of 2.7 lies in row 2 and shows as stimulus 3.
        m_pStimAt->setText(QString::number(int(y) + 1));
        m_pLatencyAt->setText(QString::number(x, 'f', 3));
        return;
    }
    m_pStimAt->clear();
    m_pLatencyAt->clear();
}

// Turns a click into a position in the recording and centres the main view on the response nearest
// to it, so the click need not hit a mark exactly.
void CStimRespRaster::OnRasterClick(CPoint p)
{
    CDataDoc* doc = GetViewDoc();
    if (!doc || !m_pView || GetNumEvents1() == 0 || GetNumEvents2() == 0) return;
    // Outside the plot area the point converts to the clamped axis limits (row n above the plot,
    // which has no stimulus): such clicks are ignored.
    if (!m_pRaster->IsInPlotArea(p)) return;
    const auto [x, y] = m_pRaster->ClientToData(p);
    const int row = StimRespClickRow(y, GetNumEvents1());
    // A negative row means that the height belongs to no stimulus.
    if (row < 0) return;
    // For example, a stimulus at sample 10000 and a click at 12.5 ms with 0.25 ms per sample give
    // sample 10050.
    const int pos = doc->GetEventStart(StimChan(), row) + doc->TimeToSample(x);
    const int idx = doc->EventChans().FindNearestEventStart(RespChan(), pos);
    if (idx >= 0) m_pView->CentreOnAndHighlightEvent(RespChan(), idx);
}

void CStimRespRaster::EnableSelButtons(bool on)
{
    m_pTag->setEnabled(on);
    m_pColourSel->setEnabled(on);
    m_pListSel->setEnabled(on);
}

// One button for both tasks: with an outline present it cancels the selection, otherwise it starts
// one in the manner chosen by the keys held down.
void CStimRespRaster::OnBnClickedMakeCancelSel()
{
    if (m_pRaster->HasSelOutline()) {
        m_pRaster->ClearSelectionRect();
        m_pSel->setText(tr("Sel"));
        EnableSelButtons(false);
        return;
    }
    const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
    // Ctrl is tested first, so it decides when Alt is held as well. With neither key the user
    // draws a free outline.
    const bool made = keys & Qt::ControlModifier ? m_pRaster->TrackSelectionRect()
                      : keys & Qt::AltModifier   ? m_pRaster->SelectRegion()
                                                 : m_pRaster->TrackRubberBand();
    // The buttons that work on a selection are enabled only if an outline is really there, not
    // merely because the tracking ended.
    if (made && m_pRaster->HasSelOutline()) {
        m_pSel->setText(tr("Cancel"));
        EnableSelButtons(true);
    }
}

// Shared ending of both edits. The raster is refilled last, since in colour mode 0 its marks take
// their colours from the events just changed.
void CStimRespRaster::AfterEventEdit(const std::string& history)
{
    if (CDataDoc* doc = GetViewDoc()) doc->UpdateAllViews();
    if (m_pView) {
        m_pView->UpdateEventWindows();
        m_pView->AddHistory(history);
    }
    FillRaster();
}

void CStimRespRaster::TagPairs(const std::vector<std::pair<int, int>>& pairs)
{
    CDataDoc* doc = GetViewDoc();
    if (!doc || pairs.empty()) return;
    for (const auto& [s, r] : pairs) {
        // A stimulus with several selected responses comes up once per pair; setting the same tag
        // again changes nothing. An index without an event is skipped.
        if (CEventSK* e = doc->GetEventChan(StimChan())->GetEvent(s)) e->SetTag(1);
        if (CEventSK* e = doc->GetEventChan(RespChan())->GetEvent(r)) e->SetTag(1);
    }
    // The number is that of the pairs: one stimulus with three selected responses is entered as 3.
    AfterEventEdit(StrFormat("Stimulus-response latency raster: %d selected events tagged in stimulus channel %s and "
                             "response channel %s\r\n",
                             int(pairs.size()), EventChanName(StimChan()).c_str(), EventChanName(RespChan()).c_str()));
}

// Gives both events of each pair the target colour, whatever the colour mode. In mode 0 the marks
// change at once, through the refill in AfterEventEdit.
void CStimRespRaster::ColourPairs(const std::vector<std::pair<int, int>>& pairs)
{
    CDataDoc* doc = GetViewDoc();
    if (!doc || pairs.empty()) return;
    for (const auto& [s, r] : pairs) {
        doc->SetEventColour(StimChan(), s, m_TargetColour);
        doc->SetEventColour(RespChan(), r, m_TargetColour);
    }
    AfterEventEdit(StrFormat("Stimulus-response latency raster: %d selected events coloured in stimulus channel %s and "
                             "response channel %s\r\n",
                             int(pairs.size()), EventChanName(StimChan()).c_str(), EventChanName(RespChan()).c_str()));
}

// Writes a heading for each stimulus and its responses below it. Pairs (0,4), (0,5) and (2,9) give
// stimulus 1 with responses 5 and 6, then stimulus 3 with response 10. The pairs must come grouped
// by stimulus, or a heading is repeated.
QString CStimRespRaster::ListText(const std::vector<std::pair<int, int>>& pairs) const
{
    CDataDoc* doc = GetViewDoc();
    if (!doc) return {};
    std::string text;
    // No event has index -1, so the first pair always writes a heading.
    int last = -1;
    bool first = false;
    for (const auto& [s, r] : pairs) {
        const double stimTime = doc->GetEventStartTime(StimChan(), s);
        if (s != last) {
            text += StrFormat("Stim:\t%d\tOn time\t%f\r\n", s + 1, stimTime);
            last = s;
            first = true;
        }
        // The latency is taken from the two event times in the document, not from the plotted
        // mark.
        const double lat = doc->GetEventStartTime(RespChan(), r) - stimTime;
        text += StrFormat(first ? "\t\t\t\tResp:\t%d\tLat\t%f\r\n" : "\t\t\t\t\t%d\tLat\t%f\r\n", r + 1, lat);
        first = false;
    }
    return QString::fromStdString(text);
}

void CStimRespRaster::OnBnClickedListSel()
{
    const auto pairs = m_pRaster->GetSelectedEvents();
    if (pairs.empty()) {
        Host().MessageBox("No data points selected.", MB_OK | MB_ICONWARNING);
        return;
    }
    Host().ShowReport("Stimulus-Response Latency Raster", ListText(pairs).toStdString());
}

// Covers every row of the plot and not just the selection, so a stimulus without responses still
// gets its line. Row i is taken as stimulus i, which holds because FillRaster keeps empty rows;
// the latencies are those stored in the marks.
std::string CStimRespRaster::GetDataAsText() const
{
    CDataDoc* doc = GetViewDoc();
    std::string text;
    if (!doc) return text;
    const auto trials = m_pRaster->GetTrials();
    for (std::size_t i = 0; i < trials.size(); ++i) {
        text += StrFormat("Stim:\t%d\tOn time\t%f\n", int(i) + 1, doc->GetEventStartTime(StimChan(), int(i)));
        for (std::size_t k = 0; k < trials[i].size(); ++k)
            text += StrFormat(k == 0 ? "\t\t\t\tResp:\t%d\tLat\t%f\n" : "\t\t\t\t\t%d\t\t%f\n", trials[i][k].id + 1,
                              double(trials[i][k].latency));
    }
    return text;
}

void CStimRespRaster::OnBnClickedCopy(int id)
{
    UpdateData(true);
    // The picture is drawn afresh through DrawGraph instead of being grabbed from the screen, and
    // the text comes from GetDataAsText; id says which form is wanted.
    RunPaintedCopyCommand(
        m_pRaster, m_pRaster->rect(), [this](QPainter& dc) { m_pRaster->DrawGraph(dc); }, id,
        [this] { return GetDataAsText(); });
}
