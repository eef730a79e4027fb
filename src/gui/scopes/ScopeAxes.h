#pragma once
// What the sweep windows (the scope window and the recording scope) do alike with the copies of the
// view's vertical axes they keep by axis slot: Tab among their two edits and the axes, and a range the
// user set on one of the copies given back to the view.
#include <span>

class CSkelmora;
class CVertAxis;
class QWidget;

// Tab (backwards: Shift held) passed on by the control of id: start edit -> duration edit -> the
// maximum box of the first axis -> (the axis goes to its minimum box itself) -> the maximum box of the
// next axis ... -> start edit; backwards: duration edit -> start edit -> the minimum box of the last
// axis ... -> the minimum box of the first -> duration edit. An axis's id is firstAxisId + its slot.
void MoveScopeTab(std::span<CVertAxis* const> axes, QWidget* start, int startId, QWidget* duration, int durationId,
                  int firstAxisId, int backwards, int id);

// Every copy's range goes into the view's axis of the same slot; then the view redraws through
// CSkelmora::ChangedVertDisp (which brings the ranges back to the window).
void GiveScopeAxesToView(std::span<CVertAxis* const> axes, CSkelmora& view);
