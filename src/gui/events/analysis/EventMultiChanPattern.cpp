/*
 * Finds the latencies from the base events of a region to several dependent channels, and shows
 * them as marks, histograms or points in a 3-D cluster view. A change of channels or region leads
 * to Analyse, which fills m_Latencies, m_BaseEvents and m_SavedColours for painting, copying and
 * the 3-D view to read. m_Dependents is the dialog's own channel list, copied to the settings and
 * the list edit to keep them in step. Drawing and magnifying share one scale between time and
 * pixels. The 3-D view colours the document's events directly, and reject restores the saved
 * colours.
 */
#include "events/analysis/EventMultiChanPattern.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "events/analysis/EventTimingCalc.h"
#include "events/edit/EventAnalRgnSettings.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphPaint.h"
#include "graphs/gl/Generic3DSelGraph.h"
#include "kit/DataExchange.h"
#include "kit/EventChanListEdit.h"
#include "platform/Host.h"
#include "view/RadioIndex.h"
#include "view/Skelmora.h"

namespace {

// The base dialog is set up for a list of source channels, with no destination and no need of a
// parent trace. The list starts empty, so nothing is analysed until the user names a dependent
// channel.
std::unique_ptr<CEventAnalRgnSettings> MultiChanSettings()
{
    auto s = std::make_unique<CEventAnalRgnSettings>();
    s->m_HasDest = false;
    s->m_HasSourceList = true;
    s->m_NeedParentTrace = false;
    s->m_SourceList.clear();
    return s;
}

// The plot area: paints through its dialog and reports horizontal drags while magnifying.
class CMultiChanPlot : public QWidget {
public:
    explicit CMultiChanPlot(CEventMultiChanPattern* owner) : QWidget(owner), m_pOwner(owner)
    {
        setMinimumSize(400, 200);
        // DrawGraph fills the whole rectangle itself, so a background fill by Qt would be wasted.
        setAutoFillBackground(false);
    }
    // Set by the Magnify button and cleared when a drag ends, so each press of the button allows
    // one drag.
    bool m_bArmed = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        m_pOwner->DrawGraph(dc);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Without arming no band appears, and the move and release handlers then return because
        // they look for a visible band.
        if (!m_bArmed) return;
        m_Start = e->pos().x();
        // Made at the first drag and kept for later ones; as a child of the plot it is deleted
        // with it.
        if (!m_pBand) m_pBand = new QRubberBand(QRubberBand::Rectangle, this);
        m_pBand->setGeometry(QRect(m_Start, 0, 1, height()));
        m_pBand->show();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A drag to the left of its start would give a negative width, which normalized() turns
        // round. The band takes the full height because only the horizontal extent counts.
        if (m_pBand && m_pBand->isVisible())
            m_pBand->setGeometry(QRect(QPoint(m_Start, 0), QPoint(e->pos().x(), height())).normalized());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_pBand || !m_pBand->isVisible()) return;
        m_pBand->hide();
        m_bArmed = false;
        // The drag is put in order and cut to the axis. On a plot 400 pixels wide the axis runs
        // from 60 to 390, so a drag from 200 to 30 becomes 60 to 200. One from 10 to 40 lies
        // wholly in the label margin, gives 60 and 40, and is ignored.
        const int l = std::max(std::min(m_Start, e->pos().x()), m_pOwner->AxisLeft());
        const int r = std::min(std::max(m_Start, e->pos().x()), m_pOwner->AxisRight());
        if (r > l) m_pOwner->MagnifyTo(l, r);
    }

private:
    CEventMultiChanPattern* m_pOwner;
    QRubberBand* m_pBand = nullptr;
    int m_Start = 0;
};

// Used for the left end of the axis and for the space before the earliest edit, so that the edit
// sits near the end of the axis it controls.
constexpr int kMultiChanLabelWidth = 60;

}   // namespace

CEventMultiChanPattern::CEventMultiChanPattern(QWidget* parent)
    : CEventAnalRgnBase(MultiChanSettings(), EAnalysisWnd::Count, parent)
{
    SetModalUse(true);
    setWindowTitle(tr("Event Multi-Channel Latency Analysis"));
    setObjectName(QStringLiteral("CEventMultiChanPattern"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(tr("Base channel"), tr("Source 2"), tr("Dest chan")));
    if (m_pListLabel) m_pListLabel->setText(tr("Dependent channels"));
    layout->addWidget(CreateRegionBox());
    m_pPlot = new CMultiChanPlot(this);
    layout->addWidget(m_pPlot, 1);
    auto* axis = new QHBoxLayout;
    m_pEarliestEdit = new QLineEdit(this);
    m_pEarliestEdit->setObjectName(QStringLiteral("earliest"));
    m_pLatestEdit = new QLineEdit(this);
    m_pLatestEdit->setObjectName(QStringLiteral("latest"));
    axis->addSpacing(kMultiChanLabelWidth);
    axis->addWidget(m_pEarliestEdit);
    axis->addStretch(1);
    axis->addWidget(m_pLatestEdit);
    layout->addLayout(axis);
    auto* row = new QHBoxLayout;
    m_pAutoscale = new QCheckBox(tr("Autoscale"), this);
    m_pMagnify = new QPushButton(tr("Magnify"), this);
    row->addWidget(m_pAutoscale);
    row->addWidget(m_pMagnify);
    row->addWidget(new QLabel(tr("Display count:"), this));
    m_pCount = new QLineEdit(this);
    m_pCount->setReadOnly(true);
    m_pCount->setObjectName(QStringLiteral("displayCount"));
    row->addWidget(m_pCount);
    auto* choices = new QHBoxLayout;
    const char* displays[3] = {"Heat plot", "Overlap heat", "Histogram"};
    // Radio buttons with the same parent exclude each other, and all five here belong to the
    // dialog. The two groups separate them; without these, choosing PCs would clear the display
    // type.
    auto* displayGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_pDisplay[i] = new QRadioButton(tr(displays[i]), this);
        displayGroup->addButton(m_pDisplay[i]);
        choices->addWidget(m_pDisplay[i]);
        // The latencies do not depend on the display type, so a repaint is enough.
        connect(m_pDisplay[i], &QRadioButton::clicked, this, [this] {
            UpdateData(true);
            m_pPlot->update();
        });
    }
    choices->addSpacing(20);
    const char* values[2] = {"Values", "PCs"};
    auto* valueGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_pValues[i] = new QRadioButton(tr(values[i]), this);
        valueGroup->addButton(m_pValues[i]);
        choices->addWidget(m_pValues[i]);
        // No repaint here: the choice between values and components is used only when the 3-D view
        // opens.
        connect(m_pValues[i], &QRadioButton::clicked, this, [this] { UpdateData(true); });
    }
    choices->addStretch(1);
    layout->addLayout(choices);
    AddToolTip(m_pDisplay[0], tr("One row per dependent channel, marks coloured by how many fall on one pixel"));
    AddToolTip(m_pDisplay[1], tr("All dependent channels in one row, marks coloured by how many fall on one pixel"));
    AddToolTip(m_pDisplay[2], tr("A histogram of the latencies for each dependent channel"));
    AddToolTip(m_pValues[0], tr("Give the latencies to the 3D display/clustering"));
    AddToolTip(m_pValues[1], tr("Give the principal components of the latencies to the 3D display/clustering"));
    auto* threeD = new QPushButton(tr("3D / Cluster"), this);
    row->addWidget(threeD);
    m_p3DList = new CEventChanListEdit(this);
    m_p3DList->setObjectName(QStringLiteral("list3D"));
    row->addWidget(m_p3DList);
    m_pCopy = new CGraphCopyButton(this);
    row->addWidget(m_pCopy);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);

    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_pAutoscale, &QCheckBox::clicked, this, [this] { OnBnClickedAutoscale(); });
    // The cast relies on m_pPlot having been created above as a CMultiChanPlot.
    connect(m_pMagnify, &QPushButton::clicked, this,
            [this] { static_cast<CMultiChanPlot*>(m_pPlot)->m_bArmed = true; });
    connect(threeD, &QPushButton::clicked, this, [this] { OnBnClicked3D(); });
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, [this](int id) { OnBnClickedCopy(id); });
    for (QLineEdit* e : {m_pEarliestEdit, m_pLatestEdit})
        connect(e, &QLineEdit::editingFinished, this, [this] { OnRangeEdited(); });
}

CEventMultiChanPattern::~CEventMultiChanPattern() = default;

// The base sets up its controls and its own connections first, since one of them is then replaced.
// The closing RetrieveData gathers the region, and runs no analysis as long as m_Dependents is
// empty.
bool CEventMultiChanPattern::OnInitDialog()
{
    CEventAnalRgnBase::OnInitDialog();
    if (m_pListEdit) {
        AddToolTip(m_pListEdit, tr("List of channels to calculate latency from base events to nearest event in each of "
                                   "these channels"));
        // The base keeps its list and its source channel in step; here the dependent channels are
        // a choice of their own, so only this dialog's handler follows the list.
        disconnect(m_pListEdit, &CEventChanListEdit::EventChanListChanged, this, nullptr);
        m_pListEdit->SetChanList({}, false);
        EventSettings().m_SourceList.clear();
        connect(m_pListEdit, &CEventChanListEdit::EventChanListChanged, this, [this](int) { OnChannelsChanged(); });
    }
    if (m_pSourceEdit)
        AddToolTip(m_pSourceEdit,
                   tr("Base channel from which to calculate latencies to nearest event in other channels"));
    AddToolTip(m_pEarliestEdit, tr("Earliest time relative to source events for heat plot display"));
    AddToolTip(m_pLatestEdit, tr("Latest time relative to source events for heat plot display"));
    AddToolTip(m_pMagnify, tr("Drag the mouse horizontally to magnify scales"));
    AddToolTip(m_p3DList,
               tr("List of channel latencies for 3D display/clustering. Must be subset of dependent channels"));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    m_p3DList->Init({}, true, false);
    UpdateData(false);
    RetrieveData(kRetrieveView);
    return true;
}

// The radio indexes follow the order of creation: display 0 is the heat plot, 1 the overlap heat
// and 2 the histogram, which is what DrawGraph tests for.
void CEventMultiChanPattern::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgnBase::DoDataExchange(pDX);
    DDX_Text(pDX, m_pEarliestEdit, m_Earliest);
    DDX_Text(pDX, m_pLatestEdit, m_Latest);
    DDX_Check(pDX, m_pAutoscale, m_bAutoscale);
    DDX_RadioIndex(pDX, m_pDisplay, 3, m_nDisplayType);
    DDX_RadioIndex(pDX, m_pValues, 2, m_nValues);
}

// Counts the base events inside the region, not those of the whole channel. It is the number of
// latencies used for each dependent channel and the number of points in the 3-D view.
int CEventMultiChanPattern::GetNumBaseEvents() const
{
    return GetEventBlock().GetNumEvs1();
}

// Analyse works on the event block, so the base class has to gather the region before it.
void CEventMultiChanPattern::RetrieveData(int reason)
{
    CEventAnalRgnBase::RetrieveData(reason);
    if (!m_Dependents.empty()) Analyse();
}

// The base handler may have replaced the list while following the new source channel. The
// dependent channels are put back in both the edit and the settings, so that a new base channel
// does not alter them.
void CEventMultiChanPattern::OnEventChanChanged(int id, int chan)
{
    CEventAnalRgnBase::OnEventChanChanged(id, chan);
    if (m_pListEdit && m_pListEdit->GetChanList() != m_Dependents) {
        m_pListEdit->SetChanList(m_Dependents, false);
        EventSettings().m_SourceList = m_Dependents;
    }
}

void CEventMultiChanPattern::OnChannelsChanged()
{
    m_Dependents = m_pListEdit->GetChanList();
    EventSettings().m_SourceList = m_Dependents;
    // The 3-D list starts as a copy of the dependent channels, so every new list offers all of
    // them until the user narrows it.
    m_p3DList->SetFromText(m_pListEdit->GetListText(), false);
    UpdateData(false);
    if (!m_Dependents.empty()) {
        Analyse();
        m_pAutoscale->setEnabled(true);
        return;
    }
    // With no channels left the old latencies are dropped, so the repaint shows empty axes and the
    // 3-D button does nothing.
    m_Latencies.clear();
    m_p3DList->SetChanList({}, false);
    m_pPlot->update();
    m_pAutoscale->setEnabled(false);
}

// Computes the latencies again for the current region and channel list, then lets the autoscale
// handler settle the range. MultiChanLatencies hands back the number of a channel it could not
// use, or a negative value when all went well.
void CEventMultiChanPattern::Analyse()
{
    CDataDoc* doc = GetDoc();
    if (!doc) return;
    const CEventBlock& region = GetEventBlock();
    const int failed = MultiChanLatencies(region, m_Dependents, m_Latencies);
    if (failed >= 0) {
        const std::string text =
            StrFormat("Channel %s may have regions with no events. You need at least one event per "
                      "region in each analysis channel.",
                      EventChanName(failed).c_str());
        // Everything is emptied before the message box opens. The plot can be repainted while the
        // box is up, and it must then find the channel list and the latencies both empty instead
        // of at odds.
        m_Latencies.clear();
        m_Dependents.clear();
        m_pListEdit->SetChanList({}, false);
        EventSettings().m_SourceList.clear();
        m_p3DList->SetChanList({}, false);
        m_pPlot->update();
        m_pAutoscale->setEnabled(false);
        Host().MessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Holds for each base event of the region its index in the channel, which the 3-D view needs
    // to bring point colours back to the right events.
    m_BaseEvents = RegionBaseEvents(region);
    // A copy of the colours of the whole channel, not just the region. It is what the 3-D view
    // starts from and what Cancel writes back, so an undo returns to the state at the last
    // successful analysis.
    m_SavedColours = doc->GetEventChan(region.m_Chan1)->GetEventColours();
    OnBnClickedAutoscale();
    m_pPlot->update();
}

// Called by Analyse as well as by the check box, so new latencies get a fitting range when
// autoscale is on. The edits become read-only and Magnify is disabled in that case, because a
// range set by hand would be overwritten at the next analysis. With autoscale off the present
// range stays.
void CEventMultiChanPattern::OnBnClickedAutoscale()
{
    UpdateData(true);
    if (m_bAutoscale) {
        std::tie(m_Earliest, m_Latest) = LatencyAutoRange(m_Latencies);
        UpdateData(false);
        m_pPlot->update();
    }
    m_pEarliestEdit->setReadOnly(m_bAutoscale != 0);
    m_pLatestEdit->setReadOnly(m_bAutoscale != 0);
    m_pMagnify->setEnabled(m_bAutoscale == 0);
}

void CEventMultiChanPattern::OnRangeEdited()
{
    // The old range is kept aside because UpdateData overwrites it. Leaving a field need not mean
    // a new range, and the tolerance ignores differences that come only from turning numbers into
    // text and back.
    const double e = m_Earliest, l = m_Latest;
    if (!UpdateData(true)) return;
    if (std::fabs(e - m_Earliest) >= 1e-7 || std::fabs(l - m_Latest) >= 1e-7) m_pPlot->update();
}

int CEventMultiChanPattern::AxisLeft() const
{
    return kMultiChanLabelWidth;
}

// Taken from the current width, so the axis follows a resize; a plot 400 pixels wide ends its axis
// at 390.
int CEventMultiChanPattern::AxisRight() const
{
    return m_pPlot->width() - 10;
}

// Turns two pixel positions into the new time range, the reverse of the mapping used for drawing.
// With earliest at -5 and 10 pixels per unit of time, pixels 110 and 160 become 0 and 5.
void CEventMultiChanPattern::MagnifyTo(int left, int right)
{
    const double s = LatencyAxisScale(m_Earliest, m_Latest, AxisLeft(), AxisRight());
    if (s <= 0.0) return;
    // Both ends are measured from the old earliest, which the next line changes. Without this copy
    // the latest in the example would come out as 10 instead of 5.
    const double earliest = m_Earliest;
    m_Earliest = (left - AxisLeft()) / s + earliest;
    m_Latest = (right - AxisLeft()) / s + earliest;
    UpdateData(false);
    m_pPlot->update();
}

// Paints the screen and the copied image alike, always at the size of the plot widget. Besides
// drawing it updates m_nDisplayed and the count field, which therefore belong to the last drawing
// made.
void CEventMultiChanPattern::DrawGraph(QPainter& dc)
{
    const QRect graph = m_pPlot->rect().adjusted(0, 0, -1, -1);
    dc.fillRect(m_pPlot->rect(), palette().button());
    dc.setPen(Qt::black);
    dc.setBrush(Qt::white);
    dc.drawRect(graph);
    const int left = AxisLeft(), right = AxisRight();
    const int top = graph.top() + 10, bottom = graph.bottom() - 25;
    const int axisY = graph.bottom() - 15;
    dc.drawPolyline(QPolygon({{left, axisY + 5}, {left, axisY}, {right, axisY}, {right, axisY + 5}}));
    dc.drawPolyline(QPolygon({{left - 5, bottom}, {left, bottom}, {left, top}, {left - 5, top}}));
    const int n = int(m_Dependents.size());
    // The overlap heat pools every channel into one row.
    const int rows = m_nDisplayType == 1 ? std::min(n, 1) : n;
    const double s = LatencyAxisScale(m_Earliest, m_Latest, left, right);
    if (s <= 0.0) {
        // Earliest at or after latest leaves no scale: say so instead of drawing.
        dc.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignCenter, tr("Latest must be after earliest"));
        m_nDisplayed = 0;
        m_pCount->setText(QStringLiteral("0"));
        return;
    }
    std::vector<int> offsets;
    float h = 0.0f;
    int half = 0;
    if (rows > 0) {
        h = float(bottom - top) / float(rows);
        half = int(std::lround(h / 2.0f));
        for (int k = 0; k < rows; ++k) {
            // Each offset is rounded from its own multiple of the row height, so rounding errors
            // do not add up: 100 pixels in three rows give 0, 33 and 67.
            const int off = int(std::lround(float(k) * h));
            offsets.push_back(off);
            dc.drawLine(left - 5, top + off, left, top + off);
            dc.drawText(graph.left() + 15, top + off + half,
                        rows == n ? QString::fromStdString(EventChanLabel(m_Dependents[std::size_t(k)])) : tr("all"));
        }
    }
    // Histograms keep one row per channel. For marks every channel needs an offset of its own, and
    // when several channels are pooled these are all 0, which puts their marks in the same row.
    if (m_nDisplayType == 2)
        DrawHistograms(dc, offsets, h, top, s, left, right);
    else
        DrawMarks(dc, rows == n ? offsets : std::vector<int>(std::size_t(n), 0), top, half, s, left, right);
    QPen dotted(QColor(64, 64, 64), 1, Qt::DotLine);
    dc.setPen(dotted);
    // Latency zero, the moment of the base event, on the same mapping as the marks: with earliest
    // at -5 and 10 pixels per unit it lies 50 pixels right of the axis start.
    const int x0 = int(std::lround((0.0 - m_Earliest) * s)) + left;
    dc.drawLine(x0, axisY, x0, top);
    // Set last because DrawMarks or DrawHistograms has only now determined the count.
    m_pCount->setText(QString::number(m_nDisplayed));
}

// Latencies are first counted by pixel and row, then one line is drawn for each occupied pixel,
// coloured by its count against the largest count. The line covers the middle half of the row:
// with half at 40 in a row of 80 it runs from 20 to 60 below the row's top.
void CEventMultiChanPattern::DrawMarks(QPainter& dc, const std::vector<int>& offsets, int top, int half, double s,
                                       int left, int right)
{
    const SLatencyHeat heat = CountLatencyPixels(m_Latencies, offsets, GetNumBaseEvents(), m_Earliest, s, left, right);
    for (const auto& [key, count] : heat.m_Counts) {
        QPen pen(GraphColour(LatencyHeatColour(LatencyHeatValue(count, heat.m_nMaxCount))));
        pen.setWidth(3);
        dc.setPen(pen);
        dc.drawLine(key.first, top + key.second + half / 2, key.first, top + key.second + half + half / 2);
    }
    m_nDisplayed = heat.m_nDisplayed;
}

void CEventMultiChanPattern::DrawHistograms(QPainter& dc, const std::vector<int>& offsets, float h, int top, double s,
                                            int left, int right)
{
    // Each row's bars reach from its bottom to near its top at the row's largest bin. The bins span
    // the pixels of the axis, half a pixel beyond each end, so that they hold the latencies the heat
    // plot shows.
    const double lo = m_Earliest - 0.5 / s, hi = m_Latest + 0.5 / s;
    // Reset here because the bins of all rows are added to it below.
    m_nDisplayed = 0;
    dc.setPen(Qt::NoPen);
    dc.setBrush(QColor(0, 0, 160));
    const double barWidth = double(right - left) / kHistogramBins;
    for (std::size_t k = 0; k < offsets.size() && k < m_Latencies.size(); ++k) {
        const std::vector<int> counts = LatencyHistogram(m_Latencies[k], GetNumBaseEvents(), lo, hi, kHistogramBins);
        const int most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
        // Worked out as the top of the next row, with the same rounding as the offsets in
        // DrawGraph, so bars stand exactly on the row boundary.
        const int rowBottom = top + int(std::lround(float(k + 1) * h));
        for (int b = 0; b < int(counts.size()); ++b) {
            m_nDisplayed += counts[std::size_t(b)];
            if (counts[std::size_t(b)] == 0) continue;
            // Four pixels stay free above the tallest bar. In a row of 80 pixels with a largest
            // bin of 20, a bin of 5 is 76 * 5 / 20 = 19 pixels high. The divisor cannot be zero,
            // since empty bins were skipped above.
            const int height = int(std::lround(std::max(1.0, double(h) - 4.0) * counts[std::size_t(b)] / most));
            // The right edge of a bin is computed like the left edge of the next, so bars join
            // without gaps. The minimum width of 1 below keeps a bar visible where a bin is
            // narrower than a pixel.
            const int x0 = left + int(std::lround(b * barWidth)), x1 = left + int(std::lround((b + 1) * barWidth));
            dc.drawRect(QRect(x0, rowBottom - height, std::max(1, x1 - x0), height));
        }
    }
    dc.setBrush(Qt::NoBrush);
}

// Before any analysis, or after a failed one, the event count is passed as 0 to agree with the
// empty latencies.
std::string CEventMultiChanPattern::GetDataAsText() const
{
    return LatencyText(m_Dependents, m_Latencies, m_Latencies.empty() ? 0 : GetNumBaseEvents());
}

// The same DrawGraph serves the copy, so the image matches the plot on screen. Invalid input in a
// field stops the command before anything is copied.
void CEventMultiChanPattern::OnBnClickedCopy(int id)
{
    if (!UpdateData(true)) return;
    RunPaintedCopyCommand(
        m_pPlot, m_pPlot->rect(), [this](QPainter& dc) { DrawGraph(dc); }, id, [this] { return GetDataAsText(); });
}

// Replaces the colours of the whole base channel, so callers pass one entry for each event of the
// channel, not only for those in the region. The event windows are refreshed only if the view is a
// CSkelmora.
void CEventMultiChanPattern::WriteColours(const std::vector<COLORREF>& colours)
{
    CDataDoc* doc = GetDoc();
    if (!doc) return;
    doc->GetEventChan(GetEventBlock().m_Chan1)->SetEventColours(colours);
    if (auto* view = dynamic_cast<CSkelmora*>(GetView())) view->UpdateEventWindows();
}

void CEventMultiChanPattern::OnBnClicked3D()
{
    if (m_Latencies.empty()) return;
    const std::vector<int> chosen = m_p3DList->GetChanList();
    const int n = GetNumBaseEvents();
    UpdateData(true);
    CGeneric3DSelGraph dlg(this);
    dlg.m_Caption = tr("Latencies");
    dlg.SetNumPoints(n);
    dlg.ShowClusterDimControls(true);
    dlg.ShowDataSetControls(true);
    std::vector<const std::vector<float>*> sets;
    // The sets follow the order of the dependent channels, whatever the order in the 3-D list, and
    // a listed channel that is not a dependent one is ignored. They point into m_Latencies, which
    // must stay unchanged while the dialog is open.
    for (std::size_t k = 0; k < m_Dependents.size(); ++k)
        if (std::find(chosen.begin(), chosen.end(), m_Dependents[k]) != chosen.end()) sets.push_back(&m_Latencies[k]);
    // "PCs": the principal components of the chosen latencies instead of the latencies.
    const std::vector<std::vector<float>> pcs =
        m_nValues == 1 ? LatencyPrincipalComponents(sets, n) : std::vector<std::vector<float>>{};
    // Falls back to the latencies themselves when there are no components, either because Values
    // is chosen or because none were returned. The graph receives bare pointers, so their owners
    // have to last until DoModal returns.
    for (std::size_t k = 0; k < sets.size(); ++k)
        dlg.m_DataSets.push_back(pcs.empty() ? sets[k]->data() : pcs[k].data());
    // The points are the region's base events: point i takes the colour of base event i of the
    // region, whatever its index in the channel. Each change of the points' colours (a clustering
    // result, a coloured selection) is written to the events at once.
    std::vector<COLORREF> points;
    for (int ev : m_BaseEvents) points.push_back(m_SavedColours[std::size_t(ev)]);
    const auto showPoints = [this, &points] {
        // Starting from the saved colours leaves events outside the region as they were. If the
        // region holds events 4 and 7, the second point changes the colour of event 7 alone.
        std::vector<COLORREF> colours = m_SavedColours;
        for (std::size_t i = 0; i < m_BaseEvents.size(); ++i) colours[std::size_t(m_BaseEvents[i])] = points[i];
        WriteColours(colours);
    };
    // The graph works on this array directly, and showPoints reads the same array when told of a
    // change; it must not be resized after this.
    dlg.m_pPointColours = points.data();
    dlg.m_PointColoursChanged = showPoints;
    dlg.m_bClusterAtOnce = true;
    dlg.SetBackgroundColour(0xFFFFFF);
    // OK writes the final point colours, and any other way out brings back the saved ones. The
    // saved colours are not replaced on OK, so cancelling the main dialog later still undoes the
    // colouring.
    if (dlg.DoModal() == IDOK)
        showPoints();
    else
        WriteColours(m_SavedColours);
}

// Cancel and the Escape key both end here, while OK goes through accept and keeps the colours.
// With no saved colours there is nothing to restore, and the document is left alone.
void CEventMultiChanPattern::reject()
{
    if (!m_SavedColours.empty()) WriteColours(m_SavedColours);
    CEventAnalRgnBase::reject();
}
