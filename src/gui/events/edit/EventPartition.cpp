/*
 * Shows a planned partition by values from a file and lets the user choose the source channel. The
 * source edit is the only field open to input; the other edits display values. OnInitDialog fills
 * the dialog from members that must be set before it opens.
 */
#include "events/edit/EventPartition.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NumberLists.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"

CEventPartition::CEventPartition(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Event Channel Partition"));
    m_pSource = new CEventChanEdit(this);
    m_pSource->setObjectName(QStringLiteral("source"));
    // Makes the fields the user may read but not edit, which sets them apart from the source edit.
    const auto display = [this] {
        auto* e = new CEditEnter(this);
        e->setReadOnly(true);
        return e;
    };
    m_pSourceCount = display();
    m_pFileCount = display();
    m_pNumChans = display();
    m_pFirst = display();
    m_pLast = display();
    // The first and last channels share one row of the form, so they get a layout of their own,
    // which the form takes over in addRow.
    auto* run = new QHBoxLayout;
    run->addWidget(m_pFirst);
    run->addWidget(new QLabel(tr("to"), this));
    run->addWidget(m_pLast);
    auto* form = new QFormLayout;
    form->addRow(tr("Source event channel"), m_pSource);
    form->addRow(tr("Source event count"), m_pSourceCount);
    form->addRow(tr("File event count"), m_pFileCount);
    form->addRow(tr("Partition channels"), m_pNumChans);
    form->addRow(tr("File event channels"), run);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button box is a local variable, so the tooltips of its buttons are set here rather than
    // in OnInitDialog with the others.
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and activate process."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Source event channel will be partitioned into destination channels"), this));
    layout->addLayout(form);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CEventPartition::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CEventPartition::reject);
}

bool CEventPartition::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_pSource->Init(m_SourceChan, false);
    // Ties the count display to the source edit, which is why no count is written to it below as
    // for the other displays.
    m_pSource->AttachCountEdit(m_pSourceCount);
    AddToolTip(m_pSource, tr("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    AddToolTip(m_pSourceCount, tr("Shows number of events in selected channel."));
    AddToolTip(m_pFileCount, tr("Number of partition values in the file."));
    AddToolTip(m_pNumChans, tr("Number of channels into which the events are partitioned."));
    AddToolTip(m_pFirst, tr("First destination channel."));
    AddToolTip(m_pLast, tr("Last destination channel."));
    // These four displays are written once from the members; nothing in this method links them to
    // the source edit, so they describe the partition as planned when the dialog opened.
    m_pFileCount->setText(QString::number(m_FileCount));
    m_pNumChans->setText(QString::number(m_NumPartitionChans));
    m_pFirst->setText(QString::fromStdString(EventChanLabel(m_FirstChan)));
    m_pLast->setText(QString::fromStdString(EventChanLabel(m_LastChan)));
    return true;
}
