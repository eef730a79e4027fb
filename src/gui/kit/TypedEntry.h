#pragma once
// What a box does with what the user types into it, beyond the data exchange's own checks:
//  - a refused entry is said aloud: the box already shows the value in force; once the current
//    event has been handled, the message (exclamation icon) shows and the focus returns to the box
//    with its text selected. Until then the box's window does not close with OK
//    (CEditEnter::HasPendingRefusal) and its actions that read the boxes wait for the message;
//  - a window that reads a box itself (not through the data exchange) refuses a text that is no
//    number with the class library's message, rather than reading it as 0;
//  - a box whose window takes a typed number to the nearest value it can use (a frequency band,
//    whole samples, a power of two) says so: it then shows the value taken in place of the one
//    typed, which is no refusal. The checks of the program's boxes read the rule.
#include <QString>

class QLineEdit;
class QWidget;

void RefuseEntryLater(QWidget* box, const QString& message);

// The number typed in box (C locale, blanks around it allowed); false, with the refusal under way,
// when the text is no finite number. The caller then shows the value in force.
bool ReadTypedNumber(QLineEdit* box, double& value);
// The same within [min, max]: a number outside gets the data exchange's range message ("Please enter
// a number between 0 and 1.", the bounds with digits significant digits: 15 for a double, 6 for a
// float).
bool ReadTypedNumber(QLineEdit* box, double& value, double min, double max, int digits = 15);
// The same for a whole number.
bool ReadTypedInt(QLineEdit* box, int& value);

// The rule by which box takes a typed number to one it can use ("the nearest frequency band"), and
// that rule (empty for a box that takes what is typed or refuses it).
void SetTypedRounding(QWidget* box, const QString& rule);
QString TypedRounding(const QWidget* box);
