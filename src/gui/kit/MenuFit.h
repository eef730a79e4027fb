#pragma once
// Long menus of a menu bar stay one column below the bar: when a menu's rows would run past the
// bottom of the screen (a File menu with its document commands and ten recent files on an 800-pixel
// screen), its rows are made shorter, down to the height of their text, each time it opens, so that
// it neither wraps into a second column nor covers the bar. A menu that fits keeps its rows.
class QMenu;
class QMenuBar;

void FitMenuBelowBar(QMenu* menu, QMenuBar* bar);
