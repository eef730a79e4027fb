#pragma once
// CNotifyNoShowAgain: a notice whose "Do not show again this session" box silences it, by key, until
// the program ends (the program-wide SuppressedNotices; never stored).
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

class CNotifyNoShowAgain : public QDialog {
    Q_OBJECT
public:
    CNotifyNoShowAgain(const QString& text, bool hideCancel, const QString& title, QWidget* parent = nullptr);

    // 1: the caller may go on (also when the key is silenced, without showing); 0: the user refused.
    // OK with the box ticked silences the key.
    int DoModalUnlessSuppressed(const QString& key);
    // Shows the notice once in the run, with a note line instead of the box, whatever closes it.
    void ShowOncePerSession(const QString& key);
    int GetNoShowAgain() const { return m_NoShowAgain; }

    int m_NoShowAgain = 0;
    QString m_Text;
    QString m_Title;
    int m_HideCancel = 0;
    int m_ShowOnce = 0;

    QCheckBox* CheckBox() const { return m_pCheck; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QLabel* NoteLabel() const { return m_pNote; }

protected:
    void OnInitDialog();
    // Runs the dialog; the box's state is in m_NoShowAgain afterwards.
    int RunModal();

private:

    QCheckBox* m_pCheck = nullptr;
    QLabel* m_pText = nullptr;
    QLabel* m_pNote = nullptr;
    QPushButton* m_pCancel = nullptr;
};
