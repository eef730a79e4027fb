#pragma once
// CBatchBaseDlg: the base of every dialog whose operation can run over a set of files and whose
// settings can be kept in a dialog settings file (".skmr-cfg"). It edits a CBatchBaseSettings (core)
// that the concrete dialog owns and whose class chain mirrors the dialog's; it adds
//  - the Batch check box (the settings' batch flag), which the runners read after OK;
//  - Save and Load buttons and dropping of settings files onto the dialog;
//  - loading of PendingConfigPath, through which File > Load config file and the multi-process batch
//    open a dialog already filled from a file (each concrete dialog calls LoadPendingConfig at the
//    end of its OnInitDialog);
//  - the document the operation works on (the active data document when the dialog is made).
// The controls are optional: a dialog that does not create one lacks that feature.
#include "kit/ResizableDlg.h"

class CArchive;
class CBatchBaseSettings;
class CDataDoc;
class QCheckBox;
class QHBoxLayout;
class QPushButton;

class CBatchBaseDlg : public CResizableDlg {
    Q_OBJECT
public:
    // settings is owned by the concrete dialog (it may still be under construction here).
    CBatchBaseDlg(CBatchBaseSettings& settings, QWidget* parent = nullptr);
    ~CBatchBaseDlg() override;   // clears PendingConfigPath

    CBatchBaseSettings& GetSettings() const { return m_Settings; }
    void Serialize(CArchive& ar);
    std::string GetLogHeader() const;
    int IsBatchMode() const;
    void SetBatchMode(int batch);
    CDataDoc* GetDoc() const { return m_pDoc; }
    void SetDoc(CDataDoc* doc) { m_pDoc = doc; }
    // True with a document; otherwise, with warn, "No active view or document".
    bool CheckDoc(bool warn) const;
    std::string GetBatchName() const;
    void SetBatchBoxEnabled(int enable) { m_EnableBatchBox = enable; }
    void SetForceBatch(bool force) { m_ForceBatch = force; }
    void SetHideCancel(bool hide) { m_HideCancel = hide; }
    // Loads PendingConfigPath when set (a file that cannot be opened only clears it).
    void LoadPendingConfig();
    // Called after settings were loaded into the shown dialog: a dialog whose controls follow its
    // settings (boxes greyed by a type, labels by a choice) brings them in line, as its
    // initialisation does.
    virtual void OnSettingsLoaded() {}

    // The standard row: Batch, Save, Load, then OK and Cancel on the right.
    QHBoxLayout* CreateBatchButtonRow();

    QCheckBox* m_pBatchCheck = nullptr;
    QPushButton* m_pSaveButton = nullptr;
    QPushButton* m_pLoadButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    void OnBnClickedBatch();
    void OnBnClickedSave();
    void OnBnClickedLoad();
    void OnDropFiles(const QStringList& paths);

    CBatchBaseSettings& m_Settings;
    int m_EnableBatchBox = 1;
    bool m_ForceBatch = false;
    bool m_HideCancel = false;
    CDataDoc* m_pDoc = nullptr;

private:
    // Loads path into the settings and shows them; false when it cannot be opened.
    bool LoadFrom(const std::string& path, bool show);
};
