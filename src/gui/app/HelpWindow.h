#pragma once
// The program's help page, shipped inside the program, shown in a window of its own.
#include <QString>

class QWidget;

// Shows the help window (one for the run, restored when minimised and brought to the front when
// open), scrolled to anchor when given; returns it.
QWidget* ShowHelpWindow(QWidget* parent, const QString& anchor = {});
