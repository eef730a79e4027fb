#pragma once
// Two conventions every window of the program keeps, applied in one place (an event filter on the
// application) so that no dialog has to do anything for them:
//  - labels grey with the box they name. A label names a control when it is the label's buddy, or
//    when it stands just after the label in a row of a layout (the next cell of a grid row, the
//    next item of a horizontal box, the field of a form row). Such a label takes the control's
//    enabled state when its window (or a page of a stacked or tabbed widget) is first shown and
//    whenever the control's state changes;
//  - a read-only text box that a window opens with shows the start of its text (a long patient
//    field, a path, a time stamp), not its end, unless the box has the focus.
class QLabel;
class QWidget;

// Installs the conventions on the application (once; later calls do nothing).
void InstallWindowConventions();
// The control label names, or null.
QWidget* NamedControl(QLabel* label);
