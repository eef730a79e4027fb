#include "kit/EditEnter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "kit/MessageBox.h"

namespace {
const char* const kPendingRefusals = "skmPendingRefusals";

void AddPending(QWidget* window, int delta)
{
    if (window) window->setProperty(kPendingRefusals, window->property(kPendingRefusals).toInt() + delta);
}
} // namespace

CEditEnter::CEditEnter(QWidget* parent) : QLineEdit(parent) {}

bool CEditEnter::HasPendingRefusal(const QWidget* window)
{
    return window && window->property(kPendingRefusals).toInt() > 0;
}

void CEditEnter::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextPrevChild(!(e->modifiers() & Qt::ShiftModifier));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CEditEnter::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Another window becoming active (a message box, a menu) is not the user leaving the edit.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    if (!OnKillFocus()) emit KillFocus(m_nID);
}

void CEditEnter::RefuseEntry(const QString& message)
{
    QPointer<QWidget> window = this->window();
    AddPending(window, 1);
    QPointer<CEditEnter> self = this;
    QTimer::singleShot(0, this, [self, window, message] {
        AddPending(window, -1);
        if (!self || !window || !window->isVisible()) return;
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        if (!self) return;
        self->window()->activateWindow();
        self->setFocus(Qt::OtherFocusReason);
        self->selectAll();
    });
}
