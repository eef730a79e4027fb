#pragma once
// C3DColumnGraph: a value per cell of a plane as coloured 3-D columns rising from (or hanging below)
// a base level, lit from the viewer's side. CBlockSurfaceGraph: a matrix of values as a relief of
// flat-topped blocks with step walls down to a floor at the minimum. Both build their quads
// (graphs/Gl3DSurfaces.h) when the data change and only draw them when they paint.
#include <vector>

#include "graphs/gl/GLSurfaceGraph.h"

class C3DColumnGraph : public CGLSurfaceGraph {
    Q_OBJECT
public:
    explicit C3DColumnGraph(QWidget* parent = nullptr);

    void SetBaseValue(float v) { m_Scale.baseValue = v; }
    void SetValueMax(float v) { m_Scale.valueMax = v; }
    void SetValueMin(float v) { m_Scale.valueMin = v; }
    void SetGreyscale(bool on) { m_Scale.greyScale = on; }
    void SetInvertColours(bool on) { m_Scale.invert = on; }
    void SetPalette(const COLORREF* palette);
    void SetHeatMap(const CMetalHeatScale* heatMap);
    void SetLighting(bool on);
    bool GetLighting() const { return m_bLighting; }
    void SetZMax(float v);
    void SetZMin(float v);
    void BuildColumns(const std::vector<C3DColumnRec>& records);
    float MapValue(float v) const { return m_Scale.MapValue(v); }
    const SColumnScale& Scale() const { return m_Scale; }
    const std::vector<SGlQuad>& Quads() const { return m_Quads; }
    // After an OpenGL error: the columns give way to one green point until rebuilt.
    bool IsShowingErrorPoint() const { return m_bErrorPoint; }

protected:
    void OnCreateGL() override;
    void DrawSurface() override;
    void OnGLError() override;

private:
    SColumnScale m_Scale;
    bool m_bLighting = true;
    bool m_bErrorPoint = false;
    std::vector<SGlQuad> m_Quads;
};

class CBlockSurfaceGraph : public CGLSurfaceGraph {
    Q_OBJECT
public:
    explicit CBlockSurfaceGraph(QWidget* parent = nullptr);

    // values: rows x cols, row-major; not copied until BuildBlocks.
    void SetMatrix(const float* values, int rows, int cols);
    void SetValueRange(float minimum, float maximum);
    void SetGreyscale(bool on) { m_Scale.greyScale = on; }
    void SetInvert(bool on) { m_Scale.invert = on; }
    void SetPalette(const COLORREF* palette) { m_Scale.palette = palette; }
    void SetLighting(bool on);
    void BuildBlocks();
    float MapValue(float v) const;
    COLORREF GetValueColour(float v) const { return m_Scale.GetValueColour(v); }
    const std::vector<SGlQuad>& Quads() const { return m_Quads; }

protected:
    void DrawSurface() override;

private:
    const float* m_pValues = nullptr;
    int m_nRows = 0, m_nCols = 0;
    SBlockScale m_Scale;
    bool m_bLighting = true;
    std::vector<SGlQuad> m_Quads;
};
