#pragma once
// CTextPlacer: keeps the texts of one picture from being drawn over one another. Each text asks for
// a box; when that box meets one already taken it moves down (then up) by its own height, a few
// rows at most, staying within its bounds; when no row is free it is left out.
#include <optional>
#include <vector>

#include "platform/Geometry.h"

class CTextPlacer {
public:
    // A box nothing else may cover (a trace label, a cursor label).
    void Reserve(const CRect& box) { m_Taken.push_back(box); }
    // The first free box among wanted and wanted moved by 1..rows of its height down, then up, that
    // lies within bounds vertically; it is taken. Empty when none is free.
    std::optional<CRect> Place(const CRect& wanted, const CRect& bounds, int rows = 4);
    bool IsFree(const CRect& box) const;
    void Clear() { m_Taken.clear(); }

private:
    std::vector<CRect> m_Taken;
};

// Boxes meet when they share at least one pixel (right and bottom are exclusive).
inline bool BoxesMeet(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
