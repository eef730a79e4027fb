#pragma once
// Drags run as functions: moving a rectangle within bounds, and waiting for one click.
#include "platform/Geometry.h"

class QWidget;

// Moves rect with the mouse, starting from point (the mouse position on the rectangle); the
// rectangle cannot leave bounds (client coordinates; empty: the window). direction 0: vertically
// only, 1: horizontally only, 2: both. cursorId 0 takes the resize cursor of the direction.
// point and rect are updated in place; a cancel puts both back.
void TrackRectDrag(QWidget* window, CPoint& point, CRect& rect, const CRect& bounds, int cursorId, int direction);
// Waits for one left click inside bounds and stores it in point: true; Escape or the right button: false.
bool TrackClickPoint(QWidget* window, CPoint& point, const CRect& bounds, int cursorId);
