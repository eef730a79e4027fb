#pragma once
// The program's help page, shipped inside the program, shown in a window of its own.
#include <QString>

class QWidget;

// Shows the help window (one for the run), scrolled to anchor when given.
void ShowHelpWindow(QWidget* parent, const QString& anchor = {});
