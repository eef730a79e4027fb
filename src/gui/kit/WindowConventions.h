#pragma once
// Conventions every window of the program keeps, applied in one place (an event filter on the
// application) so that no dialog has to do anything for them:
//  - labels grey with the box they name. A label names a control when it is the label's buddy, or
//    when it stands just after the label in a row of a layout (the next cell of a grid row, the
//    next item of a horizontal box, the field of a form row). Such a label takes the control's
//    enabled state when its window (or a page of a stacked or tabbed widget) is first shown and
//    whenever the control's state changes;
//  - a read-only text box that a window opens with shows the start of its text (a long patient
//    field, a path, a time stamp), not its end, unless the box has the focus;
//  - a spin box left (Tab, a click elsewhere, Return) with a text that is no value it can take (out
//    of its range, not a number) shows its value in force again and says why in the data exchange's
//    message ("Please enter an integer between 10 and 1000000000."), as the program's own edits do;
//    it never goes back to its old value in silence. Every key typed into a spin box of numbers shows
//    there (129 where 128 is the most, a letter): the box refuses the text when it is left, never a
//    key as it is typed;
//  - a box of numbers that a dialog's data exchange fills, left with a text that is no number it
//    takes (not a number, or outside the range its check gives), shows the value it held when the user
//    entered it again and says why in the exchange's own message, there and then: the window never
//    goes on with a text it will refuse at its next reading (boxes that check their own entries, the
//    program's numeric, channel and trace edits, keep their own checks);
//  - Return or Enter in a line or spin box of a modeless dialog whose default button ends the window
//    (OK, Close), or whose default is only the first button Qt picks for a dialog that chose none
//    (Load, Clear), leaves the box as Tab does: the box takes its value and the window stays open. A
//    default button the window chose that acts without closing (Measure, Curve fit) is still
//    pressed, and modal dialogs still end with OK on Return;
//  - a window opens clear of the main window's menu bar and not exactly over another window
//    (PlaceNewWindow, kit/WindowPlacement.h), whatever placed it first, and under a window manager
//    wide enough for its title bar to show the title whole (FitTitleBar).
class QLabel;
class QPushButton;
class QWidget;

// Installs the conventions on the application (once; later calls do nothing).
void InstallWindowConventions();
// The control label names, or null.
QWidget* NamedControl(QLabel* label);
// Whether button is the default its dialog chose itself (not one Qt picked at its first showing).
bool IsChosenDefault(const QPushButton* button);
