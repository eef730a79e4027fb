/*
 * Lets QPainter draw into EPS, HP-GL and enhanced-metafile output. A device here holds the size
 * and the resolution, answers Qt's questions about them, and owns the engine that does the
 * drawing. The EPS and HP-GL engines create their file writer when painting begins, flatten
 * polygons into plain arrays for it while drawing, and close it when painting ends. Exceptions
 * from the wrapped writer calls become an error text in the engine, which the device passes on
 * through Error().
 */
#include "export/VectorPaintDevice.h"

#include <QPainterPath>
#include <functional>
#include <cmath>
#include <climits>

#include "export/EmfPaintEngine.h"
#include "export/VectorPaintEngine.h"
#include "platform/EpsWriter.h"
#include "platform/File.h"
#include "platform/HpglWriter.h"

// A dpi of zero or less becomes 96, since metric() divides by it. The derived constructors repeat
// this fallback because they hand the dpi to their engine as well, and both must work with the
// same value.
CVectorPaintDevice::CVectorPaintDevice(QSize size, int dpi, std::unique_ptr<CVectorPaintEngine> engine)
    : m_Size(size), m_Dpi(dpi > 0 ? dpi : 96), m_Engine(std::move(engine))
{
}

CVectorPaintDevice::~CVectorPaintDevice() = default;

QPaintEngine* CVectorPaintDevice::paintEngine() const { return m_Engine.get(); }

QString CVectorPaintDevice::Error() const { return m_Engine->Error(); }

int CVectorPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_Size.width();
    case PdmHeight: return m_Size.height();
    // Width in millimetres at 25.4 mm per inch: 800 units at 96 dpi give 211.67, reported as 212.
    case PdmWidthMM: return int(std::lround(m_Size.width() * 25.4 / m_Dpi));
    case PdmHeightMM: return int(std::lround(m_Size.height() * 25.4 / m_Dpi));
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_Dpi;
    case PdmDevicePixelRatio: return 1;
    // Qt divides this answer by the same scale factor, so it reads as a ratio of 1, in step with
    // the case above.
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}

namespace {

QString ExportErrorText(const std::exception& e) { return QString::fromStdString(e.what()); }

std::vector<double> FlatPoints(const QPolygonF& p)
{
    // Coordinates alternate x and y: the points (1,2) and (3,4) become 1, 2, 3, 4.
    std::vector<double> xy;
    xy.reserve(std::size_t(p.size()) * 2);
    for (const QPointF& q : p) {
        xy.push_back(q.x());
        xy.push_back(q.y());
    }
    return xy;
}

// The points of several polygons in one array, with the count of each.
void FlatPolygons(const std::vector<QPolygonF>& polys, std::vector<double>& xy, std::vector<int>& counts)
{
    // Appends to both arrays, so callers pass them in empty. Two triangles give 12 numbers in xy
    // and the counts 3, 3.
    for (const QPolygonF& p : polys) {
        const auto f = FlatPoints(p);
        xy.insert(xy.end(), f.begin(), f.end());
        counts.push_back(int(p.size()));
    }
}

// An engine over one of core's file writers: made when painting begins, closed (the file put in
// place) when it ends; any failure is kept as the device's error and the unfinished file dropped.
template <class TWriter> class CWriterPaintEngine : public CVectorPaintEngine {
protected:
    using Maker = std::function<std::unique_ptr<TWriter>()>;
    // Only stores the maker. No writer exists until BeginFormat() runs it, so constructing a
    // device does not yet create one.
    explicit CWriterPaintEngine(Maker make) : m_Make(std::move(make)) {}

    bool BeginFormat() override
    {
        // If the maker throws, m_Writer stays null, and the drawing methods below test for that
        // before using it.
        return Run([this] { m_Writer = m_Make(); });
    }
    bool EndFormat() override
    {
        if (!m_Writer) return false;
        // Close() runs only if nothing failed earlier. It goes through Run(), so its own failure
        // is also seen by the last test, after the writer has been destroyed.
        if (Error().isEmpty()) Run([this] { m_Writer->Close(); });
        m_Writer.reset();
        return Error().isEmpty();
    }
    // Runs a write, keeping its failure; false when it failed.
    template <class F> bool Run(F&& f)
    {
        // The exception ends here as an error text instead of unwinding through QPainter. Callers
        // may ignore the result, because Fail() keeps the first text until the painting ends.
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            Fail(ExportErrorText(e));
            return false;
        }
    }
    std::unique_ptr<TWriter> m_Writer;

private:
    Maker m_Make;
};

// ---- EPS ------------------------------------------------------------------------------------------

class CEpsPaintEngine : public CWriterPaintEngine<CEpsWriter> {
public:
    // The lambda captures by value: it runs when painting begins, long after the references passed
    // to this constructor may have gone.
    CEpsPaintEngine(const QString& path, QSize size, int dpi, const QString& title)
        : CWriterPaintEngine([=] {
              return std::make_unique<CEpsWriter>(path.toStdString(), size.width(), size.height(), dpi, title.toStdString());
          })
    {
    }

protected:
    void StrokePolyline(const QPolygonF& pts, bool closed, const SStroke& s) override
    {
        if (!m_Writer) return;
        // Colour, width and line style are set anew for each stroke, before the path, so nothing
        // carries over from the previous primitive.
        m_Writer->SetColour(s.colour.red(), s.colour.green(), s.colour.blue());
        m_Writer->SetLineWidth(s.width);
        // These are PostScript's own numbers for caps (0 butt, 1 round, 2 square) and joins (0
        // mitre, 1 round, 2 bevel). Other Qt styles fall back to 0.
        m_Writer->SetLineStyle(s.cap == Qt::RoundCap ? 1 : s.cap == Qt::SquareCap ? 2 : 0,
                               s.join == Qt::RoundJoin ? 1 : s.join == Qt::BevelJoin ? 2 : 0, s.dashes);
        const auto xy = FlatPoints(pts);
        // The count is in points, not in numbers: three points are six values in xy, passed as 3.
        Run([&] { m_Writer->StrokePath(xy.data(), int(pts.size()), closed); });
    }
    void FillPolygons(const std::vector<QPolygonF>& polys, const QColor& c, bool evenOdd) override
    {
        if (!m_Writer) return;
        std::vector<double> xy;
        std::vector<int> counts;
        FlatPolygons(polys, xy, counts);
        m_Writer->SetColour(c.red(), c.green(), c.blue());
        Run([&] { m_Writer->FillPath(xy.data(), counts.data(), int(counts.size()), evenOdd); });
    }
    void PlaceText(const QPointF& p, const QString& text, const QFont& font, double size, const QColor& c) override
    {
        if (!m_Writer) return;
        m_Writer->SetColour(c.red(), c.green(), c.blue());
        Run([&] {
            m_Writer->Text(p.x(), p.y(), text.toStdString(), font.family().toStdString(), size, font.bold(), font.italic());
        });
    }
    void DrawImage(const QRectF& r, const QImage& image) override
    {
        if (!m_Writer) return;
        // Reading the pixels as one unbroken array of 32-bit words works because the shared engine
        // converts the image to ARGB32 first, a format whose rows have no padding.
        Run([&] {
            m_Writer->Image(r.x(), r.y(), r.width(), r.height(), reinterpret_cast<const std::uint32_t*>(image.constBits()),
                            image.width(), image.height());
        });
    }
    // Makes the shared engine pass geometry on uncut and report clip changes through SetClip().
    bool NativeClip() const override { return true; }
    void SetClip(const std::optional<QRectF>& r) override
    {
        if (!m_Writer) return;
        if (r) m_Writer->ClipRect(r->x(), r->y(), r->width(), r->height());
        else m_Writer->ResetClip();
    }
};

// ---- HP-GL ----------------------------------------------------------------------------------------

class CHpglPaintEngine : public CWriterPaintEngine<CHpglWriter> {
public:
    CHpglPaintEngine(const QString& path, QSize size, int dpi)
        : CWriterPaintEngine([=] { return std::make_unique<CHpglWriter>(path.toStdString(), size.width(), size.height(), dpi); })
    {
    }

protected:
    void StrokePolyline(const QPolygonF& pts, bool closed, const SStroke& s) override
    {
        // Of the stroke only the colour is used here; width, dashes, caps and joins are not passed
        // to the writer.
        if (!m_Writer || IsWhite(s.colour)) return;   // a plotter draws no white ink
        m_Writer->SetColour(s.colour.red(), s.colour.green(), s.colour.blue());
        const auto xy = FlatPoints(pts);
        Run([&] { m_Writer->StrokePath(xy.data(), int(pts.size()), closed); });
    }
    void FillPolygons(const std::vector<QPolygonF>& polys, const QColor& c, bool) override
    {
        if (!m_Writer || IsWhite(c)) return;   // paper is white already
        std::vector<double> xy;
        std::vector<int> counts;
        FlatPolygons(polys, xy, counts);
        m_Writer->SetColour(c.red(), c.green(), c.blue());
        Run([&] { m_Writer->FillPath(xy.data(), counts.data(), int(counts.size())); });
    }
    void PlaceText(const QPointF& p, const QString& text, const QFont&, double size, const QColor& c) override
    {
        if (!m_Writer) return;
        m_Writer->SetColour(c.red(), c.green(), c.blue());
        Run([&] { m_Writer->Text(p.x(), p.y(), text.toStdString(), size); });
    }
    void DrawImage(const QRectF&, const QImage&) override {}   // a plotter draws no pictures

private:
    // White means all three channels above 250: (251, 255, 252) is skipped, (250, 255, 255) is
    // drawn.
    static bool IsWhite(const QColor& c) { return c.red() > 250 && c.green() > 250 && c.blue() > 250; }
};

} // namespace

CEpsPaintDevice::CEpsPaintDevice(const QString& path, QSize size, int dpi, const QString& title)
    : CVectorPaintDevice(size, dpi, std::make_unique<CEpsPaintEngine>(path, size, dpi > 0 ? dpi : 96, title))
{
}

CHpglPaintDevice::CHpglPaintDevice(const QString& path, QSize size, int dpi)
    : CVectorPaintDevice(size, dpi, std::make_unique<CHpglPaintEngine>(path, size, dpi > 0 ? dpi : 96))
{
}

CEmfPaintDevice::CEmfPaintDevice(const QString& path, QSize size, int dpi)
    : CVectorPaintDevice(size, dpi, MakeEmfPaintEngine(path, size, dpi > 0 ? dpi : 96))
{
}

// paintEngine() returns the general Qt type. The cast back holds because the base class stores its
// engine as a CVectorPaintEngine.
QByteArray CEmfPaintDevice::Bytes() const { return EmfEngineBytes(*static_cast<CVectorPaintEngine*>(paintEngine())); }
