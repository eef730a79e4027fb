#pragma once
// CCheckShowAgainDlg: a plain notice with a "Do not show this message again" box; the caller keeps
// its own flag and reads m_DontShowAgain after DoModal.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

class CCheckShowAgainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCheckShowAgainDlg(QWidget* parent = nullptr);

    // QDialog::Accepted or Rejected; m_DontShowAgain holds the box afterwards.
    int DoModal();

    int m_DontShowAgain = 0;
    QString m_Text;
    QString m_Title;
    bool m_ShowCancel = false;

    QCheckBox* CheckBox() const { return m_pCheck; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    QCheckBox* m_pCheck = nullptr;
    QLabel* m_pText = nullptr;
    QPushButton* m_pCancel = nullptr;
};
