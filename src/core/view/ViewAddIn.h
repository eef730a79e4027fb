#pragma once
// CViewAddIn: the base of add-ins that live in a trace view rather than in its document (the
// cursor lines). It keeps the interaction state, the area the add-in works in and the last position
// of a drag; IAddInView is what it asks of the view it lives in. Positions are client pixels.
#include <string>

#include "platform/Geometry.h"

class CArchive;

// What an add-in asks of its view. The gui's trace view implements it; tests use a recording fake.
class IAddInView {
public:
    virtual ~IAddInView() = default;
    // Shows the up-arrow cursor, takes the mouse and keeps the pointer inside clip (client pixels).
    virtual void BeginCapture(const CRect& clip) = 0;
    // Releases the mouse and the confinement.
    virtual void EndCapture() = 0;
    virtual void SetUpArrowCursor() = 0;
    // Repaint requests (client pixels); UpdateWindow paints what is pending at once.
    virtual void InvalidateRect(const CRect& r) = 0;
    virtual void UpdateWindow() {}
    // Pane 1 of the status bar.
    virtual void SetStatusText(const std::string& text) = 0;
    // Queued notices to the view: a vertical line was added or deleted (ADD_VERT_CUR, DEL_VERT_CUR).
    virtual void PostAddVertCursor() = 0;
    virtual void PostDelVertCursor() = 0;
};

class CViewAddIn {
public:
    CViewAddIn() = default;
    virtual ~CViewAddIn() = default;
    CViewAddIn(const CViewAddIn&) = delete;
    CViewAddIn& operator=(const CViewAddIn&) = delete;

    // Stores nothing of its own.
    virtual void Serialize(CArchive& ar);

    int GetState() const { return m_State; }
    const CRect& GetArea() const { return m_Area; }
    void SetArea(const CRect& area) { m_Area = area; }
    // The rubber line's position while a line is dragged.
    const CPoint& GetLastDrawn() const { return m_LastDrawn; }

protected:
    // Capture for the view, confined to the area (the view's client rectangle when the area is empty;
    // the view maps an empty clip to its client rectangle).
    void BeginCapture(IAddInView& view);
    // State 0, capture and confinement released.
    void EndCapture(IAddInView& view);

    int m_State = 0;
    CRect m_Area;
    CPoint m_LastDrawn;
};
