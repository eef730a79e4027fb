/*
 * Turns values into coloured quads inside a cube from -0.5 to 0.5, either as free-standing columns
 * or as a closed-up surface of blocks. In both cases a scale object supplies the height through
 * MapValue and the colour through GetValueColour, and SGlQuadBuilder collects the vertices. The
 * builder keeps its colour and normal between vertices, so the order of the calls is part of the
 * result. Column heights and colours share one value range, while blocks use one range for height
 * and another for colour.
 */
#include "graphs/Gl3DSurfaces.h"

#include <algorithm>
#include <cfloat>

#include "graphs/MetalHeatScale.h"
#include "numerics/Rounding.h"

namespace {
void GlSurfColour(COLORREF c, float rgb[3])
{
    rgb[0] = float(GetRValue(c)) / 255.f;
    rgb[1] = float(GetGValue(c)) / 255.f;
    rgb[2] = float(GetBValue(c)) / 255.f;
}

// Builds quads vertex by vertex: a colour or normal stays in force until the next one.
struct SGlQuadBuilder {
    // Holds a reference, so the vector must outlive the builder. Every fourth vertex opens a new
    // quad, so a face given three or five vertices would shift all the faces after it.
    std::vector<SGlQuad>& out;
    float col[3] = {0, 0, 0};
    float nrm[3] = {0, 0, 0};
    int n = 0;
    void Colour(const float c[3]) { std::copy(c, c + 3, col); }
    void Normal(float x, float y, float z)
    {
        nrm[0] = x;
        nrm[1] = y;
        nrm[2] = z;
    }
    void Vertex(float x, float y, float z)
    {
        if (n % 4 == 0) out.emplace_back();
        SGlVertex& v = out.back().v[n % 4];
        v = SGlVertex{x, y, z, nrm[0], nrm[1], nrm[2], col[0], col[1], col[2]};
        ++n;
    }
};
}   // namespace

float SColumnScale::MapValue(float v) const
{
    // A zero span puts the value in the middle. Values outside the range are not clamped here,
    // although GetValueColour clamps them, so such a column leaves the cube but keeps an end
    // colour.
    const float span = Span();
    return span != 0.f ? (v - valueMin) / span - 0.5f : 0.f;
}

void SColumnScale::GetValueColour(float v, float rgb[3]) const
{
    const float span = Span();
    float t = span != 0.f ? (v - valueMin) / span : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    // Inverting comes after the clamp, so t stays in 0 to 1 and a palette needs 256 entries. A
    // fraction of 0.2 picks entry 51, or 204 when inverted. A heat map takes precedence over the
    // palette.
    if (invert) t = 1.f - t;
    if (heatMap) {
        GlSurfColour(heatMap->FractionToColour(t, greyScale), rgb);
    } else if (greyScale && !palette) {
        rgb[0] = rgb[1] = rgb[2] = t;
    } else if (palette) {
        GlSurfColour(palette[std::clamp(numerics::RoundFloatToInt(t * 255.f), 0, 255)], rgb);
    } else {
        rgb[0] = rgb[1] = rgb[2] = t;
    }
}

std::vector<SGlQuad> ColumnQuads(const C3DColumnRec& rec, const SColumnScale& scale)
{
    std::vector<SGlQuad> quads;
    SGlQuadBuilder q{quads};
    const float B = scale.MapValue(scale.baseValue), T = scale.MapValue(rec.value);
    float cB[3], cT[3];
    scale.GetValueColour(scale.baseValue, cB);
    scale.GetValueColour(rec.value, cT);
    const float zb = rec.backZ, xl = rec.leftX, zf = rec.frontZ, xr = rec.rightX;
    // A column below the base needs its own vertex order: with top and base exchanged, the first
    // order would turn the faces inside out. Both orders run counter-clockwise seen from outside,
    // given front z above back z and right x above left x. Each branch gives five faces and none
    // at the base.
    if (rec.value >= scale.baseValue) {
        q.Normal(-1, B, zb);
        q.Colour(cB), q.Vertex(xl, B, zb), q.Vertex(xl, B, zf), q.Colour(cT), q.Vertex(xl, T, zf), q.Vertex(xl, T, zb);
        q.Normal(xl, 1, zb);
        // No colour is set here because the left face ended with the value's colour. Moving a face
        // means checking which colour it inherits.
        q.Vertex(xl, T, zb), q.Vertex(xl, T, zf), q.Vertex(xr, T, zf), q.Vertex(xr, T, zb);
        q.Normal(1, T, zb);
        q.Vertex(xr, T, zb), q.Vertex(xr, T, zf), q.Colour(cB), q.Vertex(xr, B, zf), q.Vertex(xr, B, zb);
        q.Normal(xl, B, 1);
        q.Colour(cB), q.Vertex(xl, B, zf), q.Vertex(xr, B, zf), q.Colour(cT), q.Vertex(xr, T, zf), q.Vertex(xl, T, zf);
        q.Normal(xr, B, -1);
        q.Colour(cB), q.Vertex(xr, B, zb), q.Vertex(xl, B, zb), q.Colour(cT), q.Vertex(xl, T, zb), q.Vertex(xr, T, zb);
    } else {
        q.Normal(-1, B, zb);
        q.Colour(cB), q.Vertex(xl, B, zb), q.Colour(cT), q.Vertex(xl, T, zb), q.Vertex(xl, T, zf), q.Colour(cB),
            q.Vertex(xl, B, zf);
        q.Normal(xl, -1, zb);
        q.Colour(cT), q.Vertex(xl, T, zb), q.Vertex(xr, T, zb), q.Vertex(xr, T, zf), q.Vertex(xl, T, zf);
        q.Normal(1, T, zb);
        q.Vertex(xr, T, zb), q.Colour(cB), q.Vertex(xr, B, zb), q.Vertex(xr, B, zf), q.Colour(cT), q.Vertex(xr, T, zf);
        q.Normal(xl, B, 1);
        q.Colour(cB), q.Vertex(xl, B, zf), q.Colour(cT), q.Vertex(xl, T, zf), q.Vertex(xr, T, zf), q.Colour(cB),
            q.Vertex(xr, B, zf);
        q.Normal(xr, B, -1);
        q.Vertex(xr, B, zb), q.Colour(cT), q.Vertex(xr, T, zb), q.Vertex(xl, T, zb), q.Colour(cB), q.Vertex(xl, B, zb);
    }
    return quads;
}

std::vector<SGlQuad> ColumnGraphQuads(const std::vector<C3DColumnRec>& recs, const SColumnScale& scale)
{
    std::vector<SGlQuad> quads;
    quads.reserve(recs.size() * 5);
    for (const C3DColumnRec& r : recs) {
        const std::vector<SGlQuad> q = ColumnQuads(r, scale);
        quads.insert(quads.end(), q.begin(), q.end());
    }
    return quads;
}

bool ColumnValueRange(const std::vector<C3DColumnRec>& recs, float& minimum, float& maximum)
{
    if (recs.empty()) return false;
    minimum = FLT_MAX;
    maximum = -FLT_MAX;
    for (const C3DColumnRec& r : recs) {
        minimum = std::min(minimum, r.value);
        maximum = std::max(maximum, r.value);
    }
    // Values that are nearly all equal would leave no span to scale by, so 0.5 to 0.5 becomes 0.5
    // to 0.501.
    if (numerics::IsNearlyEqualFloat(minimum, maximum, 1e-7f)) maximum += 0.001f;
    return true;
}

std::vector<C3DColumnRec> ColumnDemoGrid(int rows, int cols, float firstValue, const std::function<float()>& random)
{
    std::vector<C3DColumnRec> recs;
    if (rows < 1 || cols < 1) return recs;
    const float dr = 1.f / float(rows), dc = 1.f / float(cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            C3DColumnRec rec;
            // Cells fill the square from the front left, each 0.0001 short at its back and right
            // so that neighbours do not share a plane. With four columns the first runs from -0.5
            // to -0.2501. The random source is called once per cell, row by row, but not for the
            // first cell.
            rec.backZ = 0.5f - (float(r) * dr + dr - 0.0001f);
            rec.leftX = float(c) * dc - 0.5f;
            rec.frontZ = 0.5f - float(r) * dr;
            rec.rightX = float(c) * dc - 0.5f + dc - 0.0001f;
            rec.value = (r == 0 && c == 0) ? firstValue : random() - 0.5f;
            recs.push_back(rec);
        }
    return recs;
}

float SBlockScale::MapValue(float v) const
{
    // Height uses yMin and yMax, not the valueMin and valueMax of the colours, so changing one
    // range leaves the other as it is.
    return yMax != yMin ? (v - yMin) / (yMax - yMin) - 0.5f : 0.f;
}

COLORREF SBlockScale::GetValueColour(float v) const
{
    const float span = valueMax - valueMin;
    // With colours from 0 to 10 the value 4 gives level 102, or 153 when inverted. The clamp keeps
    // values outside the range within a palette of 256 entries.
    int level = span != 0.f ? numerics::RoundFloatToInt((v - valueMin) * 255.f / span) : 0;
    level = std::clamp(level, 0, 255);
    if (invert) level = 255 - level;
    if (greyScale || !palette) return RGB(level, level, level);
    return palette[level];
}

std::vector<SGlQuad> BlockSurfaceQuads(const float* values, int rows, int cols, const SBlockScale& scale)
{
    std::vector<SGlQuad> quads;
    if (!values || rows < 1 || cols < 1) return quads;
    SGlQuadBuilder q{quads};
    float floorCol[3];
    GlSurfColour(scale.GetValueColour(scale.valueMin), floorCol);   // level 0, or 255 inverted
    const float F = scale.MapValue(scale.valueMin);
    const float dz = 1.f / float(rows), dx = 1.f / float(cols);
    auto at = [&](int r, int c) { return values[std::size_t(r) * std::size_t(cols) + std::size_t(c)]; };
    auto colourOf = [&](int r, int c, float rgb[3]) { GlSurfColour(scale.GetValueColour(at(r, c)), rgb); };
    // Each vertex carries its own normal (n, y, z) or (x, y, n).
    auto vx = [&](float n, float x, float y, float z) { q.Normal(n, y, z), q.Vertex(x, y, z); };
    auto vz = [&](float n, float x, float y, float z) { q.Normal(x, y, n), q.Vertex(x, y, z); };
    // The first pass makes the tops and the walls facing along x, the second the walls facing
    // along z. A wall between two blocks is made once, by the left or front one, so 2 rows of 3
    // give 6 tops, 8 x walls and 9 z walls, 23 quads in all. Row 0 lies at the front, z = 0.5.
    for (int r = 0; r < rows; ++r) {
        const float zf = 0.5f - float(r) * dz, zb = zf - dz;
        for (int c = 0; c < cols; ++c) {
            const float xl = float(c) * dx - 0.5f, xr = xl + dx;
            const float h = scale.MapValue(at(r, c));
            float col[3];
            colourOf(r, c, col);
            if (c == 0) {
                // The outer wall faces outwards when the block rises above the floor and inwards
                // when it hangs below it.
                const float n = h > F ? -1.f : 1.f;
                q.Colour(floorCol), vx(n, -0.5f, F, zb), vx(n, -0.5f, F, zf);
                q.Colour(col), vx(n, -0.5f, h, zf), vx(n, -0.5f, h, zb);
            }
            q.Colour(col);
            for (const auto& [x, z] : {std::pair{xl, zb}, std::pair{xl, zf}, std::pair{xr, zf}, std::pair{xr, zb}})
                q.Normal(x, 1, z), q.Vertex(x, h, z);
            if (c == cols - 1) {
                const float n = h > F ? 1.f : -1.f;
                vx(n, xr, h, zb), vx(n, xr, h, zf);
                q.Colour(floorCol), vx(n, xr, F, zf), vx(n, xr, F, zb);
            } else {
                // The step runs from this block's height and colour to those of its right
                // neighbour, and its normal points towards the lower one. Equal heights still give
                // a quad, of zero height, so the number of quads does not depend on the data.
                const float h2 = scale.MapValue(at(r, c + 1));
                const float n = h > h2 ? 1.f : -1.f;
                float col2[3];
                colourOf(r, c + 1, col2);
                vx(n, xr, h, zb), vx(n, xr, h, zf);
                q.Colour(col2), vx(n, xr, h2, zf), vx(n, xr, h2, zb);
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        const float zb = 0.5f - float(r) * dz - dz;
        for (int c = 0; c < cols; ++c) {
            const float xl = float(c) * dx - 0.5f, xr = xl + dx;
            const float h = scale.MapValue(at(r, c));
            float col[3];
            colourOf(r, c, col);
            if (r == 0) {
                const float n = F > h ? -1.f : 1.f;
                q.Colour(floorCol), vz(n, xl, F, 0.5f), vz(n, xr, F, 0.5f);
                q.Colour(col), vz(n, xr, h, 0.5f), vz(n, xl, h, 0.5f);
            }
            if (r == rows - 1) {
                const float n = h > F ? -1.f : 1.f;
                q.Colour(col), vz(n, xl, h, zb), vz(n, xr, h, zb);
                q.Colour(floorCol), vz(n, xr, F, zb), vz(n, xl, F, zb);
            } else {
                // The neighbour in the next row lies behind, so a higher block here gives a wall
                // facing back, -1, and a lower one a wall facing the front.
                const float h2 = scale.MapValue(at(r + 1, c));
                const float n = h > h2 ? -1.f : 1.f;
                float col2[3];
                colourOf(r + 1, c, col2);
                q.Colour(col), vz(n, xl, h, zb), vz(n, xr, h, zb);
                q.Colour(col2), vz(n, xr, h2, zb), vz(n, xl, h2, zb);
            }
        }
    }
    return quads;
}
