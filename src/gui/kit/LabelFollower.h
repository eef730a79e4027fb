#pragma once
// Labels grey with the box they name. A label names a control when it is the label's buddy, or when
// it stands just after the label in a row of a layout (the next cell of a grid row, the next item of
// a horizontal box, the field of a form row). Such a label takes the control's enabled state when
// its window (or a page of a stacked or tabbed widget) is first shown and whenever the control's
// state changes, so that a dialog that disables a box needs to do nothing for its label.
class QLabel;
class QWidget;

// Installs the follower on the application (once; later calls do nothing).
void InstallLabelFollower();
// The control label names, or null.
QWidget* NamedControl(QLabel* label);
