/*
 * Collects the start and finish texts and the matching options, and on Apply makes events from
 * labels in the dialog's document. The edits and the settings object held by the base are kept in
 * step by DoDataExchange, and the other methods read the settings rather than the controls.
 * UpdateData(true) must therefore come before validation, before EnableControls after a click, and
 * before the events are made. OK runs the same checks as Apply but leaves the rest to the base
 * class.
 */
#include "events/edit/EventFromLabel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "events/edit/EventFromLabelSettings.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "view/RadioIndex.h"

CEventFromLabel::CEventFromLabel(QWidget* parent) : CEventBaseDlg(std::make_unique<CEventFromLabelSettings>(), parent)
{
    setWindowTitle(tr("Define Events from Labels"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    auto* grid = new QGridLayout;
    m_pStartEdit = new CEditEnter(this);
    m_pEndEdit = new CEditEnter(this);
    m_pPointCheck = new QCheckBox(tr("Point process"), this);
    // Both radio buttons have the dialog as parent, so Qt makes them exclusive without a button
    // group. A second set of choices in this dialog would need groups to keep the two apart.
    m_pMatch[0] = new QRadioButton(tr("Contains"), this);
    m_pMatch[1] = new QRadioButton(tr("Exact"), this);
    m_pCaseCheck = new QCheckBox(tr("Match case"), this);
    m_pSetAsLabelCheck = new QCheckBox(tr("Set Start search text as channel label"), this);
    grid->addWidget(new QLabel(tr("Start"), this), 0, 0);
    grid->addWidget(m_pStartEdit, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Finish"), this), 1, 0);
    grid->addWidget(m_pEndEdit, 1, 1, 1, 2);
    grid->addWidget(m_pPointCheck, 2, 0);
    grid->addWidget(m_pMatch[0], 3, 0);
    grid->addWidget(m_pMatch[1], 3, 1);
    grid->addWidget(m_pCaseCheck, 3, 2);
    grid->addWidget(m_pSetAsLabelCheck, 4, 0, 1, 3);
    layout->addLayout(grid);
    QHBoxLayout* row = CreateBatchButtonRow();
    m_pApplyButton = new QPushButton(tr("Apply"), this);
    // The base has to create its row first, since the position of its OK button decides where
    // Apply goes: directly before it.
    row->insertWidget(row->indexOf(m_pOkButton), m_pApplyButton);
    connect(m_pApplyButton, &QPushButton::clicked, this, &CEventFromLabel::OnBnClickedApply);
    // The clicked signal comes from the user and not from setChecked, so filling the controls from
    // the settings does not start this handler. If the exchange fails, the enabled state stays as
    // it was.
    connect(m_pPointCheck, &QCheckBox::clicked, this, [this] {
        if (UpdateData(true)) EnableControls();
    });
    layout->addLayout(row);
}

CEventFromLabelSettings& CEventFromLabel::Settings() const
{
    return static_cast<CEventFromLabelSettings&>(EventSettings());
}

bool CEventFromLabel::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    AddToolTip(m_pOkButton, tr("Filter events and close dialog"));
    AddToolTip(m_pApplyButton, tr("Filter events and but do NOT close dialog"));
    AddToolTip(m_pMatch[0], tr("Source event label must contain the search text, but may have other text"));
    AddToolTip(m_pMatch[1], tr("Source event label must match the search text with no additional text (case "
                               "sensitivity optional)"));
    AddToolTip(m_pCaseCheck, tr("Check to make search case sensitive"));
    AddToolTip(m_pStartEdit, tr("Text to search for in source event labels indicating start event"));
    AddToolTip(m_pEndEdit, tr("Text to search for in source event labels indicating end event"));
    AddToolTip(m_pPointCheck, tr("Make the destination event a point process (only uses start search text)"));
    AddToolTip(m_pSetAsLabelCheck, tr("Set the Start search text as the destination channel label, and exclude it "
                                      "from the destination event labels"));
    LoadPendingConfig();
    // This comes last so that the finish edit matches the settings as they stand after the base
    // class and the pending configuration have been dealt with.
    EnableControls();
    return true;
}

void CEventFromLabel::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    CEventFromLabelSettings& s = Settings();
    DDX_Check(pDX, m_pPointCheck, s.m_PointProcess);
    DDX_Check(pDX, m_pCaseCheck, s.m_CaseSensitive);
    // The index stored is the position in m_pMatch: 0 for a label that contains the text, 1 for an
    // exact match.
    DDX_RadioIndex(pDX, m_pMatch, 2, s.m_MatchMode);
    DDX_Text(pDX, m_pStartEdit, s.m_StartText);
    DDX_Text(pDX, m_pEndEdit, s.m_EndText);
    DDX_Check(pDX, m_pSetAsLabelCheck, s.m_SetAsLabel);
}

// A point process uses only the start text, so the finish edit is disabled; its text is kept.
void CEventFromLabel::EnableControls()
{
    m_pEndEdit->setEnabled(!Settings().m_PointProcess);
}

// The dialog stays open with its entries when the exchange or the channel check fails.
void CEventFromLabel::accept()
{
    if (!UpdateData(true) || !Settings().ValidateLabelChans()) return;
    CEventBaseDlg::accept();
}

// The test order matters: the channel check reads settings that UpdateData has just filled.
// Without a document nothing happens. In batch mode the message only informs, and the insertion
// into the current document still follows.
void CEventFromLabel::OnBnClickedApply()
{
    if (!UpdateData(true) || !Settings().ValidateLabelChans() || !m_pDoc) return;
    if (IsBatchMode())
        AfxMessageBox(tr("This will insert events into the current document.\nBatch apply is only activated by "
                         "clicking OK."),
                      MB_ICONEXCLAMATION);
    MakeEventsFromLabels(*m_pDoc, Settings());
    // The document has just changed, so the dialog is set up from it again after the insertion,
    // not before.
    InitFromDoc();
}
