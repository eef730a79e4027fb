/*
 * Modeless editor for one event at a time, which writes tag, label, colour or timing changes
 * straight to the document when an Apply button is clicked. The channel and id boxes hold the
 * selection, and user edits, picks in a trace view and view switches lead to ShowEv, which loads
 * that event into the members and controls. ShowEv also keeps the event's address in m_pCurrent,
 * and each Apply compares it with a fresh lookup before it writes. InitEv has to run before
 * OnInitDialog, which reads the view, channel and index it stores. Closing by either button or the
 * window frame runs the same cleanup.
 */
#include "events/edit/EventEditSingle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "doc/DataDoc.h"
#include "events/edit/SingleEventEdit.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/EventIdEdit.h"
#include "kit/MessageBox.h"
#include "kit/SpinButton.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

const char* const kEditSingleChangedText =
    "The events have changed outside of the Edit Single Event routine. Re-select.";

QLabel* EditSingleLabel(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

CEventEditSingle::CEventEditSingle(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Edit Single Event Properties"));
    // The window must not block the main window, because events are selected by clicking them in a
    // trace view.
    setModal(false);
    auto* top = new QVBoxLayout(this);
    top->addWidget(EditSingleLabel(tr("CLICK AN EVENT to select, set params, click Apply"), this));

    auto* ids = new QGridLayout;
    m_pChanEdit = new CEventChanEdit(this);
    m_pChanEdit->SetDlgCtrlID(1303);
    m_pIdEdit = new CEventIdEdit(this);
    m_pIdEdit->SetDlgCtrlID(1486);
    m_pCountEdit = new CEditEnter(this);
    m_pCountEdit->setReadOnly(true);
    m_pParentEdit = new CEditEnter(this);
    m_pParentEdit->setReadOnly(true);
    ids->addWidget(EditSingleLabel(tr("Channel"), this), 0, 0);
    ids->addWidget(m_pChanEdit, 0, 1);
    ids->addWidget(EditSingleLabel(tr("ID"), this), 0, 2);
    ids->addWidget(m_pIdEdit, 0, 3);
    ids->addWidget(EditSingleLabel(tr("count"), this), 1, 0);
    ids->addWidget(m_pCountEdit, 1, 1);
    ids->addWidget(EditSingleLabel(tr("Parent trace"), this), 1, 2);
    ids->addWidget(m_pParentEdit, 1, 3);
    top->addLayout(ids);

    auto* tagBox = new QGroupBox(tr("Tag and/or Label"), this);
    auto* tagRow = new QHBoxLayout(tagBox);
    m_pTagCheck = new QCheckBox(tr("Tag"), tagBox);
    m_pLabelEdit = new CEditEnter(tagBox);
    m_pApplyTagButton = new QPushButton(tr("Apply"), tagBox);
    tagRow->addWidget(m_pTagCheck);
    tagRow->addWidget(m_pLabelEdit, 1);
    tagRow->addWidget(m_pApplyTagButton);
    top->addWidget(tagBox);

    auto* colourBox = new QGroupBox(tr("Colour"), this);
    auto* colourRow = new QHBoxLayout(colourBox);
    colourRow->addWidget(EditSingleLabel(tr("Set colour"), colourBox));
    m_pColourButton = new CClrButton(QString(), colourBox);
    m_pColourButton->setMinimumWidth(40);
    m_pGetColourButton = new QPushButton(tr("Get"), colourBox);
    m_pApplyColourButton = new QPushButton(tr("Apply"), colourBox);
    colourRow->addWidget(m_pColourButton);
    colourRow->addWidget(m_pGetColourButton);
    colourRow->addWidget(m_pApplyColourButton);
    top->addWidget(colourBox);

    auto* timingBox = new QGroupBox(tr("Adjust timing"), this);
    auto* timing = new QGridLayout(timingBox);
    // The position in this list is the button id and the value stored in m_TimingMode, so the
    // order must agree with the kTiming constants and with modeTips in OnInitDialog.
    const char* modes[] = {"Absolute time (ms)", "Set to cursors 1 and 2", "Absolute adjustment (+/- ms)",
                           "Adjust rel event dur (+/- frac dur)", "Bracket peak (% trough-peak)", "Point process"};
    auto* modeGroup = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        m_pTiming[std::size_t(i)] = new QRadioButton(tr(modes[i]), timingBox);
        modeGroup->addButton(m_pTiming[std::size_t(i)], i);
        timing->addWidget(m_pTiming[std::size_t(i)], i, 0);
    }
    const char* peaks[] = {"Rel (frac 0-1)", "C. of G.", "Max", "Min"};
    // Both sets of radio buttons share timingBox as parent, and Qt would make them exclusive as
    // one set. Separate groups let a timing mode and a peak choice stay checked together.
    auto* peakGroup = new QButtonGroup(this);
    auto* peakRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_pPeak[std::size_t(i)] = new QRadioButton(tr(peaks[i]), timingBox);
        peakGroup->addButton(m_pPeak[std::size_t(i)], i);
        peakRow->addWidget(m_pPeak[std::size_t(i)]);
    }
    timing->addLayout(peakRow, 6, 0, 1, 2);
    m_pStartLabel = new QLabel(timingBox);
    m_pEndLabel = new QLabel(timingBox);
    m_pStartEdit = new CEditEnter(timingBox);
    m_pEndEdit = new CEditEnter(timingBox);
    timing->addWidget(m_pStartLabel, 0, 1);
    timing->addWidget(m_pStartEdit, 1, 1);
    timing->addWidget(m_pEndLabel, 2, 1);
    timing->addWidget(m_pEndEdit, 3, 1);
    m_pApplyTimingButton = new QPushButton(tr("Apply"), timingBox);
    timing->addWidget(m_pApplyTimingButton, 5, 1);
    top->addWidget(timingBox);

    auto* buttons = new QHBoxLayout;
    m_pDoneButton = new QPushButton(tr("Done"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(m_pDoneButton);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(m_pDoneButton, &QPushButton::clicked, this, &CEventEditSingle::accept);
    connect(cancel, &QPushButton::clicked, this, &CEventEditSingle::reject);
    connect(m_pApplyTimingButton, &QPushButton::clicked, this, &CEventEditSingle::OnApplyTiming);
    connect(m_pApplyTagButton, &QPushButton::clicked, this, &CEventEditSingle::OnApplyTag);
    connect(m_pApplyColourButton, &QPushButton::clicked, this, &CEventEditSingle::OnApplyColour);
    connect(m_pGetColourButton, &QPushButton::clicked, this, &CEventEditSingle::OnGetColour);
    connect(m_pColourButton, &QPushButton::clicked, this, &CEventEditSingle::OnColourButton);
    // idClicked comes from user clicks and not from setChecked, so OnTimingMode can write the
    // radio buttons back through ShowControls without calling itself again.
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int) { OnTimingMode(); });
    connect(peakGroup, &QButtonGroup::idClicked, this, [this](int) { OnTimingMode(); });
    // A new channel may hold fewer events than the current id needs, so it goes through
    // ChangedEvents, which lowers the id first. An id change within the channel goes straight to
    // ShowEv.
    connect(m_pChanEdit, &CEventChanEdit::EventChanChanged, this, [this](int, int) { ChangedEvents(); });
    connect(m_pIdEdit, &CEventIdEdit::EventIdChanged, this, [this](int, int) { ShowEv(); });
    // Closing deletes the object, so the window has to be created with new and no pointer to it
    // may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
}

// Covers deletion without a close, for instance by the parent widget. After a normal close the
// window is already unregistered, so this call repeats the one in Finish.
CEventEditSingle::~CEventEditSingle()
{
    AnalysisWindows().Unregister(this);
}

CSkelmora* CEventEditSingle::GetView() const { return m_pV; }
int CEventEditSingle::GetChan() const { return m_pChanEdit->GetChan(); }
int CEventEditSingle::GetIndex() const { return m_pIdEdit->GetId(); }

// Only stores the start values; no control is touched yet. The view may be null, in which case
// ShowEv finds no document and the dialog opens empty with its Apply buttons disabled.
void CEventEditSingle::InitEv(CSkelmora* view, int chan, int index)
{
    m_pV = view;
    m_InitChan = chan;
    m_InitIndex = index;
}

bool CEventEditSingle::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pChanEdit, tr("Shows the event channel in which current event resides. Click an event in another channel to change."));
    AddToolTip(m_pIdEdit, tr("ID of current event. Click another event or use spin to change."));
    AddToolTip(m_pCountEdit, tr("Number of events in the channel."));
    AddToolTip(m_pParentEdit, tr("Parent trace of selected event channel."));
    AddToolTip(m_pTagCheck, tr("Check to Tag event. Click Apply to finalize"));
    AddToolTip(m_pLabelEdit, tr("Event label. Edit and click Apply"));
    AddToolTip(m_pApplyTagButton, tr("Finalize Tag / Label changes."));
    AddToolTip(m_pGetColourButton, tr("Click to set colour selection to colour of current event."));
    AddToolTip(m_pColourButton, tr("Show colour selection which will be Applied to current event. Click to edit."));
    AddToolTip(m_pApplyColourButton, tr("Click to Apply colour selection to current event."));
    const char* modeTips[] = {"Set start and end times as per time settings in edit boxes below.",
                              "Set start and end times from screen cursors.",
                              "Modify start and end times as per time settings in edit boxes below.",
                              "Modify start and end times as per relative fraction of original duration settings in edit boxes below.",
                              "Bracket the peak value within the parent trace as per the fractional height settings in edit boxes below.",
                              "Make event a point process according to choices below."};
    for (int i = 0; i < 6; ++i) AddToolTip(m_pTiming[std::size_t(i)], tr(modeTips[i]));
    const char* peakTips[] = {"Make peak at relative duration.", "Make peak at 'centre of gravity' of data in parent trace.",
                              "Make peak at max value of data in parent trace.", "Make peak at min value of data in parent trace."};
    for (int i = 0; i < 4; ++i) AddToolTip(m_pPeak[std::size_t(i)], tr(peakTips[i]));
    AddToolTip(m_pApplyTimingButton, tr("Apply timing choices."));
    AddToolTip(m_pStartEdit, tr("Parameter for start time choice."));
    AddToolTip(m_pEndEdit, tr("Parameter for end time choice."));
    AddToolTip(m_pDoneButton, tr("Close dialog box."));

    m_pChanEdit->Init(m_InitChan, false);
    m_pChanEdit->AttachCountEdit(m_pCountEdit);
    // The id box is linked to the channel box before it gets its start value, so the requested
    // index is set last and is the one ShowEv reads.
    m_pChanEdit->LinkEventIdEdit(m_pIdEdit);
    m_pIdEdit->SetId(m_InitIndex, false);
    if (CSpinButton* spin = m_pIdEdit->GetSpin()) AddToolTip(spin, tr("Change current event to an adjacent event."));
    m_pColourButton->SetColour(m_ColourSel, m_ColourSel);
    AnalysisWindows().Register(EAnalysisWnd::EventEditSingle, this);
    // ShowEv comes first because it fills the boxes and checks the radio buttons, which
    // OnTimingMode then reads back. OnTimingMode is still needed: for a found event ShowEv sets
    // neither the parameter labels nor which boxes are enabled.
    ShowEv();
    OnTimingMode();
    return true;
}

// Moves values both ways: from controls to members when m_bSaveAndValidate is set, else from
// members to controls. The radio buttons are handled by hand, as an index into their arrays.
void CEventEditSingle::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pStartEdit, m_StartParam);
    DDX_Text(pDX, m_pEndEdit, m_EndParam);
    DDX_Check(pDX, m_pTagCheck, m_Tag);
    DDX_Text(pDX, m_pLabelEdit, m_Label);
    if (pDX->m_bSaveAndValidate) {
        // If no button of a set is checked, the member keeps its earlier value.
        for (int i = 0; i < 6; ++i)
            if (m_pTiming[std::size_t(i)]->isChecked()) m_TimingMode = i;
        for (int i = 0; i < 4; ++i)
            if (m_pPeak[std::size_t(i)]->isChecked()) m_PeakChoice = i;
    } else {
        // Both members index the arrays directly, so m_TimingMode must stay within 0 to 5 and
        // m_PeakChoice within 0 to 3.
        m_pTiming[std::size_t(m_TimingMode)]->setChecked(true);
        m_pPeak[std::size_t(m_PeakChoice)]->setChecked(true);
    }
}

// Overwrites the controls from the members, so text typed but not yet read by UpdateData(true) is
// lost.
void CEventEditSingle::ShowControls() { UpdateData(false); }

// Covers the four buttons that need a current event. The colour button stays usable, since it
// changes only the selection kept in the dialog.
void CEventEditSingle::SetButtonsEnabled(bool enable)
{
    m_pApplyTimingButton->setEnabled(enable);
    m_pApplyTagButton->setEnabled(enable);
    m_pApplyColourButton->setEnabled(enable);
    m_pGetColourButton->setEnabled(enable);
}

// Loads the event named by the channel and id boxes, or empties the dialog when there is no view,
// no valid channel or id, or no such event. Anything that changes the selection or the event ends
// here, so that m_pCurrent and the displayed values stay in step.
void CEventEditSingle::ShowEv()
{
    // The event is the one chosen before the channel box refreshes its linked boxes (which would
    // move an unset id to the channel's first event).
    const int chan = GetChan(), idx = GetIndex();
    m_pChanEdit->SetChan(chan, false);
    CDataDoc* doc = m_pV ? m_pV->GetDocument() : nullptr;
    m_pIdEdit->SetCount(doc && chan >= 0 ? doc->GetNumEvents(chan) : 0);
    m_pCountEdit->setText(QString::number(doc && chan >= 0 ? doc->GetNumEvents(chan) : 0));
    CEventSK* ev = doc && chan >= 0 && idx >= 0 ? doc->GetEvent(chan, idx) : nullptr;
    if (!ev) {
        // Nothing of the event shown before stays: its times and parent trace go with it.
        m_pCurrent = nullptr;
        m_Tag = 0;
        m_PeakChoice = 0;
        m_TimingMode = 0;
        m_Label.clear();
        m_AbsStart = m_AbsEnd = 0;
        m_StartParam = m_EndParam = 0;
        m_pParentEdit->clear();
        // The controls must be written before OnTimingMode, which reads the radio buttons again.
        // In the other order the button still checked would bring back the old mode in place of 0.
        ShowControls();
        OnTimingMode();   // the absolute mode's labels and boxes
        SetButtonsEnabled(false);
        return;
    }
    m_pCurrent = ev;
    m_ParentTrace = doc->GetEventChanParentTrace(chan);
    // Traces count from 0 internally and from 1 on screen, so parent trace 0 shows as 1.
    m_pParentEdit->setText(QString::number(m_ParentTrace + 1));
    // The event stores sample positions, while the dialog and the view work in time.
    m_AbsStart = float(doc->SampleToTime(ev->GetStart()));
    m_AbsEnd = float(doc->SampleToTime(ev->GetEnd()));
    // Only the absolute mode takes its parameters from the event. The other modes keep theirs, so
    // an adjustment such as +5 ms can be applied to one event after another without retyping.
    if (m_TimingMode == kTimingAbsolute) {
        m_StartParam = m_AbsStart;
        m_EndParam = m_AbsEnd;
    }
    m_Tag = ev->GetTag() != 0 ? 1 : 0;
    m_Label = ev->GetLabel();
    ShowControls();
    m_pV->SetHighlightedEvent(chan, idx);
    // Centres the view on the event's midpoint at unchanged width. With a width of 200, an event
    // from 400 to 420 gives a start of 410 - 100 = 310; a midpoint of 50 would give -50 and is
    // held at 0.
    const double width = m_pV->GetEndTime() - m_pV->GetStartTime();
    m_pV->SetStartTime(std::max(0.0, double((m_AbsStart + m_AbsEnd) / 2.0f) - width / 2.0));
    SetButtonsEnabled(true);
}

// Selects an event by channel and index, as after a pick in the view. The channel and its event
// count are set before the id, which belongs to them.
void CEventEditSingle::SetEv(int chan, int index)
{
    m_pChanEdit->SetChan(chan, false);
    m_pIdEdit->SetCount(m_pV ? m_pV->GetDocument()->GetNumEvents(chan) : 0);
    m_pIdEdit->SetId(index, true);
    ShowEv();
}

// Brings the selection back in range after the channel or its events changed. With 5 events left,
// id 7 becomes 4; with none left, id 0 becomes -1, which ShowEv treats as no event.
void CEventEditSingle::ChangedEvents()
{
    CDataDoc* doc = m_pV ? m_pV->GetDocument() : nullptr;
    const int n = doc && GetChan() >= 0 ? doc->GetNumEvents(GetChan()) : 0;
    m_pIdEdit->SetCount(n);
    if (n <= GetIndex()) m_pIdEdit->SetId(n - 1, true);
    ShowEv();
}

// Follows the active trace view. The cast gives null when no view of this kind is active, and the
// dialog is then emptied, as it is for a document without a used event channel.
void CEventEditSingle::ActivatedView()
{
    auto* active = dynamic_cast<CSkelmora*>(GetActiveTraceView());
    if (active == m_pV) return;
    m_pV = active;
    if (m_pV && m_pV->GetDocument()->EventChans().GetFirstUsedEventChan() != -1) ChangedEvents();
    else SetNoEvents();
}

// Id -1 on channel 0 is the empty selection: ShowEv finds no event for it, clears the fields and
// disables the Apply buttons.
void CEventEditSingle::SetNoEvents()
{
    m_pChanEdit->SetChan(0, false);
    m_pIdEdit->SetId(-1, false);
    ShowEv();
}

// None of these three uses the view passed in. ViewActivated asks for the active view itself, and
// the other two work on m_pV, so a picked channel and index are looked up in the document of m_pV.
void CEventEditSingle::ViewActivated(ITraceView*) { ActivatedView(); }
void CEventEditSingle::EventsChanged(ITraceView*) { ChangedEvents(); }
void CEventEditSingle::EventPicked(ITraceView*, int chan, int idx) { SetEv(chan, idx); }

// Guards each Apply. The event now at the selected channel and index must have the same address as
// the one ShowEv loaded; if events were inserted or removed meanwhile, the index may point to
// another one. On a mismatch the user is told, the selection is cleared and the caller must not
// write.
bool CEventEditSingle::IsEvUnchanged()
{
    CDataDoc* doc = m_pV ? m_pV->GetDocument() : nullptr;
    CEventSK* ev = doc && GetIndex() >= 0 ? doc->GetEvent(GetChan(), GetIndex()) : nullptr;
    if (ev && ev == m_pCurrent) return true;
    Host().MessageBox(kEditSingleChangedText, MB_OK | MB_ICONSTOP);
    SetNoEvents();
    return false;
}

// Sets up labels, boxes and parameters for the checked mode. Each mode has its own remembered
// pair: after applying +5 and +10 in the adjust mode, switching to absolute and back shows 5 and
// 10 again. Numbers typed but not applied are replaced by that pair.
void CEventEditSingle::OnTimingMode()
{
    UpdateData(true);
    // Labels left empty here blank the captions of parameters the mode does not use.
    QString start, end;
    bool startOn = true, endOn = true;
    switch (m_TimingMode) {
    case kTimingAbsolute: start = tr("Start time"); end = tr("End time"); m_StartParam = m_AbsStart; m_EndParam = m_AbsEnd; break;
    case kTimingCursors: startOn = endOn = false; m_StartParam = m_EndParam = 0; break;
    case kTimingAdjust: start = tr("Start +/- ms"); end = tr("End +/- ms"); m_StartParam = m_AdjStart; m_EndParam = m_AdjEnd; break;
    case kTimingRelative: start = tr("Start +/- frac dur"); end = tr("End +/- frac dur"); m_StartParam = m_RelStart; m_EndParam = m_RelEnd; break;
    case kTimingBracket: start = tr("Start % ht"); end = tr("End % ht"); m_StartParam = m_BrkStart; m_EndParam = m_BrkEnd; break;
    // Point process: only the relative peak choice needs a number, the fraction of the duration,
    // and it uses the start box. The other choices take no parameter.
    default:
        endOn = false;
        m_EndParam = 0;
        if (m_PeakChoice == kPeakRelative) {
            start = tr("Rel frac 0-1");
            m_StartParam = m_PointFrac;
        } else {
            startOn = false;
            m_StartParam = 0;
        }
        break;
    }
    m_pStartLabel->setText(start);
    m_pEndLabel->setText(end);
    m_pStartEdit->setEnabled(startOn);
    m_pEndEdit->setEnabled(endOn);
    for (QRadioButton* p : m_pPeak) p->setEnabled(m_TimingMode == kTimingPoint);
    ShowControls();
}

void CEventEditSingle::OnApplyTiming()
{
    // The boxes are read first, and input that fails to convert stops here before the event check
    // can show its message. Past this line m_pV is not null, because IsEvUnchanged found the event
    // through it.
    if (!UpdateData(true) || !IsEvUnchanged()) return;
    cSingleEventTiming t;
    t.mode = m_TimingMode;
    t.peakChoice = m_PeakChoice;
    t.startParam = m_StartParam;
    t.endParam = m_EndParam;
    // Times go in cursor order, so cursors 1 and 2 are entries 0 and 1. They are collected in
    // every mode, whether or not it uses them.
    for (int i = 0; i < m_pV->GetNumVertCursors(); ++i) t.cursorTimes.push_back(m_pV->GetVertCursorTime(i));
    if (!ApplySingleEventTiming(*m_pV->GetDocument(), GetChan(), GetIndex(), t)) return;
    // Reached only when the edit was accepted, so a refused value never becomes the remembered
    // one. The cursor mode has no parameters to keep.
    switch (m_TimingMode) {
    case kTimingAbsolute: m_AbsStart = m_StartParam; m_AbsEnd = m_EndParam; break;
    case kTimingAdjust: m_AdjStart = m_StartParam; m_AdjEnd = m_EndParam; break;
    case kTimingRelative: m_RelStart = m_StartParam; m_RelEnd = m_EndParam; break;
    case kTimingBracket: m_BrkStart = m_StartParam; m_BrkEnd = m_EndParam; break;
    case kTimingPoint: if (m_PeakChoice == kPeakRelative) m_PointFrac = m_StartParam; break;
    default: break;
    }
    // Reads the event again, so the absolute times come from what it now holds and not from what
    // was typed, and m_pCurrent is renewed for the next Apply.
    ShowEv();
}

void CEventEditSingle::OnApplyTag()
{
    if (!UpdateData(true) || !IsEvUnchanged()) return;
    ApplySingleEventTag(*m_pV->GetDocument(), GetChan(), GetIndex(), m_Tag, m_Label);
    // Selects the same event again to show the tag and label as stored.
    SetEv(GetChan(), GetIndex());
}

// No reload follows, as the dialog shows the colour selection and not the event's own colour.
void CEventEditSingle::OnApplyColour()
{
    if (!UpdateData(true) || !IsEvUnchanged()) return;
    ApplySingleEventColour(*m_pV->GetDocument(), GetChan(), GetIndex(), m_ColourSel);
}

// Copies the event's colour into the selection only; the document does not change until a colour
// Apply.
void CEventEditSingle::OnGetColour()
{
    CDataDoc* doc = m_pV ? m_pV->GetDocument() : nullptr;
    if (CEventSK* ev = doc ? doc->GetEvent(GetChan(), GetIndex()) : nullptr) SetColourSelection(ev->GetColour());
}

void CEventEditSingle::SetColourSelection(COLORREF c)
{
    m_ColourSel = c;
    m_pColourButton->SetColour(c, c);
}

void CEventEditSingle::OnColourButton()
{
    const QColor c = QColorDialog::getColor(CClrButton::ToQColor(m_ColourSel), this);
    // A cancelled colour dialog returns an invalid colour, and the selection then stays as it was.
    if (c.isValid()) SetColourSelection(CClrButton::FromQColor(c));
}

// Removes the highlight from the view and unregisters the window. It can run twice on one close,
// from accept and then from closeEvent, so both steps must bear repeating.
void CEventEditSingle::Finish()
{
    if (m_pV) m_pV->SetHighlightedEvent(-1, -1);
    AnalysisWindows().Unregister(this);
}

void CEventEditSingle::accept()
{
    Finish();
    close();
}

// Cancel does the same as Done: edits already applied stay in the document, and nothing is rolled
// back.
void CEventEditSingle::reject() { accept(); }

// Closing by the window frame bypasses accept, so the cleanup is needed here as well.
void CEventEditSingle::closeEvent(QCloseEvent* e)
{
    Finish();
    e->accept();
}
