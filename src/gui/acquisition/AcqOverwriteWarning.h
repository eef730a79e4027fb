#pragma once
// CAcqOverwriteWarning ("Overwrite Warning"): names the existing files that the next automatic saves
// would overwrite, one per line. The caller fills m_strFiles (lines ended by "\r\n") and runs DoModal;
// OK closes it and the answer changes nothing.
#include <QString>

#include "kit/ExTooltipDialog.h"

class QPlainTextEdit;
class QPushButton;

class CAcqOverwriteWarning : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CAcqOverwriteWarning(QWidget* parent = nullptr);

    QString m_strFiles;

    QPlainTextEdit* FilesEdit() const { return m_pFiles; }
    QPushButton* OkButton() const { return m_pOk; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QPlainTextEdit* m_pFiles = nullptr;
    QPushButton* m_pOk = nullptr;
};
