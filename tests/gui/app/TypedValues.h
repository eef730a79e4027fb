#pragma once
// What a window does with what the user types, and how it writes its numbers, for the tour of the
// menus (WindowTour.h):
//  - every box a user can type in (line edits, spin boxes, editable combo boxes) gets values typed
//    and left with Tab, and, where Return leaves a box (the program's edits, windows that are not
//    dialogs), with Return: a number near the one shown, a number of the other sign, a text that is
//    not a number (a number where the box holds a text). The box must then show what was typed (in
//    its own format) and the window's reading of its boxes must take it, or the window must say that
//    it refuses it: a message, or a red mark on the box. A box that goes back to its old value, or to
//    any other, with nothing said is a fault.
//  - every number a window shows in a label, box, list or read-out is written without a float's
//    noise digits (0.30000001, 4.99999999, 0.300000011920929).
#include <QString>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QWidget;

struct STypedValueFindings {
    std::vector<std::string> faults;      // "where: box 'label': typed 'x', left with Tab: ..."
    std::vector<std::string> noisy;       // numbers with noise digits a box shows once a value was typed
    std::vector<std::string> unfocused;   // boxes that could not be given the keyboard focus
    std::set<std::string> tried;          // window kinds (class and page) whose boxes were tried
    int boxes = 0;                        // boxes tried
    int entries = 0;                      // values typed and left
    double seconds = 0;                   // time spent typing
};

// Tries every box of window, once per kind of window and page; where names it in the findings. said
// counts what the program said so far outside message boxes (the host's messages).
void TryTypedValues(QWidget* window, const std::string& where, const std::function<std::size_t()>& said,
                    STypedValueFindings& findings);

// The numbers of text written with noise digits; empty when none.
std::vector<std::string> NoisyNumbers(const QString& text);

// One line per text of window's visible widgets that shows a number with noise digits.
std::vector<std::string> NoisyNumbersShown(QWidget* window);
