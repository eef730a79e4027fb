#pragma once
// Where a window that opens beside another one goes, so that the whole of it stays on the screen.
class QWidget;

// Places window (shown, so that its frame is known) beside anchor: its top-left corner at anchor's
// top-right corner; when the screen has no room there, its right edge at anchor's left edge; when
// neither fits but the two side by side fit the screen's width, anchor moves left until window fits
// at its right; otherwise window goes as near to the first place as the screen allows.
void PlaceWindowBeside(QWidget* window, QWidget* anchor);
