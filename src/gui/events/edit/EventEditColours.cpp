/*
 * Lists the colours of one event channel and applies edits to the events that have the selected
 * colour. Refresh reads the channel and rebuilds what is shown: m_Colours, the colour list and the
 * "change to" box, with row i of the list standing for m_Colours[i]. The delete, crop, copy and
 * change handlers look up the colour of the selected row and call a function that works on the
 * document; all but copying then call Refresh, as the set of colours may have changed. Edits go
 * straight to the document, so OK has nothing to save.
 */
#include "events/edit/EventEditColours.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "events/edit/EventColourEdit.h"
#include "events/edit/EventManualPartition.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "kit/EventChanEdit.h"

namespace {

QIcon ColourEditSwatchIcon(COLORREF c)
{
    // The size matches the icon size set on the list and the combo box; change all three together.
    QPixmap pm(48, 14);
    pm.fill(CClrButton::ToQColor(c));
    return QIcon(pm);
}

}  // namespace

// The document is not owned: it must not be null and must outlive the dialog.
CEventEditColours::CEventEditColours(CDataDoc* doc, QWidget* parent) : CExTooltipDialog(parent), m_pDoc(doc)
{
    setWindowTitle(tr("Edit Events Based on Colours"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(tr("NOTE: edits take immediate effect and cannot be cancelled."), this));
    auto* grid = new QGridLayout;
    auto ro = [this] {
        auto* e = new CEditEnter(this);
        e->setReadOnly(true);
        return e;
    };
    m_pChanEdit = new CEventChanEdit(this);
    m_pChanEdit->SetDlgCtrlID(1303);
    m_pEventCount = ro();
    m_pColourCount = ro();
    m_pSelectedCount = ro();
    grid->addWidget(new QLabel(tr("Event channel"), this), 0, 0);
    grid->addWidget(m_pChanEdit, 0, 1);
    grid->addWidget(new QLabel(tr("Event count"), this), 0, 2);
    grid->addWidget(m_pEventCount, 0, 3);
    grid->addWidget(new QLabel(tr("Colour count"), this), 1, 0);
    grid->addWidget(m_pColourCount, 1, 1);
    grid->addWidget(new QLabel(tr("Event count"), this), 1, 2);
    grid->addWidget(m_pSelectedCount, 1, 3);
    top->addLayout(grid);
    top->addWidget(new QLabel(tr("Colours in channel (click to select)"), this));
    m_pColourList = new QListWidget(this);
    m_pColourList->setIconSize(QSize(48, 14));
    top->addWidget(m_pColourList);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addWidget(new QLabel(tr("Selected colour"), this));
    m_pSwatch = new QLabel(this);
    m_pSwatch->setMinimumSize(60, 18);
    swatchRow->addWidget(m_pSwatch);
    swatchRow->addStretch();
    top->addLayout(swatchRow);

    auto* editBox = new QGroupBox(tr("Edit events in selected colour"), this);
    auto* eb = new QGridLayout(editBox);
    m_pPartition = new QPushButton(tr("Partition"), editBox);
    m_pDelete = new QPushButton(tr("Del"), editBox);
    m_pCrop = new QPushButton(tr("Crop"), editBox);
    m_pCopyTo = new QPushButton(tr("Copy to"), editBox);
    m_pDestEdit = new CEventChanEdit(editBox);
    m_pDestEdit->SetDlgCtrlID(1391);
    eb->addWidget(m_pPartition, 0, 0);
    eb->addWidget(m_pDelete, 0, 1);
    eb->addWidget(m_pCrop, 0, 2);
    eb->addWidget(m_pCopyTo, 1, 0);
    eb->addWidget(m_pDestEdit, 1, 1);
    top->addWidget(editBox);

    auto* colourBox = new QGroupBox(tr("Edit colours"), this);
    auto* cb = new QGridLayout(colourBox);
    m_pChange = new QPushButton(tr("Change"), colourBox);
    m_pChangeTo = new QComboBox(colourBox);
    m_pChangeTo->setIconSize(QSize(48, 14));
    m_pNew = new QPushButton(tr("New "), colourBox);
    cb->addWidget(m_pChange, 0, 0);
    cb->addWidget(new QLabel(tr("change to:"), colourBox), 0, 1);
    cb->addWidget(m_pChangeTo, 0, 2);
    cb->addWidget(m_pNew, 1, 0);
    cb->addWidget(new QLabel(tr("Add a new colour to the \"change to\" list"), colourBox), 1, 1, 1, 2);
    top->addWidget(colourBox);
    m_pOkButton = new QPushButton(tr("OK"), this);
    top->addWidget(m_pOkButton, 0, Qt::AlignRight);

    connect(m_pOkButton, &QPushButton::clicked, this, &CEventEditColours::accept);
    connect(m_pColourList, &QListWidget::currentRowChanged, this, [this](int) { OnSelectColour(); });
    connect(m_pChanEdit, &CEventChanEdit::EventChanChanged, this, [this](int, int) { Refresh(); });
    connect(m_pPartition, &QPushButton::clicked, this, &CEventEditColours::OnPartition);
    connect(m_pDelete, &QPushButton::clicked, this, &CEventEditColours::OnDelete);
    connect(m_pCrop, &QPushButton::clicked, this, &CEventEditColours::OnCrop);
    connect(m_pCopyTo, &QPushButton::clicked, this, &CEventEditColours::OnCopyTo);
    connect(m_pChange, &QPushButton::clicked, this, &CEventEditColours::OnChangeColour);
    connect(m_pNew, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) AddChangeToColour(dlg.GetColour());
    });
}

bool CEventEditColours::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pOkButton, tr("Close dialog."));
    AddToolTip(m_pChanEdit, tr("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    AddToolTip(m_pEventCount, tr("Shows number of events in selected channel."));
    AddToolTip(m_pColourCount, tr("Shows number of colour groups in event channel."));
    AddToolTip(m_pSwatch, tr("Shows selected colour."));
    AddToolTip(m_pColourList, tr("Click colour in list to select it."));
    AddToolTip(m_pDelete, tr("Delete all events in selected channel with selected colour."));
    AddToolTip(m_pCrop, tr("Crop all events in selected channel to selected colour (i.e. delete all events not in selected colour)."));
    AddToolTip(m_pCopyTo, tr("Copy all events in selected channel with selected colour to destination channel."));
    AddToolTip(m_pDestEdit, tr("Enter ID of destination event channel."));
    AddToolTip(m_pChange, tr("Click to change events with selected colour to new colour."));
    AddToolTip(m_pChangeTo, tr("Select new colour for events from list."));
    AddToolTip(m_pNew, tr("Select a new colour to add to list of possible event colours."));
    AddToolTip(m_pPartition, tr("Partition events by writing each colour cluster to separate  (empty) event channel."));
    m_pChanEdit->Init(0, false);
    // Suggests the first free channel as the copy destination; a negative result becomes index 0.
    // Both channel edits are set up before Refresh, which reads the source channel from
    // m_pChanEdit.
    m_pDestEdit->Init(std::max(0, m_pDoc->EventChans().GetFirstFreeEventChan()), false);
    Refresh();
    return true;
}

// Gives -1 when nothing is selected, which callers must test before indexing m_Colours.
int CEventEditColours::GetSelectedIndex() const { return m_pColourList->currentRow(); }

void CEventEditColours::Refresh()
{
    const int chan = m_pChanEdit->GetChan();
    const CEventChan& ch = *m_pDoc->GetEventChan(chan);
    m_pEventCount->setText(QString::number(ch.GetNumEvents()));
    m_Colours = ch.GetColours();
    m_pColourCount->setText(QString::number(m_Colours.size()));
    // With a single colour, partitioning has nothing to separate, cropping has nothing to remove
    // and deleting would empty the whole channel, so these need at least two.
    const bool several = m_Colours.size() >= 2;
    m_pPartition->setEnabled(several);
    m_pCrop->setEnabled(several);
    m_pDelete->setEnabled(several);
    {
        // clear() and setCurrentRow can emit currentRowChanged, which would run OnSelectColour
        // while the list and m_Colours do not match yet. The signals are blocked here, and
        // OnSelectColour is called once at the end instead.
        const QSignalBlocker block(m_pColourList);
        m_pColourList->clear();
        for (std::size_t i = 0; i < m_Colours.size(); ++i)
            m_pColourList->addItem(new QListWidgetItem(ColourEditSwatchIcon(m_Colours[i]), QString::number(i + 1)));
        m_pColourList->setCurrentRow(m_Colours.empty() ? -1 : 0);
    }
    // The colour itself is kept as item data, since the label is only a position: i = 0 is shown
    // as "1". Rebuilding drops colours added with the New button unless events in the channel now
    // use them.
    m_pChangeTo->clear();
    for (std::size_t i = 0; i < m_Colours.size(); ++i)
        m_pChangeTo->addItem(ColourEditSwatchIcon(m_Colours[i]), QString::number(i + 1), QVariant::fromValue(uint(m_Colours[i])));
    m_pChangeTo->setCurrentIndex(m_Colours.empty() ? -1 : 0);
    OnSelectColour();
}

void CEventEditColours::PaintSwatch()
{
    const int sel = GetSelectedIndex();
    if (sel < 0) {
        m_pSwatch->setPixmap(QPixmap());
        return;
    }
    // The swatch is 6 pixels smaller than the label each way, 54 by 12 for a label of 60 by 18.
    // The max calls keep it at least 1 by 1, as a pixmap without a size has nothing to fill.
    QPixmap pm(std::max(1, m_pSwatch->width() - 6), std::max(1, m_pSwatch->height() - 6));
    pm.fill(CClrButton::ToQColor(m_Colours[std::size_t(sel)]));
    m_pSwatch->setPixmap(pm);
}

// Runs when the current row changes and at the end of Refresh. With nothing selected, the swatch
// is emptied and the count shows 0.
void CEventEditColours::OnSelectColour()
{
    const int sel = GetSelectedIndex();
    PaintSwatch();
    const int n = sel >= 0 ? m_pDoc->GetEventChan(m_pChanEdit->GetChan())->CountEventsWithColour(m_Colours[std::size_t(sel)]) : 0;
    m_pSelectedCount->setText(QString::number(n));
}

void CEventEditColours::OnDelete()
{
    const int sel = GetSelectedIndex();
    if (sel < 0) return;
    DeleteEventsWithColour(*m_pDoc, m_pChanEdit->GetChan(), m_Colours[std::size_t(sel)]);
    Refresh();
}

// The selected colour is the one that stays; events in the other colours go, and Refresh then
// rebuilds the list from what is left.
void CEventEditColours::OnCrop()
{
    const int sel = GetSelectedIndex();
    if (sel < 0) return;
    CropEventsToColour(*m_pDoc, m_pChanEdit->GetChan(), m_Colours[std::size_t(sel)]);
    Refresh();
}

void CEventEditColours::OnCopyTo()
{
    const int sel = GetSelectedIndex();
    if (sel < 0) return;
    CopyEventsWithColour(*m_pDoc, m_pChanEdit->GetChan(), m_Colours[std::size_t(sel)], m_pDestEdit->GetChan());
}

// Takes the new colour from the item data, as the unsigned number stored by Refresh or
// AddChangeToColour. If the channel already has that colour, the two groups become one: in a
// channel of 3 colours, changing the first to the second leaves 2 entries after Refresh.
void CEventEditColours::OnChangeColour()
{
    const int sel = GetSelectedIndex();
    if (sel < 0 || m_pChangeTo->currentIndex() < 0) return;
    ChangeEventColour(*m_pDoc, m_pChanEdit->GetChan(), m_Colours[std::size_t(sel)],
                      COLORREF(m_pChangeTo->currentData().toUInt()));
    Refresh();
}

// Added colours carry the label "0", which sets them apart from the channel's own, numbered from
// 1. The new item is selected at once, ready for the Change button.
void CEventEditColours::AddChangeToColour(COLORREF colour)
{
    m_pChangeTo->addItem(ColourEditSwatchIcon(colour), QStringLiteral("0"), QVariant::fromValue(uint(colour)));
    m_pChangeTo->setCurrentIndex(m_pChangeTo->count() - 1);
}

void CEventEditColours::OnPartition()
{
    PartitionEventsByColour(*m_pDoc, m_pChanEdit->GetChan(), this);
}

// PartitionEvents hands its plan to the lambda, which shows it in a dialog and answers whether the
// user pressed OK. The returned text becomes a history entry; when it is empty,
// OnEventChansChanged is not called here.
void PartitionEventsByColour(CDataDoc& doc, int chan, QWidget* parent)
{
    const std::string entry =
        doc.EventChans().PartitionEvents(chan, [parent](const CEventChanSet::cPartitionPlan& plan) {
            CEventManualPartition dlg(parent);
            dlg.m_SourceChan = plan.sourceChan;
            dlg.m_NumEvents = plan.numEvents;
            dlg.m_NumChans = plan.numChans;
            dlg.m_FirstChan = plan.firstDest;
            // Destinations are consecutive: 3 channels starting at index 5 end at 5 + 3 - 1 = 7.
            dlg.m_LastChan = plan.firstDest + plan.numChans - 1;
            return dlg.DoModal() == IDOK;
        });
    if (!entry.empty()) {
        doc.AppendHistory(MakeLogStartText() + entry);
        doc.OnEventChansChanged();
    }
    AddPartitionByColourHistory(doc, chan);
}
