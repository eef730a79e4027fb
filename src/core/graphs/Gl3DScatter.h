#pragma once
// The data rules of the 3-D scatter graphs: points read in place from the owner's arrays
// (interleaved x, y, z; three separate arrays; or consecutive groups with one colour each), the
// axis ranges with 5-digit auto-scaling, the mask and range tests that decide which points are
// drawn, the colour runs and line runs, the mapping into the model cube, picking the nearest
// point and the points inside a lasso (projected on the CPU, so the index of every point stays
// exact also when the view clips some), the zoom to the selected points, and the data text.
#include <string>
#include <utility>
#include <vector>

#include "graphs/Gl3DGeometry.h"
#include "platform/GdiTypes.h"

struct SGl3DRanges {
    float xMin = 0.f, xMax = 1.f;
    float yMin = 0.f, yMax = 1.f;
    float zMin = 0.f, zMax = 1.f;
    bool Contains(float x, float y, float z) const
    {
        return xMin <= x && x <= xMax && yMin <= y && y <= yMax && zMin <= z && z <= zMax;
    }
};

// The owner's arrays, not copied.
class CGlScatterPoints {
public:
    void SetPoints(int count, const float* xyz, const COLORREF* colours, const unsigned char* mask);
    void SetPointArrays(int count, const float* x, const float* y, const float* z, const COLORREF* colours,
                        const unsigned char* mask);
    void SetGroupedPoints(int groupCount, const int* groupSizes, const COLORREF* groupColours, const float* xyz,
                          const unsigned char* mask);
    // Forgets the arrays (the count stays).
    void Clear();

    bool HasData() const { return m_pXYZ != nullptr || m_pX != nullptr; }
    int GetCount() const { return m_nCount; }
    float GetX(int i) const { return m_pXYZ ? m_pXYZ[3 * i] : m_pX[i]; }
    float GetY(int i) const { return m_pXYZ ? m_pXYZ[3 * i + 1] : m_pY[i]; }
    float GetZ(int i) const { return m_pXYZ ? m_pXYZ[3 * i + 2] : m_pZ[i]; }
    const COLORREF* Colours() const { return m_pColours; }
    const unsigned char* Mask() const { return m_pMask; }
    int GroupCount() const { return m_nGroups; }
    const int* GroupSizes() const { return m_pGroupSizes; }
    const COLORREF* GroupColours() const { return m_pGroupColours; }
    // Mask entry 1 (or no mask) and inside the ranges.
    bool IsVisible(int i, const SGl3DRanges& r) const;

private:
    int m_nCount = 0;
    const float* m_pXYZ = nullptr;
    const float *m_pX = nullptr, *m_pY = nullptr, *m_pZ = nullptr;
    const COLORREF* m_pColours = nullptr;
    const unsigned char* m_pMask = nullptr;
    int m_nGroups = 0;
    const int* m_pGroupSizes = nullptr;
    const COLORREF* m_pGroupColours = nullptr;
};

// Model coordinates of a data point: each axis mapped to -0.5..0.5, z reversed (larger z further
// away). An empty range (maximum equal to minimum) puts its axis in the middle.
void GlScatterToModel(const SGl3DRanges& r, float x, float y, float z, float out[3]);

// Auto-scaling: over the points (only those with a non-zero include flag when include is given),
// the ranges of the auto-scaled axes become the data range rounded outwards to 5 significant
// digits. False (ranges unchanged) with no points or no auto-scaled axis.
bool GlScatterAutoScale(const CGlScatterPoints& p, const int* include, bool autoX, bool autoY, bool autoZ,
                        SGl3DRanges& r);

// Colour runs of points that have their own colours: consecutive points of equal colour, one
// drawing batch each.
struct SGlColourRun {
    int first = 0, end = 0;   // points first .. end - 1
    COLORREF colour = 0;
};
std::vector<SGlColourRun> GlScatterColourRuns(const CGlScatterPoints& p);

// Line segments (i, i + 1) joining visible neighbours; with runLength > 0 the points form
// count / runLength runs (a last partial run is dropped) and no segment crosses a run boundary;
// runLength -1 is one run over all points.
std::vector<std::pair<int, int>> GlScatterLineSegments(const CGlScatterPoints& p, const SGl3DRanges& r,
                                                       int runLength);

// The visible point drawn nearest to the client point (squared distance to the centre of the
// clicked pixel; the first of equal distances wins), or -1 when no visible point is drawn. Points
// outside the view volume are not drawn and cannot be picked.
int GlScatterNearestPoint(const CGlScatterPoints& p, const SGl3DRanges& r, const SGl3DView& view, CPoint click);

// The points whose pixel lies inside the lasso (alternate filling): selected gets one flag per
// point (1 inside, 0 outside or not drawn); returns the number inside. A lasso of fewer than three
// points selects nothing and returns 0 with selected untouched.
int GlScatterPointsInLasso(const CGlScatterPoints& p, const SGl3DRanges& r, const SGl3DView& view,
                           const std::vector<CPoint>& lasso, std::vector<int>& selected);

// The ranges that fit the selected visible points, rounded outwards to 5 significant digits.
// False, with r unchanged, when no visible point is selected.
bool GlScatterZoomRanges(const CGlScatterPoints& p, const std::vector<int>& selected, SGl3DRanges& r);

// "X\tY\tZ\n", then "%f\t%f\t%f\n" for every point (visible or not), in the C locale.
std::string GlScatterDataText(const CGlScatterPoints& p);

// The lasso's colour on a background: black when any of its red, green, blue bytes is above 128
// (so dark blue RGB(0, 0, 128) gets a white lasso).
COLORREF GlLassoColour(COLORREF background);
