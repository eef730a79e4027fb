#pragma once
// AfxMessageBox: the program's message box for dialogs and controls, a QMessageBox with the buttons
// and icon of an MB_* type (platform/Host.h) over the active window. Returns the button pressed as
// IDOK, IDCANCEL, IDYES, IDNO ...
#include <QString>

#include "platform/Host.h"

int AfxMessageBox(const QString& text, unsigned type = MB_OK);
