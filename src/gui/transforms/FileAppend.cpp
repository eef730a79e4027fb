/*
 * Lets the user pick open documents, in order, to append to the primary one. OnInitDialog fills
 * m_Available and the visible list together from the documents that match the primary in sample
 * interval and trace count. Each click adds a document to m_Settings.m_Selected and its title to
 * the text shown, and accept requires at least one selection. The order of clicks is the order of
 * the files.
 */
#include "transforms/FileAppend.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <cmath>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "platform/Host.h"
#include "transforms/TransformRun.h"

CFileAppend::CFileAppend(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Append File(s)"));
    auto* layout = new QVBoxLayout(this);
    m_pPrimary = new QLabel(this);
    layout->addWidget(m_pPrimary);
    auto* help = new QLabel(QStringLiteral("Available files: Select file(s) to append in desired order from list below. "
                                           "Must be open in main view and have same sample rate and trace number as "
                                           "primary file."),
                            this);
    help->setWordWrap(true);
    layout->addWidget(help);
    m_pAvailable = new QListWidget(this);
    layout->addWidget(m_pAvailable);
    layout->addWidget(new QLabel(QStringLiteral("Selected file(s) in order"), this));
    m_pSelectedText = new QPlainTextEdit(this);
    m_pSelectedText->setReadOnly(true);
    m_pSelectedText->setMaximumHeight(80);
    layout->addWidget(m_pSelectedText);
    m_pSetMarkers = new QCheckBox(QStringLiteral("Set event section markers"), this);
    layout->addWidget(m_pSetMarkers);
    CreateTransformControls(layout, false, QStringLiteral("Append comment"));
    // Every click counts, also on the row already current.
    connect(m_pAvailable, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The row number serves as an index into m_Available, so the visible list must not be
        // sorted or filtered separately.
        OnSelChangeAvailable(m_pAvailable->row(item));
    });
}

bool CFileAppend::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pPrimary, QStringLiteral("Shows name of primary file to which other files will be appended."));
    AddToolTip(m_pAvailable, QStringLiteral("Files available to append to primary. Click to select."));
    AddToolTip(m_pSetMarkers, QStringLiteral("Select to set event at time when each original file starts in the "
                                             "resulting concatenated file."));
    AddToolTip(m_pSelectedText, QStringLiteral("Files selected to append to primary."));
    CDataDoc* primary = GetDoc();
    // Both lists are cleared and then filled in step, so that row r of the widget stands for
    // m_Available[r].
    m_Available.clear();
    m_pAvailable->clear();
    for (CDataDoc* d : GetOpenDataDocuments()) {
        // With no primary document nothing is listed, so the branch for an empty list returns
        // before primary is used below.
        if (!primary || d == primary) continue;
        // A small tolerance, since equal rates may be stored as slightly different doubles: 0.1
        // and 0.100005 match, while 0.1 and 0.10002 do not.
        if (std::abs(d->GetSampleInterval() - primary->GetSampleInterval()) > 1e-5 ||
            d->GetNumTraces() != primary->GetNumTraces())
            continue;
        m_Available.push_back(d);
        m_pAvailable->addItem(QString::fromStdString(d->GetTitle()));
    }
    if (m_Available.empty()) {
        Host().MessageBox("There are no compatible files currently open in the main display.\nMake sure the file that "
                          "you wish to append is open, has the same sample rate and the same number of traces as this "
                          "file.\nAbandoning.",
                          MB_ICONEXCLAMATION);
        // Runs from the event loop, after this method has returned, so the dialog is not closed in
        // the middle of its own initialisation.
        QTimer::singleShot(0, this, [this] { reject(); });   // closes as on Cancel
        return false;
    }
    m_pPrimary->setText(QStringLiteral("Primary file: ") + QString::fromStdString(primary->GetTitle()));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CFileAppend::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pSetMarkers, m_Settings.m_SetEventMarkers);
    // The text is only written to the control, not read back; its line ends change from "\r\n" to
    // the "\n" used by the control.
    if (!pDX->m_bSaveAndValidate)
        m_pSelectedText->setPlainText(QString::fromStdString(m_Settings.m_SelectedText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CFileAppend::OnSelChangeAvailable(int row)
{
    if (row < 0 || row >= int(m_Available.size())) return;
    // Saves the check box and the base class's controls first; otherwise the UpdateData(false)
    // below would overwrite what the user has just entered.
    UpdateData(true);
    // Duplicates are not filtered: clicking the same row twice appends that document twice. The
    // entries are plain pointers, so the documents must remain open while they are in use.
    m_Settings.m_Selected.push_back(m_Available[std::size_t(row)]);
    // Must be kept in step with m_Selected, as this text is what shows the user the chosen order.
    m_Settings.m_SelectedText += m_Available[std::size_t(row)]->GetTitle() + "\r\n";
    UpdateData(false);
}

void CFileAppend::accept()
{
    if (!UpdateData(true)) return;
    // Tested before the base accept, so OK without a selection leaves the dialog open for another
    // choice.
    if (m_Settings.m_Selected.empty()) {
        Host().MessageBox("No source file has been selected. Select one or Cancel.", MB_ICONEXCLAMATION);
        return;
    }
    CTransformDlg::accept();
}
