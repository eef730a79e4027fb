/*
 * Points take one path here: a Set call records the owner's pointers, IsVisible filters by mask
 * and ranges, GlScatterToModel places a survivor in the cube, and CGl3DProjector takes it to the
 * client area. Picking and the lasso follow the whole path, line segments stop at the visibility
 * test, and colour runs and the data text use the raw points. Auto-scaling and zooming write new
 * ranges, which later visibility tests and mappings then use.
 */
#include "graphs/Gl3DScatter.h"

#include <cfloat>

#include "app/NumberText.h"
#include "graphs/SelectionOutline.h"
#include "numerics/Rounding.h"

// Starting from a fresh object drops what another layout left behind. GetX, GetY and GetZ prefer
// the interleaved array, so a stale m_pXYZ would hide arrays set later by SetPointArrays.
void CGlScatterPoints::SetPoints(int count, const float* xyz, const COLORREF* colours, const unsigned char* mask)
{
    *this = CGlScatterPoints();
    m_nCount = count > 0 ? count : 0;
    m_pXYZ = xyz;
    m_pColours = colours;
    m_pMask = mask;
}

void CGlScatterPoints::SetPointArrays(int count, const float* x, const float* y, const float* z,
                                      const COLORREF* colours, const unsigned char* mask)
{
    *this = CGlScatterPoints();
    m_nCount = count > 0 ? count : 0;
    // The three arrays are taken together or not at all, because HasData looks at m_pX alone and
    // GetY or GetZ would then read through null. With one missing the count stays but HasData is
    // false, so test HasData before reading a point.
    if (x && y && z) {
        m_pX = x;
        m_pY = y;
        m_pZ = z;
    }
    m_pColours = colours;
    m_pMask = mask;
}

void CGlScatterPoints::SetGroupedPoints(int groupCount, const int* groupSizes, const COLORREF* groupColours,
                                        const float* xyz, const unsigned char* mask)
{
    *this = CGlScatterPoints();
    int n = 0;
    // A negative size counts as an empty group: sizes 3, -1 and 2 give 5 points.
    for (int g = 0; groupSizes && g < groupCount; ++g) n += groupSizes[g] > 0 ? groupSizes[g] : 0;
    m_nCount = n;
    m_nGroups = groupSizes ? groupCount : 0;
    m_pGroupSizes = groupSizes;
    m_pGroupColours = groupColours;
    m_pXYZ = xyz;
    m_pMask = mask;
}

void CGlScatterPoints::Clear()
{
    // Nothing may be read through the arrays the owner is about to free.
    *this = CGlScatterPoints();
}

// Needs HasData to be true, as the coordinates are read without a check. A mask value of 2 hides a
// point just as 0 does, and a NaN coordinate fails its comparisons in Contains and hides it too.
bool CGlScatterPoints::IsVisible(int i, const SGl3DRanges& r) const
{
    if (m_pMask && m_pMask[i] != 1) return false;
    return r.Contains(GetX(i), GetY(i), GetZ(i));
}

void GlScatterToModel(const SGl3DRanges& r, float x, float y, float z, float out[3])
{
    // In a range of 0 to 10 the value 7.5 maps to 0.25, and on z to -0.25. Nothing is clamped, so
    // a value outside the range lands outside the cube.
    auto map = [](float v, float lo, float hi) { return hi > lo ? (v - lo) / (hi - lo) - 0.5f : 0.0f; };
    out[0] = map(x, r.xMin, r.xMax);
    out[1] = map(y, r.yMin, r.yMax);
    out[2] = -map(z, r.zMin, r.zMax);
}

namespace {
struct SGlBox {
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool any = false;
    void Add(float x, float y, float z)
    {
        const float v[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            if (v[k] < lo[k]) lo[k] = v[k];
            if (v[k] > hi[k]) hi[k] = v[k];
        }
        any = true;
    }
    void Apply(bool ax, bool ay, bool az, SGl3DRanges& r) const
    {
        float* mins[3] = {&r.xMin, &r.yMin, &r.zMin};
        float* maxs[3] = {&r.xMax, &r.yMax, &r.zMax};
        const bool on[3] = {ax, ay, az};
        // Rounding outwards keeps the extreme points inside the closed ranges that Contains tests:
        // 1.23456 to 7.65432 becomes 1.2345 to 7.6544.
        for (int k = 0; k < 3; ++k) {
            if (!on[k]) continue;
            *maxs[k] = numerics::RoundUpSignificantFloat(hi[k], 5);
            *mins[k] = numerics::RoundDownSignificantFloat(lo[k], 5);
        }
    }
};
}   // namespace

bool GlScatterAutoScale(const CGlScatterPoints& p, const int* include, bool autoX, bool autoY, bool autoZ,
                        SGl3DRanges& r)
{
    if (p.GetCount() == 0 || !p.HasData() || !(autoX || autoY || autoZ)) return false;
    SGlBox box;
    for (int i = 0; i < p.GetCount(); ++i)
        if (!include || include[i] != 0) box.Add(p.GetX(i), p.GetY(i), p.GetZ(i));
    if (!box.any) return false;
    box.Apply(autoX, autoY, autoZ, r);
    return true;
}

std::vector<SGlColourRun> GlScatterColourRuns(const CGlScatterPoints& p)
{
    std::vector<SGlColourRun> runs;
    const COLORREF* c = p.Colours();
    if (!c || p.GetCount() == 0) return runs;
    SGlColourRun run{0, 0, c[0]};
    // A change of colour closes a run, so the last run is closed after the loop. Colours A, A, B
    // give the runs 0 to 2 and 2 to 3, ends excluded.
    for (int i = 0; i < p.GetCount(); ++i) {
        if (c[i] != run.colour) {
            run.end = i;
            runs.push_back(run);
            run = SGlColourRun{i, i, c[i]};
        }
    }
    run.end = p.GetCount();
    runs.push_back(run);
    return runs;
}

std::vector<std::pair<int, int>> GlScatterLineSegments(const CGlScatterPoints& p, const SGl3DRanges& r,
                                                       int runLength)
{
    std::vector<std::pair<int, int>> segs;
    const int n = p.GetCount();
    if (!p.HasData() || n < 2) return segs;
    // A hidden point breaks the line on both sides: with point 2 hidden among 0 to 4, only 0-1 and
    // 3-4 remain.
    auto join = [&](int first, int end) {
        bool prevVisible = p.IsVisible(first, r);
        for (int i = first; i + 1 < end; ++i) {
            const bool nextVisible = p.IsVisible(i + 1, r);
            if (prevVisible && nextVisible) segs.emplace_back(i, i + 1);
            prevVisible = nextVisible;
        }
    };
    if (runLength <= 0) {
        join(0, n);
    } else {
        // Ten points with runLength 4 make two runs, 0 to 3 and 4 to 7; points 8 and 9 get no
        // segment.
        const int runs = n / runLength;
        for (int k = 0; k < runs; ++k) join(k * runLength, (k + 1) * runLength);
    }
    return segs;
}

int GlScatterNearestPoint(const CGlScatterPoints& p, const SGl3DRanges& r, const SGl3DView& view, CPoint click)
{
    if (!p.HasData()) return -1;
    const CGl3DProjector proj(view);
    // Projected positions are continuous, so a click on pixel (10, 20) is measured from (10.5,
    // 20.5). No distance limit applies: a click far from the data still picks a point.
    const double cx = click.x + 0.5, cy = click.y + 0.5;
    int best = -1;
    double bestD = 0;
    float m[3];
    for (int i = 0; i < p.GetCount(); ++i) {
        if (!p.IsVisible(i, r)) continue;
        GlScatterToModel(r, p.GetX(i), p.GetY(i), p.GetZ(i), m);
        const SGlProjected q = proj.Project(m[0], m[1], m[2]);
        if (q.clipped) continue;
        const double d = (q.x - cx) * (q.x - cx) + (q.y - cy) * (q.y - cy);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

int GlScatterPointsInLasso(const CGlScatterPoints& p, const SGl3DRanges& r, const SGl3DView& view,
                           const std::vector<CPoint>& lasso, std::vector<int>& selected)
{
    if (lasso.size() < 3) return 0;
    // Sized before the data test, so the caller gets one zero flag per point even when no arrays
    // are set.
    selected.assign(std::size_t(p.GetCount()), 0);
    if (!p.HasData()) return 0;
    const CGl3DProjector proj(view);
    const CRect box = OutlineBounds(lasso);
    int inside = 0;
    float m[3];
    for (int i = 0; i < p.GetCount(); ++i) {
        if (!p.IsVisible(i, r)) continue;
        GlScatterToModel(r, p.GetX(i), p.GetY(i), p.GetZ(i), m);
        const SGlProjected q = proj.Project(m[0], m[1], m[2]);
        if (q.clipped) continue;
        const CPoint px = CGl3DProjector::Pixel(q);
        if (px.x < box.left || px.x > box.right || px.y < box.top || px.y > box.bottom) continue;
        if (OutlineContains(lasso, px)) {
            selected[std::size_t(i)] = 1;
            ++inside;
        }
    }
    return inside;
}

bool GlScatterZoomRanges(const CGlScatterPoints& p, const std::vector<int>& selected, SGl3DRanges& r)
{
    SGlBox box;
    // r is both filter and result: the box is gathered under the old ranges, and r is written only
    // after the loop.
    for (int i = 0; i < p.GetCount() && i < int(selected.size()); ++i)
        if (selected[std::size_t(i)] == 1 && p.IsVisible(i, r)) box.Add(p.GetX(i), p.GetY(i), p.GetZ(i));
    if (!box.any) return false;
    box.Apply(true, true, true, r);
    return true;
}

std::string GlScatterDataText(const CGlScatterPoints& p)
{
    std::string text = "X\tY\tZ\n";
    if (!p.HasData()) return text;
    for (int i = 0; i < p.GetCount(); ++i)
        text += FormatCLocale("%f\t%f\t%f\n", double(p.GetX(i)), double(p.GetY(i)), double(p.GetZ(i)));
    return text;
}

COLORREF GlLassoColour(COLORREF background)
{
    return GetRValue(background) > 128 || GetGValue(background) > 128 || GetBValue(background) > 128
               ? RGB(0, 0, 0)
               : RGB(255, 255, 255);
}
