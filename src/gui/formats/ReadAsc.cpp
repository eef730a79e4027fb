/*
 * Runs the form that edits m_Settings, with each edit box tied to one of its fields. OnInitDialog
 * fills the widgets from m_Settings, and UpdateData, which runs DoDataExchange, then moves values
 * in either direction. Leaving the non-data rows box stores the entries early, because the label
 * row's enabled state depends on them. The tab buttons change only the preview's display width.
 * accept makes the last transfer and a final check before the dialog closes.
 */
#include "formats/ReadAsc.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/TabStops.h"
#include "formats/FileText.h"
#include "formats/OkCancel.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"

namespace {
// The preview's tab stops before the first "<>" or "><": an edit control's usual 32 dialog units.
constexpr int kStartTabWidth = 32;
} // namespace

CReadAsc::CReadAsc(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Text File Properties"));
    m_pSkipColumns = new CEditEnter(this);
    m_pNonDataRows = new CEditEnter(this);
    m_pInterval = new CEditEnter(this);
    m_pLabelRow = new CEditEnter(this);
    m_pPreview = new QPlainTextEdit(this);
    m_pPreview->setReadOnly(true);
    m_pPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pPreview->setMinimumSize(520, 220);
    m_pWider = new QPushButton(QStringLiteral("<>"), this);
    m_pNarrower = new QPushButton(QStringLiteral("><"), this);
    const SOkCancel buttons = MakeOkCancel(this);
    m_pOK = buttons.ok;
    m_pCancel = buttons.cancel;
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter
    // could press a tab button instead of OK.
    for (QPushButton* b : {m_pWider, m_pNarrower}) b->setAutoDefault(false);
    connect(m_pWider, &QPushButton::clicked, this, &CReadAsc::OnWider);
    connect(m_pNarrower, &QPushButton::clicked, this, &CReadAsc::OnNarrower);
    // The label row box must follow this number as soon as the user leaves the field, not only on
    // OK.
    connect(m_pNonDataRows, &CEditEnter::KillFocus, this, [this] { OnKillFocusNonDataRows(); });
    // Stores the entry on leaving the field. Its relation to the non-data rows is not tested here
    // but in accept.
    connect(m_pLabelRow, &CEditEnter::KillFocus, this, [this] { UpdateData(true); });

    auto* form = new QFormLayout;
    form->addRow(tr("Number of columns to skip (from left)"), m_pSkipColumns);
    form->addRow(tr("Number of non-data rows at top"), m_pNonDataRows);
    form->addRow(tr("Use row as labels (0 = no labels)"), m_pLabelRow);
    form->addRow(tr("Sample interval (ms)"), m_pInterval);
    auto* tabs = new QHBoxLayout;
    tabs->addStretch(1);
    tabs->addWidget(m_pWider);
    tabs->addWidget(m_pNarrower);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pPreview, 1);
    layout->addLayout(tabs);
    layout->addLayout(buttons.row);
}

bool CReadAsc::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pOK, tr("Accept dialog entries and activate process."));
    AddToolTip(m_pCancel, tr("Abandon dialog entries and return."));
    AddToolTip(m_pInterval, tr("Enter the sample interval for the file."));
    AddToolTip(m_pSkipColumns, tr("Enter number of columns to skip (starting from left)."));
    AddToolTip(m_pNonDataRows, tr("Enter number of rows to skip (starting from top)."));
    AddToolTip(m_pPreview, tr("Shows initial part of text file which will load."));
    AddToolTip(m_pWider, tr("Increment tab stops"));
    AddToolTip(m_pNarrower, tr("Decrement tab stops"));
    AddToolTip(m_pLabelRow, tr("Use this non-data row as trace labels"));
    // The widgets are filled first, from what the caller put in m_Settings after construction. The
    // constructor could not do this, since m_Settings still held its defaults then.
    UpdateData(false);
    // Each opening starts at this width, whatever m_TabWidth held before. The assignment alone
    // does not touch the preview, so ApplyTabWidth has to follow.
    m_Settings.m_TabWidth = kStartTabWidth;
    ApplyTabWidth();
    EnableLabelRow();
    return true;
}

// Runs in both directions: m_bSaveAndValidate is true when the edits are read into m_Settings and
// false when they are filled from it. Each DDV range check directly follows the DDX call of its
// own field, the usual MFC order, so that a failed check refers to the field just exchanged.
void CReadAsc::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pSkipColumns, m_Settings.m_SkipColumns);
    DDV_MinMaxInt(pDX, m_pSkipColumns, m_Settings.m_SkipColumns, 0, CReadAscSettings::kMaxSkipColumns);
    DDX_Text(pDX, m_pNonDataRows, m_Settings.m_NonDataRows);
    DDV_MinMaxInt(pDX, m_pNonDataRows, m_Settings.m_NonDataRows, 0, CReadAscSettings::kMaxNonDataRows);
    DDX_Text(pDX, m_pInterval, m_Settings.m_SampleInterval);
    DDV_MinMaxFloat(pDX, m_pInterval, m_Settings.m_SampleInterval, CReadAscSettings::kMinSampleInterval,
                    CReadAscSettings::kMaxSampleInterval);
    // The label row is held within the non-data rows on OK, with a message of its own.
    DDX_Text(pDX, m_pLabelRow, m_Settings.m_LabelRow);
    DDV_MinMaxInt(pDX, m_pLabelRow, m_Settings.m_LabelRow, 0, CReadAscSettings::kMaxNonDataRows);
    // The preview goes one way only. It is written when the dialog is filled and never read back,
    // so saving leaves m_Preview as it was.
    if (!pDX->m_bSaveAndValidate) m_pPreview->setPlainText(FromFileText(m_Settings.m_Preview));
}

// The order matters: EnableLabelRow asks m_Settings, not the edit box, so the typed number must be
// stored first or the label row would follow the old one.
void CReadAsc::OnKillFocusNonDataRows()
{
    UpdateData(true);
    EnableLabelRow();
}

void CReadAsc::EnableLabelRow() { m_pLabelRow->setEnabled(m_Settings.IsLabelRowEnabled()); }

void CReadAsc::OnWider()
{
    m_Settings.WidenTabs();
    ApplyTabWidth();
}

void CReadAsc::OnNarrower()
{
    m_Settings.NarrowTabs();
    ApplyTabWidth();
}

void CReadAsc::ApplyTabWidth() { TabStops::Apply(m_pPreview, m_Settings.m_TabWidth); }

// Closes the dialog only when both stages pass. A failed exchange or a non-empty text from
// CheckOnOK returns early, which leaves the dialog open with the user's entries still in place.
void CReadAsc::accept()
{
    if (!UpdateData(true)) return;
    // Checks the stored values, so it has to come after UpdateData. An empty string means there is
    // nothing to object to.
    const std::string problem = m_Settings.CheckOnOK();
    if (!problem.empty()) {
        Host().MessageBox(problem, MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}
