// CAcqOutputFile.
#include "acquisition/AcqOutputFile.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QVBoxLayout>
#include <algorithm>

#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "transforms/TransformRun.h"

// Only the widgets are built here. The list is filled in OnInitDialog, because the caller sets
// m_pExclude after construction.
CAcqOutputFile::CAcqOutputFile(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Output Source File"));
    auto* column = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Select the file to use as the source for output\nTrace 1 will be output "
                                           "through chan 1\nTrace 2 and subsequent traces (if any) will be output "
                                           "through further DA channels up to the board limit."),
                            this);
    note->setWordWrap(true);
    column->addWidget(note);
    m_lbFiles = new QListWidget(this);
    m_lbFiles->setObjectName(QStringLiteral("1028"));
    m_lbFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(m_lbFiles);
    auto* rate = new QLabel(
        QStringLiteral("The output frequency will be set to the nearest allowed value to the source file sample rate."),
        this);
    rate->setWordWrap(true);
    column->addWidget(rate);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the accept override, which can refuse to close. Cancel goes straight to
    // reject and leaves m_pChosen null.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAcqOutputFile::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// Each accepted document adds one entry to m_arDocs and one row to the list, in the same order, so
// accept can use the row number as the index. Sorting or filtering the widget alone would make it
// pick the wrong document.
bool CAcqOutputFile::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    const QFontMetrics metrics(m_lbFiles->font());
    int widest = 0;
    for (CDataDoc* d : GetOpenDataDocuments()) {
        if (d == m_pExclude || d->GetPathName().empty()) continue;
        m_arDocs.push_back(d);
        const std::string& path = d->GetPathName();
        // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, so the whole
        // path is kept as the name.
        const QString name = QString::fromStdString(path.substr(path.find_last_of("/\\") + 1));
        widest = std::max(widest, metrics.horizontalAdvance(name) + metrics.averageCharWidth());
        m_lbFiles->addItem(name);
    }
    m_pChosen = nullptr;
    if (m_arDocs.empty()) {
        Host().MessageBox("There are no compatible files currently open in the main display.\nAbandoning.",
                          MB_ICONEXCLAMATION);
        // Ends once the dialog's own loop runs.
        QMetaObject::invokeMethod(
            this, [this] { EndDialog(IDCANCEL); }, Qt::QueuedConnection);
        return true;
    }
    // The width is capped at 800 pixels: a widest name of 300 with a frame of 1 asks for 302, one
    // of 1200 asks for 800 and is reached by the scroll bar.
    m_lbFiles->setMinimumWidth(std::min(widest + 2 * m_lbFiles->frameWidth(), 800));
    return true;
}

void CAcqOutputFile::accept()
{
    const int row = m_lbFiles->currentRow();
    // The row is tested first because currentItem is null when there is no current row. A current
    // row can also be unselected, hence the last test.
    if (row < 0 || std::size_t(row) >= m_arDocs.size() || !m_lbFiles->currentItem()->isSelected()) {
        Host().MessageBox("No file selected as source for output.", MB_ICONEXCLAMATION);
        m_pChosen = nullptr;
        return;
    }
    m_pChosen = m_arDocs[std::size_t(row)];
    CExTooltipDialog::accept();
}
