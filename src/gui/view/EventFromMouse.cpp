#include "view/EventFromMouse.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

CEventFromMouse::CEventFromMouse(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mouse Events"));
    setObjectName(QStringLiteral("CEventFromMouse"));
    auto* form = new QFormLayout(this);
    m_pChan = NewEventLetterSpin(this);
    form->addRow(QStringLiteral("Event channel (a - z)"), m_pChan);
    m_pTrace = new QSpinBox(this);
    form->addRow(QStringLiteral("Parent trace ID"), m_pTrace);
    m_pBox = new QRadioButton(QStringLiteral("Draw box "), this);
    m_pFixed = new QRadioButton(QStringLiteral("Fixed width (ms)"), this);
    auto* drawing = new QButtonGroup(this);
    drawing->addButton(m_pBox);
    drawing->addButton(m_pFixed);
    form->addRow(m_pBox);
    m_pWidth = new QDoubleSpinBox(this);
    m_pWidth->setRange(0.0, 1e10);
    m_pWidth->setDecimals(4);
    form->addRow(m_pFixed, m_pWidth);
    form->addRow(new QLabel(QStringLiteral("(0 = point process)"), this));
    m_pStart = new QRadioButton(QStringLiteral("Click start"), this);
    m_pMid = new QRadioButton(QStringLiteral("Click mid"), this);
    auto* click = new QButtonGroup(this);
    click->addButton(m_pStart);
    click->addButton(m_pMid);
    form->addRow(m_pStart, m_pMid);
    auto* note = new QLabel(QStringLiteral("NOTE: while you are in insert mode you can change the event channel by "
                                           "pressing the appropriate key (a - z)."),
                            this);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEventFromMouse::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEventFromMouse::reject);
    connect(m_pBox, &QRadioButton::toggled, this, [this] { EnableClickControls(); });
}

void CEventFromMouse::EnableClickControls()
{
    const bool fixed = m_pFixed->isChecked();
    m_pWidth->setEnabled(fixed);
    m_pStart->setEnabled(fixed);
    m_pMid->setEnabled(fixed);
}

int CEventFromMouse::DoModal()
{
    m_pChan->setValue(m_Chan);
    m_pTrace->setRange(1, std::max(1, m_NumTraces));
    m_pTrace->setValue(m_Trace);
    (m_FixedWidth ? m_pFixed : m_pBox)->setChecked(true);
    m_pWidth->setValue(double(m_Width));
    (m_ClickMid ? m_pMid : m_pStart)->setChecked(true);
    EnableClickControls();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CEventFromMouse::accept()
{
    m_Chan = m_pChan->value();
    m_Trace = m_pTrace->value();
    m_FixedWidth = m_pFixed->isChecked() ? 1 : 0;
    m_Width = float(m_pWidth->value());
    m_ClickMid = m_pMid->isChecked() ? 1 : 0;
    QDialog::accept();
}
