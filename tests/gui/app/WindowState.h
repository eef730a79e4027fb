#pragma once
// What a window shows, read control by control, for the tables that hold a window to itself (opened
// fresh, or its recording saved and opened again): every control's text and enabled state, every
// list, and what its graphs drew at their last paint; and the settings a user makes in it.
#include <QString>
#include <map>
#include <set>
#include <string>

class CDataDoc;
class QWidget;
struct SDrawnRecord;

namespace window_state {

// What a window shows, control by control ("where in the window" -> "what it shows"), and the settings
// a user makes in it (the value of each box, check box, choice and list of choices that takes one).
struct SState {
    std::map<std::string, std::string> shown;
    std::map<std::string, QString> settings;
    std::set<std::string> logs;               // multi-line text boxes, which a window appends to (a measurement log)
    std::string reference = "opened fresh";   // for a reference state: how the window was opened
    bool empty() const { return shown.empty(); }
};

// A control's place in its window: the classes and names of it and its parents (an unnamed one, or one
// that shares its name, by its index among its parent's children of its class and name), the same in
// two windows of one class built alike.
std::string Place(const QWidget* w, const QWidget* window);
// A number as the tables list it (nine significant figures).
QString Number(double v);
// What a graph drew at its last paint: its axes with their limits and label texts, its lines and
// series, and whether it drew from the active recording.
std::string Drawn(const SDrawnRecord& r, const CDataDoc* active);
// The setting a control holds, as the user makes it: "text:" the channel or trace a channel or trace
// box names, "check:" 1 or 0, "choice:" the text chosen; null for a control that holds none.
QString SettingOf(const QWidget* w);
// Makes the setting in control w as a user makes it: types the text over the box's and leaves it
// (Tab), clicks the check box or choice, chooses the item.
void MakeSetting(QWidget* w, const QString& setting);
// Everything the window shows, drawn again first as the screen would draw it.
SState StateOf(QWidget* window, const CDataDoc* active);
// A text cut to 160 characters for a failure line.
std::string Short(const std::string& text);

}   // namespace window_state
