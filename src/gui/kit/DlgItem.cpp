/*
 * Reads and writes the text a widget shows by trying line edit, label, plain text edit and button
 * in turn; anything else uses its window title.
 */
#include "kit/DlgItem.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

void SafeSetDlgItemText(QWidget* item, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(item)) e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(item)) l->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(item)) p->setPlainText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(item)) b->setText(text);
    else if (item) item->setWindowTitle(text);
}

void SafeSetDlgItemInt(QWidget* item, int value) { SafeSetDlgItemText(item, QString::number(value)); }

QString GetDlgItemText(const QWidget* item)
{
    if (auto* e = qobject_cast<const QLineEdit*>(item)) return e->text();
    if (auto* l = qobject_cast<const QLabel*>(item)) return l->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(item)) return p->toPlainText();
    if (auto* b = qobject_cast<const QAbstractButton*>(item)) return b->text();
    // A null item fails every cast above and ends here as a null QString, which isEmpty() can't
    // tell from an item without text.
    return item ? item->windowTitle() : QString();
}
