/*
 * Handles Enter and focus loss for the edits, and delays the message about a refused entry. Enter
 * only moves the focus, so the check runs from focusOutEvent however the focus was moved. The
 * number of refusals still to be announced is kept as a property of the top-level window, where
 * HasPendingRefusal reads it.
 */
#include "kit/EditEnter.h"

#include <QAbstractSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "kit/MessageBox.h"
#include "kit/TypedEntry.h"

namespace {
const char* const kPendingRefusals = "skmPendingRefusals";

void AddPending(QWidget* window, int delta)
{
    // An unset property reads as 0, so a first refusal makes it 1 and its timer takes it back to
    // 0.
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
    RefuseEntryLater(this, message);
}

void RefuseEntryLater(QWidget* box, const QString& message)
{
    QPointer<QWidget> window = box->window();
    AddPending(window, 1);
    QPointer<QWidget> self = box;
    QTimer::singleShot(0, box, [self, window, message] {
        // Taken back before the early return below, so a window hidden in the meantime does not
        // keep the count.
        AddPending(window, -1);
        if (!self || !window || !window->isVisible()) return;
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        // The message box runs its own event loop, in which the edit may have been deleted.
        if (!self) return;
        self->window()->activateWindow();
        self->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(self.data()))
            edit->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(self.data()))
            spin->selectAll();
    });
}
