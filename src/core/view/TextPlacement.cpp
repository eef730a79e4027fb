/*
 * Finds a free box for a text by trying rows around the wanted one, and remembers each box it
 * hands out so that later texts avoid it.
 */
#include "view/TextPlacement.h"

bool CTextPlacer::IsFree(const CRect& box) const
{
    for (const CRect& t : m_Taken)
        if (BoxesMeet(t, box)) return false;
    return true;
}

std::optional<CRect> CTextPlacer::Place(const CRect& wanted, const CRect& bounds, int rows)
{
    const int h = wanted.Height();
    const auto fits = [&](const CRect& r) { return r.top >= bounds.top && r.bottom <= bounds.bottom && IsFree(r); };
    // The wanted row, then the rows below it, then those above.
    for (int k = 0; k <= 2 * rows; ++k) {
        // With rows = 4, k = 0..4 gives shifts 0..4 and k = 5..8 gives -1..-4.
        const int shift = k <= rows ? k : rows - k;
        const CRect r(wanted.left, wanted.top + shift * h, wanted.right, wanted.bottom + shift * h);
        if (h > 0 && fits(r)) {
            m_Taken.push_back(r);
            return r;
        }
        if (h <= 0) break;
    }
    return std::nullopt;
}
