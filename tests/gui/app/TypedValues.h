#pragma once
// What a window does with what the user types, and how it writes its numbers, for the tour of the
// menus (WindowTour.h):
//  - every box a user can type in (line edits, spin boxes, editable combo boxes) gets values typed
//    key by key and left with Tab, and, where Return leaves a box (the program's edits, windows that
//    are not dialogs), with Return: a number near the one shown, a number of the other sign, a text
//    that is not a number; where the box knows its range, its largest value with a digit typed after
//    it (129 where 128 is the largest) and its smallest less one; 0, 1e308, 1e-300 and nothing (a
//    number where the box holds a text). The box must then show what was typed (in its own format)
//    and the window's reading of its boxes must take it, or the window must say once that it refuses
//    it: a message, or a red mark on the box. A box that goes back to its old value, or to any other,
//    with nothing said is a fault; so is a key the box drops as it is typed (the box showing 12 after
//    129 was typed) when leaving it says nothing. Left as they are: a box read-only when its turn
//    comes (an auto-scaled graph axis's limits); a key dropped beside a label giving the range
//    ("(a - z)"); a whole-number box left empty showing the 0 it took; a value raised to the nearest the
//    window can show by a rule its users are told of (the view's narrowest window, a segment starting
//    at the first sample).
//    A value the window says something about (a refusal) leaves the box showing the value in force,
//    never the refused text, and the window's next reading of its boxes takes them without a word;
//  - in a modal dialog, a text that is no number typed into a box of numbers and followed at once by
//    OK is refused aloud with the dialog left open (the box showing the value in force), or the
//    dialog closes having said so: never closes, or does nothing, in silence;
//  - every number a window shows in a label, box, list or read-out is written without a float's
//    noise digits (0.30000001, 4.99999999, 0.300000011920929);
//  - what its graphs draw (DrawnChecks.h) follows: a line or axis limit drawn at the value a box
//    showed is drawn at the value the window took, and every limit or tick text drawn is whole and in
//    its format, at the window's opening and after each value typed.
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
    std::vector<std::string> drawn;       // lines and axis limits drawn elsewhere than the value taken
    std::vector<std::string> labels;      // limit and tick texts drawn cut or out of their format
    std::set<std::string> tried;          // window kinds (class and page) whose boxes were tried
    std::set<std::string> triedOk;        // modal dialog kinds given bad values and OK
    int boxes = 0;                        // boxes tried
    int entries = 0;                      // values typed and left
    double seconds = 0;                   // time spent typing
};

// The kind of window where names ("command > title > page"): its class and the part of where after
// the command, so that a window opened by several commands is tried once.
std::string WindowKind(const QWidget* window, const std::string& where);

// Tries every box of window, once per kind of window and page; where names it in the findings. said
// counts what the program said so far outside message boxes (the host's messages).
void TryTypedValues(QWidget* window, const std::string& where, const std::function<std::size_t()>& said,
                    STypedValueFindings& findings);

// Types a text that is no number into each box of numbers of the modal dialog and presses its OK at
// once, once per kind of dialog and page; the dialog may close on the way.
void TryOkWithBadValues(QWidget* dialog, const std::string& where, const std::function<std::size_t()>& said,
                        STypedValueFindings& findings);

// The name a table gives a box of window: the label on its left, else its tip, else its class.
std::string BoxName(QWidget* box, QWidget* window);

// The numbers of text written with noise digits; empty when none.
std::vector<std::string> NoisyNumbers(const QString& text);
// The number a box's or label's text shows (C locale, finite); false when it shows none.
bool TextNumber(const QString& text, double* value = nullptr);
// Decimals written in a number's text ("1.250" 3, "1e-05" 5, "12" 0).
int TextDecimals(const QString& text);

// One line per text of window's visible widgets that shows a number with noise digits.
std::vector<std::string> NoisyNumbersShown(QWidget* window);
