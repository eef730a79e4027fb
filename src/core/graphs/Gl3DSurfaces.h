#pragma once
// The geometry of the 3-D surface graphs as lists of quads (four vertices, each with its normal
// and colour), built once whenever the data change and drawn as they stand: the column graph (one
// column of five faces per record, rising from or hanging below a base level) with its
// demonstration grid and value range, and the block surface (a relief of flat-topped cells with
// step walls and a floor at the minimum).
#include <functional>
#include <vector>

#include "platform/GdiTypes.h"

class CMetalHeatScale;

struct SGlVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float r = 0, g = 0, b = 0;
};
struct SGlQuad {
    SGlVertex v[4];
};

// One column: the four model coordinates (-0.5..0.5) and the value in data units.
struct C3DColumnRec {
    float backZ = 0, leftX = 0, frontZ = 0, rightX = 0, value = 0;
};

// The colour and height scale of the columns.
struct SColumnScale {
    float baseValue = 0.f;
    float valueMin = 0.f, valueMax = 1.f;
    bool greyScale = false;
    bool invert = false;
    const COLORREF* palette = nullptr;          // 256 entries, or null
    const CMetalHeatScale* heatMap = nullptr;   // used instead of the palette when given
    float Span() const { return valueMax - valueMin; }
    // (v - minimum) / span - 0.5.
    float MapValue(float v) const;
    void GetValueColour(float v, float rgb[3]) const;
};

// The five faces of a column: left, top (or bottom when the value is below the base), right, front
// and back; the sides shade from the base colour to the value colour.
std::vector<SGlQuad> ColumnQuads(const C3DColumnRec& rec, const SColumnScale& scale);
// All columns, one after another.
std::vector<SGlQuad> ColumnGraphQuads(const std::vector<C3DColumnRec>& recs, const SColumnScale& scale);

// The value range of the records (equal values: maximum + 0.001). False without records.
bool ColumnValueRange(const std::vector<C3DColumnRec>& recs, float& minimum, float& maximum);
// The demonstration grid: rows x cols columns, 0.0001 apart; cell (0, 0) takes firstValue, every
// other cell random() - 0.5.
std::vector<C3DColumnRec> ColumnDemoGrid(int rows, int cols, float firstValue, const std::function<float()>& random);

// The block surface's scales: heights over the y range, colours over the value range.
struct SBlockScale {
    float yMin = 0.f, yMax = 1.f;
    float valueMin = 0.f, valueMax = 1.f;
    bool greyScale = false;
    bool invert = false;
    const COLORREF* palette = nullptr;   // 256 entries; without one the colours are grey
    float MapValue(float v) const;
    COLORREF GetValueColour(float v) const;
};
// The quads of a rows x cols matrix (values row-major): per cell its top, the walls at the ends of
// each row, the step walls between neighbouring cells (also of zero height), the front and back
// walls and the step walls between rows, closed down to the floor at the value minimum.
std::vector<SGlQuad> BlockSurfaceQuads(const float* values, int rows, int cols, const SBlockScale& scale);
