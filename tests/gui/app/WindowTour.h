#pragma once
// The tour of every command the menus, toolbars and keys carry, on a real recording with events in
// three channels and a marker, under the X platform on a 1,280 x 800 screen: each enabled command is
// run as a click on its item; each window it opens is looked at (each dialog as it shows, each page a
// wizard's own Next button reaches, each tab, each modeless window) and then cancelled or closed; each
// file it asks to write is written into the tour's folder and read back as the program reads its kind.
// In every window and page (and the main window) it also types values into each box and leaves them,
// and reads every number shown (TypedValues.h); it walks each window's choices in turn (ChoiceWalk.h);
// it reaches the windows opened from inside a window (its buttons' windows, and the spin properties a
// right click on a numeric box's arrows opens) and looks at them in turn; and it presses OK in each
// modal dialog with a bad value typed.
// Nothing in it is a list of windows: a window a new command opens is in the tour the day the command
// is on a menu. The tests of WindowTourTest.cpp read what it found.
#include <set>
#include <string>
#include <vector>

#include "ChoiceWalk.h"
#include "TypedValues.h"

struct STourResult {
    std::vector<std::string> fit;       // windows beyond the screen or off it; controls cut or outside
    std::vector<std::string> texts;     // texts cut: labels, buttons, check boxes, group titles, headings
    std::vector<std::string> radios;    // exclusive choices that are not, or do not show or keep a value
    std::vector<std::string> silent;    // enabled commands that did nothing a user could see
    std::vector<std::string> written;   // files a command wrote that do not read back in the program
    std::set<std::string> writers;      // "command > .ext" of every file a command wrote
    std::set<std::string> unread;       // extensions written that the program does not read (images ...)
    std::set<std::string> windows;      // "command > window title" of every window and page looked at
    STypedValueFindings typed;          // values typed into every box and left (TypedValues.h)
    SChoiceWalkFindings walk;           // windows' choices walked in turn (ChoiceWalk.h)
    std::vector<std::string> reach;     // controls that do not open what they should (a spin's properties)
    int spins = 0;                      // spins right-clicked
    std::vector<std::string> noisy;     // numbers shown with a float's noise digits
    int commands = 0;                   // enabled commands run
    int radioGroups = 0;                // exclusive choices tried
    std::string skipped;                // why the tour did not run; empty when it ran
    std::string stopped;                // why the tour stopped part way; empty when it ran to its end
};

// In a test that reads the tour: skips when the tour could not run here, fails when it stopped part way.
#define SKM_TOUR_RAN(r)                                                                                                \
    do {                                                                                                               \
        if (!(r).skipped.empty()) GTEST_SKIP() << (r).skipped;                                                         \
        if (!(r).stopped.empty()) GTEST_FAIL() << (r).stopped;                                                         \
    } while (false)

// Runs the tour on its first call in the process and returns what it found.
const STourResult& WindowTour();
// Whether the tour looked at a window whose "command > title ..." holds part.
bool Looked(const STourResult& r, const std::string& part);
