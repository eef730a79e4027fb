/*
 * Edits the settings for changing data inside events, and draws the events' source sweeps for the
 * mode that subtracts their average. Each control change is read into m_Settings by UpdateData and
 * then passed to RedrawArea, UpdatePreview or both. The two limit cursors are kept as fractions of
 * the drawing's height, and the limits in data units are derived from them on the view's current
 * scale, so a change of scale changes the limits. The drawing area handles the mouse and hands a
 * finished drag to SetCursorPosition. RedrawArea can itself change the settings, so it runs before
 * the preview is updated.
 */
#include "transforms/SetValueWithinEvents.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/TraceEdit.h"
#include "numerics/EquationParser.h"
#include "platform/Host.h"
#include "transforms/EquationCalculator.h"
#include "transforms/TestCalculator.h"
#include "view/Skelmora.h"

namespace {

using SVMode = CSetValueWithinEventsSettings;

// Colours of the drawing (the view's own background behind them).
const QColor kSetValueLimitColour(0, 0, 255);
// Grey sweeps enter the average, green ones are left out by the limits, and the average itself is
// red.
const QColor kSetValueInBandColour(0x80, 0x80, 0x80);
const QColor kSetValueOutColour(0, 0xFF, 0);
const QColor kSetValueAverageColour(0xFF, 0, 0);

// The source trace's samples of event k of chan.
std::vector<float> SetValueEventData(CDataDoc& doc, const CEventChan& chan, int k, int trace)
{
    // A negative duration counts as 0 and gives an empty vector without touching the document.
    // Otherwise the document's read position is moved to the event and put back afterwards, so
    // that other readers of the same document find it where they left it.
    std::vector<float> v(std::size_t(std::max(0, chan.GetEventDuration(k))));
    if (!v.empty()) {
        const int before = doc.GetReadPosition();
        doc.SetReadPosition(chan.GetEventStart(k));
        doc.GetNextSamples(trace, int(v.size()), v.data());
        doc.SetReadPosition(before);
    }
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The drawing area

CSetValueEventArea::CSetValueEventArea(CSetValueWithinEvents& dlg, QWidget* parent) : QWidget(parent), m_Dlg(dlg)
{
    setMinimumSize(320, 160);
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
}

void CSetValueEventArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The drawing is inset by one pixel on each side. The mouse handlers use the same rectangle,
    // and they must keep to it, or a cursor would be grabbed and dropped at a different height
    // from where it is drawn.
    m_Dlg.PaintArea(p, rect().adjusted(1, 1, -1, -1));
    if (m_Dragging) {
        QPen pen(Qt::white, 1, Qt::DotLine);
        // XOR with white inverts the pixels beneath, so the dotted line shows up over both dark
        // and light parts of the drawing.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(pen);
        p.drawLine(0, m_DragY, width(), m_DragY);
    }
}

// Starts a drag only with the left button, in the subtract mode and with limits in use. m_Dragging
// becomes 1 for the upper cursor and 2 for the lower, and stays 0 if neither is near.
void CSetValueEventArea::mousePressEvent(QMouseEvent* e)
{
    const auto& s = m_Dlg.m_Settings;
    if (e->button() != Qt::LeftButton || !s.m_UseLimits || s.m_Mode != SVMode::kSubtractAverage) return;
    const QRect area = rect().adjusted(1, 1, -1, -1);
    const int y = int(e->position().y());
    // Turns the stored fraction into a pixel row. In an area 200 pixels high, an upper position of
    // 0.05 lies 10 rows below the top, and a press 7 to 13 rows below it takes hold. If both
    // cursors are in reach, the upper one wins.
    const int upper = area.top() + int(std::lround(m_Dlg.m_UpperPos * float(area.height())));
    const int lower = area.top() + int(std::lround(m_Dlg.m_LowerPos * float(area.height())));
    if (std::abs(y - upper) <= 3) m_Dragging = 1;
    else if (std::abs(y - lower) <= 3) m_Dragging = 2;
    if (!m_Dragging) return;
    m_DragY = y;
    setCursor(Qt::SizeVerCursor);
    update();
}

// Moves only the dotted line, held inside the area. The cursor position, the limits and the
// preview keep their old values until the button is released.
void CSetValueEventArea::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_Dragging) return;
    const QRect area = rect().adjusted(1, 1, -1, -1);
    m_DragY = std::clamp(int(e->position().y()), area.top(), area.bottom());
    update();
}

void CSetValueEventArea::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_Dragging || e->button() != Qt::LeftButton) return;
    const QRect area = rect().adjusted(1, 1, -1, -1);
    const int y = std::clamp(int(e->position().y()), area.top(), area.bottom());
    // The inverse of the conversion on press: a release 50 rows down an area 200 high gives 0.25.
    // An area without height gives the middle, which avoids dividing by zero.
    const float position = area.height() > 0 ? float(y - area.top()) / float(area.height()) : 0.5f;
    const bool upper = m_Dragging == 1;
    // Ends the drag before passing the position on, because SetCursorPosition goes through
    // RedrawArea, which may open a message box. A repaint during that time must not draw the drag
    // line, nor a mouse move continue the drag.
    m_Dragging = 0;
    unsetCursor();
    m_Dlg.SetCursorPosition(upper, position);
}

// ---------------------------------------------------------------------------------------------------
// The dialog

CSetValueWithinEvents::CSetValueWithinEvents(QWidget* parent, CSkelmora* view)
    : CTransformTraceDlg(m_Settings, parent), m_pView(view)
{
    setWindowTitle(QStringLiteral("Set Data Value Within Events"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* modes = new QGroupBox(QStringLiteral("Within events"), this);
    auto* grid = new QGridLayout(modes);
    m_pMode = new QButtonGroup(this);
    const char* const texts[] = {"Interpolate between event start-end", "Set to average within event",
                                 "Set to constant value",           "Offset by constant value",
                                 "Set with user-defined equation",  "Add external waveform to data",
                                 "Replace data with external waveform", "Subtract within-event average of source"};
    // The loop index serves as button id, stored mode and grid row. The texts must therefore keep
    // the order of the mode constants, and the edit boxes in rows 2 to 4 line up with the modes
    // that use them.
    for (int m = 0; m < 8; ++m) {
        auto* radio = new QRadioButton(QString::fromLatin1(texts[m]), modes);
        m_pMode->addButton(radio, m);
        grid->addWidget(radio, m, 0);
    }
    m_pConstant = new CEditEnter(modes);
    grid->addWidget(m_pConstant, 2, 1);
    m_pOffset = new CEditEnter(modes);
    grid->addWidget(m_pOffset, 3, 1);
    m_pExpression = new CEditEnter(modes);
    m_pExpression->setMinimumWidth(160);
    grid->addWidget(m_pExpression, 4, 1);
    m_pTestCalc = new QPushButton(QStringLiteral("Test calc"), modes);
    grid->addWidget(m_pTestCalc, 4, 2);
    top->addWidget(modes);

    auto* right = new QVBoxLayout;
    auto* chans = new QGridLayout;
    m_pChan = new CEventChanEdit(this);
    m_pCount = new QLabel(this);
    chans->addWidget(new QLabel(QStringLiteral("Event channel ID"), this), 0, 0);
    chans->addWidget(m_pChan, 0, 1);
    chans->addWidget(new QLabel(QStringLiteral("n"), this), 0, 2);
    chans->addWidget(m_pCount, 0, 3);
    m_pChanList = new CEventChanListEdit(this);
    chans->addWidget(new QLabel(QStringLiteral("Multi-chan"), this), 1, 0);
    chans->addWidget(m_pChanList, 1, 1, 1, 3);
    m_pSource = new CTraceEdit(this);
    chans->addWidget(new QLabel(QStringLiteral("Source trace"), this), 2, 0);
    chans->addWidget(m_pSource, 2, 1);
    right->addLayout(chans);
    auto* checks = new QHBoxLayout;
    m_pCompensate = new QCheckBox(QStringLiteral("Compensate baseline"), this);
    m_pLimits = new QCheckBox(QStringLiteral("Use draggable limit cursors"), this);
    checks->addWidget(m_pCompensate);
    checks->addWidget(m_pLimits);
    right->addLayout(checks);
    auto* rolling = new QHBoxLayout;
    rolling->addWidget(new QLabel(QStringLiteral("Rolling avg"), this));
    m_pRolling = new CEditEnter(this);
    m_pRolling->setMaximumWidth(80);
    rolling->addWidget(m_pRolling);
    rolling->addStretch(1);
    right->addLayout(rolling);
    m_pToolBar = new QToolBar(this);
    m_pToolBar->addAction(QStringLiteral("Up"), this, [this] { RunViewCommand(&CSkelmora::OnTraceMoveUp); });
    m_pToolBar->addAction(QStringLiteral("Down"), this, [this] { RunViewCommand(&CSkelmora::OnTraceMoveDown); });
    m_pToolBar->addAction(QStringLiteral("Gain +"), this, [this] { RunViewCommand(&CSkelmora::OnTraceIncreaseGain); });
    m_pToolBar->addAction(QStringLiteral("Gain -"), this, [this] { RunViewCommand(&CSkelmora::OnTraceDecreaseGain); });
    m_pToolBar->addAction(QStringLiteral("Autoscale"), this, [this] { RunViewCommand(&CSkelmora::OnTraceAutoscale); });
    right->addWidget(m_pToolBar);
    m_pArea = new CSetValueEventArea(*this, this);
    right->addWidget(m_pArea, 1);
    top->addLayout(right, 1);
    layout->addLayout(top);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);

    // idClicked, like the check boxes' clicked below, comes from a user's click and not from
    // setChecked, so loading settings into the controls does not run these handlers.
    connect(m_pMode, &QButtonGroup::idClicked, this, [this](int mode) { OnModeClicked(mode); });
    connect(m_pTestCalc, &QPushButton::clicked, this, &CSetValueWithinEvents::OnBnClickedTestCalc);
    for (CEditEnter* edit : {m_pConstant, m_pOffset, m_pExpression})
        connect(edit, &CEditEnter::KillFocus, this, [this] {
            if (UpdateData(true)) UpdatePreview();
        });
    connect(m_pRolling, &CEditEnter::KillFocus, this, [this] {
        // The rolling count matters only when subtracting the average, so in other modes leaving
        // this box neither reads the controls nor redraws.
        if (m_Settings.m_Mode != SVMode::kSubtractAverage || !UpdateData(true)) return;
        RedrawArea();
        UpdatePreview();
    });
    for (QCheckBox* box : {m_pCompensate, m_pLimits})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (!UpdateData(true)) return;
            RedrawArea();
            UpdatePreview();
        });
    connect(m_pChan, &CEventChanEdit::EventChanChanged, this, [this] { OnChanChanged(); });
    connect(m_pChanList, &CEventChanListEdit::EventChanListChanged, this, [this] { OnChanListChanged(); });
    connect(m_pSource, &CTraceEdit::TraceChanged, this, [this] { OnSourceTraceChanged(); });
}

bool CSetValueWithinEvents::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    AddToolTip(m_pChan, QStringLiteral("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    const char* const tips[] = {
        "Linear straight-line interpolation between start and end.",
        "Set all data within each event to current average within that event.",
        "Set all data within events to user-specified value.",
        "Offset all data within events by user-specified value.",
        "Set data within events to value calculated from arithmetic expression.",
        "Add an external waveform (txt) to the trace starting at each event on-time.",
        "Replace the trace with an external waveform (txt)starting at each event on-time.",
        "Subtract the within-event average of data in the source trace from the trace(s) to process."};
    for (int m = 0; m < 8; ++m) AddToolTip(m_pMode->button(m), QString::fromLatin1(tips[m]));
    AddToolTip(m_pConstant, QStringLiteral("Enter user-specified value."));
    AddToolTip(m_pOffset, QStringLiteral("Enter user-specified value."));
    AddToolTip(m_pSource, QStringLiteral("Set the source trace for calculating the within-event average to subtract "
                                         "from the trace(s) to process."));
    AddToolTip(m_pExpression, QStringLiteral("Enter an appropriate arithmetic expression yielding a numerical value "
                                             "(probably time-dependent)."));
    AddToolTip(m_pTestCalc, QStringLiteral("Display the test calculator."));
    AddToolTip(m_pCompensate, QStringLiteral("Compensate for any baseline offset by adding the average of the first "
                                             "and last average template values to the subtracted data."));
    AddToolTip(m_pLimits, QStringLiteral("Show draggable limit cursors to exclude outlier events from average"));
    AddToolTip(m_pRolling, QStringLiteral("If > 0, calculate rolling average from this number of events"));
    AddToolTip(m_pChanList, QStringLiteral("Source event channels (can be more than two)"));

    m_pChan->AttachCountEdit(m_pCount);
    m_pChan->Init(m_Settings.m_EventChan, false);
    m_pChanList->Init(m_Settings.m_ChanList, false, true);
    CDataDoc* doc = GetDoc();
    const int parent = doc ? doc->GetEventChanParentTrace(m_Settings.m_EventChan) : -1;
    // The source trace starts as the channel's parent trace. Where there is none, or no document,
    // -1 becomes trace 0, because this box must name a real trace.
    m_Settings.m_SourceTrace = std::max(0, parent);
    m_pSource->Init(m_Settings.m_SourceTrace, doc ? std::max(0, doc->GetNumTraces() - 1) : 127, false,
                    QStringLiteral("source"));
    UpdateData(false);
    LoadPendingConfig();
    EnableControls();
    return true;
}

// When saving, the controls are read and the limits worked out from the cursors. When loading, it
// goes the other way: stored limits place the cursors, and the enabled states are refreshed at the
// end.
void CSetValueWithinEvents::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pConstant, m_Settings.m_Constant);
    DDX_Text(pDX, m_pOffset, m_Settings.m_Offset);
    DDX_Text(pDX, m_pExpression, m_Settings.m_Expression);
    DDX_Check(pDX, m_pCompensate, m_Settings.m_Compensate);
    DDX_Check(pDX, m_pLimits, m_Settings.m_UseLimits);
    DDX_Text(pDX, m_pRolling, m_Settings.m_RollingCount);
    DDV_MinMaxInt(pDX, m_pRolling, m_Settings.m_RollingCount, 0, 2147483647);
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_Mode = std::max(0, m_pMode->checkedId());
        m_Settings.m_EventChan = m_pChan->GetChan();
        m_Settings.m_ChanList = m_pChanList->GetChanList();
        // An empty list is replaced by the single channel, so code that uses the list finds at
        // least one entry.
        if (m_Settings.m_ChanList.empty()) m_Settings.m_ChanList = {m_Settings.m_EventChan};
        m_Settings.m_SourceTrace = std::max(0, m_pSource->GetTrace());
        // Must follow the reading of the source trace, whose axis sets the scale on which cursor
        // positions become limits.
        if (m_Settings.m_UseLimits) UpdateLimitsFromCursors();
        return;
    }
    m_pMode->button(std::clamp(m_Settings.m_Mode, 0, 7))->setChecked(true);
    // The three boxes are written only where they differ from the settings, so a reload leaves
    // matching ones untouched.
    if (m_pChan->GetChan() != m_Settings.m_EventChan) m_pChan->SetChan(m_Settings.m_EventChan, false);
    if (m_pChanList->GetChanList() != m_Settings.m_ChanList) m_pChanList->SetChanList(m_Settings.m_ChanList, false);
    if (m_pSource->GetTrace() != m_Settings.m_SourceTrace) m_pSource->SetTrace(m_Settings.m_SourceTrace, false, false);
    // Stored limits place the cursors on the view's current scale.
    double top = 0.0, bottom = 0.0;
    // This reverses UpdateLimitsFromCursors. With a scale from 85 down to -85, an upper limit of
    // 42.5 gives (85 - 42.5) / 170 = 0.25. Limits beyond the scale are held at its edge, and a
    // scale of no height is skipped to avoid dividing by zero.
    if (m_Settings.m_UseLimits && GetDrawingScale(top, bottom) && top != bottom) {
        m_UpperPos = std::clamp(float((top - m_Settings.m_UpperLimit) / (top - bottom)), 0.0f, 1.0f);
        m_LowerPos = std::clamp(float((top - m_Settings.m_LowerLimit) / (top - bottom)), 0.0f, 1.0f);
    }
    EnableControls();
}

// Goes by the checked button, so it can run before the mode reaches m_Settings. The subtract mode
// works on one event channel, which is why it turns off the multi-channel list while enabling the
// source trace, limits and rolling average.
void CSetValueWithinEvents::EnableControls()
{
    const int mode = m_pMode->checkedId();
    m_pConstant->setEnabled(mode == SVMode::kConstant);
    m_pOffset->setEnabled(mode == SVMode::kOffset);
    m_pExpression->setEnabled(mode == SVMode::kExpression);
    m_pTestCalc->setEnabled(mode == SVMode::kExpression);
    const bool subtract = mode == SVMode::kSubtractAverage;
    m_pSource->EnableWindow(subtract);
    m_pCompensate->setEnabled(subtract);
    m_pLimits->setEnabled(subtract);
    m_pRolling->setEnabled(subtract);
    m_pChanList->setEnabled(!subtract);
    m_pToolBar->setVisible(subtract);
}

// Relies on the order of the modes: those up to kExpression use no waveform and drop any loaded
// one, the two waveform modes ask for a file, and the subtract mode leaves the waveform as it is.
// RedrawArea comes before UpdatePreview because it may switch the mode back to interpolation.
void CSetValueWithinEvents::OnModeClicked(int mode)
{
    if (!UpdateData(true)) return;
    m_Settings.m_Mode = mode;
    if (mode <= SVMode::kExpression) m_Settings.m_Waveform.clear();
    else if (mode != SVMode::kSubtractAverage) LoadExternalWaveform();
    EnableControls();
    RedrawArea();
    UpdatePreview();
}

void CSetValueWithinEvents::LoadExternalWaveform()
{
    // Clearing first means that cancelling the file dialog leaves no waveform, rather than the one
    // from an earlier choice.
    m_Settings.m_Waveform.clear();
    FileDialogSpec spec;
    spec.filter = "text (.txt)|*.txt|all files|*.*||";
    spec.defaultExt = "txt";
    const auto chosen = Host().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty() || chosen->front().empty()) return;
    ReadExternalWaveformFile(chosen->front(), m_Settings.m_Waveform);
}

void CSetValueWithinEvents::OnBnClickedTestCalc()
{
    if (!UpdateData(true)) return;
    const int traces = GetDoc() ? GetDoc()->GetNumTraces() : 0;
    // The controls are refilled only if the calculator reports success, so otherwise the
    // expression box keeps the user's text.
    if (CTestCalculator::TryExpression(this, m_Settings.m_Expression, traces)) UpdateData(false);
}

void CSetValueWithinEvents::OnChanChanged()
{
    // The channel box is the first entry of the list. The list is updated before it is read back,
    // so that m_ChanList already holds the new channel when the drawing and preview use it.
    m_pChanList->SetFirstChan(m_pChan->GetChan());
    m_Settings.m_EventChan = m_pChan->GetChan();
    m_Settings.m_ChanList = m_pChanList->GetChanList();
    RedrawArea();
    UpdatePreview();
}

// The counterpart of OnChanChanged: the list's first entry becomes the channel. An emptied list is
// put back to the current channel. When the first entry already matches, nothing is passed on, so
// a list change that began in the channel box stops here.
void CSetValueWithinEvents::OnChanListChanged()
{
    const std::vector<int> list = m_pChanList->GetChanList();
    if (list.empty()) {
        m_pChanList->SetChanList({m_pChan->GetChan()}, false);
        return;
    }
    m_Settings.m_ChanList = list;
    if (list.front() != m_pChan->GetChan()) m_pChan->SetChan(list.front(), true);
}

void CSetValueWithinEvents::OnSourceTraceChanged()
{
    m_Settings.m_SourceTrace = std::max(0, m_pSource->GetTrace());
    if (m_pView) m_pView->OnTraceSelected(m_Settings.m_SourceTrace);
    RedrawArea();
    UpdatePreview();
}

void CSetValueWithinEvents::RunViewCommand(void (CSkelmora::*command)())
{
    if (m_pView) (m_pView->*command)();
    RedrawArea();
    UpdatePreview();
}

// Compares every event of the main channel with the first one. No document, no events or a single
// event all count as equal, so callers must test for an empty channel themselves.
bool CSetValueWithinEvents::EventsHaveEqualWidths() const
{
    const CDataDoc* doc = GetDoc();
    if (!doc) return true;
    const CEventChan& chan = *doc->GetEventChan(m_Settings.m_EventChan);
    for (int k = 1; k < chan.GetNumEvents(); ++k)
        if (chan.GetEventDuration(k) != chan.GetEventDuration(0)) return false;
    return true;
}

// Gives the data values at the top and bottom of the drawing. It returns false and leaves both
// untouched without a view or document, or if the source trace doesn't exist, so callers must test
// the result before using them.
bool CSetValueWithinEvents::GetDrawingScale(double& top, double& bottom) const
{
    if (!m_pView || !GetDoc() || m_Settings.m_SourceTrace >= GetDoc()->GetNumTraces()) return false;
    const double maximum = m_pView->GetTraceAxisMax(m_Settings.m_SourceTrace);
    const double minimum = m_pView->GetTraceAxisMin(m_Settings.m_SourceTrace);
    // A fifteenth of the axis range is added at each end: an axis from -75 to 75 gets a margin of
    // 10 and is drawn from 85 to -85.
    const double margin = (maximum - minimum) / 15.0;
    top = maximum + margin;
    bottom = minimum - margin;
    return true;
}

void CSetValueWithinEvents::UpdateLimitsFromCursors()
{
    double top = 0.0, bottom = 0.0;
    if (!GetDrawingScale(top, bottom)) return;   // a batch run keeps the limits it loaded
    // Position 0 is the top of the scale and 1 the bottom. On a scale from 85 to -85, position
    // 0.25 gives 85 - 170 * 0.25 = 42.5.
    m_Settings.m_UpperLimit = float(top - (top - bottom) * double(m_UpperPos));
    m_Settings.m_LowerLimit = float(top - (top - bottom) * double(m_LowerPos));
}

void CSetValueWithinEvents::SetCursorPosition(bool upper, float position)
{
    (upper ? m_UpperPos : m_LowerPos) = std::clamp(position, 0.0f, 1.0f);
    // Positions grow downwards, so the upper cursor must have the smaller one. If the upper cursor
    // is dragged to 0.9 while the lower stands at 0.6, they change roles: upper 0.6, lower 0.9.
    // The upper limit thus never falls below the lower one on a normal axis.
    if (m_LowerPos < m_UpperPos) std::swap(m_LowerPos, m_UpperPos);
    UpdateLimitsFromCursors();
    RedrawArea();
    UpdatePreview();
}

// Checks that the subtract mode can work with the current events before asking for a repaint, and
// changes the settings if it can't. The checks sit here and not in PaintArea because they may open
// message boxes, which must not happen while painting.
void CSetValueWithinEvents::RedrawArea()
{
    CDataDoc* doc = GetDoc();
    if (m_Settings.m_Mode == SVMode::kSubtractAverage && m_pView && doc &&
        doc->GetNumEvents(m_Settings.m_EventChan) > 0) {
        if (!EventsHaveEqualWidths()) {
            Host().MessageBox("For this operation all events in the selected channel(s) must have the same duration",
                              MB_ICONEXCLAMATION);
            // Unequal events send the dialog back to interpolation. UpdateData(false) then checks
            // that button and disables the controls of the subtract mode.
            m_Settings.m_Mode = SVMode::kInterpolate;
            UpdateData(false);
        } else if (m_Settings.m_UseLimits) {
            UpdateLimitsFromCursors();
            const std::vector<float> first =
                SetValueEventData(*doc, *doc->GetEventChan(m_Settings.m_EventChan), 0, m_Settings.m_SourceTrace);
            // Only the first sample of the first event is tested, as a quick sign that the sweeps
            // lie outside the limits. The limits are recomputed just before, so that the test uses
            // the present scale.
            if (!first.empty() && (first[0] > m_Settings.m_UpperLimit || first[0] < m_Settings.m_LowerLimit)) {
                Host().MessageBox("All sweeps will be outside cursor limits. Suggest reduce gain until most sweeps are "
                                  "fully within the trace window. Removing limit cursors.",
                                  MB_ICONEXCLAMATION);
                // The limits are switched off before UpdateData(false). With them still on,
                // loading would place the cursors from the old limits and overwrite the starting
                // positions of 0.05 and 0.95.
                m_Settings.m_UseLimits = 0;
                m_UpperPos = 0.05f;
                m_LowerPos = 0.95f;
                UpdateData(false);
            }
        }
    }
    m_pArea->update();
}

// Draws each event's sweep over the others, then the average of those within the limits. Outside
// the subtract mode, or without a view, a document, events of equal width or a usable scale, only
// the background is painted.
void CSetValueWithinEvents::PaintArea(QPainter& p, const QRect& area)
{
    CDataDoc* doc = GetDoc();
    p.fillRect(area, m_pView ? m_pView->GetBackBrush() : palette().base());
    if (m_Settings.m_Mode != SVMode::kSubtractAverage || !m_pView || !doc) return;
    const CEventChan& chan = *doc->GetEventChan(m_Settings.m_EventChan);
    if (chan.GetNumEvents() == 0 || !EventsHaveEqualWidths()) return;
    double top = 0.0, bottom = 0.0;
    if (!GetDrawingScale(top, bottom) || top == bottom) return;
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Maps a data value to a pixel row, counted up from the bottom edge. With a height of 170 and
    // a scale from -85 to 85, the value 0 lies 85 rows above the bottom. Values off the scale fall
    // outside the area and are clipped.
    auto yOf = [&](double v) {
        return area.bottom() - int(std::lround((v - bottom) * double(area.height()) / (top - bottom)));
    };
    if (m_Settings.m_UseLimits) {
        // Recomputed at each paint, so the limit lines and the test of each sweep follow the
        // view's scale even if it changed since the last redraw.
        UpdateLimitsFromCursors();
        p.setPen(QPen(kSetValueLimitColour, 1));
        p.drawLine(area.left(), yOf(m_Settings.m_UpperLimit), area.right(), yOf(m_Settings.m_UpperLimit));
        p.drawLine(area.left(), yOf(m_Settings.m_LowerLimit), area.right(), yOf(m_Settings.m_LowerLimit));
    }
    const int length = chan.GetEventDuration(0);
    if (length < 1) return;
    // Spreads the samples over the full width: 4 samples across 300 pixels are 100 apart, at 0,
    // 100, 200 and 300. A single sample gets step 0, as length - 1 would be a zero divisor.
    const double step = length > 1 ? double(area.width()) / double(length - 1) : 0.0;
    std::vector<double> sum(std::size_t(length), 0.0);
    int added = 0;
    QPolygon line(length);
    const std::vector<std::vector<float>>& sweeps = EventSweeps(*doc, chan);
    for (const std::vector<float>& v : sweeps) {
        // The loops below read exactly length samples, so a shorter sweep is passed over.
        if (int(v.size()) < length) continue;
        const bool inBand = m_Settings.IsWithinLimits(v.data(), int(v.size()));
        for (int i = 0; i < length; ++i)
            line[i] = QPoint(area.left() + int(std::lround(step * i)), yOf(v[std::size_t(i)]));
        p.setPen(QPen(inBand ? kSetValueInBandColour : kSetValueOutColour, 1));
        p.drawPolyline(line);
        // A sweep outside the limits has been drawn by now, so the user sees what is excluded, but
        // it adds nothing to the sum or the count.
        if (!inBand) continue;
        for (int i = 0; i < length; ++i) sum[std::size_t(i)] += v[std::size_t(i)];
        ++added;
    }
    // With every sweep excluded there is no average to draw, and the division below would be by
    // zero.
    if (added == 0) return;
    for (int i = 0; i < length; ++i)
        line[i] = QPoint(area.left() + int(std::lround(step * i)), yOf(sum[std::size_t(i)] / added));
    p.setPen(QPen(kSetValueAverageColour, 2));
    p.drawPolyline(line);
}

// Keeps the sweeps between paints, so that dragging a cursor doesn't read the document on every
// repaint. They are read again when the channel object, the source trace or the number of events
// differs from the last call. The returned reference is to the member itself, so its contents
// change at the next refill.
const std::vector<std::vector<float>>& CSetValueWithinEvents::EventSweeps(CDataDoc& doc, const CEventChan& chan)
{
    if (m_pSweepChan != &chan || m_SweepTrace != m_Settings.m_SourceTrace ||
        int(m_Sweeps.size()) != chan.GetNumEvents()) {
        m_Sweeps.clear();
        for (int k = 0; k < chan.GetNumEvents(); ++k)
            m_Sweeps.push_back(SetValueEventData(doc, chan, k, m_Settings.m_SourceTrace));
        m_pSweepChan = &chan;
        m_SweepTrace = m_Settings.m_SourceTrace;
    }
    return m_Sweeps;
}

// The preview is recomputed only from settings that passed validation. If a control holds a bad
// value, the last preview stays.
void CSetValueWithinEvents::UpdatePreview()
{
    if (!UpdateData(true)) return;
    CTransformTraceDlg::UpdatePreview();
}

// Each failed check returns without calling the base, which leaves the dialog open for correction.
// The controls are read first, since all the checks work on m_Settings.
void CSetValueWithinEvents::accept()
{
    if (!UpdateData(true)) return;
    CDataDoc* doc = GetDoc();
    if (m_Settings.m_Mode == SVMode::kExpression) {
        numerics::EquationParser parser(doc ? doc->GetNumTraces() : 0, doc ? doc->GetSampleInterval() : 1.0,
                                        m_Settings.m_Expression);
        // The expression is checked for errors and then evaluated once as a trial, so one that
        // yields NaN or throws is refused before any data are processed.
        if (ReportEquationError(parser)) return;
        try {
            if (std::isnan(parser.Evaluate())) return;
        } catch (const mu::ParserError&) {
            return;   // the parser has shown its message
        }
    }
    if (m_Settings.m_Mode == SVMode::kSubtractAverage) {
        // The list is disabled in this mode but may still hold several channels chosen in another
        // one, so its size is checked here.
        if (m_pChanList->GetChanList().size() > 1) {
            Host().MessageBox("This transform requires specifying a SINGLE event channel.", MB_ICONERROR);
            return;
        }
        if (!doc || doc->GetNumEvents(m_Settings.m_EventChan) == 0) {
            Host().MessageBox("There are no events in the selected event channel.", MB_ICONEXCLAMATION);
            return;
        }
        // Unequal widths are no bar at this point: the user is told that the first event's width
        // counts, and the run goes on.
        if (!EventsHaveEqualWidths())
            Host().MessageBox("NOTE: the events have different widths. The width of the first event will be used to "
                              "calculate the average.",
                              MB_ICONINFORMATION);
    }
    CTransformTraceDlg::accept();
}
