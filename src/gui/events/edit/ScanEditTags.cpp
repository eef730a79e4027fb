/*
 * Walks through a channel's events, with m_Chan and m_EvID_1 naming the one on show and m_Tagged
 * and m_Label holding its values. Moves keep one order: WriteCurrent stores the controls in the
 * event being left, the position changes, and ShowEvent loads the new event. Changing the position
 * first would write the old tag and label to the wrong event. accept() writes the last event, as
 * no move follows it. Event numbers are one-based here and zero-based in the document, so 1 is
 * taken off at each document call.
 */
#include "events/edit/ScanEditTags.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>

#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "events/edit/EventColourEdit.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/TypedEntry.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

CScanEditTags::CScanEditTags(CSkelmora* view, QWidget* parent) : CExTooltipDialog(parent), m_pV(view)
{
    setWindowTitle(tr("Scan Edit Tags"));
    auto* grid = new QGridLayout(this);
    m_pChanEdit = new CEventChanEdit(this);
    m_pChanEdit->SetDlgCtrlID(1303);
    m_pIdEdit = new CEditEnter(this);
    m_pCountEdit = new CEditEnter(this);
    m_pCountEdit->setReadOnly(true);
    m_pTagged = new QCheckBox(tr("tagged"), this);
    m_pLabelEdit = new CEditEnter(this);
    m_pTagAll = new QPushButton(tr("Tag all"), this);
    m_pCloseButton = new QPushButton(tr("Close"), this);
    m_pPrev = new QPushButton(QStringLiteral("<"), this);
    m_pNext = new QPushButton(QStringLiteral(">"), this);
    grid->addWidget(new QLabel(tr("Event channel"), this), 0, 0);
    grid->addWidget(m_pChanEdit, 0, 1);
    grid->addWidget(new QLabel(tr("count"), this), 0, 2);
    grid->addWidget(m_pCountEdit, 0, 3);
    grid->addWidget(new QLabel(tr("ID"), this), 1, 0);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_pPrev);
    idRow->addWidget(m_pIdEdit);
    idRow->addWidget(m_pNext);
    grid->addLayout(idRow, 1, 1);
    grid->addWidget(m_pTagged, 1, 2);
    grid->addWidget(new QLabel(tr("tag label:"), this), 2, 0);
    grid->addWidget(m_pLabelEdit, 2, 1, 1, 3);
    grid->addWidget(m_pTagAll, 3, 0);
    grid->addWidget(m_pCloseButton, 3, 3);
    connect(m_pCloseButton, &QPushButton::clicked, this, &CScanEditTags::accept);
    connect(m_pTagAll, &QPushButton::clicked, this, &CScanEditTags::OnTagAll);
    // The buttons need no limits of their own, because GoToEvent ignores numbers out of range: at
    // event 1 this asks for 0 and nothing happens.
    connect(m_pPrev, &QPushButton::clicked, this, [this] { GoToEvent(m_EvID_1 - 1); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { GoToEvent(m_EvID_1 + 1); });
    // This must be clicked and not toggled, which setChecked would also raise. ShowEvent sets the
    // box before the label edit, so ReadControls would then run in between and replace the new
    // event's m_Label with the previous event's text.
    connect(m_pTagged, &QCheckBox::clicked, this, [this] {
        ReadControls();
        m_pLabelEdit->setEnabled(m_Tagged != 0);
    });
    connect(m_pChanEdit, &CEventChanEdit::EventChanChanged, this, [this](int, int chan) { GoToChan(chan); });
    connect(m_pIdEdit, &QLineEdit::editingFinished, this, [this] {
        // A number that is none, or outside 1 to the count, is refused with the data exchange's
        // message and the previous number returns.
        int n = 0;
        // An empty channel still gives a range of 1 to 1, matching the number 1 that ShowEvent
        // displays for it.
        const int most = std::max(m_pV->GetDocument()->GetNumEvents(m_Chan), 1);
        const bool read = ReadTypedInt(m_pIdEdit, n);
        if (read && (n < 1 || n > most))
            RefuseEntryLater(m_pIdEdit, QStringLiteral("Please enter an integer between 1 and %1.").arg(most));
        if (!read || n < 1 || n > most)
            m_pIdEdit->setText(QString::number(m_EvID_1));
        else
            GoToEvent(n);
    });
}

bool CScanEditTags::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pChanEdit, tr("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    AddToolTip(m_pIdEdit, tr("Enter ID number of individual event in channel."));
    AddToolTip(m_pCountEdit, tr("Shows number of events in selected channel."));
    AddToolTip(m_pLabelEdit, tr("Edit tag label."));
    AddToolTip(m_pTagged, tr("Tag/untag event."));
    AddToolTip(m_pTagAll, tr("Tag all events in channel."));
    AddToolTip(m_pCloseButton, tr("Close dialog."));
    // A negative result, when no channel is in use, falls back to channel 0.
    m_Chan = std::max(0, m_pV->GetDocument()->EventChans().GetFirstUsedEventChan());
    m_pChanEdit->Init(m_Chan, false);
    AddNavigationBar();
    ShowEvent();
    return true;
}

// The dialog is modal, so the main window's buttons that page and zoom the view are repeated in a
// bar of its own (the same actions, so they act and are enabled as in the main window).
void CScanEditTags::AddNavigationBar()
{
    QWidget* frame = parentWidget();
    // The toolbar is found by its object name, so renaming it in the main window would make this
    // bar disappear without a message. The dialog also opens without the bar when it has no
    // parent.
    auto* main = frame ? frame->findChild<QToolBar*>(QStringLiteral("MainToolbar")) : nullptr;
    if (!main) return;
    static const int kIds[] = {ID_NAV_COMPRESS,       ID_NAV_EXPAND,     ID_NAV_SHOW_ALL,  ID_NAV_MAGNIFY_HORZ,
                               ID_TRACE_MAGNIFY_VERT, ID_NAV_START,      ID_NAV_LEFT_PAGE, ID_NAV_LEFT_PERCENT,
                               ID_NAV_RIGHT_PERCENT,  ID_NAV_RIGHT_PAGE, ID_NAV_END};
    auto* bar = new QToolBar(this);
    // The buttons appear in the main toolbar's order; kIds only decides which of them are taken.
    for (QAction* a : main->actions())
        if (std::find(std::begin(kIds), std::end(kIds), a->data().toInt()) != std::end(kIds)) bar->addAction(a);
    if (bar->actions().isEmpty()) {
        delete bar;
        return;
    }
    // The layout's menu bar slot puts the bar above the grid without taking up a grid cell.
    layout()->setMenuBar(bar);
}

void CScanEditTags::ReadControls()
{
    m_Tagged = m_pTagged->isChecked() ? 1 : 0;
    m_Label = m_pLabelEdit->text().toStdString();
}

void CScanEditTags::ShowEvent()
{
    CDataDoc& doc = *m_pV->GetDocument();
    const int count = doc.GetNumEvents(m_Chan);
    // The number is kept across a change of channel and only cut to fit: from event 12, a channel
    // of 5 events shows event 5 and an empty one shows 1.
    if (m_EvID_1 > count) m_EvID_1 = std::max(count, 1);
    m_pCountEdit->setText(QString::number(count));
    const bool any = count >= 1;
    // All five controls follow the presence of events first; the label edit is then disabled again
    // below if the event is untagged.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pLabelEdit, m_pTagged, m_pIdEdit, m_pPrev, m_pNext}) w->setEnabled(any);
    m_pIdEdit->setText(QString::number(m_EvID_1));
    if (!any) {
        m_Tagged = 0;
        m_Label.clear();
    } else {
        const CEventSK& ev = *doc.GetEvent(m_Chan, m_EvID_1 - 1);
        m_Tagged = ev.GetTag() != 0 ? 1 : 0;   // a tag above 1 shows ticked and is kept unless changed
        m_Label = ev.GetLabel();
        m_pLabelEdit->setEnabled(m_Tagged != 0);
        m_pV->CentreOnEvent(m_Chan, m_EvID_1 - 1);
    }
    m_pTagged->setChecked(m_Tagged != 0);
    m_pLabelEdit->setText(QString::fromStdString(m_Label));
}

void CScanEditTags::WriteCurrent(int chan, int number)
{
    ReadControls();
    // The range test covers the empty channel, where m_EvID_1 is 1 but the count is 0, so nothing
    // is written.
    if (number >= 1 && number <= m_pV->GetDocument()->GetNumEvents(chan))
        WriteEventTag(*m_pV->GetDocument(), chan, number - 1, m_Tagged, m_Label);
}

void CScanEditTags::GoToEvent(int number)
{
    const int count = m_pV->GetDocument()->GetNumEvents(m_Chan);
    // The test for the same number matters because editingFinished also fires when the ID edit
    // loses focus. Without it, merely leaving that edit would write the event and pull the focus
    // to the label.
    if (number < 1 || number > std::max(count, 1) || number == m_EvID_1) return;
    WriteCurrent(m_Chan, m_EvID_1);
    m_EvID_1 = number;
    ShowEvent();
    m_pLabelEdit->setFocus();
}

void CScanEditTags::GoToChan(int chan)
{
    if (chan == m_Chan || chan < 0) return;
    // The old channel must be written while m_Chan still names it.
    WriteCurrent(m_Chan, m_EvID_1);
    m_Chan = chan;
    ShowEvent();
}

void CScanEditTags::OnTagAll()
{
    TagAllEvents(*m_pV->GetDocument(), m_Chan);
    // The reload is needed as well as the tagging: a box left unticked would be written back on
    // leaving this event and untag it again.
    ShowEvent();
}

void CScanEditTags::accept()
{
    WriteCurrent(m_Chan, m_EvID_1);
    done(IDOK);
}
