#pragma once
// CEditEnter: the edit of every dialog, in which Enter acts as Tab: Enter moves the focus to the next
// control (Shift+Enter to the previous one) and so triggers the validation of the edit being left,
// instead of pressing the dialog's default button.
//
// It is also the base of the validating edits. When the focus leaves by keyboard or mouse (not when
// another window becomes active), OnKillFocus checks the text. An accepted entry emits KillFocus,
// the parent's "focus left" notice. A refused one is put back to the stored value at once (so the
// dialog never holds a refused value), and then, once the current event has been handled, the
// refusal message is shown and the focus returns to the edit with its text selected. Until then the
// edit's dialog does not close with OK.
#include <QLineEdit>

class CEditEnter : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditEnter(QWidget* parent = nullptr);

    // The control's identifier, passed with its notices (0 unless set).
    void SetDlgCtrlID(int id) { m_nID = id; }
    int GetDlgCtrlID() const { return m_nID; }

    // True while an edit inside window has refused an entry whose message is still to come.
    static bool HasPendingRefusal(const QWidget* window);

signals:
    // The focus left the edit and its text was not refused.
    void KillFocus(int id);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Checks the text when the focus has left. Returns true when the entry was refused (the edit
    // then called RefuseEntry), false to let the parent know that the focus left.
    virtual bool OnKillFocus() { return false; }
    // Shows message (exclamation icon) after the current event, then takes the focus back and
    // selects the whole text. The caller has already restored the stored value.
    void RefuseEntry(const QString& message);

private:
    int m_nID = 0;
};
