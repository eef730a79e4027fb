/*
 * Supplies the controls that transform dialogs share and moves their values to and from the
 * settings object owned by the concrete dialog. The concrete constructor calls
 * CreateTransformControls, OnInitDialog then adds tooltips and shows the settings, and
 * DoDataExchange carries values both ways. Handlers that change or test the settings store the
 * controls first, so that they work on what the user sees.
 */
#include "transforms/TransformDlg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/Globals.h"
#include "kit/NotifyNoShowAgain.h"
#include "transforms/TransformSettings.h"

namespace {
const char* const kBatchNoticeText =
    "Files to be batch-processed will be selected later.\nYou must select ALL the files you want to process, "
    "including the currently-active file (if you want to process it).\n\nIf 'Write new file' is selected, files "
    "will be saved in skmr-dat format with '_tr' appended to their original names.\nAny existing files with the "
    "same extended name will be overwritten WITHOUT FURTHER WARNING.\n\nAny text in the File comment box of the "
    "transform dialog will be APPENDED to any existing comment for each file.";
}

CTransformDlg::CTransformDlg(CTransformSettings& settings, QWidget* parent)
    : CBatchBaseDlg(settings, parent), m_TransformSettings(settings)
{
    // settings may still be under construction (a member of the concrete dialog): only kept here.
}

void CTransformDlg::CreateTransformControls(QBoxLayout* layout, bool apParam, const QString& descriptionLabel)
{
    auto* label = new QLabel(descriptionLabel, this);
    layout->addWidget(label);
    m_pDescription = new QPlainTextEdit(this);
    label->setBuddy(m_pDescription);   // greyed with the box
    m_pDescription->setMaximumHeight(70);
    layout->addWidget(m_pDescription);
    auto* row = new QHBoxLayout;
    m_pWriteNewFile = new QCheckBox(QStringLiteral("Write new file"), this);
    row->addWidget(m_pWriteNewFile);
    if (apParam) {
        m_pApParam = new QPushButton(QStringLiteral("Ap param"), this);
        row->addWidget(m_pApParam);
        connect(m_pApParam, &QPushButton::clicked, this, &CTransformDlg::OnBnClickedApParam);
    }
    row->addStretch(1);
    layout->addLayout(row);
    // The batch box belongs to this row, so the row is built before the connection that uses the
    // box.
    layout->addLayout(CreateBatchButtonRow());
    connect(m_pBatchCheck, &QCheckBox::clicked, this, &CTransformDlg::OnBnClickedBatchNotice);
    // The clicked signal comes from the user only, not from setChecked, so refreshing the controls
    // does not trigger a store.
    connect(m_pWriteNewFile, &QCheckBox::clicked, this, [this] { UpdateData(true); });
}

bool CTransformDlg::OnInitDialog()
{
    CBatchBaseDlg::OnInitDialog();
    AddToolTip(m_pOkButton, QStringLiteral("Accept dialog entries and activate process."));
    AddToolTip(m_pCancelButton, QStringLiteral("Abandon dialog entries and return."));
    AddToolTip(m_pWriteNewFile, QStringLiteral("Write modified data as new file."));
    AddToolTip(m_pDescription, QStringLiteral("Text entered here will be APPENDED to the File Comment."));
    AddToolTip(m_pBatchCheck, QStringLiteral("Check to batch process several files"));
    if (m_pApParam) AddToolTip(m_pApParam, QStringLiteral("Append text description of transform parameters to Comment"));
    // Read once here, so the permission has to be in the settings before the dialog is
    // initialised.
    if (m_pWriteNewFile) m_pWriteNewFile->setEnabled(m_TransformSettings.m_WriteNewFileAllowed != 0);
    // DoDataExchange is virtual, so a derived class's exchange already runs here, before the rest
    // of its own OnInitDialog.
    UpdateData(false);
    return true;
}

void CTransformDlg::DoDataExchange(CDataExchange* pDX)
{
    CBatchBaseDlg::DoDataExchange(pDX);
    // The two conversions undo each other: a stored "a\r\nb" is shown as "a\nb" and stored as
    // "a\r\nb" again.
    if (m_pDescription) {
        // The comment keeps the program's "\r\n" line ends; the edit shows plain line breaks.
        if (pDX->m_bSaveAndValidate)
            m_TransformSettings.m_Description = m_pDescription->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();
        else
            m_pDescription->setPlainText(QString::fromStdString(m_TransformSettings.m_Description).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    DDX_Check(pDX, m_pWriteNewFile, m_TransformSettings.m_WriteNewFile);
}

void CTransformDlg::OnBnClickedApParam()
{
    // Typed text is stored first; otherwise the refresh below would replace it with the older
    // description plus the parameters.
    if (!UpdateData(true)) return;
    m_TransformSettings.AppendParamText();
    UpdateData(false);
}

void CTransformDlg::OnBnClickedBatchNotice()
{
    // A click can tick or clear the box. After the store m_Batch has the new state, so the notice
    // appears only on ticking.
    if (!UpdateData(true) || !m_TransformSettings.m_Batch) return;
    CNotifyNoShowAgain notice(QString::fromUtf8(kBatchNoticeText), true, QStringLiteral("Batch Processing"), this);
    notice.DoModalUnlessSuppressed(QString::fromLatin1(kBatchNoticeKey));
}
