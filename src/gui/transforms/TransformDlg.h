#pragma once
// CTransformDlg: the base of every dialog of a transform that writes a new data file. It edits a
// CTransformSettings (core) owned by the concrete dialog: the description appended to the output's
// comment ("File comment"), "Write new file" (enabled only when the runner allows it), the batch
// box with its notice, Save and Load, and "Ap param", which appends the parameter text to the
// description. Concrete dialogs lay out their own controls, then call CreateTransformControls.
#include "kit/BatchBaseDlg.h"

class CTransformSettings;
class QBoxLayout;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class CTransformDlg : public CBatchBaseDlg {
    Q_OBJECT
public:
    CTransformDlg(CTransformSettings& settings, QWidget* parent = nullptr);

    CTransformSettings& TransformSettings() const { return m_TransformSettings; }
    // The description, "Write new file", "Ap param" (when apParam) and the Batch/Save/Load/OK row.
    void CreateTransformControls(QBoxLayout* layout, bool apParam, const QString& descriptionLabel = QStringLiteral("File comment"));

    QPlainTextEdit* m_pDescription = nullptr;
    QCheckBox* m_pWriteNewFile = nullptr;
    QPushButton* m_pApParam = nullptr;

    // The key under which the batch notice is silenced for the session.
    static constexpr const char* kBatchNoticeKey = "TransformBatchNotice";

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "Ap param": stores the controls, appends the parameter text, shows it.
    virtual void OnBnClickedApParam();
    void OnBnClickedBatchNotice();

    CTransformSettings& m_TransformSettings;
};
