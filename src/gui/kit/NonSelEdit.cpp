#include "kit/NonSelEdit.h"

#include <QFocusEvent>

CNonSelEdit::CNonSelEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void CNonSelEdit::focusInEvent(QFocusEvent* e)
{
    // Keep the caret where it was and select nothing, however the focus came.
    QTextCursor c = textCursor();
    const bool hadSelection = c.hasSelection();
    QPlainTextEdit::focusInEvent(e);
    if (!hadSelection && textCursor().hasSelection()) {
        c.clearSelection();
        setTextCursor(c);
    }
}
