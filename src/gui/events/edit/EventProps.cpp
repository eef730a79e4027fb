/*
 * Collects the data of one new event. The constructor builds the form, and DoDataExchange carries
 * the times, label, flag, value and check box between the controls and the public members. Channel
 * and colour stay outside that exchange: the channel lives in its control and the colour in
 * m_Colour, which SetColour keeps in step with the button. A caller presets the members, shows the
 * dialog and then takes the result from GetEvent.
 */
#include "events/edit/EventProps.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "kit/EventChanEdit.h"

CEventProps::CEventProps(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Add Single Event"));
    auto* form = new QFormLayout(this);
    m_pChanEdit = new CEventChanEdit(this);
    m_pChanEdit->SetDlgCtrlID(1849);
    m_pCount = new CEditEnter(this);
    m_pCount->setReadOnly(true);
    form->addRow(tr("Event channel"), m_pChanEdit);
    form->addRow(tr("n"), m_pCount);
    m_pOnEdit = new CEditEnter(this);
    m_pDurationEdit = new CEditEnter(this);
    m_pPointCheck = new QCheckBox(tr("Make point process"), this);
    m_pLabelEdit = new CEditEnter(this);
    m_pFlagEdit = new CEditEnter(this);
    m_pVariableEdit = new CEditEnter(this);
    m_pColourButton = new CClrButton(tr("Colour"), this);
    form->addRow(tr("On time (ms)"), m_pOnEdit);
    form->addRow(tr("Duration (ms)"), m_pDurationEdit);
    form->addRow(m_pPointCheck);
    form->addRow(tr("Label"), m_pLabelEdit);
    form->addRow(tr("Flag value (integer)"), m_pFlagEdit);
    form->addRow(tr("Variable value (floating point)"), m_pVariableEdit);
    form->addRow(m_pColourButton);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOkButton = box->button(QDialogButtonBox::Ok);
    connect(box, &QDialogButtonBox::accepted, this, &CEventProps::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CEventProps::reject);
    form->addRow(box);
    connect(m_pPointCheck, &QCheckBox::clicked, this, [this] {
        // Saves the typed fields first, because UpdateData(false) below rewrites all exchanged
        // controls from the members and would otherwise bring back older texts.
        UpdateData(true);
        // Ticking and unticking both reset the duration to the minimum; only the ticked state also
        // locks the field.
        m_Duration = m_MinDuration;
        m_pDurationEdit->setReadOnly(m_MakePoint != 0);
        UpdateData(false);
    });
    connect(m_pColourButton, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) SetColour(dlg.GetColour());
    });
}

bool CEventProps::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pChanEdit, tr("Event channel for single event"));
    m_pChanEdit->Init(0, false);
    m_pChanEdit->AttachCountEdit(m_pCount);
    SetColour(m_Colour);
    UpdateData(false);
    return true;
}

void CEventProps::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pOnEdit, m_OnTime);
    DDV_MinMaxFloat(pDX, m_pOnEdit, m_OnTime, 0.0f, 3.4e38f);
    DDX_Text(pDX, m_pDurationEdit, m_Duration);
    // The lower bound is the caller's m_MinDuration, so it must be set before the first exchange.
    // With 1.0, a typed 0.5 is out of range.
    DDV_MinMaxFloat(pDX, m_pDurationEdit, m_Duration, m_MinDuration, 3.4e38f);
    DDX_Check(pDX, m_pPointCheck, m_MakePoint);
    DDX_Text(pDX, m_pLabelEdit, m_Label);
    DDX_Text(pDX, m_pFlagEdit, m_Flag);
    DDX_Text(pDX, m_pVariableEdit, m_Variable);
}

void CEventProps::SetColour(COLORREF c)
{
    m_Colour = c;
    // The first colour is the complement of the second: c = 0x0000FF gives 0xFFFF00, and black
    // gives white.
    m_pColourButton->SetColour(0xFFFFFF - c, c);
}

cNewSingleEvent CEventProps::GetEvent() const
{
    cNewSingleEvent e;
    // The channel is read from the control itself, while the other values are those of the last
    // exchange. m_MakePoint is not passed on; it shows only through the duration.
    e.chan = m_pChanEdit->GetChan();
    e.onTime = m_OnTime;
    e.duration = m_Duration;
    e.label = m_Label;
    e.tag = m_Flag;
    e.value = m_Variable;
    e.colour = m_Colour;
    return e;
}
