/*
 * Fills a non-modal window from one event channel of the active view's document and writes the
 * user's edits back. LoadEventChanData looks up the document afresh each time, copies channel
 * m_Chan into the controls and clears the changed flag. User edits raise that flag through
 * Changed; OnApply writes them and then tells the document, whose notification comes back through
 * EventsChanged and loads the window again. m_bLoading keeps a load from counting as an edit or
 * from being restarted by EventsChanged. The window is registered with the analysis-window hub
 * from OnInitDialog until it closes.
 */
#include "events/edit/EventChanProps.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "doc/TraceView.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

const std::vector<int> kChanPropsMeasures = {1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 50, 51};

std::string ChanPropsMeasureName(int code) { return GetEvParamName(code); }

}  // namespace

CEventChanProps::CEventChanProps(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Event Channel Properties"));
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto ro = [this] {
        auto* e = new CEditEnter(this);
        e->setReadOnly(true);
        return e;
    };
    m_pChanEdit = new CEventChanEdit(this);
    m_pChanEdit->SetDlgCtrlID(1303);
    m_pCount = ro();
    m_pColourButton = new CClrButton(QString(), this);
    m_pColourButton->setMinimumWidth(40);
    m_pOrigin = ro();
    m_pLabel = new CEditEnter(this);
    m_pVisible = new QCheckBox(tr("Channel visible"), this);
    m_pParentEdit = new CTraceEdit(this);
    m_pParentEdit->SetDlgCtrlID(1444);
    m_pSameForAll = new QCheckBox(tr("Set same for all channels"), this);
    m_pMeasure = new CEvParamCombo(this);
    m_pLineSize = new CNumericEditWithSpin(this);
    m_pColourCount = ro();
    m_pTagCount = ro();
    m_pUsedChans = ro();
    m_pHighest = ro();
    int r = 0;
    grid->addWidget(new QLabel(tr("Event channel"), this), r, 0);
    grid->addWidget(m_pChanEdit, r, 1);
    grid->addWidget(new QLabel(tr("n"), this), r, 2);
    grid->addWidget(m_pCount, r++, 3);
    grid->addWidget(new QLabel(tr("Channel label"), this), r, 0);
    grid->addWidget(m_pLabel, r++, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Channel description:"), this), r++, 0, 1, 4);
    m_pDescription = new QPlainTextEdit(this);
    m_pDescription->setMaximumHeight(80);
    grid->addWidget(m_pDescription, r++, 0, 1, 4);
    grid->addWidget(new QLabel(tr("Origin"), this), r, 0);
    grid->addWidget(m_pOrigin, r++, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Colour"), this), r, 0);
    grid->addWidget(m_pColourButton, r, 1);
    grid->addWidget(new QLabel(tr("Colour count"), this), r, 2);
    grid->addWidget(m_pColourCount, r++, 3);
    grid->addWidget(new QLabel(tr("Parent"), this), r, 0);
    grid->addWidget(m_pParentEdit, r, 1);
    grid->addWidget(new QLabel(tr("Tag count"), this), r, 2);
    grid->addWidget(m_pTagCount, r++, 3);
    grid->addWidget(m_pVisible, r, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Line size"), this), r, 2);
    grid->addWidget(m_pLineSize, r++, 3);
    grid->addWidget(new QLabel(tr("Numeric display per event"), this), r, 0);
    grid->addWidget(m_pMeasure, r, 1);
    grid->addWidget(m_pSameForAll, r++, 2, 1, 2);
    grid->addWidget(new QLabel(tr("Number of chans with events:"), this), r, 0);
    grid->addWidget(m_pUsedChans, r, 1);
    grid->addWidget(new QLabel(tr("Highest active chan ID:"), this), r, 2);
    grid->addWidget(m_pHighest, r++, 3);
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    m_pReset = new QPushButton(tr("Reset"), this);
    m_pApply = new QPushButton(tr("Apply"), this);
    m_pOkButton = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(m_pReset);
    buttons->addStretch();
    buttons->addWidget(m_pApply);
    buttons->addWidget(m_pOkButton);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(m_pOkButton, &QPushButton::clicked, this, &CEventChanProps::accept);
    connect(cancel, &QPushButton::clicked, this, &CEventChanProps::reject);
    connect(m_pApply, &QPushButton::clicked, this, &CEventChanProps::OnApply);
    connect(m_pReset, &QPushButton::clicked, this, &CEventChanProps::OnResetColours);
    connect(m_pChanEdit, &CEventChanEdit::EventChanChanged, this, [this](int, int) { OnEventChanChanged(); });
    // textChanged also fires when LoadEventChanData calls setPlainText, so this connection depends
    // on the m_bLoading test in Changed. The line edit's textEdited, the check boxes' clicked and
    // the combo's activated fire for user actions only.
    connect(m_pDescription, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    connect(m_pLabel, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(m_pVisible, &QCheckBox::clicked, this, [this] { Changed(); });
    connect(m_pSameForAll, &QCheckBox::clicked, this, [this] { Changed(); });
    connect(m_pMeasure, qOverload<int>(&QComboBox::activated), this, [this](int) { Changed(); });
    connect(m_pLineSize, &CNumericEditWithSpin::NumericEditChanged, this, [this](int) { Changed(); });
    connect(m_pParentEdit, &CTraceEdit::TraceChanged, this, [this](int, int) { Changed(); });
    connect(m_pColourButton, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) SetBaseColour(dlg.GetColour());
    });
    // Closing deletes the window, so it must be created with new, and a pointer to it must not be
    // used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
}

// Repeats the unregistering done in closeEvent, for a window destroyed by its parent without being
// closed.
CEventChanProps::~CEventChanProps()
{
    AnalysisWindows().Unregister(this);
}

bool CEventChanProps::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pOkButton, tr("Accept dialog entries and return."));
    AddToolTip(m_pChanEdit, tr("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    AddToolTip(m_pColourButton, tr("Show/set colour of event baseline."));
    AddToolTip(m_pCount, tr("Shows number of events in selected channel."));
    AddToolTip(m_pColourCount, tr("Shows number of different colours in event channel."));
    AddToolTip(m_pParentEdit, tr("ID of parent trace of event."));
    AddToolTip(m_pDescription, tr("Show/edit event channel description."));
    AddToolTip(m_pLabel, tr("Show/edit event channel label."));
    AddToolTip(m_pOrigin, tr("Event channel origin."));
    AddToolTip(m_pTagCount, tr("Number of tagged events."));
    AddToolTip(m_pVisible, tr("Select to show the channel, deselect to hide."));
    AddToolTip(m_pMeasure, tr("Select numeric display for events"));
    AddToolTip(m_pReset, tr("Reset all event colours to black. (Immediate effect, cannot be cancelled.)"));
    AddToolTip(m_pHighest, tr("Highest ID of channel containing events (blank if none)."));
    AddToolTip(m_pUsedChans, tr("Number of channels containing events."));
    m_pChanEdit->Init(m_Chan, false);
    m_pChanEdit->AttachCountEdit(m_pCount);
    m_pLineSize->InitInt(1, 9, 1, QStringLiteral("%d"), 1);
    m_pMeasure->Init(kChanPropsMeasures, ChanPropsMeasureName);
    m_pChanEdit->LinkEvParamCombo(m_pMeasure);
    AnalysisWindows().Register(EAnalysisWnd::EventChanProps, this);
    // Loading comes last because it fills controls that need their ranges and lists first, and it
    // clears a changed flag that the set-up may have raised.
    LoadEventChanData();
    return true;
}

// Shows another channel index; a negative one is ignored. Unlike OnEventChanChanged it asks
// nothing before loading, so a caller that wants pending edits kept must test IsChanged and call
// OnApply first.
void CEventChanProps::SetChan(int chan)
{
    if (chan < 0) return;
    m_Chan = chan;
    m_pChanEdit->SetChan(chan, false);
    LoadEventChanData();
}

void CEventChanProps::SetBaseColour(COLORREF c)
{
    m_BaseColour = c;
    m_pColourButton->SetColour(c, c);
    Changed();
}

void CEventChanProps::LoadEventChanData()
{
    m_bLoading = true;
    m_bChanged = 0;
    // The cast gives null both when no view is active and when the active view is of another type;
    // either way the window is shown without a document.
    auto* view = dynamic_cast<CSkelmora*>(GetActiveTraceView());
    m_pDoc = view ? view->GetDocument() : nullptr;
    m_pChanEdit->SetChan(m_Chan, false);   // its event count follows the document
    if (!m_pDoc) {
        m_pDescription->clear();
        m_pLabel->clear();
        m_pOrigin->clear();
        m_pParentEdit->SetTrace(-1, false, false);
        m_pVisible->setChecked(false);
        for (CEditEnter* e : {m_pColourCount, m_pTagCount, m_pHighest, m_pUsedChans}) e->clear();
        m_pMeasure->SelectParam(1, ChanPropsMeasureName);
        m_bLoading = false;
        return;
    }
    const CEventChan& ch = *m_pDoc->GetEventChan(m_Chan);
    m_pDescription->setPlainText(QString::fromStdString(ch.GetDescription()));
    m_pLabel->setText(QString::fromStdString(ch.GetName()));
    m_BaseColour = ch.GetColour();
    m_pColourButton->SetColour(m_BaseColour, m_BaseColour);
    // The second argument is the highest trace index: a document with 4 traces passes 3.
    m_pParentEdit->Init(ch.GetParentTrace(), m_pDoc->GetNumTraces() - 1, true, tr("Parent"));
    m_pVisible->setChecked(ch.IsShown() != 0);
    m_pOrigin->setText(QString::fromStdString(ch.GetTypeName()));
    // Keeps the value within the 1 to 9 given to InitInt: a stored width of 0 shows as 1, and 12
    // shows as 9.
    m_pLineSize->SetIntValue(std::clamp(ch.GetLineWidth(), 1, 9), false);
    // highest is a channel number, one more than the index, so 0 can mean that no channel has
    // events. The search runs down from the top and stops at the first hit: if indices 0 and 2
    // hold events it gives 3, shown as "c / 3".
    int highest = 0;
    for (int c = kMaxEventChans - 1; c >= 0; --c)
        if (m_pDoc->GetNumEvents(c) > 0) {
            highest = c + 1;
            break;
        }
    m_pHighest->setText(highest == 0 ? QString()
                        : highest < 26 ? QStringLiteral("%1 / %2").arg(QChar('a' + highest - 1)).arg(highest)
                                       : QString::number(highest));
    m_pUsedChans->setText(QString::number(m_pDoc->EventChans().GetNumUsedEventChans()));
    m_pColourCount->setText(QString::number(ch.GetNumColours()));
    m_pTagCount->setText(QString::number(ch.CountEvents(1)));
    m_pMeasure->SelectParam(ch.GetNumericDisplay(), ChanPropsMeasureName);
    m_bLoading = false;
}

// Writes the edits of channel m_Chan if there is a document, something changed and UpdateData
// accepts the input; otherwise the channel stays as it was. All controls are read before the final
// notification, because that reloads them from the channel.
void CEventChanProps::OnApply()
{
    if (!m_pDoc || !m_bChanged || !UpdateData(true)) return;
    CEventChan& ch = *m_pDoc->GetEventChan(m_Chan);
    ch.SetDescription(m_pDescription->toPlainText().toStdString());
    ch.SetName(m_pLabel->text().toStdString());
    ch.SetColour(m_BaseColour);
    ch.SetShown(m_pVisible->isChecked() ? 1 : 0);
    ch.SetLineWidth(m_pLineSize->GetIntValue());
    const int measure = m_pMeasure->GetSelParam();
    // With no measure selected, the channels keep the ones they have. The check box spreads only
    // the measure; label, colour, line size and the rest go to this channel alone.
    if (measure != CEvParamCombo::CB_ERR) {
        if (m_pSameForAll->isChecked())
            for (int c = 0; c < kMaxEventChans; ++c) m_pDoc->GetEventChan(c)->SetNumericDisplay(measure);
        else
            ch.SetNumericDisplay(measure);
    }
    m_bChanged = 0;
    m_pDoc->SetEventChanParent(m_Chan, m_pParentEdit->GetTrace());
    m_pDoc->OnEventChansChanged();
}

// The new channel is kept in a local first: applying the old channel's edits reloads the window,
// which puts the channel edit back to m_Chan. m_Chan must still be the old channel when OnApply
// runs, or the edits would land in the new one. Answering No drops them, since the load overwrites
// the controls.
void CEventChanProps::OnEventChanChanged()
{
    const int chan = m_pChanEdit->GetChan();
    if (chan == m_Chan) return;
    if (m_bChanged && m_pDoc &&
        Host().MessageBox(
            StrFormat("Do you want to save changes made to event channel <%s>?", EventChanLabel(m_Chan).c_str()),
            MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnApply();
    m_Chan = chan;
    LoadEventChanData();
}

// Works on the channel at once, whether or not anything was changed in the dialog, and gives
// SetEventColours one entry per event. A COLORREF of 0 is black.
void CEventChanProps::OnResetColours()
{
    if (!m_pDoc) return;
    CEventChan& ch = *m_pDoc->GetEventChan(m_Chan);
    std::vector<COLORREF> black(std::size_t(ch.GetNumEvents()), 0);
    ch.SetEventColours(black);
    m_pColourCount->setText(QStringLiteral("1"));
    g_EventChangeKind = 5;
    m_pDoc->OnEventChansChanged();   // reloads this window, as every change of event channels does
}

void CEventChanProps::ViewActivated(ITraceView*) { LoadEventChanData(); }
void CEventChanProps::EventsChanged(ITraceView*)
{
    if (!m_bLoading) LoadEventChanData();
}

// close() leads to closeEvent, which calls OnApply again; after a successful apply the changed
// flag is 0 and that second call returns at once.
void CEventChanProps::accept()
{
    OnApply();
    close();
}

void CEventChanProps::reject() { accept(); }

// The close box acts as OK: pending edits are applied.
void CEventChanProps::closeEvent(QCloseEvent* e)
{
    OnApply();
    // Deletion after a close is deferred, so the hub must drop the window here rather than wait
    // for the destructor; until then it could still call a closed window.
    AnalysisWindows().Unregister(this);
    e->accept();
}
