/*
 * Lets the user pick open documents, type a trace list and a comment, and leaves the choices in
 * public members for the caller. OnInitDialog fills the list widget from m_OpenDocs in the same
 * order, so a list row is also an index into that vector. accept reads the controls through
 * DoDataExchange, checks the entries, and only then stores the rows and closes; a refused entry
 * leaves the dialog open and m_Selected as it was.
 */
#include "transforms/FileNewAvg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "transforms/TransformRun.h"

CFileNewAvg::CFileNewAvg(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Average File and Trace Selection"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select files containing traces to average (must be open in view)"), this));
    m_pFiles = new QListWidget(this);
    m_pFiles->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(m_pFiles);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Traces to process"), this));
    m_pTraces = new CEditEnter(this);
    m_pTraces->SetDlgCtrlID(1293);
    row->addWidget(m_pTraces);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Comment for new file"), this));
    m_pComment = new QPlainTextEdit(this);
    layout->addWidget(m_pComment);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CFileNewAvg::accept);
    connect(cancel, &QPushButton::clicked, this, &CFileNewAvg::reject);
    AddToolTip(ok, QStringLiteral("Accept dialog entries and activate process."));
    AddToolTip(cancel, QStringLiteral("Abandon dialog entries and return."));
}

bool CFileNewAvg::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pComment, QStringLiteral("Show/edit file comment."));
    AddToolTip(m_pTraces, QStringLiteral("Enter comma-, space- or hyphen-separated list of traces to process."));
    AddToolTip(m_pFiles, QStringLiteral("Select the files containing the traces that you wish to average."));
    m_OpenDocs = GetOpenDataDocuments();
    for (CDataDoc* d : m_OpenDocs) m_pFiles->addItem(QString::fromStdString(d->GetTitle()));
    UpdateData(false);
    return true;
}

void CFileNewAvg::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pTraces, m_Traces);
    // The comment box has no DDX call here, so its text is carried by hand in both directions.
    if (pDX->m_bSaveAndValidate)
        m_Comment = m_pComment->toPlainText().toStdString();
    else
        m_pComment->setPlainText(QString::fromStdString(m_Comment));
}

void CFileNewAvg::accept()
{
    // This must come first: the trace check below looks at m_Traces, which holds the typed text
    // only after the exchange.
    if (!UpdateData(true)) return;
    // Rows are gathered in a local vector, in ascending list order whatever the order of the
    // clicks, so a refusal below does not disturb m_Selected.
    std::vector<int> rows;
    for (int r = 0; r < m_pFiles->count(); ++r)
        if (m_pFiles->item(r)->isSelected()) rows.push_back(r);
    if (rows.size() < 2) {
        Host().MessageBox("You need to select at least 2 files to average.", MB_ICONEXCLAMATION);
        return;
    }
    // Tests only for blank text: an empty box or spaces and tabs are refused, while "1" or "1-3"
    // passes without being parsed here.
    if (m_Traces.find_first_not_of(" \t") == std::string::npos) {
        Host().MessageBox("You need to specify at least 1 trace to process.", MB_ICONEXCLAMATION);
        return;
    }
    m_Selected = rows;
    CExTooltipDialog::accept();
}
