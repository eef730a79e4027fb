/*
 * Collects and checks a colour, a target channel and a choice of time range; it colours no events
 * itself. The caller reads m_Mode, m_First, m_Last and m_Colour, and asks the channel getters for
 * the rest. OnMode reads the controls back and enables those that belong to the chosen timing, so
 * the controls must be filled before it first runs. accept() applies only the test that suits the
 * mode.
 */
#include "events/edit/SetEventCol.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "doc/DataDoc.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"
#include "platform/Host.h"

CSetEventCol::CSetEventCol(CDataDoc* doc, QWidget* parent) : CExTooltipDialog(parent), m_pDoc(doc)
{
    setWindowTitle(tr("Set Event Colours"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pColourButton = new CClrButton(tr("Colour"), this);
    m_pTargetEdit = new CEventChanEdit(this);
    m_pTargetEdit->SetDlgCtrlID(1849);
    m_pTargetCount = new CEditEnter(this);
    m_pTargetCount->setReadOnly(true);
    grid->addWidget(m_pColourButton, 0, 0);
    grid->addWidget(new QLabel(tr("Event chan"), this), 0, 1);
    grid->addWidget(m_pTargetEdit, 0, 2);
    grid->addWidget(new QLabel(tr("n"), this), 0, 3);
    grid->addWidget(m_pTargetCount, 0, 4);
    top->addLayout(grid);

    auto* timing = new QGroupBox(tr("Timing"), this);
    auto* tg = new QGridLayout(timing);
    auto* group = new QButtonGroup(this);
    // The position in this list is the button's id and the value of m_Mode: 0 typed times, 1
    // marker events, 2 visible screen. OnMode and accept() compare with these numbers, so a new
    // order would have to be carried through there.
    const char* modes[] = {"user time (ms)", "marker event", "visible screen"};
    for (int i = 0; i < 3; ++i) {
        m_pMode[std::size_t(i)] = new QRadioButton(tr(modes[i]), timing);
        group->addButton(m_pMode[std::size_t(i)], i);
        tg->addWidget(m_pMode[std::size_t(i)], i, 0);
    }
    m_pFirstEdit = new CEditEnter(timing);
    m_pLastEdit = new CEditEnter(timing);
    tg->addWidget(new QLabel(tr("first"), timing), 0, 1);
    tg->addWidget(m_pFirstEdit, 0, 2);
    tg->addWidget(new QLabel(tr("last"), timing), 0, 3);
    tg->addWidget(m_pLastEdit, 0, 4);
    m_pMarkerEdit = new CEventChanEdit(timing);
    m_pMarkerEdit->SetDlgCtrlID(2924);
    m_pMarkerCount = new CEditEnter(timing);
    m_pMarkerCount->setReadOnly(true);
    tg->addWidget(new QLabel(tr("chan"), timing), 1, 1);
    tg->addWidget(m_pMarkerEdit, 1, 2);
    tg->addWidget(new QLabel(tr("n"), timing), 1, 3);
    tg->addWidget(m_pMarkerCount, 1, 4);
    top->addWidget(timing);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOkButton = box->button(QDialogButtonBox::Ok);
    connect(box, &QDialogButtonBox::accepted, this, &CSetEventCol::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CSetEventCol::reject);
    top->addWidget(box);
    // idClicked comes only from a user's click, so the setChecked call in DoDataExchange does not
    // start another exchange through OnMode.
    connect(group, &QButtonGroup::idClicked, this, [this](int) { OnMode(); });
    connect(m_pColourButton, &QPushButton::clicked, this, [this] {
        UpdateData(true);
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) SetColour(dlg.GetColour());
    });
}

bool CSetEventCol::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pTargetEdit, tr("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    // Both channel edits start at the first channel in use, or at channel 0 if there is no
    // document or no used channel.
    const int first = m_pDoc ? std::max(0, m_pDoc->EventChans().GetFirstUsedEventChan()) : 0;
    m_pTargetEdit->Init(first, false);
    m_pTargetEdit->AttachCountEdit(m_pTargetCount);
    m_pMarkerEdit->Init(first, false);
    m_pMarkerEdit->AttachCountEdit(m_pMarkerCount);
    // Subtracting from 0xFFFFFF inverts the three colour bytes, giving a contrasting partner:
    // 0x204060 gives 0xDFBF9F. No byte borrows from its neighbour as long as the colour stays
    // within 24 bits.
    m_pColourButton->SetColours(0xFFFFFF - m_Colour, m_Colour, 0xD3D3D3);
    // This must come before OnMode, which reads the controls back: empty edits would otherwise be
    // read in place of the initial times 0 and 100.
    UpdateData(false);
    OnMode();
    return true;
}

void CSetEventCol::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pFirstEdit, m_First);
    // The limit is checked straight after its own edit is read, so a refusal concerns that edit.
    // Both times are exchanged in all modes, including those where the edits are disabled.
    DDV_MinMaxFloat(pDX, m_pFirstEdit, m_First, 0.0f, 3.4e38f);
    DDX_Text(pDX, m_pLastEdit, m_Last);
    DDV_MinMaxFloat(pDX, m_pLastEdit, m_Last, 0.0f, 3.4e38f);
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 3; ++i)
            if (m_pMode[std::size_t(i)]->isChecked()) m_Mode = i;
    } else {
        // m_Mode is public and indexes the array here, so a caller that presets it must stay
        // within 0 to 2.
        m_pMode[std::size_t(m_Mode)]->setChecked(true);
    }
}

void CSetEventCol::OnMode()
{
    UpdateData(true);
    // Mode 2 takes its range from the screen, so it leaves the marker channel and both time edits
    // disabled.
    m_pMarkerEdit->EnableWindow(m_Mode == 1);
    m_pFirstEdit->setEnabled(m_Mode == 0);
    m_pLastEdit->setEnabled(m_Mode == 0);
}

void CSetEventCol::SetColour(COLORREF c)
{
    m_Colour = c;
    m_pColourButton->SetColours(0xFFFFFF - c, c, 0xD3D3D3);
}

// Both getters read the live edits and not a stored copy, so the dialog object must still exist
// when the caller asks.
int CSetEventCol::GetTargetChan() const { return m_pTargetEdit->GetChan(); }
int CSetEventCol::GetMarkerChan() const { return m_pMarkerEdit->GetChan(); }

void CSetEventCol::accept()
{
    if (!UpdateData(true)) return;
    // A missing document is treated like an empty marker channel. The other modes ignore the
    // marker channel, so an empty one does not block them.
    if (m_Mode == 1 && (!m_pDoc || m_pDoc->GetNumEvents(GetMarkerChan()) == 0)) {
        Host().MessageBox("There are no events in the selected marker channel.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Equal times are refused too: 100 to 100 fails, while the initial 0 to 100 passes.
    if (m_Mode == 0 && m_First >= m_Last) {
        Host().MessageBox("The user-selected last time must be later than the first time.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CExTooltipDialog::accept();
}
