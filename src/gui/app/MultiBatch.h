#pragma once
// CMultiBatch: the "Multi-Process Batch" dialog. The user composes an ordered To Do list of operations
// from the Operations tree, configures each one in its own dialog (shown for a batch: its Batch box
// ticked and disabled), and on "Do Batch" hands the list to the batch runner (registry/MultiBatch.h),
// which applies it to the files the user picks. The list is saved to and loaded from a batch file
// (".skmr-batch"); a dialog settings file (".skmr-cfg") dropped onto the dialog adds that operation
// already configured.
//
// The entries are the configured operation dialogs (windows closed), owned by the dialog until the
// caller takes them (TakeEntries) after OK.
#include <memory>
#include <string>
#include <vector>

#include "kit/ExTooltipDialog.h"

class CBatchBaseDlg;
class CBatchBaseSettings;
class QCheckBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// A new dialog of the class whose run-time class name is className, with no parent, or null when the
// name is unknown. mode is the logical operation's code for "CEventLogic".
std::unique_ptr<CBatchBaseDlg> CreateBatchDialog(const std::string& className, int mode = 0);
// Shows an entry's dialog modally for a batch (configure-only where the dialog also runs modeless).
int RunBatchEntryDialog(CBatchBaseDlg& dlg, bool hideCancel);

class CMultiBatch : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CMultiBatch(QWidget* parent = nullptr);
    ~CMultiBatch() override;

    // A batch file to load when the dialog opens.
    void SetPendingBatchPath(const std::string& path) { m_PendingBatchPath = path; }
    int GetWriteNewFile() const { return m_WriteNewFile; }
    const std::vector<std::unique_ptr<CBatchBaseDlg>>& GetEntries() const { return m_Entries; }
    std::vector<CBatchBaseSettings*> GetEntrySettings() const;
    void DeleteAllEntries();

    // Reads a batch file into the list (emptied first); messages for a file that is not one or is
    // damaged. False when it could not be read whole.
    bool LoadFromFile(const std::string& path);
    // Writes the list to path; a message when it cannot.
    bool SaveToFile(const std::string& path);
    // Adds the operation of a dropped settings file, configured from it; or loads a dropped batch file.
    void OnDropFiles(const std::vector<std::string>& paths);

    void OnBnClickedAdd();
    void OnBnClickedRemove();
    void OnBnClickedMoveUp();
    void OnBnClickedMoveDown();
    void OnBnClickedReconfig();
    void OnBnClickedSave();
    void OnBnClickedLoad();
    // Cancel: the entries go with it.
    void reject() override;

    QTreeWidget* m_pTree = nullptr;
    QListWidget* m_pList = nullptr;
    QCheckBox* m_pWriteNewFile = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pMoveUp = nullptr;
    QPushButton* m_pMoveDown = nullptr;
    QPushButton* m_pReconfig = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pLoad = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void BuildTree();
    // Shows dlg for a batch; on OK appends it with line as its text.
    void AddConfigured(std::unique_ptr<CBatchBaseDlg> dlg, const QString& line);
    void MoveSelected(int step);

    std::vector<std::unique_ptr<CBatchBaseDlg>> m_Entries;
    int m_WriteNewFile = 1;
    std::string m_PendingBatchPath;
};

// The document's batch commands: Batch > Multi-process batch and File > Load config file (and the
// files of both kinds dropped on the main frame).
class CCommandTable;
void RegisterBatchCommands(CCommandTable& table);
// File > Load config file with a chosen path: a batch file opens the batch dialog with its list; a
// settings file opens its operation's dialog already filled from it, through that operation's command.
void OnLoadConfigFile(CCommandTable& table, const std::string& path);
