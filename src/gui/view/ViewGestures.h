#pragma once
// The mouse gestures of the main trace view, one small class each (kit/MouseGesture.h gives the
// four steps: Press, Drag, Release, Cancel).
//
// A press in mouse mode 0 goes to the gestures of ViewPressOrder() in turn until one takes it: the
// cursor lines, the slider's edges and thumb, the time axis, a trace, a marker, an annotation, the
// scale bars, an event or its channel's line, and last the empty data area (pan). The drags of mode 0
// are modal (they run their own loop from the press to the release); the expand drag and the slider
// edges are the numbered modes 17 to 19 and hold the mouse until the release; the cursor lines hold
// it through their own drag states.
//
// A new mouse mode (the event, marker and annotation commands): derive from CViewGesture, return
// the mode's number from Mode(), act in Press (Done ends the mode, Held keeps it), show the cursor
// in Drag (a mode gets the moves before its press too), and arm it from the command with
// CSkelmora::BeginMouseMode(std::make_shared<CMyMode>(view), prompt). Esc and the right button call
// Cancel and end it. A new thing to press on in mode 0: a gesture whose Press returns Missed when
// the point is not on it, added at its place in ViewPressOrder().
#include <memory>
#include <vector>

#include "kit/MouseGesture.h"

class CSkelmora;

// A gesture of the main trace view; Mode() gives the number of the mouse mode it stands for
// (m_MouseMode's number), 0 for the drags of mode 0.
class CViewGesture : public CMouseGesture {
public:
    explicit CViewGesture(CSkelmora& view) : m_View(view) {}

protected:
    CSkelmora& m_View;
};

// A modal drag of mode 0 in the view: a rectangle moved within the data area.
class CViewRectDrag : public CRectDragGesture {
public:
    explicit CViewRectDrag(CSkelmora& view) : m_View(view) {}

protected:
    CSkelmora& m_View;
};

// The gestures a press in mode 0 is offered to, in the order of the hit tests.
using ViewGestureFactory = std::unique_ptr<CMouseGesture> (*)(CSkelmora& view);
const std::vector<ViewGestureFactory>& ViewPressOrder();

// ---- Mode 0 --------------------------------------------------------------------------------------

// The cursor lines: a press on a line or a label starts its drag (held until the release); a press
// in a pending add or delete mode of the lines adds or deletes a line.
class CCursorLineDrag : public CViewGesture {
public:
    using CViewGesture::CViewGesture;
    EGesture Press(const CPoint& p) override;
    void Drag(const CPoint& p) override;
    EGesture Release(const CPoint& p) override;
    // The rubber line of a dragged line, the frame of a dragged label.
    void Paint(QPainter& dc) const override;

private:
    bool m_bHeld = false;
};

// The slider's thumb: dragged sideways, the window keeps its width.
class CSliderThumbDrag : public CViewRectDrag {
public:
    using CViewRectDrag::CViewRectDrag;
    EGesture Press(const CPoint& p) override;
    // The drag of the thumb as last drawn, grabbed at p (wherever in it), kept between the data
    // area's left and right edges; the window starts where the thumb's left edge is dropped.
    void Move(const CPoint& p);

protected:
    void Dropped() override;
};

// A trace: dragged up or down, its axis (and every trace on it) follows.
class CTraceDrag : public CViewRectDrag {
public:
    using CViewRectDrag::CViewRectDrag;
    EGesture Press(const CPoint& p) override;

protected:
    void Dropped() override;

private:
    int m_Trace = -1;
    int m_y0 = 0;
};

// A marker: dragged along the time axis within the window.
class CMarkerDrag : public CViewRectDrag {
public:
    using CViewRectDrag::CViewRectDrag;
    EGesture Press(const CPoint& p) override;

protected:
    void Dropped() override;

private:
    int m_Marker = -1;
    int m_x0 = 0;
};

// An annotation: its text dragged freely; its time and value follow (also when it did not move).
class CAnnotationDrag : public CViewRectDrag {
public:
    using CViewRectDrag::CViewRectDrag;
    EGesture Press(const CPoint& p) override;

protected:
    void Dropped() override;

private:
    int m_Trace = -1;
    int m_Index = -1;
    CPoint m_Grab;
};

// A scale bar (the horizontal one, or vertical bar m_Bar): dropped at new fractions of the area.
class CScaleBarDrag : public CViewRectDrag {
public:
    CScaleBarDrag(CSkelmora& view, bool vertical) : CViewRectDrag(view), m_bVertical(vertical) {}
    EGesture Press(const CPoint& p) override;

protected:
    void Dropped() override;

private:
    bool m_bVertical;
    int m_Bar = -1;
};

// An event goes to the single-event editor when it is open; otherwise the press drags its channel's
// line, as a press on the line itself does.
class CEventChanLineDrag : public CViewRectDrag {
public:
    using CViewRectDrag::CViewRectDrag;
    EGesture Press(const CPoint& p) override;

protected:
    void Dropped() override;

private:
    int m_Chan = -1;
    int m_Line = 0;
};

// Empty data area: the window pans with the pointer.
class CPanDrag : public CViewRectDrag {
public:
    using CViewRectDrag::CViewRectDrag;
    EGesture Press(const CPoint& p) override;
    // The pan of PanScreen: from (x, y), whatever lies there. Its result is UpdateTimeRange's.
    bool Pan(const CPoint& p);

protected:
    void Dropped() override;

private:
    int m_x0 = 0;
    bool m_bResult = false;
};

// ---- Modes 17 to 19: drags that hold the mouse from the press to the release --------------------

// Mode 17: a drag on the time axis expands or compresses the window.
class CExpandDrag : public CViewGesture {
public:
    using CViewGesture::CViewGesture;
    int Mode() const override { return 17; }
    EGesture Press(const CPoint& p) override;
    void Drag(const CPoint& p) override;
    EGesture Release(const CPoint& p) override;

private:
    bool m_bStarted = false;
    int m_ExpandDragStartX = 0;
    CRect m_Clip;       // the pointer is kept here (clamped in software)
};

// Modes 18 and 19: the start or the end edge of the slider's thumb moves the window's start or end.
class CSliderEdgeDrag : public CViewGesture {
public:
    using CViewGesture::CViewGesture;
    int Mode() const override { return m_bEnd ? 19 : 18; }
    EGesture Press(const CPoint& p) override;
    void Drag(const CPoint& p) override;
    EGesture Release(const CPoint& p) override;

private:
    bool m_bStarted = false;
    bool m_bEnd = false;
    CRect m_Clip;
};

// ---- Modes armed by commands ---------------------------------------------------------------------

// Modes 8 (delete) and 9 (edit): the next press acts on the marker under it; the mode ends at the press.
class CMarkerPickMode : public CViewGesture {
public:
    CMarkerPickMode(CSkelmora& view, bool edit) : CViewGesture(view), m_bEdit(edit) {}
    int Mode() const override { return m_bEdit ? 9 : 8; }
    EGesture Press(const CPoint& p) override;
    void Drag(const CPoint& p) override;
    EGesture Release(const CPoint&) override { return EGesture::Missed; }

private:
    bool m_bEdit;
};

// Modes 10 (delete) and 11 (edit): the same for the annotation under the press.
class CAnnotationPickMode : public CViewGesture {
public:
    CAnnotationPickMode(CSkelmora& view, bool edit) : CViewGesture(view), m_bEdit(edit) {}
    int Mode() const override { return m_bEdit ? 11 : 10; }
    EGesture Press(const CPoint& p) override;
    void Drag(const CPoint& p) override;
    EGesture Release(const CPoint&) override { return EGesture::Missed; }

private:
    bool m_bEdit;
};
