/*
 * Translates MB_* types into Qt message boxes and the pressed button back into an ID* code.
 * AfxMessageBox takes the buttons, icon and default from the mapping functions, runs the box
 * modally and converts the result. AskSaveChangesBox builds its own set of buttons and reports the
 * choice with the same codes. Both widen the box for its title before showing it.
 */
#include "kit/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>

#include "kit/WindowPlacement.h"

namespace {

// Under a window manager the box is at least as wide as its title bar needs to show the title whole
// (a message box sizes itself to its text and buttons alone, at each show).
void KeepTitleWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int width = TitleBarWidth(&box);
    if (!grid || width <= 0) return;
    const QMargins m = grid->contentsMargins();
    // An empty item in a new last row, spanning all columns, forces the width. The margins are
    // taken off because the layout adds them again: a width of 400 with side margins of 10 needs
    // an item of 380.
    grid->addItem(new QSpacerItem(width - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
}

}   // namespace

QMessageBox::StandardButtons MessageBoxButtons(unsigned type)
{
    // The low four bits select the button set, and the other flags are masked off. A set not
    // listed gets a single OK.
    switch (type & 0xF) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::StandardButton MessageBoxDefaultButton(unsigned type)
{
    // Only the first or second button can become the default here. For MB_ABORTRETRYIGNORE that
    // means Abort, or Retry with MB_DEFBUTTON2.
    const bool second = (type & MB_DEFBUTTON2) != 0;
    switch (type & 0xF) {
    case MB_OKCANCEL: return second ? QMessageBox::Cancel : QMessageBox::Ok;
    case MB_ABORTRETRYIGNORE: return second ? QMessageBox::Retry : QMessageBox::Abort;
    case MB_YESNOCANCEL:
    case MB_YESNO: return second ? QMessageBox::No : QMessageBox::Yes;
    case MB_RETRYCANCEL: return second ? QMessageBox::Cancel : QMessageBox::Retry;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon MessageBoxIcon(unsigned type)
{
    // The icon has its own four bits, so it combines freely with a button set: MB_YESNO |
    // MB_ICONQUESTION gives Yes and No with the question icon.
    switch (type & 0xF0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int MessageBoxResult(QMessageBox::StandardButton button)
{
    // Buttons without a case of their own, Cancel among them, count as IDCANCEL.
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    default: return IDCANCEL;
    }
}

int AfxMessageBox(const QString& text, unsigned type, const QString& caption, QWidget* parent)
{
    const QMessageBox::StandardButtons buttons = MessageBoxButtons(type);
    QMessageBox box(MessageBoxIcon(type), caption.isEmpty() ? QStringLiteral("Skelmora") : caption, text, buttons,
                    parent ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);   // "<a>" in a message is text, not markup
    box.setDefaultButton(MessageBoxDefaultButton(type));
    KeepTitleWhole(box);
    box.exec();
    if (QAbstractButton* clicked = box.clickedButton())
        if (const QMessageBox::StandardButton b = box.standardButton(clicked); b != QMessageBox::NoButton)
            return MessageBoxResult(b);
    // Closed without a button (Escape): Cancel where offered, else No, else the default answer.
    if (buttons & QMessageBox::Cancel) return IDCANCEL;
    // This holds even when Yes is the default button, so closing the box does not count as
    // agreement.
    if (buttons & QMessageBox::No) return IDNO;
    return MessageBoxResult(MessageBoxDefaultButton(type));
}

int AskSaveChangesBox(const QString& text, bool canSave, QWidget* parent)
{
    // Without canSave, NoButton adds nothing to the set, leaving Discard and Cancel.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Skelmora"), text,
                    (canSave ? QMessageBox::Save : QMessageBox::NoButton) | QMessageBox::Discard | QMessageBox::Cancel,
                    parent ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Discard changes"));
    // Discard is not the default in either case, so pressing Enter at once does not lose the
    // changes.
    box.setDefaultButton(canSave ? QMessageBox::Save : QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    KeepTitleWhole(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // No clicked button counts as Cancel, so the caller is not told to discard.
    const QMessageBox::StandardButton b = clicked ? box.standardButton(clicked) : QMessageBox::Cancel;
    if (b == QMessageBox::Save) return IDYES;
    return b == QMessageBox::Discard ? IDNO : IDCANCEL;
}
