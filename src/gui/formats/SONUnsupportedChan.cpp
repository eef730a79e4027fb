/*
 * Shows a notice whose state comes from a settings copy made in the constructor. Two disabled
 * boxes mirror the channel flags, and one live box holds the user's choice. The caller uses
 * DoModal, not exec, since DoModal writes that choice back into m_Notice.
 */
#include "formats/SONUnsupportedChan.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CSONUnsupportedChan::CSONUnsupportedChan(const CSONUnsupportedChanSettings& notice, QWidget* parent)
    : QDialog(parent), m_Notice(notice)
{
    setWindowTitle(tr("Unsupported Channels"));
    auto* text = new QLabel(tr("This file contains the following channel types that cannot be displayed in Skelmora:"),
                            this);
    text->setWordWrap(true);
    m_pAdcMarker = new QCheckBox(tr("Marker, ADC"), this);
    m_pRealMarker = new QCheckBox(tr("Marker, real"), this);
    // They say which kinds the file holds; the user does not change them.
    for (QCheckBox* c : {m_pAdcMarker, m_pRealMarker}) c->setEnabled(false);
    m_pAdcMarker->setChecked(notice.m_AdcMarker);
    m_pRealMarker->setChecked(notice.m_RealMarker);
    m_pNoShowAgain = new QCheckBox(tr("Do not show this warning again"), this);
    m_pNoShowAgain->setChecked(notice.m_NoShowAgain);
    // OK is the only button offered, but a QDialog can also be closed with Escape or from its
    // title bar.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_pAdcMarker);
    layout->addWidget(m_pRealMarker);
    layout->addWidget(m_pNoShowAgain);
    layout->addWidget(buttons);
}

void CSONUnsupportedChan::DoModal()
{
    exec();
    // The result of exec is not consulted, so the tick counts for each way of closing. The widget
    // can still be read because the dialog is hidden, not destroyed, when exec returns.
    m_Notice.m_NoShowAgain = m_pNoShowAgain->isChecked();
}
