#include "formats/OkCancel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

SOkCancel MakeOkCancel(QDialog* dlg)
{
    SOkCancel b{new QPushButton(QObject::tr("OK"), dlg), new QPushButton(QObject::tr("Cancel"), dlg), new QHBoxLayout};
    b.ok->setDefault(true);
    b.cancel->setAutoDefault(false);
    // Through the virtual slots, so each dialog's own accept() checks its entries.
    QObject::connect(b.ok, &QPushButton::clicked, dlg, [dlg] { dlg->accept(); });
    QObject::connect(b.cancel, &QPushButton::clicked, dlg, [dlg] { dlg->reject(); });
    b.row->addStretch(1);
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}
