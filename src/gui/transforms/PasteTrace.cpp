/*
 * Shows the clipboard text and collects how it is to be pasted as a trace: target, label line,
 * zero fill, and replace or add. On opening, the clipboard is read once into m_Settings, and the
 * controls are then loaded from there. The text travels one way, from settings to display, while
 * the other choices are also saved back.
 */
#include "transforms/PasteTrace.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "doc/DataDoc.h"
#include "kit/ClipboardData.h"
#include "kit/DataExchange.h"
#include "kit/TraceEdit.h"

CPasteTrace::CPasteTrace(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Paste Trace"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Target trace"), this));
    m_pTarget = new CTraceEdit(this);
    m_pTarget->SetDlgCtrlID(1420);
    row->addWidget(m_pTarget);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Data:"), this));
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    layout->addWidget(m_pText);
    m_pFirstLineIsLabel = new QCheckBox(QStringLiteral("First line is trace label"), this);
    m_pZeroFill = new QCheckBox(QStringLiteral("Zero fill"), this);
    layout->addWidget(m_pFirstLineIsLabel);
    layout->addWidget(m_pZeroFill);
    // The radios share this group box as parent, which is what makes Qt treat them as one
    // exclusive pair.
    auto* group = new QGroupBox(this);
    auto* modes = new QHBoxLayout(group);
    m_pReplace = new QRadioButton(QStringLiteral("Replace trace"), group);
    m_pAdd = new QRadioButton(QStringLiteral("Add trace"), group);
    modes->addWidget(m_pReplace);
    modes->addWidget(m_pAdd);
    layout->addWidget(group);
    CreateTransformControls(layout, false);
}

bool CPasteTrace::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pTarget, QStringLiteral("Enter ID of trace on which to operate."));
    AddToolTip(m_pText, QStringLiteral("Current clipboard data: optional initial text line trace title followed by "
                                       "numeric data to paste as trace"));
    AddToolTip(m_pFirstLineIsLabel, QStringLiteral("Use first line of clipboard text is trace label"));
    AddToolTip(m_pZeroFill, QStringLiteral("If checked, zero-fill any unfilled data in trace, else mark inactive"));
    // Trace numbers are zero-based, so a document with 3 traces gives 2 as the highest and as the
    // initial target. Without a document 0 is used.
    m_Settings.m_HighestTrace = GetDoc() ? GetDoc()->GetNumTraces() - 1 : 0;
    m_Settings.m_TargetTrace = m_Settings.m_HighestTrace;
    // The control needs its range and trace before UpdateData(false), because the load reads it
    // back for comparison.
    m_pTarget->Init(m_Settings.m_TargetTrace, m_Settings.m_HighestTrace, false, QStringLiteral("target"));
    // The text the paste will use; a clipboard that cannot be read shows why instead.
    QString text;
    PasteTextFromClipboard(text);
    // The text must be stored before UpdateData(false), which fills the read-only box from
    // m_ClipboardText. Later changes to the clipboard do not reach the settings while the dialog
    // is open.
    m_Settings.m_ClipboardText = text.toStdString();
    UpdateData(false);
    return true;
}

void CPasteTrace::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pFirstLineIsLabel, m_Settings.m_FirstLineIsLabel);
    DDX_Check(pDX, m_pZeroFill, m_Settings.m_ZeroFill);
    if (pDX->m_bSaveAndValidate) {
        // Mode 1 adds a trace and 0 replaces the target. On a load, a value other than 1 selects
        // Replace.
        m_Settings.m_Mode = m_pAdd->isChecked() ? 1 : 0;
        m_Settings.m_TargetTrace = m_pTarget->GetTrace();
        // A save stops here without reading the text box, so m_ClipboardText stays exactly as it
        // was fetched.
        return;
    }
    m_pText->setPlainText(QString::fromStdString(m_Settings.m_ClipboardText));
    (m_Settings.m_Mode == 1 ? m_pAdd : m_pReplace)->setChecked(true);
    // SetTrace is called only when the target differs from what the control holds, so a reload
    // with an unchanged target does not touch the field.
    if (m_pTarget->GetTrace() != m_Settings.m_TargetTrace) m_pTarget->SetTrace(m_Settings.m_TargetTrace, false, false);
}
