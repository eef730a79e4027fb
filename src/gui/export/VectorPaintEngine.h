#pragma once
// CVectorPaintEngine: the part of a vector paint engine that every file format shares. It takes
// what QPainter draws (paths, polygons, lines, text, pictures), applies the painter's transform,
// pen and brush, and hands the result to its format as device-coordinate primitives: stroked
// polylines, filled polygons, text at a baseline point and images in a rectangle. Clipping is a
// rectangle (the bounding box of the painter's clip): a format that clips itself gets it through
// SetClip; for the others the engine cuts the geometry to it. Gradients and patterns are drawn in
// their brush's colour; transparency is ignored.
#include <QColor>
#include <QFont>
#include <QPaintEngine>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <optional>
#include <vector>

class CVectorPaintEngine : public QPaintEngine {
public:
    CVectorPaintEngine();

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode) override;
    void drawLines(const QLineF* lines, int lineCount) override;
    void drawLines(const QLine* lines, int lineCount) override;
    void drawRects(const QRectF* rects, int rectCount) override;
    void drawRects(const QRect* rects, int rectCount) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override;
    Type type() const override { return QPaintEngine::User; }

    // The first failure of the format while drawing (a file error), or empty.
    const QString& Error() const { return m_Error; }

protected:
    struct SStroke {
        QColor colour;
        double width = 0.0;   // device units; 0 the thinnest line
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::MiterJoin;
        std::vector<double> dashes;   // device units; empty: solid
        Qt::PenStyle style = Qt::SolidLine;
    };
    // The format's side, all in device coordinates.
    virtual bool BeginFormat() = 0;
    virtual bool EndFormat() = 0;
    virtual void StrokePolyline(const QPolygonF& points, bool closed, const SStroke& stroke) = 0;
    virtual void FillPolygons(const std::vector<QPolygonF>& polygons, const QColor& colour, bool evenOdd) = 0;
    // Text with its baseline's left end at p, characters pixelSize device units high.
    virtual void PlaceText(const QPointF& p, const QString& text, const QFont& font, double pixelSize,
                          const QColor& colour) = 0;
    virtual void DrawImage(const QRectF& target, const QImage& image) = 0;
    // True when the format clips (SetClip); otherwise the engine cuts the geometry itself.
    virtual bool NativeClip() const { return false; }
    // Clipping to a device rectangle, or none (formats that clip natively).
    virtual void SetClip(const std::optional<QRectF>& rect) { (void)rect; }
    // Keeps the first error; the drawing goes on and end() reports it.
    void Fail(const QString& error)
    {
        if (m_Error.isEmpty()) m_Error = error;
    }

private:
    bool StrokeOf(SStroke& stroke) const;
    // The primitives cut to the clip when the format does not clip.
    void EmitPolyline(const QPolygonF& points, bool closed, const SStroke& stroke);
    void EmitPolygons(const std::vector<QPolygonF>& polygons, const QColor& colour, bool evenOdd);
    void FillPath(const QPainterPath& path);
    void StrokePath(const QPainterPath& path);
    void UpdateClip();

    QTransform m_Transform;
    QPen m_Pen;
    QBrush m_Brush;
    QFont m_Font;
    QPointF m_BrushOrigin;
    QString m_Error;
    std::optional<QRectF> m_Clip;
};
