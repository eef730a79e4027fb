#pragma once
// AfxMessageBox: the program's message box, a QMessageBox with the buttons and icon of an MB_* type
// (platform/Host.h), over the given window or the active one. Returns the button pressed as IDOK,
// IDCANCEL, IDYES, IDNO ... The gui's host shows the core's messages through it too.
#include <QMessageBox>
#include <QString>

#include "platform/Host.h"

int AfxMessageBox(const QString& text, unsigned type = MB_OK, const QString& caption = QString(),
                  QWidget* parent = nullptr);

// The question before a modified document closes: buttons "Save" (when canSave, the default),
// "Discard changes" and "Cancel" (the default otherwise; also Escape). IDYES, IDNO or IDCANCEL.
int AskSaveChangesBox(const QString& text, bool canSave, QWidget* parent = nullptr);

// The mapping from an MB_* type to the box's buttons, default button and icon, and back.
QMessageBox::StandardButtons MessageBoxButtons(unsigned type);
QMessageBox::StandardButton MessageBoxDefaultButton(unsigned type);
QMessageBox::Icon MessageBoxIcon(unsigned type);
int MessageBoxResult(QMessageBox::StandardButton button);
