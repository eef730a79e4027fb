/*
 * Shows a list of file names in a read-only box and closes on OK. The text travels through
 * DoDataExchange, which turns the caller's "\r\n" line ends into plain ones for display and back
 * again when the page is read.
 */
#include "acquisition/AcqOverwriteWarning.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAcqOverwriteWarning::CAcqOverwriteWarning(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Overwrite Warning"));
    auto* text = new QLabel(tr("The following file(s) already exist and will be overwritten if you save with this "
                               "name.\nConsider changing the base filename."),
                            this);
    m_pFiles = new QPlainTextEdit(this);
    m_pFiles->setObjectName(QStringLiteral("files"));
    m_pFiles->setReadOnly(true);
    m_pOk = new QPushButton(tr("OK"), this);
    m_pOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_pFiles, 1);
    layout->addLayout(buttons);
    resize(420, 260);
    connect(m_pOk, &QPushButton::clicked, this, &CAcqOverwriteWarning::accept);
}

bool CAcqOverwriteWarning::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // Copies m_strFiles into the box, so the caller has to fill it before the dialog starts.
    UpdateData(false);
    return true;
}

void CAcqOverwriteWarning::DoDataExchange(CDataExchange* pDX)
{
    // The list keeps its "\r\n" line ends; the edit shows plain lines.
    if (pDX->m_bSaveAndValidate) {
        m_strFiles = m_pFiles->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // Puts back the final line end that was chopped for display: "a\r\nb\r\n" is shown as
        // "a\nb" and read back unchanged. An empty list stays empty.
        if (!m_strFiles.isEmpty()) m_strFiles += QStringLiteral("\r\n");
    } else {
        QString shown = m_strFiles;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
        m_pFiles->setPlainText(shown);
    }
}
