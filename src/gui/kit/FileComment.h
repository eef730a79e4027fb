#pragma once
// CFileComment ("Comment"): shows or edits a file's comment. The caller sets m_Comment (and
// m_ReadOnly, m_WindowTitle when it wants), runs DoModal and reads m_Comment after IDOK. Copy puts
// the comment the dialog was given on the clipboard.
#include <QString>

#include "kit/ExTooltipDialog.h"

class CNonSelEdit;
class QPushButton;

class CFileComment : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CFileComment(QWidget* parent = nullptr);

    QString m_Comment;
    bool m_ReadOnly = false;
    QString m_WindowTitle = QStringLiteral("File comment");

    CNonSelEdit* Edit() const { return m_pEdit; }
    QPushButton* CopyButton() const { return m_pCopy; }

    void OnBnClickedCopy();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CNonSelEdit* m_pEdit = nullptr;
    QPushButton* m_pCopy = nullptr;
    QString m_Given;   // the comment as the dialog opened, for Copy
};
