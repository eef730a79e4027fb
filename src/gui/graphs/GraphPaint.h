#pragma once
// Drawing helpers shared by the graph windows: colours and pens from the stored colour words and
// pen styles, the graph fonts, texts anchored at a point as the graphs place them, line segments
// clipped before they reach the painter, and the test whether a painter records a picture (an
// exported vector file) rather than pixels.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>

#include "platform/GdiTypes.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"
#include "platform/Geometry.h"
#include "platform/GdiTypes.h"

class QPainter;

// Pen styles as stored with cursors and curves.
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6 };

QColor GraphColour(COLORREF c);
// A pen of style, width (0 is one pixel) and colour; square caps and miter joins, as line ends of
// the graphs meet exactly at their points.
QPen GraphPen(int style, int width, COLORREF colour);

// The 8-point face of the edits, labels and top caption, and the bold italic 12-point caption face.
QFont GraphFont();
QFont GraphCaptionFont();

// True when the painter records a picture for an export (a vector file or the clipboard's vector
// picture) rather than drawing pixels on the screen or into an image. Exports draw the limit
// values as text, since the edit boxes that show them on screen are not part of the picture.
bool IsMetafileDC(const QPainter& dc);

// Texts anchored at a point (the point is the named corner or edge of the text).
void GraphTextLeftTop(QPainter& dc, int x, int y, const QString& s);
void GraphTextRightTop(QPainter& dc, int x, int y, const QString& s);
void GraphTextCentreTop(QPainter& dc, int x, int y, const QString& s);
void GraphTextRightBottom(QPainter& dc, int x, int y, const QString& s);
void GraphTextLeftBottom(QPainter& dc, int x, int y, const QString& s);

// Clips the segment a-b (pixels, possibly far outside) to r grown by margin; false when nothing is
// left. The painter only ever sees coordinates near the plot.
bool ClipGraphSegment(double& ax, double& ay, double& bx, double& by, const CRect& r, int margin);

// QRect of a CRect (right and bottom exclusive).
inline QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
