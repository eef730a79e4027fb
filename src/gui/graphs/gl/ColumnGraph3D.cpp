/*
 * Turns cell values into coloured quads once, when the data are built, and replays the stored
 * quads at each paint. Colour and value settings therefore have to be in place before BuildColumns
 * or BuildBlocks, while lighting is applied during drawing and needs just a repaint. Both graphs
 * share the lighting helpers, which switch lighting off again after the quads.
 */
#include "graphs/gl/ColumnGraph3D.h"

#include <GL/gl.h>

C3DColumnGraph::C3DColumnGraph(QWidget* parent) : CGLSurfaceGraph(parent) {}

void C3DColumnGraph::SetPalette(const COLORREF* palette)
{
    // A palette and a heat map exclude each other, so setting one clears the other. Neither setter
    // repaints; the colours change at the next BuildColumns.
    m_Scale.palette = palette;
    m_Scale.heatMap = nullptr;
}

void C3DColumnGraph::SetHeatMap(const CMetalHeatScale* heatMap)
{
    m_Scale.heatMap = heatMap;
    m_Scale.palette = nullptr;
}

void C3DColumnGraph::SetLighting(bool on)
{
    m_bLighting = on;
    Invalidate();
}

void C3DColumnGraph::SetZMax(float v)
{
    m_fZMax = v;
    Invalidate();
}

void C3DColumnGraph::SetZMin(float v)
{
    m_fZMin = v;
    Invalidate();
}

void C3DColumnGraph::BuildColumns(const std::vector<C3DColumnRec>& records)
{
    m_Quads = ColumnGraphQuads(records, m_Scale);
    // A rebuild also ends the error display, so the new columns get a fresh attempt at drawing.
    m_bErrorPoint = false;
    Invalidate();
}

void C3DColumnGraph::OnCreateGL()
{
    CGLSurfaceGraph::OnCreateGL();
    glEnable(GL_NORMALIZE);
}

namespace {
// Lighting of the surface graphs: light 0, colours following the vertices, both sides lit.
void GlSurfaceLighting(bool on, GLenum material, bool ambientLight)
{
    if (ambientLight) {
        // The position's last component is 0, which makes this a directional light along z instead
        // of a lamp at a point.
        const GLfloat diffuse[] = {1, 1, 1, 1}, ambient[] = {0.6f, 0.6f, 0.6f, 1}, position[] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
    }
    glEnable(GL_LIGHT0);
    // The material mode is chosen before colour tracking is enabled, because enabling it at once
    // copies the current colour into the tracked material properties.
    glColorMaterial(GL_FRONT_AND_BACK, material);
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    if (on) glEnable(GL_LIGHTING);
    else glDisable(GL_LIGHTING);
}

void GlSurfaceLightingOff()
{
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
}
}   // namespace

void C3DColumnGraph::DrawSurface()
{
    if (m_bErrorPoint) {
        glPointSize(4);
        glColor3f(0, 1, 0);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        return;
    }
    glEnable(GL_NORMALIZE);
    GlSurfaceLighting(m_bLighting, GL_AMBIENT_AND_DIFFUSE, true);
    DrawGlQuads(m_Quads);
    GlSurfaceLightingOff();
}

void C3DColumnGraph::OnGLError()
{
    // From the next paint DrawSurface returns early with the green point, so the quads are not
    // sent again until BuildColumns clears the flag.
    m_bErrorPoint = true;
    Invalidate();
}

CBlockSurfaceGraph::CBlockSurfaceGraph(QWidget* parent) : CGLSurfaceGraph(parent) {}

void CBlockSurfaceGraph::SetMatrix(const float* values, int rows, int cols)
{
    // Only the pointer is kept, so the matrix must still exist when BuildBlocks reads it.
    m_pValues = values;
    m_nRows = rows;
    m_nCols = cols;
}

void CBlockSurfaceGraph::SetValueRange(float minimum, float maximum)
{
    m_Scale.valueMin = minimum;
    m_Scale.valueMax = maximum;
}

void CBlockSurfaceGraph::SetLighting(bool on)
{
    m_bLighting = on;
    Invalidate();
}

float CBlockSurfaceGraph::MapValue(float v) const
{
    // Works on a copy with the graph's present y limits, so the mapping agrees with BuildBlocks as
    // long as the limits and scale stay unchanged between the calls.
    SBlockScale s = m_Scale;
    s.yMin = m_fYMin;
    s.yMax = m_fYMax;
    return s.MapValue(v);
}

void CBlockSurfaceGraph::BuildBlocks()
{
    SBlockScale s = m_Scale;
    s.yMin = m_fYMin;
    s.yMax = m_fYMax;
    m_Quads = BlockSurfaceQuads(m_pValues, m_nRows, m_nCols, s);
    Invalidate();
}

void CBlockSurfaceGraph::DrawSurface()
{
    GlSurfaceLighting(m_bLighting, GL_DIFFUSE, false);
    DrawGlQuads(m_Quads);
    GlSurfaceLightingOff();
}
