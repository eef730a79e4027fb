#pragma once
// Where windows go: a window that opens beside another one, and the rule every new window keeps as it
// first shows.
class QWidget;

// Places window (shown, so that its frame is known) beside anchor: its top-left corner at anchor's
// top-right corner; when the screen has no room there, its right edge at anchor's left edge; when
// neither fits but the two side by side fit the screen's width, anchor moves left until window fits
// at its right; otherwise window goes as near to the first place as the screen allows.
void PlaceWindowBeside(QWidget* window, QWidget* anchor);

// Where a top-level window goes as it first shows, after its own placement and before the platform
// maps it, so that the main window's menus stay within reach and windows opened one after another
// do not hide each other:
//  - a window whose frame would cover the menu bar of a main window (a QMainWindow) moves down to
//    just below it; one too tall for the screen there is made shorter, not below its minimum height,
//    and otherwise keeps its bottom at the screen's;
//  - a window whose top-left corner falls on that of another open window moves on, right and down, by
//    a title bar's height, as far as the screen has room.
//  Before the window manager has framed the window, its frame is taken to be the one the manager
//  gave the windows it has framed.
void PlaceNewWindow(QWidget* window);

// The width window needs for a window manager's title bar to show its title whole beside the bar's
// buttons; 0 where no manager frames windows (no title bar to fit).
int TitleBarWidth(const QWidget* window);
// Widens window to that width, as far as the screen and the window's own maximum allow.
void FitTitleBar(QWidget* window);
