/*
 * Draws a cloud of points in a rotating box and lets the user pick points by click or lasso.
 * Setting points or auto-scaling flags recomputes the ranges, and each paint then maps the points
 * inside those ranges to model coordinates. Picking and lasso tests use the same points, ranges
 * and view as the drawing, so they agree with what is on screen. A selection runs from
 * StartSelecting through press, drag and release to DoneSelecting, and lasts until EndSelecting
 * brings back the rotation mode.
 */
#include "graphs/gl/GLScatterGraph.h"

#include <QMouseEvent>
#include <QPainter>

#include <GL/gl.h>

#include "graphs/GraphExportFiles.h"
#include "graphs/gl/GLSurfaceGraph.h"

CGLScatterGraph::CGLScatterGraph(QWidget* parent) : CGLRotatable(parent)
{
    m_fAboutX = 10.f;
    m_fAboutY = -15.f;
    SetProjection(false);
}

void CGLScatterGraph::SetPoints(int count, const float* xyz, const COLORREF* colours, const unsigned char* mask)
{
    m_Points.SetPoints(count, xyz, colours, mask);
    RescaleAxes();
}

void CGLScatterGraph::SetPointArrays(int count, const float* x, const float* y, const float* z,
                                     const COLORREF* colours, const unsigned char* mask)
{
    m_Points.SetPointArrays(count, x, y, z, colours, mask);
    RescaleAxes();
}

void CGLScatterGraph::SetGroupedPoints(int groupCount, const int* groupSizes, const COLORREF* groupColours,
                                       const float* xyz, const unsigned char* mask)
{
    m_Points.SetGroupedPoints(groupCount, groupSizes, groupColours, xyz, mask);
    RescaleAxes();
}

// Only the points go; the ranges stay until the next rescale.
void CGLScatterGraph::ClearData()
{
    m_Points.Clear();
    Invalidate();
}

void CGLScatterGraph::SetPointSize(float size)
{
    m_fPointSize = size;
    Invalidate();
}

void CGLScatterGraph::SetShowPoints(bool show)
{
    m_bShowPoints = show;
    Invalidate();
}

void CGLScatterGraph::SetShowLines(bool show)
{
    m_bShowLines = show;
    Invalidate();
}

// These setters leave the auto-scaling flags alone, so on an axis that still follows the data the
// next RescaleAxes can replace the value. Turn auto-scaling off first to keep a manual limit.
#define SKM_GL_RANGE_SETTER(Name, field)                                                                               \
    void CGLScatterGraph::Name(float v)                                                                                \
    {                                                                                                                  \
        m_Ranges.field = v;                                                                                            \
        Invalidate();                                                                                                      \
    }
SKM_GL_RANGE_SETTER(SetXMax, xMax)
SKM_GL_RANGE_SETTER(SetYMax, yMax)
SKM_GL_RANGE_SETTER(SetZMax, zMax)
SKM_GL_RANGE_SETTER(SetXMin, xMin)
SKM_GL_RANGE_SETTER(SetYMin, yMin)
SKM_GL_RANGE_SETTER(SetZMin, zMin)
#undef SKM_GL_RANGE_SETTER

void CGLScatterGraph::SetAutoScaleX(bool on)
{
    m_bAutoX = on;
    RescaleAxes();
}

void CGLScatterGraph::SetAutoScaleY(bool on)
{
    m_bAutoY = on;
    RescaleAxes();
}

void CGLScatterGraph::SetAutoScaleZ(bool on)
{
    m_bAutoZ = on;
    RescaleAxes();
}

// The flags choose which axes are fitted. It also repaints, which is why the setters that end here
// have no Invalidate of their own.
void CGLScatterGraph::RescaleAxes(const int* include)
{
    GlScatterAutoScale(m_Points, include, m_bAutoX, m_bAutoY, m_bAutoZ, m_Ranges);
    Invalidate();
}

void CGLScatterGraph::CopyDataToClipboard() const
{
    CopyGraphText(GetDataAsText());
}

void CGLScatterGraph::OnCreateGL()
{
    CGLRotatable::OnCreateGL();
}

void CGLScatterGraph::OnDrawGL()
{
    glEnable(GL_POINT_SMOOTH);
    // Smoothed points get soft edges through their alpha value, which shows only with blending on.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    // Comes before both the box and the points so that they turn together.
    ApplyRotation();
    DrawGlAxesBox();
    glPointSize(m_fPointSize);
    DrawPoints();
    glPopMatrix();
}

void CGLScatterGraph::OnDrawText(QPainter& dc)
{
    dc.setPen(QColor(179, 179, 179));
    // The labels start from the shared corner (-0.5, -0.5, 0.5) and go 1.13 along their own axis:
    // X and Y end at 0.63, and Z, which runs the other way, at -0.63.
    PrintString(dc, QStringLiteral("X"), -0.5 + 1.13, -0.5, 0.5);
    PrintString(dc, QStringLiteral("Y"), -0.5, -0.5 + 1.13, 0.5);
    PrintString(dc, QStringLiteral("Z"), -0.5, -0.5, 0.5 - 1.13);
}

// Builds the vertex and colour arrays anew at each paint and draws them in one call per primitive
// type. Points need either a colour each or groups; lines need a colour each.
void CGLScatterGraph::DrawPoints()
{
    if (!m_Points.HasData()) return;
    const int n = m_Points.GetCount();
    const COLORREF* colours = m_Points.Colours();
    // Adds three floats and three bytes per vertex, which keeps the two arrays in step as the draw
    // call expects.
    auto addVertex = [this](int i, COLORREF c) {
        float m[3];
        GlScatterToModel(m_Ranges, m_Points.GetX(i), m_Points.GetY(i), m_Points.GetZ(i), m);
        m_Vertices.insert(m_Vertices.end(), m, m + 3);
        m_Colours.push_back((unsigned char)GetRValue(c));
        m_Colours.push_back((unsigned char)GetGValue(c));
        m_Colours.push_back((unsigned char)GetBValue(c));
    };
    auto draw = [this](GLenum mode) {
        if (m_Vertices.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, m_Vertices.data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, m_Colours.data());
        // The count is in vertices, not floats: 24 floats make 8 points.
        glDrawArrays(mode, 0, GLsizei(m_Vertices.size() / 3));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    };
    m_Vertices.clear();
    m_Colours.clear();
    if (m_bShowPoints) {
        m_Vertices.reserve(std::size_t(n) * 3);
        m_Colours.reserve(std::size_t(n) * 3);
        if (colours) {
            for (int i = 0; i < n; ++i)
                if (m_Points.IsVisible(i, m_Ranges)) addVertex(i, colours[i]);
        } else if (m_Points.GroupCount() > 0) {
            // i runs on through all groups while k counts within one. Sizes 3 and 2 give points 0
            // to 2 the first colour and 3 to 4 the second; the checks against n stop sizes that
            // add up to more than the points.
            int i = 0;
            for (int g = 0; g < m_Points.GroupCount() && i < n; ++g)
                for (int k = 0; k < m_Points.GroupSizes()[g] && i < n; ++k, ++i)
                    if (m_Points.IsVisible(i, m_Ranges))
                        addVertex(i, m_Points.GroupColours() ? m_Points.GroupColours()[g] : RGB(255, 255, 255));
        }
        draw(GL_POINTS);
    }
    if (m_bShowLines && colours) {
        // The arrays still hold the points just drawn, which would otherwise be joined up as
        // lines.
        m_Vertices.clear();
        m_Colours.clear();
        for (const auto& [a, b] : GlScatterLineSegments(m_Points, m_Ranges, m_nPointsPerLineRun)) {
            addVertex(a, colours[a]);
            // Both ends take the colour of the first, so a segment has one colour instead of a
            // gradient.
            addVertex(b, colours[a]);
        }
        draw(GL_LINES);
    }
    // clear keeps the capacity, which saves allocating again at the next paint.
    m_Vertices.clear();
    m_Colours.clear();
}

CGLSelectableScatterGraph::CGLSelectableScatterGraph(QWidget* parent) : CGLScatterGraph(parent) {}

// Rotation is switched off so that a drag draws the lasso instead of turning the view. Call it
// once per selection, since a second call would save kRotateNone as the mode to return to.
void CGLSelectableScatterGraph::StartSelecting()
{
    m_bSelecting = true;
    m_nSavedRotationMode = GetRotationMode();
    SetRotationMode(kRotateNone);
}

void CGLSelectableScatterGraph::EndSelecting()
{
    m_bSelecting = false;
    m_Lasso.clear();
    SetRotationMode(m_nSavedRotationMode);
    Invalidate();
}

int CGLSelectableScatterGraph::GetPointsInSel(std::vector<int>& selected)
{
    if (m_Lasso.size() < 3) {
        EndSelecting();
        return 0;
    }
    return GlScatterPointsInLasso(m_Points, m_Ranges, GetView(), m_Lasso, selected);
}

bool CGLSelectableScatterGraph::ZoomToSelection()
{
    std::vector<int> selected(std::size_t(GetCount()), 0);
    // Must come before the ranges change, because the lasso test depends on the ranges the user
    // saw while drawing.
    GetPointsInSel(selected);
    // Each of these calls rescales the axes that are still automatic, so all three come before the
    // zoom sets its own ranges. Auto-scaling stays off even when nothing was selected.
    SetAutoScaleX(false);
    SetAutoScaleY(false);
    SetAutoScaleZ(false);
    GlScatterZoomRanges(m_Points, selected, m_Ranges);
    EndSelecting();
    return true;
}

int CGLSelectableScatterGraph::GetNearestItem(int x, int y) const
{
    return GlScatterNearestPoint(m_Points, m_Ranges, GetView(), CPoint(x, y));
}

void CGLSelectableScatterGraph::OnDrawText(QPainter& dc)
{
    CGLScatterGraph::OnDrawText(dc);
    // Same limit as in GetPointsInSel: fewer than three points enclose no area.
    if (m_Lasso.size() > 2) {
        const COLORREF c = GlLassoColour(GetBackgroundColour());
        dc.setPen(QPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), 1));
        QPolygonF poly;
        // Half a pixel moves each corner to the pixel's centre; drawPolygon joins the last point
        // to the first.
        for (const CPoint& p : m_Lasso) poly << QPointF(p.x + 0.5, p.y + 0.5);
        dc.drawPolygon(poly);
    }
}

void CGLSelectableScatterGraph::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        if (m_bSelecting) {
            // A new press drops the earlier outline and starts over from this point.
            if (!m_Lasso.empty()) {
                m_Lasso.clear();
                Invalidate();
            }
            m_Lasso.emplace_back(p.x(), p.y());
        } else if (GetRotationMode() == kRotateNone) {
            const int n = GetNearestItem(p.x(), p.y());
            // -1 means that no point was found, and then no signal goes out.
            if (n > -1) emit GLItemPicked(n);
        }
    }
    CGLScatterGraph::mousePressEvent(e);
}

void CGLSelectableScatterGraph::mouseMoveEvent(QMouseEvent* e)
{
    // A lasso with points in it shows that the press has happened; moves before that are ignored.
    if (m_bSelecting && !m_Lasso.empty()) {
        const QPoint p = e->position().toPoint();
        m_Lasso.emplace_back(p.x(), p.y());
        Invalidate();
    }
    CGLScatterGraph::mouseMoveEvent(e);
}

void CGLSelectableScatterGraph::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_bSelecting && !m_Lasso.empty()) {
        // Stops collecting but keeps the outline, so that a receiver of DoneSelecting can still
        // ask for the points inside. Rotation stays off until EndSelecting is called.
        m_bSelecting = false;
        Invalidate();
        emit DoneSelecting();
    }
    CGLScatterGraph::mouseReleaseEvent(e);
}
