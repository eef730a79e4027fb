// CSkelmora: construction, initial update, document updates, activation, the document forwarders,
// the ITraceView answers, the accessors of the view's state, the screen's paint (the picture cached,
// the overlays over it) and the routing of Qt's events to the view's handlers and hooks.
#include "view/Skelmora.h"
#include "view/AnalyseClick.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <cmath>
#include <ctime>

#include "app/Globals.h"
#include "kit/DoubleEdit.h"
#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"
#include "doc/ViewTemplateSettings.h"
#include "platform/Host.h"
#include "view/EventLayers.h"
#include "view/TimeWindow.h"
#include "view/TraceRenderer.h"
#include "view/VertAxis.h"

namespace {

// Holds the one active view as a QPointer, so it reads null by itself if the widget is destroyed.
// OnActivateView sets it, and OnActivateView and the destructor clear it.
QPointer<CSkelmora>& ActiveView()
{
    static QPointer<CSkelmora> view;
    return view;
}

// The sink is shared by every view and stays empty until SetStatusTextSink fills it.
// ShowStatusText therefore tests it before the call, since calling an empty std::function throws.
std::function<void(const QString&)>& StatusSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

std::function<void()>& CommandStateSink()
{
    static std::function<void()> sink;
    return sink;
}

// A plain function, so that its address can be registered as the provider. It looks the view up at
// each call, and a null view converts to a null ITraceView.
ITraceView* ProvideActiveTraceView() { return GetActiveSkelmora(); }

} // namespace

CSkelmora* GetActiveSkelmora() { return ActiveView().data(); }

// Builds what does not depend on the traces: the hidden time edits and the parts. The axes and
// envelope buffers wait for OnInitialUpdate. The document learns of the view last, when the edits
// and parts it may touch already exist.
CSkelmora::CSkelmora(CDataDoc& doc, QWidget* parent) : QWidget(parent), m_Doc(doc)
{
    setAttribute(Qt::WA_OpaquePaintEvent);   // the picture covers the whole client area
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends mouse moves only while a button is down, and the hover feedback
    // would get none.
    setMouseTracking(true);
    setObjectName(QStringLiteral("CSkelmora"));
    // Each view registers the same function again, which changes nothing. The provider follows
    // ActiveView, not the view built last.
    SetActiveTraceViewProvider(&ProvideActiveTraceView);

    // The three time edits; shown by the initial update.
    const struct {
        CDoubleEdit** edit;
        int id;
    } edits[] = {{&m_pStartEdit, IDC_START_EDIT}, {&m_pEndEdit, IDC_END_EDIT}, {&m_pTimePerDivEdit, IDC_TIMEPERDIV_EDIT}};
    // The table holds the addresses of the member pointers, so one loop creates and connects all
    // three edits. The geometry is only a placeholder until PlaceEdits runs.
    for (const auto& e : edits) {
        *e.edit = new CDoubleEdit(nullptr, this);
        (*e.edit)->SetDlgCtrlID(e.id);
        (*e.edit)->setGeometry(5, 5, 45, 20);
        if (e.id != IDC_START_EDIT) (*e.edit)->setAlignment(Qt::AlignRight);
        (*e.edit)->hide();
        connect(*e.edit, &CDoubleEdit::EditLostFocus, this, &CSkelmora::OnEditLostFocus);
        connect(*e.edit, &CDoubleEdit::TabInEdit, this, &CSkelmora::OnTabInEdit);
    }
    CreateParts();
    m_Doc.AddView(this);
}

CSkelmora::~CSkelmora()
{
    // Leaves the document first, so that no update reaches a view whose parts are already gone.
    // The edits and axes are Qt children and are deleted by the QWidget destructor after this
    // body.
    m_Doc.RemoveView(this);
    // Another view may be the active one by now, and its entry must survive the end of this one.
    if (ActiveView() == this) ActiveView() = nullptr;
    DestroyParts();
}

// The cast also succeeds for classes derived from CSkelmora and gives null for a null pointer.
CSkelmora* CSkelmora::FromWidget(QWidget* w) { return qobject_cast<CSkelmora*>(w); }

// ---------------------------------------------------------------------------------------------------
// Initial update

void CSkelmora::OnInitialUpdate()
{
    // The flag is set before any work, so a show event that arrives during the update, for
    // instance while a message box runs, does not start it again.
    if (m_bInitialUpdateDone) return;
    m_bInitialUpdateDone = true;
    if (m_Doc.IsOpenAborted()) {
        // The document closes through the normal route once this call has returned.
        CDocument* doc = &m_Doc;
        // With this as context object, Qt drops the call if the view is destroyed first.
        // m_bInitialised stays 0 on this path, so later resizes and updates skip the layout work
        // for axes that were not made.
        QTimer::singleShot(0, this, [doc] { DocShell().CloseDocument(doc); });
        return;
    }
    // A second window on a document copies the window that was active.
    CSkelmora* active = GetActiveSkelmora();
    if (active == this) Host().MessageBox("Active view is same as new view. Please inform the author.");
    // Only a different view of the same document serves as a model. If the active view shows
    // another document, the display comes from this view's own document.
    CSkelmora* copyFrom = active && active != this && active->GetDocument() == &m_Doc ? active : nullptr;

    // The buffers must exist before UpdateTimeRange loads the envelope below. The axis count
    // restarts at 0 because both copy functions add to it.
    EnsureEnvelopeBuffers();
    m_NumVisibleAxes = 0;
    const QFont small(QStringLiteral("MS Sans Serif"), 8);
    for (CDoubleEdit* e : {m_pStartEdit, m_pEndEdit, m_pTimePerDivEdit}) e->setFont(small);
    // The axes come before the copy, which writes the limits through m_pVertAxis without a null
    // test.
    CreateAxes();
    if (copyFrom) CopyDisplayFromView(*copyFrom);
    else CopyDisplayFromDocument();

    for (int t = 0; t < GetNumTraces(); ++t) {
        m_pVertAxis[t]->UpdateData(false);
        m_pVertAxis[t]->setVisible(m_AxisVisible[t] != 0);
    }
    // From here on resizeEvent and OnUpdate do their full work, which relies on the axes and
    // buffers made above.
    m_bInitialised = 1;
    m_DatStartTime = m_DatEndTime = -1.0;   // forces the first load
    UpdateTimeRange(false);
    UpdateData(false);
    ShowTimeEdits();
    if (width() > 0 && height() > 0) {
        m_ClientWidth = width();
        m_ClientHeight = height();
        // The axes first: the time boxes line up with the data area they leave.
        SetVerticalAxesPositions();
        PlaceEdits();
    }
    // A stored size is applied only when a template is being opened, its size is to be retained
    // and both dimensions are positive. It comes last because the resize lays the finished view
    // out again.
    if (TemplateOpenMode && RetainFlags[kRetainViewSize]) {
        const CViewDisplaySettings& s = m_Doc.GetViewDisplay();
        if (s.m_ViewWidth > 0 && s.m_ViewHeight > 0) SetViewSize(s.m_ViewWidth, s.m_ViewHeight);
    }
}

// Can be called again at any time: buffers that exist are kept with their contents, and only
// missing ones are allocated. OnUpdate relies on this when traces are added, or when a document
// has gaps that it did not have before.
void CSkelmora::EnsureEnvelopeBuffers()
{
    const bool gaps = m_Doc.HasGaps() != 0;
    for (int t = 0; t < std::min(GetNumTraces(), kViewMaxTraces); ++t) {
        if (!m_pEnvMax[t]) {
            m_pEnvMax[t] = std::make_unique<float[]>(kEnvelopePoints);
            m_pEnvMin[t] = std::make_unique<float[]>(kEnvelopePoints);
            // Nothing is drawn before the first load.
            std::fill_n(m_pEnvMax[t].get(), kEnvelopePoints, std::nanf(""));
            std::fill_n(m_pEnvMin[t].get(), kEnvelopePoints, std::nanf(""));
        }
        if (gaps && !m_pEnvValid[t]) {
            m_pEnvValid[t] = std::make_unique<bool[]>(kEnvelopePoints);
            // make_unique leaves the flags false, which would mark every point as invalid, so they
            // are set to true until a load writes them.
            std::fill_n(m_pEnvValid[t].get(), kEnvelopePoints, true);
        }
    }
}

// Creates a hidden axis window for each position that has none and skips the others, so a later
// call adds axes only for new traces. The limits are left to the caller.
void CSkelmora::CreateAxes()
{
    for (int t = 0; t < std::min(GetNumTraces(), kViewMaxTraces); ++t) {
        if (m_pVertAxis[t]) continue;
        auto* axis = new CVertAxis(&m_BackBrush, this);
        axis->SetOwnerView(this);
        axis->m_Label = QString::fromStdString(m_Doc.GetTraceName(t));
        // The ids run on from IDC_FIRST_AXIS, so position 3 gets 6004.
        axis->SetDlgCtrlID(IDC_FIRST_AXIS + t);
        axis->setObjectName(QStringLiteral("VAxis"));
        axis->setGeometry(10, 10, 40, 40);
        axis->hide();
        // Queued, as the messages the axes post.
        connect(axis, &CVertAxis::VertAxisClicked, this, &CSkelmora::OnVertAxisClicked, Qt::QueuedConnection);
        // The lambda drops the pointer argument, because OnVertAxisScaled needs only the axis.
        // With a queued call the pointer might no longer be valid on arrival.
        connect(axis, &CVertAxis::VertAxisScaled, this, [this](CVertAxis* a, double*) { OnVertAxisScaled(a); },
                Qt::QueuedConnection);
        connect(axis, &CVertAxis::VertAxisCommand, this, &CSkelmora::OnVertAxisCommand, Qt::QueuedConnection);
        connect(axis, &CVertAxis::TabInEdit, this, &CSkelmora::OnTabInEdit, Qt::QueuedConnection);
        m_pVertAxis[t] = axis;
        // The first axis starts selected, so that the commands acting on selected axes have a
        // target from the beginning.
        if (t == 0) axis->m_bSelected = 1;
    }
}

// Takes the window, axis limits, trace-to-axis map and flags from the document and replaces values
// that cannot be shown. Needs the axes made and m_NumVisibleAxes at 0.
void CSkelmora::CopyDisplayFromDocument()
{
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    const CTimeWindow w = InitialViewWindow(m_Doc.GetDisplayStartTime(), m_Doc.GetDisplayEndTime(),
                                            GetSampleInterval(), m_Doc.GetInitialSpanExponent());
    // A start that is NaN, infinite or negative becomes 0. An end that is not finite or not after
    // the start is put 1000 samples after it, so the window has a width: start 500 with end 400
    // gives 500 + SampleToTime(1000).
    m_StartTime = std::isfinite(w.start) && w.start >= 0 ? w.start : 0.0;
    m_EndTime = std::isfinite(w.end) && w.end > m_StartTime ? w.end : m_StartTime + SampleToTime(1000);
    for (int t = 0; t < n; ++t) {
        m_AxisVisible[t] = m_Doc.GetTraceFlag(t);
        if (m_AxisVisible[t]) ++m_NumVisibleAxes;
        m_pVertAxis[t]->m_Max = m_Doc.GetTraceMax(t);
        m_pVertAxis[t]->m_Min = m_Doc.GetTraceMin(t);
        // An axis position read from a file is used only when such an axis exists.
        const int p = m_Doc.GetTraceNumber(t);
        // With 4 traces, a stored position of 7 or -1 for trace 2 falls back to position 2, its
        // own axis. Every entry of the map then names an axis that exists.
        m_TraceAxis[t] = p >= 0 && p < n ? p : t;
    }
    // A document with traces must show at least one axis. The first is switched on in the template
    // settings, the view and the document alike, so that the three agree. A document without
    // traces gets no message.
    if (n > 0 && m_NumVisibleAxes == 0) {
        Host().MessageBox("This file cannot display as requested, since no axes are displayed.");
        ViewTemplateSettings.m_Traces[0].m_Shown = 1;
        m_AxisVisible[0] = 1;
        m_Doc.SetTraceFlag(0, 1);
        m_NumVisibleAxes = 1;
    }
    ApplyDisplaySettings(m_Doc.GetViewDisplay());
}

// Copies the other window as it stands now, including limits changed on its axes since the
// document was opened. Where the other view has no axis, this view's axis keeps its own limits.
// The selection is not copied.
void CSkelmora::CopyDisplayFromView(const CSkelmora& other)
{
    m_StartTime = other.m_StartTime;
    m_EndTime = other.m_EndTime;
    for (int t = 0; t < std::min(GetNumTraces(), kViewMaxTraces); ++t) {
        m_AxisVisible[t] = other.m_AxisVisible[t];
        if (m_AxisVisible[t]) ++m_NumVisibleAxes;
        if (const CVertAxis* a = other.m_pVertAxis[t]) {
            m_pVertAxis[t]->m_Max = a->m_Max;
            m_pVertAxis[t]->m_Min = a->m_Min;
        }
        m_TraceAxis[t] = other.m_TraceAxis[t];
    }
    ApplyDisplaySettings(other.GetViewDisplaySettings());
}

// Takes the flags and scales only. The times and the view size in s are left out, and the callers
// deal with them. A new setting has to be added here and in GetViewDisplaySettings, or a second
// window on the document will not receive it.
void CSkelmora::ApplyDisplaySettings(const CViewDisplaySettings& s)
{
    m_bShowEvents = s.m_bShowEvents;
    m_bShowEventChanLabels = s.m_bShowEventChanLabels;
    m_bShowEventLabels = s.m_bShowEventLabels;
    m_bShowMarkers = s.m_bShowMarkers;
    m_bShowScaleBars = s.m_bShowScaleBars;
    m_bShowTraceAnnotations = s.m_bShowTraceAnnotations;
    m_bShowTraceLabels = s.m_bShowTraceLabels;
    m_bShowTraceIDs = s.m_bShowTraceIDs;
    m_ScrollPercent = s.m_ScrollPercent;
    m_bShowGrid = s.m_bShowGrid;
    m_bShowAxes = s.m_bShowAxes;
    m_bShowSlider = s.m_bShowSlider;
    m_DataAreaFraction = s.m_DataAreaFraction;
    m_TimeUnits = s.m_TimeUnits;
    m_TimebaseMetric = s.m_TimebaseMetric;
}

void CSkelmora::SetViewSize(int cx, int cy)
{
    m_ClientWidth = cx;
    m_ClientHeight = cy;
    QWidget* frame = parentWidget();
    if (qobject_cast<QMdiSubWindow*>(frame)) {
        // The frame changes by the difference, so its borders and title bar are allowed for. With
        // the view at 800 by 600 in a frame of 816 by 640, a request for 1000 by 700 makes the
        // frame 1016 by 740.
        frame->resize(frame->size() + QSize(cx - width(), cy - height()));
        frame->move(40, 40);
    } else {
        resize(cx, cy);
    }
}

// ---------------------------------------------------------------------------------------------------
// Document updates and activation

void CSkelmora::OnUpdate(IDocView*, long hint)
{
    // Before the initial update there are no axes to reload or lay out, so hint 1 then only
    // repaints, as the other hints do.
    if (hint == 1 && m_bInitialised) {
        // The content or layout changed: traces added since the last update get their buffers and
        // axes before the reload writes to them.
        EnsureEnvelopeBuffers();
        const int n = std::min(GetNumTraces(), kViewMaxTraces);
        std::array<bool, kViewMaxTraces> added{};
        // Notes the empty positions now, because after CreateAxes the new axes can no longer be
        // told from the old ones. Old axes keep the limits the user has set.
        for (int t = 0; t < n; ++t) added[std::size_t(t)] = !m_pVertAxis[t];
        CreateAxes();
        // Every trace added gets its own axis (CreateAxes makes them all at once).
        for (int t = 0; t < n; ++t) {
            if (!added[std::size_t(t)]) continue;
            m_AxisVisible[t] = m_Doc.GetTraceFlag(t);
            m_TraceAxis[t] = t;
            m_pVertAxis[t]->m_Max = m_Doc.GetTraceMax(t);
            m_pVertAxis[t]->m_Min = m_Doc.GetTraceMin(t);
            m_pVertAxis[t]->UpdateData(false);
        }
        LoadDisplayEnvelope(false);   // a failure keeps the old envelope
        UpdateAxisLayout();
    }
    SetCursorArea(CRect(0, 0, m_ClientWidth, m_ClientHeight));
    InvalidateView();
}

// Records the change, moves the shared active-view pointer and tells the analysis windows. A view
// whose document failed to open changes nothing here and so cannot become the active view.
void CSkelmora::OnActivateView(bool activate)
{
    if (m_Doc.IsOpenAborted()) {
        Host().Trace("got AbortOnLoad");
        return;
    }
    m_bActive = activate;
    // When the user switches windows, the new view may be activated before the old one is
    // deactivated. The old view therefore clears the pointer only if it still names that view.
    if (activate) ActiveView() = this;
    else if (ActiveView() == this) ActiveView() = nullptr;
    // Sent after the pointer has moved, so a window that asks for the active view during the
    // broadcast gets the new one.
    BroadcastActivation();
    if (CAnalyseClick* list = CAnalyseClick::Instance(); list && activate)
        list->SetView(this);
}

// Runs at each show until the view is found inside an MDI area. The flag then keeps it to one
// connection, since a second would run the handler twice for each change.
void CSkelmora::ConnectActivation()
{
    if (m_bActivationConnected) return;
    // The frame holding the view, also when the view sits in a container with a bar beside it.
    QMdiSubWindow* frame = nullptr;
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget()) frame = qobject_cast<QMdiSubWindow*>(w);
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area) return;
    m_bActivationConnected = true;
    connect(area, &QMdiArea::subWindowActivated, this, [this, area, frame](QMdiSubWindow* w) {
        // The area reports no active window also when the program merely loses the activation (the
        // user turns to another program): the window it keeps as current stays the active view, so
        // that the analysis windows go on following its recording.
        if (!w) w = area->currentSubWindow();
        // The signal reaches every view in the area. Going from window A to B, A sees now false
        // and deactivates, B sees it true and activates, and a third view finds no change and does
        // nothing.
        const bool now = w == frame;
        if (now != m_bActive) OnActivateView(now);
    });
    // The frame may have become active before the connection was made, and that signal is not
    // repeated.
    if (area->activeSubWindow() == frame && !m_bActive) OnActivateView(true);
}

void CSkelmora::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The initial update must come before ConnectActivation. It looks for the previously active
    // view to copy from, and would find this view itself if it had already been activated.
    if (!m_bInitialUpdateDone) OnInitialUpdate();
    ConnectActivation();
}

// ---------------------------------------------------------------------------------------------------
// Painting: the renderer draws; the screen keeps its picture in a cached image

void CSkelmora::RenderTo(QPainter& dc, const QRect& target, const SRenderOptions& options)
{
    m_ClickTrackX = -1;   // a paint wipes the click-and-list tracking line
    CTraceRenderer renderer(*this);
    renderer.RenderTo(dc, target, options);
    // When the renderer reports no thumb, the last known rectangle stays.
    if (renderer.SliderThumb()) m_rSliderThumb = *renderer.SliderThumb();
}

void CSkelmora::OnDraw(QPainter& dc, bool picture)
{
    SRenderOptions options;
    options.picture = picture;
    RenderTo(dc, QRect(QPoint(0, 0), CTraceRenderer(*this).SourceSize()), options);
}

// A new QImage has undefined pixels, so the result depends on the renderer painting the background
// over the whole size.
QImage CSkelmora::RenderPicture(bool picture)
{
    QImage img(CTraceRenderer(*this).SourceSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&img);
    OnDraw(dc, picture);
    return img;
}

void CSkelmora::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0) return;
    // The picture is drawn again only after an invalidation or when its size no longer matches the
    // widget. Any other paint, such as a moving cursor line, just copies the image and draws the
    // overlays.
    if (!m_bPictureValid || m_Picture.size() != size()) {
        m_Picture = QImage(size(), QImage::Format_RGB32);
        QPainter pic(&m_Picture);
        SRenderOptions options;
        options.picture = false;
        options.cursorLines = false;   // drawn over the picture below
        RenderTo(pic, rect(), options);
        m_bPictureValid = true;
    }
    QPainter dc(this);
    dc.drawImage(0, 0, m_Picture);
    CTraceRenderer(*this).DrawCursorLines(dc);
    DrawOverlay(dc);
}

void CSkelmora::InvalidateView()
{
    m_bPictureValid = false;
    update();
}

// Leaves m_bPictureValid alone, and that is what makes overlay repaints cheap during a drag.
void CSkelmora::InvalidateOverlay() { update(); }

void CSkelmora::InvalidateSliderStrip()
{
    // The strip is part of the cached picture: only a new picture shows it for the new span.
    m_bPictureValid = false;
    // Only the bottom 8 pixel rows are repainted, although the next paint rebuilds the whole
    // picture. Qt clips that paint to this strip.
    update(m_rDrawArea.left, GetClientHeight() - 8, m_rDrawArea.Width(), 8);
}

// ---------------------------------------------------------------------------------------------------
// State

const float* CSkelmora::GetEnvMax(int t) const { return t >= 0 && t < kViewMaxTraces ? m_pEnvMax[t].get() : nullptr; }

const float* CSkelmora::GetEnvMin(int t) const { return t >= 0 && t < kViewMaxTraces ? m_pEnvMin[t].get() : nullptr; }

const bool* CSkelmora::GetEnvValid(int t) const
{
    return t >= 0 && t < kViewMaxTraces ? m_pEnvValid[t].get() : nullptr;
}

// Sets the flag alone. The axis window and m_NumVisibleAxes do not change here, so the caller has
// to follow up with UpdateAxisLayout.
void CSkelmora::SetAxisVisible(int p, bool shown)
{
    if (p >= 0 && p < kViewMaxTraces) m_AxisVisible[p] = shown ? 1 : 0;
}

void CSkelmora::SetViewDisplaySettings(const CViewDisplaySettings& s)
{
    // A fraction within 1e-7 of zero leaves no room for traces, so a change to it needs no reload
    // of the envelope.
    const bool traces = std::fabs(s.m_DataAreaFraction) >= 1e-7f;
    // Has to be compared before ApplyDisplaySettings overwrites the old fraction.
    const bool newArea = s.m_DataAreaFraction != m_DataAreaFraction;
    ApplyDisplaySettings(s);
    // Before the initial update the settings are only stored, as there are no axes to place yet.
    if (!m_bInitialised) return;
    if (newArea && traces) UpdateTimeRange(false);   // brings the envelope up to date
    UpdateData(false);
    SetVerticalAxesPositions();
    ShowTimeEdits();
    // An axis window shows only when axes are switched on, its own position is visible and the
    // traces have some area.
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_pVertAxis[p]) m_pVertAxis[p]->setVisible(m_bShowAxes && m_AxisVisible[p] && m_DataAreaFraction > 0);
    InvalidateView();
}

std::string CSkelmora::GetEventLabelText(int c, int i) const
{
    // The leading :: picks the free function. Without it the name would find this member, which
    // takes two arguments.
    return ::GetEventLabelText(m_Doc, c, i, m_bShowEventLabels != 0, nullptr);
}

CRect CSkelmora::GetAnnotationRect(int t, int index) const
{
    // The annotation is used without a null test, so t and index must name one that exists.
    const CAnnotation& a = *m_Doc.GetTraceAnnotation(t, index);
    CPoint at;
    TimeValueToPoint(at, float(a.m_Time), a.m_Value, t);
    const QFontMetrics fm(AnnotationFont(a.m_Font));
    const int w = fm.horizontalAdvance(QString::fromStdString(a.m_Label));
    // The annotation's point is the left end of the text's baseline. At (100, 200) with ascent 11,
    // descent 3 and width 40, the rectangle runs from (100, 189) to (140, 203).
    return CRect(at.x, at.y - fm.ascent(), at.x + w, at.y + fm.descent());
}

// ---------------------------------------------------------------------------------------------------
// ITraceView

CViewDisplaySettings CSkelmora::GetViewDisplaySettings() const
{
    CViewDisplaySettings s;
    s.m_StartTime = m_StartTime;
    s.m_EndTime = m_EndTime;
    s.m_ViewWidth = m_ClientWidth;
    s.m_ViewHeight = m_ClientHeight;
    s.m_bShowEvents = m_bShowEvents;
    s.m_bShowEventChanLabels = m_bShowEventChanLabels;
    s.m_bShowEventLabels = m_bShowEventLabels;
    s.m_bShowMarkers = m_bShowMarkers;
    s.m_bShowScaleBars = m_bShowScaleBars;
    s.m_bShowTraceAnnotations = m_bShowTraceAnnotations;
    s.m_bShowTraceLabels = m_bShowTraceLabels;
    s.m_bShowTraceIDs = m_bShowTraceIDs;
    s.m_bShowGrid = m_bShowGrid;
    s.m_bShowAxes = m_bShowAxes;
    s.m_bShowSlider = m_bShowSlider;
    s.m_ScrollPercent = m_ScrollPercent;
    s.m_DataAreaFraction = m_DataAreaFraction;
    s.m_TimeUnits = m_TimeUnits;
    s.m_TimebaseMetric = m_TimebaseMetric;
    return s;
}

int CSkelmora::IsTraceShown(int t) const { return t >= 0 && t < kViewMaxTraces ? m_AxisVisible[t] : 0; }

int CSkelmora::GetTraceNumber(int t) const { return t >= 0 && t < kViewMaxTraces ? m_TraceAxis[t] : 0; }

double CSkelmora::GetTraceAxisMax(int t) const
{
    // An unknown trace is answered with trace 0's axis, and a missing axis with a limit of 1000,
    // or -1000 for the minimum, so callers get a usable range in either case.
    if (t < 0 || t >= GetNumTraces()) t = 0;
    const CVertAxis* a = GetAxis(m_TraceAxis[t]);
    return a ? a->m_Max : 1000.0;
}

double CSkelmora::GetTraceAxisMin(int t) const
{
    if (t < 0 || t >= GetNumTraces()) t = 0;
    const CVertAxis* a = GetAxis(m_TraceAxis[t]);
    return a ? a->m_Min : -1000.0;
}

// Takes an axis position, not a trace, so m_TraceAxis is not consulted. If trace 2 is drawn on
// position 0, its limits are found here under 0.
double CSkelmora::GetAxisPositionMax(int p) const
{
    const CVertAxis* a = GetAxis(p);
    return a ? a->m_Max : 1000.0;
}

double CSkelmora::GetAxisPositionMin(int p) const
{
    const CVertAxis* a = GetAxis(p);
    return a ? a->m_Min : -1000.0;
}

// ---------------------------------------------------------------------------------------------------
// The document

int CSkelmora::GetNumTraces() const { return m_Doc.GetNumTraces(); }

double CSkelmora::GetSampleInterval() const { return m_Doc.GetSampleInterval(); }

int CSkelmora::TimeToSample(double t) const { return m_Doc.TimeToSample(t); }

double CSkelmora::SampleToTime(int i) const { return m_Doc.SampleToTime(i); }

int CSkelmora::GetNumEvents(int chan) const { return m_Doc.GetNumEvents(chan); }

CEventSK* CSkelmora::GetEvent(int chan, int idx) const { return m_Doc.GetEvent(chan, idx); }

int CSkelmora::GetEventStart(int chan, int idx) const { return m_Doc.GetEventStart(chan, idx); }

int CSkelmora::GetEventEnd(int chan, int idx) const
{
    return m_Doc.GetEventEnd(chan, idx);
}

bool CSkelmora::SetEventStart(int chan, int idx, int sample)
{
    return m_Doc.SetEventStart(chan, idx, sample);
}

bool CSkelmora::SetEventEnd(int chan, int idx, int sample)
{
    return m_Doc.SetEventEnd(chan, idx, sample);
}

bool CSkelmora::IsMarkersLocked() const { return m_Doc.AreMarkersLocked(); }

bool CSkelmora::IsAnnotationsLocked() const { return m_Doc.AreAnnotationsLocked(); }

void CSkelmora::SetEventChanPosFromY(int chan, int y)
{
    const int h = m_rDrawArea.Height();
    // A data area without height would make the division below meaningless.
    if (h == 0) return;
    double pos = double(y - m_rDrawArea.top) / h;
    // Keeps a channel dragged to or past an edge within reach. With the area's top at 20 and a
    // height of 400, y 120 gives 0.25, y 420 or more gives 0.95, and y 20 or less gives 0.05.
    if (pos >= 1) pos = 0.95;
    if (pos <= 0) pos = 0.05;
    m_Doc.SetEventChanDisplayPos(chan, pos);
}

void CSkelmora::AddHistory(const std::string& text)
{
    char date[128];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%A, %B %d, %Y, %H:%M:%S", &local);
    m_Doc.AppendHistory("START\r\n" + std::string(date) + "\r\n" + text + "\r\n");
}

// Replaces the sink for all views. An empty function brings back the main window's own status bar.
void CSkelmora::SetStatusTextSink(std::function<void(const QString&)> sink) { StatusSink() = std::move(sink); }

void CSkelmora::SetCommandStateSink(std::function<void()> sink)
{
    CommandStateSink() = std::move(sink);
}

void CSkelmora::CommandStatesChanged()
{
    if (const auto& sink = CommandStateSink()) sink();
}

void CSkelmora::AxisSelectionChanged()
{
    RefreshArrayViewSelection();
    CommandStatesChanged();
}

void CSkelmora::ShowStatusText(const QString& text)
{
    // An installed sink takes the text alone. Otherwise the text goes to the top-level window, and
    // is dropped if that is not a QMainWindow.
    if (const auto& sink = StatusSink()) return sink(text);
    if (auto* main = qobject_cast<QMainWindow*>(window())) main->statusBar()->showMessage(text);
}

// ---------------------------------------------------------------------------------------------------
// Qt events

void CSkelmora::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int cx = width(), cy = height();
    SetCursorArea(CRect(0, 0, cx, cy));
    m_ClientWidth = cx;
    m_ClientHeight = cy;
    m_bPictureValid = false;
    // A resize can arrive before the initial update. It then only records the size, and
    // OnInitialUpdate does the placing. The axes go first because PlaceEdits reads the left edge
    // of the data area.
    if (m_bInitialised) {
        SetVerticalAxesPositions();
        PlaceEdits();
        BroadcastResize();
    }
}

// Start box at the left, end box at the right, time per division between them, all 25 pixels above
// the bottom. With a client width of 800, left at 60 and boxes 70 wide, they start at x 60, 720
// and 370.
void CSkelmora::PlaceEdits()
{
    const int cx = m_ClientWidth, cy = m_ClientHeight;
    // Each box as wide as the widest text it holds: start and end alike, wide enough for the
    // recording's end time in the units shown, so that no digit or sign is ever cut.
    const std::string longest = FormatTimeEdit(m_Doc.GetDuration(), GetSampleInterval(), m_TimeUnits);
    const int ends = std::max({70, m_pStartEdit->WidthFor(m_pStartEdit->text()),
                               m_pEndEdit->WidthFor(m_pEndEdit->text()),
                               m_pEndEdit->WidthFor(QString::fromStdString(longest))});
    const int perDiv = std::max(70, m_pTimePerDivEdit->WidthFor(m_pTimePerDivEdit->text()));
    // The start box begins 10 pixels left of the data area but not before 60, so it moves right
    // when the axis column widens.
    const int left = std::max(60, m_rDrawArea.left - 10);
    m_pStartEdit->setGeometry(left, cy - 25, ends, 17);
    m_pEndEdit->setGeometry(std::max(left + ends + 4, cx - 10 - ends), cy - 25, ends, 17);
    m_pTimePerDivEdit->setGeometry(std::max(left + ends + 4, (cx - 10) / 2 - 25), cy - 25, perDiv, 17);
}

namespace {
CPoint PointOf(const QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    return {p.x(), p.y()};
}
} // namespace

void CSkelmora::mousePressEvent(QMouseEvent* e)
{
    // Moving the focus first makes a time edit being typed in lose it, which triggers
    // OnEditLostFocus, before the press is handled.
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton) OnLButtonDown(e->modifiers(), PointOf(e));
    else if (e->button() == Qt::RightButton) OnRButtonDown(e->modifiers(), PointOf(e));
    else QWidget::mousePressEvent(e);
}

void CSkelmora::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) OnLButtonUp(e->modifiers(), PointOf(e));
    else QWidget::mouseReleaseEvent(e);
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so OnLButtonDown
// sees only the first.
void CSkelmora::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) OnLButtonDblClk(e->modifiers(), PointOf(e));
    else QWidget::mouseDoubleClickEvent(e);
}

void CSkelmora::mouseMoveEvent(QMouseEvent* e) { OnMouseMove(e->modifiers(), e->buttons(), PointOf(e)); }

void CSkelmora::contextMenuEvent(QContextMenuEvent* e)
{
    OnContextMenu({e->pos().x(), e->pos().y()});
}

void CSkelmora::wheelEvent(QWheelEvent* e)
{
    const QPoint d = e->angleDelta();
    // A horizontal wheel (or tilt) scrolls too; its right is later in time.
    const int delta = d.y() != 0 ? d.y() : -d.x();
    if (delta == 0) return QWidget::wheelEvent(e);
    // A change of direction drops the unused remainder, so turning back takes effect without first
    // working it off. A rest of 90 followed by -30 becomes -30, not 60.
    if ((m_WheelRest > 0) != (delta > 0)) m_WheelRest = 0;
    m_WheelRest += delta;
    const bool zoom = e->modifiers() & Qt::ControlModifier;
    // One step for each full 120, with the remainder kept. Three events of 50 add up to 150,
    // giving one step and a rest of 30, and a single -240 gives two steps.
    while (std::abs(m_WheelRest) >= 120) {
        const bool away = m_WheelRest > 0;   // turned away from the user: back in time, or zoom in
        m_WheelRest += away ? -120 : 120;
        if (zoom && away) OnExpand();
        else if (zoom) OnCompress();
        else if (away) OnLeftPercent();
        else OnRightPercent();
    }
    e->accept();
}

void CSkelmora::keyPressEvent(QKeyEvent* e)
{
    // The parts see the key first, so a mode that is in progress can take Esc or another key
    // before it acts as a command.
    if (OnKeyDownPart(e)) return;
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    const bool keypad = mods & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Home: OnGoStart(); return;
    case Qt::Key_End: OnGoEnd(); return;
    case Qt::Key_Left:
        if (ctrl || (mods & Qt::ShiftModifier)) OnLeftPage();
        else OnLeftPercent();
        return;
    case Qt::Key_Right:
        if (ctrl || (mods & Qt::ShiftModifier)) OnRightPage();
        else OnRightPercent();
        return;
    case Qt::Key_PageUp: OnLeftPage(); return;
    case Qt::Key_PageDown: OnRightPage(); return;
    case Qt::Key_Up: OnTraceMoveUp(); return;
    case Qt::Key_Down: OnTraceMoveDown(); return;
    case Qt::Key_Slash:
        // Only the keypad's / and * zoom. From the main keyboard they fall through to the base
        // class.
        if (keypad) return OnCompress();
        break;
    case Qt::Key_Asterisk:
        if (keypad) return OnExpand();
        break;
    // + and - change the gain from the main keyboard as from the keypad ('=' is + unshifted).
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // With Ctrl or Alt held the key is left to the base class and does not change the gain.
        if (!ctrl && !alt) return OnTraceIncreaseGain();
        break;
    case Qt::Key_Minus:
        if (!ctrl && !alt) return OnTraceDecreaseGain();
        break;
    case Qt::Key_0:
        // Alt is tested before Ctrl, so with both held the whole recording is shown and no
        // autoscale takes place.
        if (alt) return OnShowAll();
        if (ctrl) return OnTraceAutoscale();
        break;
    case Qt::Key_1:
        if (alt) return OnOneToOne();
        break;
    default: break;
    }
    // Keys that were not used reach QWidget, which ignores them so that the parent can handle
    // them.
    QWidget::keyPressEvent(e);
}
