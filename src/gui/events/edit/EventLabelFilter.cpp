/*
 * Edits the settings of a label filter and can run that filter straight on the open document. The
 * constructor creates the settings object and hands it to the base class, and DoDataExchange ties
 * its fields to the controls. OK and Apply both start by reading the controls into the settings
 * and checking the channels. Apply then filters m_pDoc itself and refreshes the dialog, whereas OK
 * passes on to the base class accept.
 */
#include "events/edit/EventLabelFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "events/edit/EventLabelFilterSettings.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "view/RadioIndex.h"

CEventLabelFilter::CEventLabelFilter(QWidget* parent)
    : CEventBaseDlg(std::make_unique<CEventLabelFilterSettings>(), parent)
{
    setWindowTitle(tr("Event Label Filter"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    auto* grid = new QGridLayout;
    m_pSearchEdit = new CEditEnter(this);
    m_pMatch[0] = new QRadioButton(tr("Contains"), this);
    m_pMatch[1] = new QRadioButton(tr("Exact"), this);
    m_pCaseCheck = new QCheckBox(tr("Match case"), this);
    m_pSetAsLabelCheck = new QCheckBox(tr("Set as channel label"), this);
    grid->addWidget(new QLabel(tr("Search text"), this), 0, 0);
    grid->addWidget(m_pSearchEdit, 0, 1, 1, 2);
    grid->addWidget(m_pMatch[0], 1, 0);
    grid->addWidget(m_pMatch[1], 1, 1);
    grid->addWidget(m_pCaseCheck, 1, 2);
    grid->addWidget(m_pSetAsLabelCheck, 2, 0, 1, 3);
    layout->addLayout(grid);
    QHBoxLayout* row = CreateBatchButtonRow();
    m_pApplyButton = new QPushButton(tr("Apply"), this);
    // Inserting at the index of the OK button puts Apply just before it, so the row must already
    // hold that button when this runs.
    row->insertWidget(row->indexOf(m_pOkButton), m_pApplyButton);
    connect(m_pApplyButton, &QPushButton::clicked, this, &CEventLabelFilter::OnBnClickedApply);
    layout->addLayout(row);
}

CEventLabelFilterSettings& CEventLabelFilter::Settings() const
{
    // The unchecked cast relies on the constructor having given the base class a
    // CEventLabelFilterSettings; an object of another type there would make it undefined
    // behaviour.
    return static_cast<CEventLabelFilterSettings&>(EventSettings());
}

bool CEventLabelFilter::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    AddToolTip(m_pOkButton, tr("Filter events and close dialog"));
    AddToolTip(m_pApplyButton, tr("Filter events and but do NOT close dialog"));
    AddToolTip(m_pMatch[0], tr("Source event label must contain the search text, but may have other text"));
    AddToolTip(m_pMatch[1], tr("Source event label must match the search text (case sensitivity optional)"));
    AddToolTip(m_pCaseCheck, tr("Check for case sensitive search"));
    AddToolTip(m_pSearchEdit, tr("Text to search for in source event labels"));
    AddToolTip(m_pSetAsLabelCheck, tr("Set the search text as the destination channel label, and exclude it from the "
                                      "destination event labels"));
    LoadPendingConfig();
    return true;
}

void CEventLabelFilter::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    CEventLabelFilterSettings& s = Settings();
    DDX_Check(pDX, m_pCaseCheck, s.m_CaseSensitive);
    // The pair is exchanged as one index, so the order of m_pMatch gives the mode its meaning: 0
    // for Contains, 1 for Exact.
    DDX_RadioIndex(pDX, m_pMatch, 2, s.m_MatchMode);
    DDX_Text(pDX, m_pSearchEdit, s.m_SearchText);
    DDX_Check(pDX, m_pSetAsLabelCheck, s.m_SetAsLabel);
}

void CEventLabelFilter::accept()
{
    // UpdateData must come first because the validation works on the settings, not on the
    // controls. If either step fails, the dialog stays open with the entries as typed.
    if (!UpdateData(true) || !Settings().ValidateLabelChans()) return;
    CEventBaseDlg::accept();
}

void CEventLabelFilter::OnBnClickedApply()
{
    if (!UpdateData(true) || !Settings().ValidateLabelChans() || !m_pDoc) return;
    // The message only informs: once it is dismissed, the filter still runs on the current
    // document alone.
    if (IsBatchMode())
        AfxMessageBox(tr("This will insert events into the current document.\nBatch apply is only activated by "
                         "clicking OK."),
                      MB_ICONEXCLAMATION);
    FilterEventsByLabel(*m_pDoc, Settings());
    // The filter may have added events, so the dialog takes its state from the document again.
    InitFromDoc();
}
