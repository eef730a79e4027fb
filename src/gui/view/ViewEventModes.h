#pragma once
// The event-editing mouse modes of the trace view: the press, moves and release of the modes the
// Event edit commands arm. Modes 1 (merge), 4 (insert box), 20 (group delete) and 21 (group move)
// draw a band from the press to the release; 5 and 6 insert a fixed-width event at each click (from
// it, or centred on it); 3 deletes, 12 tags and 13 untags the event clicked; 2 deletes the channel
// whose line is clicked. The edits are core's (view/ViewEventEdits.h).
#include "view/ViewGestures.h"

class CEventEditMode : public CViewGesture {
public:
    enum : int {
        kMerge = 1, kDelChannel = 2, kDelEvent = 3, kInsertBox = 4, kInsertStart = 5, kInsertMid = 6,
        kAddTag = 12, kDelTag = 13, kGroupDelete = 20, kGroupMove = 21,
    };
    CEventEditMode(CSkelmora& view, int mode) : CViewGesture(view), m_Mode(mode) {}

    int Mode() const override { return m_Mode; }
    EGesture Press(const CPoint& p) override;
    void Drag(const CPoint& p) override;
    EGesture Release(const CPoint& p) override;
    void Cancel() override;
    void Paint(QPainter& dc) const override;

    bool IsBandMode() const;
    // The band being drawn (normalised; left -1 when none).
    const CRect& Band() const { return m_rRubberBand; }

    // The prompt of each mode.
    static const char* Prompt(int mode);

private:
    int m_Mode;
    CPoint m_RubberBandOrigin;
    CRect m_rRubberBand{-1, 0, -1, 0};
};
