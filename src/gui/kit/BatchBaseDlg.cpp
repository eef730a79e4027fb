/*
 * Moves one settings object between three places: the dialog's controls, the object itself and a
 * configuration file. Saving runs from controls to settings to file; loading runs from file to
 * settings to controls. The Load button, a dropped file and PendingConfigPath all meet in
 * LoadFrom, which also decides what counts as a failed load. The settings are held by reference,
 * so a load changes the concrete dialog's own object at once, before OK.
 */
#include "kit/BatchBaseDlg.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "app/BatchBaseSettings.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "kit/ActiveDocInfo.h"
#include "kit/MessageBox.h"
#include "platform/Archive.h"

namespace {
const char* const kConfigFilter = "config (*.skmr-cfg)|*.skmr-cfg||";
}

CBatchBaseDlg::CBatchBaseDlg(CBatchBaseSettings& settings, QWidget* parent) : CResizableDlg(parent), m_Settings(settings)
{
    // The document is picked once, here: a later change of the active one is not followed unless
    // SetDoc is called, and without an active one m_pDoc stays null for CheckDoc to report.
    if (IActiveDocInfo* doc = ActiveDocument()) m_pDoc = doc->GetDoc();
}

CBatchBaseDlg::~CBatchBaseDlg()
{
    // LoadPendingConfig keeps the path when it runs before initialisation; clearing it here stops
    // the next dialog from loading the same file.
    PendingConfigPath.clear();
}

void CBatchBaseDlg::Serialize(CArchive& ar) { m_Settings.Serialize(ar); }
std::string CBatchBaseDlg::GetLogHeader() const { return m_Settings.GetLogHeader(); }
int CBatchBaseDlg::IsBatchMode() const { return m_Settings.m_Batch; }
void CBatchBaseDlg::SetBatchMode(int batch) { m_Settings.m_Batch = batch; }
std::string CBatchBaseDlg::GetBatchName() const { return m_Settings.m_BatchName; }

bool CBatchBaseDlg::CheckDoc(bool warn) const
{
    if (m_pDoc) return true;
    if (warn) AfxMessageBox(QStringLiteral("No active view or document"), MB_ICONEXCLAMATION);
    return false;
}

// Call this before OnInitDialog, which adds the tooltips and fills the check box. The widgets
// belong to the dialog, but the returned row has no parent until the caller puts it into a layout.
QHBoxLayout* CBatchBaseDlg::CreateBatchButtonRow()
{
    auto* row = new QHBoxLayout;
    m_pBatchCheck = new QCheckBox(QStringLiteral("Batch"), this);
    m_pSaveButton = new QPushButton(QStringLiteral("Save"), this);
    m_pLoadButton = new QPushButton(QStringLiteral("Load"), this);
    m_pOkButton = new QPushButton(QStringLiteral("OK"), this);
    m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_pOkButton->setDefault(true);
    row->addWidget(m_pBatchCheck);
    row->addWidget(m_pSaveButton);
    row->addWidget(m_pLoadButton);
    row->addStretch(1);
    row->addWidget(m_pOkButton);
    row->addWidget(m_pCancelButton);
    // clicked is sent for user clicks and not for setChecked, so filling the box in
    // UpdateData(false) does not start another exchange.
    connect(m_pBatchCheck, &QCheckBox::clicked, this, &CBatchBaseDlg::OnBnClickedBatch);
    connect(m_pSaveButton, &QPushButton::clicked, this, &CBatchBaseDlg::OnBnClickedSave);
    connect(m_pLoadButton, &QPushButton::clicked, this, &CBatchBaseDlg::OnBnClickedLoad);
    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

bool CBatchBaseDlg::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pSaveButton, QStringLiteral("Save dialog parameters to a configuration file"));
    AddToolTip(m_pLoadButton, QStringLiteral("Load dialog parameters from a configuration file."));
    // Must come before UpdateData(false), which then shows the box ticked as well as greyed. The
    // flag is set even when the dialog has no Batch box.
    if (m_ForceBatch) {
        m_Settings.m_Batch = 1;
        m_EnableBatchBox = 0;
    }
    if (m_pBatchCheck) {
        AddToolTip(m_pBatchCheck, QStringLiteral("Batch process: apply this operation to a set of files"));
        m_pBatchCheck->setEnabled(m_EnableBatchBox != 0);
    }
    if (m_HideCancel && m_pCancelButton) m_pCancelButton->hide();
    UpdateData(false);
    setAcceptDrops(true);
    return true;
}

void CBatchBaseDlg::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    // Without a check box DDX_Check returns at once and the flag keeps its value. A greyed box is
    // still read, so a forced batch stays 1 after OK.
    DDX_Check(pDX, m_pBatchCheck, m_Settings.m_Batch);
}

// Exchanges the whole dialog, not just the flag, so a bad number in another box is reported at
// this click too.
void CBatchBaseDlg::OnBnClickedBatch() { UpdateData(true); }

void CBatchBaseDlg::OnBnClickedSave()
{
    // A refused box stops the save before a file name is asked for, so no file is written from
    // half-read controls.
    if (!UpdateData(true)) return;
    FileDialogSpec spec;
    spec.title = "Save dialog configuration file";
    spec.filter = kConfigFilter;
    spec.defaultExt = "skmr-cfg";
    spec.initialName = m_Settings.m_BatchName;
    const std::optional<std::string> chosen = Host().ChooseSaveFile(spec);
    if (!chosen || chosen->empty()) return;
    const std::string path = AddPathExtension(*chosen, "skmr-cfg");
    // A CFileException gets a fixed text and another std::exception its own; the dialog stays open
    // in both cases.
    try {
        StoreSettingsFile(m_Settings, path);
    } catch (const CFileException&) {
        AfxMessageBox(QStringLiteral("Couldn't open file"), MB_ICONSTOP);
    } catch (const std::exception& e) {
        AfxMessageBox(QString::fromStdString(e.what()), MB_ICONSTOP);
    }
}

// The result tells whether the file could be opened, not whether it was read to its end: a file
// that breaks off halfway gives a message and still returns true.
bool CBatchBaseDlg::LoadFrom(const std::string& path, bool show)
{
    bool opened = false;
    try {
        opened = LoadSettingsFile(m_Settings, path);
    } catch (const std::exception& e) {   // a damaged or short file: what was read stays
        // Counting this as opened lets the partly loaded settings reach the controls, so that the
        // dialog shows what the object now holds.
        opened = true;
        AfxMessageBox(QString::fromStdString(e.what()), MB_ICONSTOP);
    }
    if (opened && show) {
        // The controls are filled first, so an override of OnSettingsLoaded finds them matching
        // the settings.
        UpdateData(false);
        OnSettingsLoaded();
    }
    return opened;
}

void CBatchBaseDlg::OnBnClickedLoad()
{
    FileDialogSpec spec;
    spec.title = "Load configuration file";
    spec.filter = kConfigFilter;
    spec.defaultExt = "skmr-cfg";
    const auto chosen = Host().ChooseOpenFiles(spec);
    if (!chosen || chosen->empty() || chosen->front().empty()) return;
    LoadFrom(chosen->front(), true);
}

void CBatchBaseDlg::OnDropFiles(const QStringList& paths)
{
    if (paths.isEmpty()) return;
    const std::string path = paths.front().toStdString();
    // Just the first path counts: dropping a.txt together with b.skmr-cfg is refused when a.txt
    // comes first.
    if (GetPathExtension(path) != ".skmr-cfg") {
        AfxMessageBox(QStringLiteral("You can only drop a configuration file (.skmr-cfg) onto this dialog."), MB_ICONEXCLAMATION);
        return;
    }
    LoadFrom(path, true);
}

void CBatchBaseDlg::dragEnterEvent(QDragEnterEvent* e)
{
    // Any URL is let in here; the extension is checked after the drop, where a message can say
    // what is wrong.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CBatchBaseDlg::dropEvent(QDropEvent* e)
{
    QStringList paths;
    // Links that are not local files are skipped; if nothing remains, the drop is left unaccepted.
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return;
    e->acceptProposedAction();
    OnDropFiles(paths);
}

void CBatchBaseDlg::LoadPendingConfig()
{
    if (PendingConfigPath.empty()) return;
    if (!LoadFrom(PendingConfigPath, false)) {
        PendingConfigPath.clear();
        return;
    }
    // Before initialisation only the settings take the file's values, and the path is kept so that
    // a later call loads it again and shows it. Once the controls are filled the path is used up.
    if (!IsBeforeInit()) {
        UpdateData(false);
        PendingConfigPath.clear();
    }
}
