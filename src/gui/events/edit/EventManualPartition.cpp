/*
 * Shows the figures of a planned partition and asks for OK or Cancel. The caller sets the public
 * number members before the dialog opens, OnInitDialog turns them into text once, and the dialog's
 * result carries the answer. Nothing in it changes an event.
 */
#include "events/edit/EventManualPartition.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "doc/EventChan.h"
#include "kit/EditEnter.h"

CEventManualPartition::CEventManualPartition(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Partition"));
    auto* grid = new QGridLayout(this);
    // The edits are read-only because they only display the caller's numbers; no text is read back
    // from them.
    auto make = [this] {
        auto* e = new CEditEnter(this);
        e->setReadOnly(true);
        return e;
    };
    m_pSource = make();
    m_pCount = make();
    m_pNumChans = make();
    m_pFirst = make();
    m_pLast = make();
    grid->addWidget(new QLabel(tr("Source event channel"), this), 0, 0);
    grid->addWidget(m_pSource, 0, 1);
    grid->addWidget(new QLabel(tr("Source event count"), this), 1, 0);
    grid->addWidget(m_pCount, 1, 1);
    grid->addWidget(new QLabel(tr("Partition channel count"), this), 2, 0);
    grid->addWidget(m_pNumChans, 2, 1);
    grid->addWidget(new QLabel(tr("Source event channel will be partitioned into channels"), this), 3, 0, 1, 4);
    grid->addWidget(m_pFirst, 4, 0);
    grid->addWidget(new QLabel(tr("to"), this), 4, 1);
    grid->addWidget(m_pLast, 4, 2);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button box creates and owns this button, so m_pOkButton is a borrowed pointer that must
    // not be deleted.
    m_pOkButton = box->button(QDialogButtonBox::Ok);
    connect(box, &QDialogButtonBox::accepted, this, &CEventManualPartition::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CEventManualPartition::reject);
    grid->addWidget(box, 5, 0, 1, 4);
}

bool CEventManualPartition::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pSource, tr("Shows ID of event channel to be partitiioned."));
    AddToolTip(m_pCount, tr("Shows number of events in channel to be partitioned."));
    AddToolTip(m_pNumChans, tr("Shows the number of event channels into which the events in the source channel will be partitioned. "));
    AddToolTip(m_pFirst, tr("Shows the first event channel receiving partitioned events."));
    AddToolTip(m_pLast, tr("Shows the last event channel receiving partitioned events."));
    // The members are copied into the edits only here, so a value changed after this point does
    // not show. The channel count and the first and last channels are shown as given, none being
    // derived from the others, so the caller must keep them consistent.
    m_pSource->setText(QString::fromStdString(EventChanName(m_SourceChan)));
    m_pCount->setText(QString::number(m_NumEvents));
    m_pNumChans->setText(QString::number(m_NumChans));
    m_pFirst->setText(QString::fromStdString(EventChanName(m_FirstChan)));
    m_pLast->setText(QString::fromStdString(EventChanName(m_LastChan)));
    return true;
}
