/*
 * Cycles the keyboard focus through the start edit, the duration edit and the axes that exist, in
 * either direction, and copies a window's axis ranges into a main view.
 */
#include "scopes/ScopeAxes.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "view/Skelmora.h"
#include "view/VertAxis.h"

void MoveScopeTab(std::span<CVertAxis* const> axes, QWidget* start, int startId, QWidget* duration, int durationId,
                  int firstAxisId, int backwards, int id)
{
    std::vector<int> present;
    for (int a = 0; a < int(axes.size()); ++a)
        if (axes[std::size_t(a)]) present.push_back(a);
    const int from = id >= firstAxisId ? id - firstAxisId : -1;
    if (!backwards) {
        if (id == startId) {
            duration->setFocus();
            return;
        }
        // From the duration edit to the first axis, from an axis to the next one, then round.
        auto next = id == durationId ? present.begin() : std::upper_bound(present.begin(), present.end(), from);
        if (next != present.end())
            axes[std::size_t(*next)]->SetFocusMax();
        else
            start->setFocus();
        return;
    }
    if (id == durationId) {
        start->setFocus();
        return;
    }
    // Going back from start counts as coming from beyond the last axis.
    auto prev = id == startId ? present.end() : std::lower_bound(present.begin(), present.end(), from);
    if (prev != present.begin())
        axes[std::size_t(*std::prev(prev))]->SetFocusMin();
    else
        duration->setFocus();
}

void GiveScopeAxesToView(std::span<CVertAxis* const> axes, CSkelmora& view)
{
    for (int a = 0; a < int(axes.size()); ++a) {
        const CVertAxis* mine = axes[std::size_t(a)];
        CVertAxis* theirs = view.GetAxis(a);
        // Axes are paired by index, and a pair lacking either side is skipped.
        if (!mine || !theirs) continue;
        theirs->m_Max = mine->m_Max;
        theirs->m_Min = mine->m_Min;
        theirs->UpdateData(false);
    }
    view.ChangedVertDisp();
}
