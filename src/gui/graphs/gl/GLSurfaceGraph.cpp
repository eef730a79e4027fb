/*
 * Draws a 3-D graph frame from a grey axes box, the surface of the derived class and three text
 * labels. OnDrawGL puts the box and DrawSurface inside one matrix push and pop, so both share the
 * rotation and it does not build up from frame to frame. DrawGlQuads serves surfaces whose
 * vertices already lie in memory.
 */
#include "graphs/gl/GLSurfaceGraph.h"

#include <QPainter>

#include <GL/gl.h>

void DrawGlAxesBox()
{
    glColor3f(0.7f, 0.7f, 0.7f);
    glBegin(GL_LINES);
    glVertex3f(-0.6f, -0.5f, 0.5f), glVertex3f(0.6f, -0.5f, 0.5f);
    glVertex3f(-0.5f, -0.6f, 0.5f), glVertex3f(-0.5f, 0.6f, 0.5f);
    glVertex3f(-0.5f, -0.5f, 0.6f), glVertex3f(-0.5f, -0.5f, -0.6f);
    glEnd();
    glLineStipple(2, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    // Each strip of three points gives two edges, so the four strips make eight of the nine dashed
    // edges; the single line after the loop is the ninth.
    const float strips[4][3][3] = {
        {{-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}},
        {{0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}},
        {{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}},
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}},
    };
    for (const auto& s : strips) {
        glBegin(GL_LINE_STRIP);
        for (const auto& v : s) glVertex3fv(v);
        glEnd();
    }
    glBegin(GL_LINES);
    glVertex3f(-0.5f, 0.5f, -0.5f), glVertex3f(0.5f, 0.5f, -0.5f);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}

void DrawGlQuads(const std::vector<SGlQuad>& quads)
{
    // front() below needs at least one quad. The stride steps from vertex to vertex across quad
    // borders, so SGlQuad must stay four packed SGlVertex: 3 quads draw 12 vertices.
    if (quads.empty()) return;
    const GLsizei stride = sizeof(SGlVertex);
    const SGlVertex* v = &quads.front().v[0];
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, &v->x);
    glNormalPointer(GL_FLOAT, stride, &v->nx);
    glColorPointer(3, GL_FLOAT, stride, &v->r);
    glDrawArrays(GL_QUADS, 0, GLsizei(quads.size() * 4));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

CGLSurfaceGraph::CGLSurfaceGraph(QWidget* parent) : CGLRotatable(parent) {}

void CGLSurfaceGraph::SetXLabel(const QString& text)
{
    m_XLabel = text;
    Invalidate();
}

void CGLSurfaceGraph::SetYLabel(const QString& text)
{
    m_YLabel = text;
    Invalidate();
}

void CGLSurfaceGraph::SetZLabel(const QString& text)
{
    m_ZLabel = text;
    Invalidate();
}

bool CGLSurfaceGraph::IsInside(float x, float y, float z) const
{
    return m_fXMin <= x && x <= m_fXMax && m_fYMin <= y && y <= m_fYMax && m_fZMin <= z && z <= m_fZMax;
}

void CGLSurfaceGraph::OnCreateGL()
{
    CGLRotatable::OnCreateGL();
    // Smooth points carry their edge coverage in alpha, which shows only with blending on.
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CGLSurfaceGraph::OnDrawGL()
{
    glPushMatrix();
    ApplyRotation();
    DrawGlAxesBox();
    DrawSurface();
    glPopMatrix();
}

void CGLSurfaceGraph::OnDrawText(QPainter& dc)
{
    dc.setPen(QColor(179, 179, 179));
    // The 1.13 offset puts each label at 0.63 (-0.63 on Z), just past the axis end at 0.6.
    PrintString(dc, m_XLabel, -0.5 + 1.13, -0.5, 0.5);
    PrintString(dc, m_YLabel, -0.5, -0.5 + 1.13, 0.5);
    PrintString(dc, m_ZLabel, -0.5, -0.5, 0.5 - 1.13);
}
