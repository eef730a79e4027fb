#include "view/DatumLines.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/Globals.h"
#include "platform/Archive.h"
#include "platform/Host.h"

namespace {

std::uint16_t ToWord(int v)
{
    return std::uint16_t(std::clamp(v, 0, 0xFFFF));
}

// A label rectangle that is empty but carries the coordinate the user controls.
CRect EmptyAtTop(int top)
{
    return CRect(0, top, 0, top);
}

CRect EmptyAtLeft(int left)
{
    return CRect(left, 0, left, 0);
}

const char* const kOffScreenText = "not moving cursor, because going off screen";

}   // namespace

// ---------------------------------------------------------------------------------------------------
// Archive
// ---------------------------------------------------------------------------------------------------

void CDatumLines::Serialize(CArchive& ar)
{
    auto store = [&ar](const std::vector<std::uint16_t>& v) {
        ar.WriteCount(v.size());
        for (std::uint16_t w : v)
            ar << w;
    };
    auto load = [&ar]() {
        const std::uint64_t n = ar.ReadCount(sizeof(std::uint16_t));
        std::vector<std::uint16_t> v(static_cast<std::size_t>(n));
        for (auto& w : v)
            ar >> w;
        return v;
    };
    if (ar.IsStoring()) {
        store(m_Vert);
        store(m_Horz);
        return;
    }
    std::vector<std::uint16_t> vert = load();
    std::vector<std::uint16_t> horz = load();
    m_Vert = std::move(vert);
    m_Horz = std::move(horz);
    m_VertLabels.assign(m_Vert.size(), CDatumLabels(CDatumLabels::kVertLabels));
    m_HorzLabels.assign(m_Horz.size(), CDatumLabels(CDatumLabels::kHorzLabels));
    m_State = kIdle;
    m_DragIndex = -1;
}

// ---------------------------------------------------------------------------------------------------
// Label layout and drawing
// ---------------------------------------------------------------------------------------------------

void CDatumLines::LayoutVertLabels(CDatumLabels& labels, IDatumLinesView& view) const
{
    labels.m_Rects.fill(CRect());
    labels.m_Rects[0] = EmptyAtTop(m_Area.top);
    labels.m_Rects[1] = EmptyAtTop(m_Area.top + 18);
    const int traces = std::clamp(view.GetNumTraces(), 0, CDatumLabels::kVertLabels - 2);
    int visible = 0;
    for (int t = 0; t < traces; ++t)
        visible += view.IsTraceVisible(t) ? 1 : 0;
    if (visible == 0)
        return;
    const int step = std::min(18, view.GetClientHeight() / visible);
    int k = 0;
    for (int t = 0; t < traces; ++t)
        if (view.IsTraceVisible(t))
            labels.m_Rects[std::size_t(2 + t)] = EmptyAtTop(50 + step * k++);
}

void CDatumLines::LayoutHorzLabels(CDatumLabels& labels, IDatumLinesView& view) const
{
    labels.m_Rects.fill(CRect());
    labels.m_Rects[0] = EmptyAtLeft(m_Area.left);
    const int traces = std::clamp(view.GetNumTraces(), 0, CDatumLabels::kHorzLabels - 1);
    int visible = 0;
    for (int t = 0; t < traces; ++t)
        visible += view.IsTraceVisible(t) ? 1 : 0;
    if (visible == 0)
        return;
    const int step = std::min(100, view.GetClientWidth() / visible);
    int k = 0;
    for (int t = 0; t < traces; ++t)
        if (view.IsTraceVisible(t))
            labels.m_Rects[std::size_t(1 + t)] = EmptyAtLeft(m_Area.left + 50 + step * k++);
}

void CDatumLines::ResetLabelPositions(const CRect& area, IDatumLinesView& view)
{
    m_Area = area;
    for (auto& labels : m_VertLabels)
        LayoutVertLabels(labels, view);
    for (auto& labels : m_HorzLabels)
        LayoutHorzLabels(labels, view);
}

namespace {

bool Overlap(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool OverlapsAny(const std::vector<CRect>& block, const std::vector<CRect>& taken)
{
    for (const CRect& r : block)
        for (const CRect& t : taken)
            if (Overlap(r, t)) return true;
    return false;
}

void Shift(std::vector<CRect>& block, int dx, int dy)
{
    for (CRect& r : block) r = CRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// Whether the block can move by (dx, dy) with no text's top below maxTop nor its left beyond
// maxLeft: a block moved aside stays where its texts are drawn, so that the next drawing, which
// holds them to those limits, does not pile them on one spot.
bool CanShift(const std::vector<CRect>& block, int dx, int dy, int maxTop, int maxLeft)
{
    for (const CRect& r : block)
        if (r.top + dy > maxTop || r.left + dx > maxLeft) return false;
    return true;
}

}   // namespace

CDatumLines::cDrawing CDatumLines::DrawInArea(const CRect& area, IDatumLinesView& view)
{
    m_Area = area;
    cDrawing out;
    out.area = area;
    m_LabelStripWidth = 10;
    const int traces = std::clamp(view.GetNumTraces(), 0, CDatumLabels::kHorzLabels - 1);
    // Every line's read-outs form a block; a block never lies over another line's block (two
    // cursors close together would make both unreadable): it goes to the other side of its line,
    // and where both sides are taken, down (or, for a horizontal line, beside) until it is clear.
    std::vector<CRect> taken;
    struct SPlaced {
        int label;
        std::string text;
    };

    // A vertical line's texts sit right of it (left of it when the right is taken); only their tops
    // are the user's, and never lower than 15 pixels above the area's bottom. The lines are placed
    // from the right, so that of two lines close together the left one's texts go to its left.
    std::vector<std::vector<SPlaced>> vertTexts(m_Vert.size());
    std::vector<std::vector<CRect>> vertBlocks(m_Vert.size());
    std::vector<std::size_t> order(m_Vert.size());
    for (std::size_t i = 0; i < m_Vert.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return m_Vert[a] > m_Vert[b]; });
    for (const std::size_t i : order) {
        const int x = m_Vert[i];
        CDatumLabels& labels = m_VertLabels[i];
        std::vector<SPlaced>& texts = vertTexts[i];
        if (m_ShowIDs) texts.push_back({0, StrFormat("V:%d", int(i) + 1)});
        if (m_ShowTimes) {
            labels.m_Texts[0] = StrFormat("%.2lf ms", view.GetTimeAtX(x));
            texts.push_back({1, labels.m_Texts[0]});
        }
        if (m_ShowValues) {
            const double time = view.GetTimeAtX(x);
            for (int t = 0; t < traces && t + 2 < CDatumLabels::kVertLabels; ++t) {
                if (!view.IsTraceVisible(t))
                    continue;
                labels.m_Texts[std::size_t(t + 1)] =
                    StrFormat("%d: %.4f", t + 1, double(view.GetTraceValueAtTime(t, time)));
                texts.push_back({2 + t, labels.m_Texts[std::size_t(t + 1)]});
            }
        }
        std::vector<CRect> block, left;
        for (const SPlaced& p : texts) {
            const cTextExtent ext = view.MeasureText(p.text);
            const int top = std::min(labels.m_Rects[std::size_t(p.label)].top, area.bottom - 15);
            block.emplace_back(x + 3, top, x + 3 + ext.cx, top + ext.cy);
            left.emplace_back(x - 3 - ext.cx, top, x - 3, top + ext.cy);
            m_LabelStripWidth = std::max(m_LabelStripWidth, ext.cx + 3);
        }
        if (OverlapsAny(block, taken)) {
            bool leftFits = true;
            for (const CRect& r : left) leftFits = leftFits && r.left >= area.left;
            if (leftFits && !OverlapsAny(left, taken)) {
                block = left;
            } else {
                for (int k = 0;
                     k < 200 && OverlapsAny(block, taken) && CanShift(block, 0, 4, area.bottom - 15, INT_MAX); ++k)
                    Shift(block, 0, 4);
            }
        }
        taken.insert(taken.end(), block.begin(), block.end());
        vertBlocks[i] = std::move(block);
    }
    for (std::size_t i = 0; i < m_Vert.size(); ++i) {
        for (std::size_t k = 0; k < vertTexts[i].size(); ++k) {
            m_VertLabels[i].m_Rects[std::size_t(vertTexts[i][k].label)] = vertBlocks[i][k];
            out.texts.push_back({vertTexts[i][k].text, vertBlocks[i][k]});
        }
        out.vertX.push_back(m_Vert[i]);
    }

    // A horizontal line's texts sit on it (under it when above is taken); only their lefts are the
    // user's, and never further right than 40 pixels left of the area's right edge.
    for (std::size_t j = 0; j < m_Horz.size(); ++j) {
        const int y = m_Horz[j];
        CDatumLabels& labels = m_HorzLabels[j];
        std::vector<SPlaced> texts;
        if (m_ShowIDs) texts.push_back({0, StrFormat("H:%d", int(j) + 1)});
        if (m_ShowValues) {
            for (int p = 0; p < traces; ++p) {
                if (!view.IsAxisVisible(p))
                    continue;
                labels.m_Texts[std::size_t(p)] =
                    StrFormat("%s: %.1lf", view.GetTraceName(p).c_str(), view.PixelToAxisValue(p, y));
                texts.push_back({1 + p, labels.m_Texts[std::size_t(p)]});
            }
        }
        std::vector<CRect> block, below;
        for (const SPlaced& p : texts) {
            const cTextExtent ext = view.MeasureText(p.text);
            const int left = std::min(labels.m_Rects[std::size_t(p.label)].left, area.right - 40);
            block.emplace_back(left, y - ext.cy, left + ext.cx, y);
            below.emplace_back(left, y + 1, left + ext.cx, y + 1 + ext.cy);
        }
        if (OverlapsAny(block, taken)) {
            if (!OverlapsAny(below, taken)) {
                block = below;
            } else {
                for (int k = 0; k < 200 && OverlapsAny(block, taken) && CanShift(block, 8, 0, INT_MAX, area.right - 40);
                     ++k)
                    Shift(block, 8, 0);
            }
        }
        for (std::size_t k = 0; k < texts.size(); ++k) {
            labels.m_Rects[std::size_t(texts[k].label)] = block[k];
            out.texts.push_back({texts[k].text, block[k]});
        }
        taken.insert(taken.end(), block.begin(), block.end());
        out.horzY.push_back(y);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Modes
// ---------------------------------------------------------------------------------------------------

void CDatumLines::StartMode(IDatumLinesView& view, int state)
{
    m_State = state;
    BeginCapture(view);
}

bool CDatumLines::CancelPending(IDatumLinesView& view)
{
    switch (m_State) {
    case kAddVert: case kDelVert: case kAddHorz: case kDelHorz: case kMultiAddVert: case kMultiAddHorz:
        EndCapture(view);
        view.SetStatusText("");
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Adding and deleting
// ---------------------------------------------------------------------------------------------------

void CDatumLines::AddVertLine(IDatumLinesView& view, int x)
{
    m_Vert.push_back(ToWord(x));
    m_VertLabels.emplace_back(CDatumLabels::kVertLabels);
    LayoutVertLabels(m_VertLabels.back(), view);
    view.InvalidateRect(m_Area);
    view.PostAddVertCursor();
}

void CDatumLines::AddHorzLine(IDatumLinesView& view, int y)
{
    m_Horz.push_back(ToWord(y));
    m_HorzLabels.emplace_back(CDatumLabels::kHorzLabels);
    LayoutHorzLabels(m_HorzLabels.back(), view);
    view.InvalidateRect(m_Area);
}

void CDatumLines::EraseVert(int i)
{
    m_Vert.erase(m_Vert.begin() + i);
    m_VertLabels.erase(m_VertLabels.begin() + i);
}

void CDatumLines::EraseHorz(int i)
{
    m_Horz.erase(m_Horz.begin() + i);
    m_HorzLabels.erase(m_HorzLabels.begin() + i);
}

void CDatumLines::DeleteVertLine(int i, IDatumLinesView& view)
{
    const int x = GetVertLineX(i);
    view.InvalidateRect(CRect(x - 1, m_Area.top, x + m_LabelStripWidth, m_Area.bottom));
    EraseVert(i);
    view.PostDelVertCursor();
}

void CDatumLines::DeleteHorzLine(int i, IDatumLinesView& view)
{
    (void)GetHorzLineY(i);
    EraseHorz(i);
    view.InvalidateRect(m_Area);
}

void CDatumLines::DeleteAllVert(IDatumLinesView& view)
{
    m_Vert.clear();
    m_VertLabels.clear();
    view.InvalidateRect(CRect(0, 0, view.GetClientWidth(), view.GetClientHeight()));
}

void CDatumLines::DeleteAllHorz(IDatumLinesView& view)
{
    m_Horz.clear();
    m_HorzLabels.clear();
    view.InvalidateRect(CRect(0, 0, view.GetClientWidth(), view.GetClientHeight()));
}

void CDatumLines::DeleteAll(IDatumLinesView& view)
{
    DeleteAllVert(view);
    DeleteAllHorz(view);
}

// ---------------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------------

int CDatumLines::FindVertLine(int x, int y) const
{
    (void)y;
    for (std::size_t i = 0; i < m_Vert.size(); ++i)
        if (std::abs(int(m_Vert[i]) - x) < 2)
            return int(i);
    return -1;
}

int CDatumLines::FindHorzLine(int x, int y) const
{
    (void)x;
    for (std::size_t j = 0; j < m_Horz.size(); ++j)
        if (std::abs(int(m_Horz[j]) - y) < 2)
            return int(j);
    return -1;
}

int CDatumLines::GetVertLineX(int i) const
{
    if (!IsValidVertLine(i))
        throw CDatumIndexError();
    return m_Vert[std::size_t(i)];
}

int CDatumLines::GetHorzLineY(int i) const
{
    if (i < 0 || i >= GetNumHorzLines())
        throw CDatumIndexError();
    return m_Horz[std::size_t(i)];
}

const CDatumLabels& CDatumLines::GetVertLabels(int i) const
{
    (void)GetVertLineX(i);
    return m_VertLabels[std::size_t(i)];
}

const CDatumLabels& CDatumLines::GetHorzLabels(int i) const
{
    (void)GetHorzLineY(i);
    return m_HorzLabels[std::size_t(i)];
}

CRect CDatumLines::GetDragFrame() const
{
    if (m_State == kDragVertLabel && m_DragIndex >= 0 && m_DragIndex < GetNumVertLines())
        return m_VertLabels[std::size_t(m_DragIndex)].m_DragFrame;
    if (m_State == kDragHorzLabel && m_DragIndex >= 0 && m_DragIndex < GetNumHorzLines())
        return m_HorzLabels[std::size_t(m_DragIndex)].m_DragFrame;
    return CRect();
}

int CDatumLines::NearestVert(int x) const
{
    int best = -1;
    for (std::size_t i = 0; i < m_Vert.size(); ++i)
        if (best < 0 || std::abs(int(m_Vert[i]) - x) < std::abs(int(m_Vert[std::size_t(best)]) - x))
            best = int(i);
    return best;
}

int CDatumLines::NearestHorz(int y) const
{
    int best = -1;
    for (std::size_t j = 0; j < m_Horz.size(); ++j)
        if (best < 0 || std::abs(int(m_Horz[j]) - y) < std::abs(int(m_Horz[std::size_t(best)]) - y))
            best = int(j);
    return best;
}

bool CDatumLines::HitsAnyLabel(const CPoint& p) const
{
    for (const auto& labels : m_VertLabels)
        if (labels.HitLabel(p) >= 0)
            return true;
    for (const auto& labels : m_HorzLabels)
        if (labels.HitLabel(p) >= 0)
            return true;
    return false;
}

CDatumLabels& CDatumLines::LabelsOf(bool vert, int index)
{
    return vert ? m_VertLabels[std::size_t(index)] : m_HorzLabels[std::size_t(index)];
}

CRect CDatumLines::MovedLabel(const CRect& r, const CDatumLabels& labels, const CPoint& p, bool vert)
{
    // Only one coordinate is the user's: a vertical line's label moves up and down, a horizontal
    // line's label left and right.
    if (vert) {
        const int top = p.y - labels.m_DragOffset.y;
        return CRect(r.left, top, r.right, top + r.Height());
    }
    const int left = p.x - labels.m_DragOffset.x;
    return CRect(left, r.top, left + r.Width(), r.bottom);
}

CPoint CDatumLines::ClampToArea(int x, int y) const
{
    // The pointer is confined to the area while the lines hold the mouse.
    if (m_Area.Width() <= 0 || m_Area.Height() <= 0)
        return CPoint(x, y);
    return CPoint(std::clamp(x, m_Area.left, m_Area.right - 1), std::clamp(y, m_Area.top, m_Area.bottom - 1));
}

// ---------------------------------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------------------------------

void CDatumLines::GrabLine(IDatumLinesView& view, int state, int index, int pos, const CPoint& drawn)
{
    BeginCapture(view);
    m_State = state;
    m_DragIndex = index;
    m_DragStart = pos;
    m_LastDrawn = drawn;
    view.InvalidateRect(m_Area);
}

bool CDatumLines::GrabLabel(IDatumLinesView& view, int state, std::vector<CDatumLabels>& sets, const CPoint& p)
{
    for (std::size_t i = 0; i < sets.size(); ++i) {
        CDatumLabels& labels = sets[i];
        const int hit = labels.HitLabel(p);
        if (hit < 0)
            continue;
        BeginCapture(view);
        m_State = state;
        m_DragIndex = int(i);
        const CRect& r = labels.m_Rects[std::size_t(hit)];
        labels.m_DragLabel = hit;
        labels.m_DragOffset = CPoint(p.x - r.left, p.y - r.top);
        labels.m_DragFrame = r;
        view.InvalidateRect(r);
        return true;
    }
    return false;
}

bool CDatumLines::OnLButtonDown(IDatumLinesView& view, int x, int y)
{
    const CPoint p(x, y);
    switch (m_State) {
    case kIdle: {
        for (std::size_t i = 0; i < m_Vert.size(); ++i) {
            if (std::abs(int(m_Vert[i]) - x) <= HitMargin) {
                GrabLine(view, kDragVert, int(i), m_Vert[i], CPoint(m_Vert[i], y));
                return true;
            }
        }
        if (GrabLabel(view, kDragVertLabel, m_VertLabels, p))
            return true;
        for (std::size_t j = 0; j < m_Horz.size(); ++j) {
            if (std::abs(int(m_Horz[j]) - y) < 2) {
                GrabLine(view, kDragHorz, int(j), m_Horz[j], CPoint(x, m_Horz[j]));
                return true;
            }
        }
        return GrabLabel(view, kDragHorzLabel, m_HorzLabels, p);
    }
    case kAddVert:
        EndCapture(view);
        AddVertLine(view, x);
        view.SetStatusText("");
        return true;
    case kMultiAddVert:
        AddVertLine(view, x);
        return true;
    case kDelVert: {
        EndCapture(view);
        const int i = NearestVert(x);
        if (i >= 0)
            DeleteVertLine(i, view);
        view.SetStatusText("");
        return true;
    }
    case kAddHorz:
        EndCapture(view);
        AddHorzLine(view, y);
        view.SetStatusText("");
        return true;
    case kMultiAddHorz:
        AddHorzLine(view, y);
        return true;
    case kDelHorz: {
        EndCapture(view);
        const int j = NearestHorz(y);
        if (j >= 0)
            DeleteHorzLine(j, view);
        view.SetStatusText("");
        return true;
    }
    default:
        return false;
    }
}

bool CDatumLines::OnMouseMove(IDatumLinesView& view, int x, int y)
{
    const CPoint p = ClampToArea(x, y);
    switch (m_State) {
    case kDragVert:
        view.InvalidateRect(CRect(m_LastDrawn.x - 1, m_Area.top, m_LastDrawn.x + 2, m_Area.bottom));
        m_LastDrawn = p;
        view.InvalidateRect(CRect(p.x - 1, m_Area.top, p.x + 2, m_Area.bottom));
        return true;
    case kDragHorz:
        view.InvalidateRect(CRect(m_Area.left, m_LastDrawn.y - 1, m_Area.right, m_LastDrawn.y + 2));
        m_LastDrawn = p;
        view.InvalidateRect(CRect(m_Area.left, p.y - 1, m_Area.right, p.y + 2));
        return true;
    case kDragVertLabel:
    case kDragHorzLabel: {
        const bool vert = m_State == kDragVertLabel;
        CDatumLabels& labels = LabelsOf(vert, m_DragIndex);
        view.InvalidateRect(labels.m_DragFrame);
        labels.m_DragFrame = MovedLabel(labels.m_DragFrame, labels, p, vert);
        view.InvalidateRect(labels.m_DragFrame);
        return true;
    }
    default:
        if (FindVertLine(x, y) >= 0 || FindHorzLine(x, y) >= 0 || HitsAnyLabel(CPoint(x, y)))
            view.SetUpArrowCursor();
        return false;
    }
}

void CDatumLines::DropVertLine(IDatumLinesView& view, int x)
{
    const int i = m_DragIndex;
    const int old = m_DragStart;
    view.InvalidateRect(CRect(old - 10, m_Area.top, old + m_LabelStripWidth, m_Area.bottom));
    m_Vert[std::size_t(i)] = ToWord(x);
    view.InvalidateRect(CRect(x - 10, m_Area.top, x + m_LabelStripWidth, m_Area.bottom));
    view.UpdateWindow();
    if (!CursorsCoupled)
        return;

    // Coupled: the other lines follow by the same amount, judged on signed positions so that a line
    // taken past the left edge is never stored below 0.
    const int d = x - old;
    std::vector<int> pos(m_Vert.begin(), m_Vert.end());
    bool anyOut = false;
    for (std::size_t j = 0; j < pos.size(); ++j) {
        if (int(j) == i)
            continue;
        pos[j] += d;
        anyOut = anyOut || pos[j] > m_Area.right || pos[j] < m_Area.left;
    }
    if (anyOut) {
        const int choice = view.AskCoupledCursorError();
        std::vector<bool> keep(pos.size(), true);
        for (int j = int(pos.size()) - 1; j >= 0; --j) {
            int& v = pos[std::size_t(j)];
            const bool right = v > m_Area.right;
            const bool left = v < m_Area.left;
            switch (choice) {
            case 1:
                if (right)
                    v = m_Area.right - 1;
                else if (left)
                    v = m_Area.left;
                break;
            case 2:
                v -= d;
                break;
            case 3:
                if (right || left)
                    keep[std::size_t(j)] = false;
                break;
            default:
                if (right || left)
                    v -= d;
                break;
            }
        }
        for (int j = int(pos.size()) - 1; j >= 0; --j) {
            if (!keep[std::size_t(j)]) {
                pos.erase(pos.begin() + j);
                m_VertLabels.erase(m_VertLabels.begin() + j);
            }
        }
    }
    m_Vert.assign(pos.size(), 0);
    for (std::size_t j = 0; j < pos.size(); ++j)
        m_Vert[j] = ToWord(pos[j]);
    view.InvalidateRect(m_Area);
    view.UpdateWindow();
}

void CDatumLines::DropHorzLine(IDatumLinesView& view, int y)
{
    const int j = m_DragIndex;
    const int old = m_DragStart;
    view.InvalidateRect(CRect(m_Area.left, old - 15, m_Area.right, old + 5));
    m_Horz[std::size_t(j)] = ToWord(y);
    view.InvalidateRect(CRect(m_Area.left, y - 15, m_Area.right, y + 5));
    view.UpdateWindow();
    if (!CursorsCoupled)
        return;

    const int d = y - old;
    for (std::size_t k = 0; k < m_Horz.size(); ++k) {
        if (int(k) == j)
            continue;
        const int moved = int(m_Horz[k]) + d;
        if (moved >= m_Area.top && moved <= m_Area.bottom)
            m_Horz[k] = ToWord(moved);
        else
            Host().MessageBox(kOffScreenText);
    }
    view.InvalidateRect(m_Area);
    view.UpdateWindow();
}

bool CDatumLines::OnLButtonUp(IDatumLinesView& view, int x, int y)
{
    const CPoint p = ClampToArea(x, y);
    switch (m_State) {
    case kDragVert:
        EndCapture(view);
        DropVertLine(view, p.x);
        m_DragIndex = -1;
        return true;
    case kDragHorz:
        EndCapture(view);
        DropHorzLine(view, p.y);
        m_DragIndex = -1;
        return true;
    case kDragVertLabel:
    case kDragHorzLabel: {
        const bool vert = m_State == kDragVertLabel;
        EndCapture(view);
        CDatumLabels& labels = LabelsOf(vert, m_DragIndex);
        CRect& r = labels.m_Rects[std::size_t(labels.m_DragLabel)];
        r = MovedLabel(r, labels, p, vert);
        view.InvalidateRect(labels.m_DragFrame);
        if (vert) {
            const int xi = m_Vert[std::size_t(m_DragIndex)];
            view.InvalidateRect(CRect(xi - 10, m_Area.top, xi + m_LabelStripWidth, m_Area.bottom));
        } else {
            const int yj = m_Horz[std::size_t(m_DragIndex)];
            view.InvalidateRect(CRect(m_Area.left, yj - 20, m_Area.right, yj + 1));
        }
        labels.m_DragLabel = -1;
        m_DragIndex = -1;
        return true;
    }
    default:
        return false;
    }
}
