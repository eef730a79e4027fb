#pragma once
// CDatumLabels: the movable text labels of one cursor line. A vertical line has 130 labels
// ([0] its number, [1] its time, [2 + t] the value of trace t) and 129 texts ([0] the time,
// [1 + t] the value of trace t); a horizontal line has 129 labels ([0] its number, [1 + t] the value
// on axis t) and 129 texts ([t] the value on axis t). A label's rectangle is where its text was last
// drawn; before the first drawing only the coordinate the user controls is set (the top of a
// vertical line's label, the left of a horizontal line's label) and the rectangle is empty.
#include <array>
#include <string>

#include "platform/Geometry.h"

class CDatumLabels {
public:
    static constexpr int kMaxLabels = 130;
    static constexpr int kVertLabels = 130;
    static constexpr int kHorzLabels = 129;

    explicit CDatumLabels(int count = kVertLabels) : m_Count(count) {}

    int GetCount() const { return m_Count; }
    // Index of the first label whose rectangle holds p (left <= x < right, top <= y < bottom), or -1.
    int HitLabel(const CPoint& p) const
    {
        for (int i = 0; i < m_Count; ++i) {
            const CRect& r = m_Rects[std::size_t(i)];
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                return i;
        }
        return -1;
    }

    std::array<CRect, kMaxLabels> m_Rects{};
    std::array<std::string, kMaxLabels> m_Texts{};
    CPoint m_DragOffset;   // pointer minus the dragged label's top-left corner
    int m_DragLabel = -1;
    CRect m_DragFrame;     // the focus frame shown while a label is dragged

private:
    int m_Count;
};
