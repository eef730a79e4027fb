#include "export/VectorPaintDevice.h"

#include <QPainterPath>
#include <cmath>
#include <climits>

#include "export/EmfPaintEngine.h"
#include "export/VectorPaintEngine.h"
#include "platform/EpsWriter.h"
#include "platform/File.h"
#include "platform/HpglWriter.h"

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
    case PdmWidthMM: return int(std::lround(m_Size.width() * 25.4 / m_Dpi));
    case PdmHeightMM: return int(std::lround(m_Size.height() * 25.4 / m_Dpi));
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_Dpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}

namespace {

QString ExportErrorText(const std::exception& e) { return QString::fromStdString(e.what()); }

// ---- EPS ------------------------------------------------------------------------------------------

class CEpsPaintEngine : public CVectorPaintEngine {
public:
    CEpsPaintEngine(const QString& path, QSize size, int dpi, const QString& title)
        : m_Path(path), m_Size(size), m_Dpi(dpi), m_Title(title) {}

protected:
    bool BeginFormat() override
    {
        try {
            m_Writer = std::make_unique<CEpsWriter>(m_Path.toStdString(), m_Size.width(), m_Size.height(), m_Dpi,
                                                    m_Title.toStdString());
            return true;
        } catch (const std::exception& e) {
            Fail(ExportErrorText(e));
            return false;
        }
    }
    bool EndFormat() override
    {
        if (!m_Writer) return false;
        try {
            if (Error().isEmpty()) m_Writer->Close();
        } catch (const std::exception& e) {
            Fail(ExportErrorText(e));
        }
        m_Writer.reset();   // an unfinished file is dropped
        return Error().isEmpty();
    }
    void StrokePolyline(const QPolygonF& pts, bool closed, const SStroke& s) override
    {
        if (!m_Writer) return;
        m_Writer->SetColour(s.colour.red(), s.colour.green(), s.colour.blue());
        m_Writer->SetLineWidth(s.width);
        m_Writer->SetLineStyle(s.cap == Qt::RoundCap ? 1 : s.cap == Qt::SquareCap ? 2 : 0,
                               s.join == Qt::RoundJoin ? 1 : s.join == Qt::BevelJoin ? 2 : 0, s.dashes);
        Run([&] { m_Writer->StrokePath(Flat(pts).data(), int(pts.size()), closed); });
    }
    void FillPolygons(const std::vector<QPolygonF>& polys, const QColor& c, bool evenOdd) override
    {
        if (!m_Writer) return;
        std::vector<double> xy;
        std::vector<int> counts;
        for (const QPolygonF& p : polys) {
            const auto f = Flat(p);
            xy.insert(xy.end(), f.begin(), f.end());
            counts.push_back(int(p.size()));
        }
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
        Run([&] {
            m_Writer->Image(r.x(), r.y(), r.width(), r.height(), reinterpret_cast<const std::uint32_t*>(image.constBits()),
                            image.width(), image.height());
        });
    }
    bool NativeClip() const override { return true; }
    void SetClip(const std::optional<QRectF>& r) override
    {
        if (!m_Writer) return;
        if (r) m_Writer->ClipRect(r->x(), r->y(), r->width(), r->height());
        else m_Writer->ResetClip();
    }

private:
    static std::vector<double> Flat(const QPolygonF& p)
    {
        std::vector<double> xy;
        xy.reserve(std::size_t(p.size()) * 2);
        for (const QPointF& q : p) {
            xy.push_back(q.x());
            xy.push_back(q.y());
        }
        return xy;
    }
    template <class F> void Run(F&& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            Fail(ExportErrorText(e));
        }
    }
    QString m_Path;
    QSize m_Size;
    int m_Dpi;
    QString m_Title;
    std::unique_ptr<CEpsWriter> m_Writer;
};

// ---- HP-GL ----------------------------------------------------------------------------------------

class CHpglPaintEngine : public CVectorPaintEngine {
public:
    CHpglPaintEngine(const QString& path, QSize size, int dpi) : m_Path(path), m_Size(size), m_Dpi(dpi) {}

protected:
    bool BeginFormat() override
    {
        try {
            m_Writer = std::make_unique<CHpglWriter>(m_Path.toStdString(), m_Size.width(), m_Size.height(), m_Dpi);
            return true;
        } catch (const std::exception& e) {
            Fail(ExportErrorText(e));
            return false;
        }
    }
    bool EndFormat() override
    {
        if (!m_Writer) return false;
        try {
            if (Error().isEmpty()) m_Writer->Close();
        } catch (const std::exception& e) {
            Fail(ExportErrorText(e));
        }
        m_Writer.reset();
        return Error().isEmpty();
    }
    void StrokePolyline(const QPolygonF& pts, bool closed, const SStroke& s) override
    {
        if (!m_Writer || IsWhite(s.colour)) return;   // a plotter draws no white ink
        m_Writer->SetColour(s.colour.red(), s.colour.green(), s.colour.blue());
        const auto xy = Points(pts);
        Run([&] { m_Writer->StrokePath(xy.data(), int(pts.size()), closed); });
    }
    void FillPolygons(const std::vector<QPolygonF>& polys, const QColor& c, bool) override
    {
        if (!m_Writer || IsWhite(c)) return;   // paper is white already
        std::vector<double> xy;
        std::vector<int> counts;
        for (const QPolygonF& p : polys) {
            const auto f = Points(p);
            xy.insert(xy.end(), f.begin(), f.end());
            counts.push_back(int(p.size()));
        }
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
    static bool IsWhite(const QColor& c) { return c.red() > 250 && c.green() > 250 && c.blue() > 250; }
    static std::vector<double> Points(const QPolygonF& p)
    {
        std::vector<double> xy;
        for (const QPointF& q : p) {
            xy.push_back(q.x());
            xy.push_back(q.y());
        }
        return xy;
    }
    template <class F> void Run(F&& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            Fail(ExportErrorText(e));
        }
    }
    QString m_Path;
    QSize m_Size;
    int m_Dpi;
    std::unique_ptr<CHpglWriter> m_Writer;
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

QByteArray CEmfPaintDevice::Bytes() const { return EmfEngineBytes(*static_cast<CVectorPaintEngine*>(paintEngine())); }
