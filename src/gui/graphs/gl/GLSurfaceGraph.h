#pragma once
// CGLSurfaceGraph: the base of the 3-D graphs that draw a value over a plane (column graph, block
// surface). It draws the axes box shared by every 3-D graph (three solid axes from the
// front-left-bottom corner, the other nine edges of the cube dashed), the three axis labels, and
// leaves the surface to DrawSurface, called with the rotation applied.
#include <QString>
#include <vector>

#include "graphs/Gl3DSurfaces.h"
#include "graphs/gl/GLRotatable.h"

// The axes box in grey, in model space (the cube -0.5..0.5).
void DrawGlAxesBox();
// Draws quads (normals and colours per vertex) from client arrays.
void DrawGlQuads(const std::vector<SGlQuad>& quads);

class CGLSurfaceGraph : public CGLRotatable {
    Q_OBJECT
public:
    explicit CGLSurfaceGraph(QWidget* parent = nullptr);

    void SetXLabel(const QString& text);
    void SetYLabel(const QString& text);
    void SetZLabel(const QString& text);
    const QString& GetXLabel() const { return m_XLabel; }
    const QString& GetYLabel() const { return m_YLabel; }
    const QString& GetZLabel() const { return m_ZLabel; }
    bool IsInside(float x, float y, float z) const;

    float m_fXMax = 0, m_fYMax = 0, m_fZMax = 0;
    float m_fXMin = 0, m_fYMin = 0, m_fZMin = 0;

protected:
    void OnCreateGL() override;
    void OnDrawGL() override;
    void OnDrawText(QPainter& dc) override;
    virtual void DrawSurface() = 0;

private:
    QString m_XLabel = QStringLiteral("X axis");
    QString m_YLabel = QStringLiteral("Y axis");
    QString m_ZLabel = QStringLiteral("Z axis");
};
