#pragma once
// The choices of a window walked in turn, as a user goes through them, for the tour of the menus
// (WindowTour.h): each radio button of each exclusive group clicked (and the first one again), each
// item of each list of choices (a combo box one cannot type in) chosen (and the first one again), each
// check box ticked or cleared and put back, one step after another, each from the state the last one
// left with the values then in force. After each step the window reads its boxes as its next action
// would (a dialog's data exchange). A window must never reach a state it cannot leave: one message
// said at every later step, across two or more of its controls, or still said once its choices are
// back as they were.
#include <set>
#include <string>
#include <vector>

class CScriptedHost;
class QWidget;

struct SChoiceWalkFindings {
    std::vector<std::string> stuck;   // "where: after choosing X, every later action says '...'"
    std::set<std::string> walked;     // window kinds walked (WindowKind)
    int choices = 0;                  // choices made
};

// Walks the choices of window, once per kind of window and page; host records what the program said
// outside message boxes.
void WalkChoices(QWidget* window, const std::string& where, const CScriptedHost& host, SChoiceWalkFindings& findings);
