// Enhanced metafiles through libEMF, which offers the Windows GDI recording calls (but no clipping:
// the engine base cuts the geometry to the painter's clip). This file is compiled on its own (no
// unity batch, no precompiled header): the Windows headers of libEMF define names that must not
// meet the rest of the program.
#include "export/EmfPaintEngine.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "export/VectorPaintEngine.h"
#include "platform/AtomicFile.h"

#define NOMINMAX
#include <libEMF/emf.h>

namespace {

// libEMF's reference device: 1024 x 768 pixels on 320 x 240 mm, 31.25 hundredths of a mm a pixel.
constexpr double kEmfFramePerPixel = 31.25;

COLORREF EmfColour(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Records painter calls as GDI calls into a temporary file, then reads the file back into m_Bytes
// and, when there is a path, writes it there. The pen, brush and font in use are remembered by
// value, so a new GDI object is made only when the drawing state changes.
class CEmfPaintEngine : public CVectorPaintEngine {
public:
    CEmfPaintEngine(const QString& path, QSize size) : m_Path(path), m_Size(size) {}
    ~CEmfPaintEngine() override { Release(); }

    QByteArray m_Bytes;

protected:
    bool BeginFormat() override
    {
        // Drops whatever an earlier recording left open, so no handle is overwritten while it is
        // still owned.
        Release();
        m_Bytes.clear();
        m_File = std::tmpfile();
        if (!m_File) {
            Fail(QStringLiteral("Cannot create a temporary file for the metafile."));
            return false;
        }
        // The frame is in hundredths of a millimetre: a picture of 800 x 600 units becomes 25000 x
        // 18750.
        const RECT frame{0, 0, LONG(std::lround(m_Size.width() * kEmfFramePerPixel)),
                         LONG(std::lround(m_Size.height() * kEmfFramePerPixel))};
        // "Skelmora" and the closing zeros; libEMF copies whole 4-byte words, so the end is padded.
        static const WCHAR kDescription[12] = {'S', 'k', 'e', 'l', 'm', 'o', 'r', 'a', 0, 0, 0, 0};
        m_Dc = CreateEnhMetaFileWithFILEW(0, m_File, &frame, kDescription);
        if (!m_Dc) {
            Fail(QStringLiteral("Cannot start the metafile."));
            return false;
        }
        SetMapMode(m_Dc, MM_TEXT);
        SetBkMode(m_Dc, TRANSPARENT);
        // Text is placed by the left end of its baseline, which is the point PlaceText receives.
        SetTextAlign(m_Dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        return true;
    }

    bool EndFormat() override
    {
        if (!m_Dc) return false;
        // Stock objects replace the engine's own, so that the ones DeleteObjects frees below are
        // no longer selected.
        SelectObject(m_Dc, GetStockObject(BLACK_PEN));
        SelectObject(m_Dc, GetStockObject(WHITE_BRUSH));
        SelectObject(m_Dc, GetStockObject(SYSTEM_FONT));
        const HENHMETAFILE mf = CloseEnhMetaFileWithFILE(m_Dc);
        // Cleared at once, so that Release in the destructor does not close the same recording
        // twice.
        m_Dc = 0;
        if (mf) DeleteEnhMetaFile(mf);
        std::fflush(m_File);
        // The length comes from the position at the end of the file; the rewind then lets fread
        // start at the first byte.
        std::fseek(m_File, 0, SEEK_END);
        const long n = std::ftell(m_File);
        std::rewind(m_File);
        if (n > 0) {
            m_Bytes.resize(qsizetype(n));
            if (std::fread(m_Bytes.data(), 1, std::size_t(n), m_File) != std::size_t(n)) {
                m_Bytes.clear();
                Fail(QStringLiteral("Cannot read the metafile back."));
            }
        }
        DeleteObjects();
        std::fclose(m_File);
        m_File = nullptr;
        if (!mf || m_Bytes.isEmpty()) Fail(QStringLiteral("The metafile could not be completed."));
        // The path is touched only after a complete recording without errors; with an empty path
        // the bytes in m_Bytes are the whole result.
        if (!Error().isEmpty() || m_Path.isEmpty()) return Error().isEmpty();
        try {
            CAtomicFile out(m_Path.toStdString());
            out.Write(m_Bytes.constData(), std::size_t(m_Bytes.size()));
            out.Commit();
        } catch (const std::exception& e) {
            Fail(QString::fromStdString(e.what()));
        }
        return Error().isEmpty();
    }

    void StrokePolyline(const QPolygonF& pts, bool closed, const SStroke& s) override
    {
        if (!m_Dc || pts.isEmpty()) return;
        UsePen(s);
        // Polygon fills as well as outlines, so the null brush keeps a closed line hollow.
        UseBrush(std::nullopt);
        std::vector<POINT> p = Points(pts);
        // A line needs two points, so a lone point at (5, 7) is drawn as a line to (6, 7).
        if (p.size() == 1) p.push_back(POINT{p[0].x + 1, p[0].y});   // a dot
        if (closed) Polygon(m_Dc, p.data(), INT(p.size()));
        else Polyline(m_Dc, p.data(), INT(p.size()));
    }

    void FillPolygons(const std::vector<QPolygonF>& polys, const QColor& c, bool evenOdd) override
    {
        if (!m_Dc) return;
        std::vector<POINT> p;
        std::vector<INT> counts;
        for (const QPolygonF& poly : polys) {
            // Fewer than three points enclose no area.
            if (poly.size() < 3) continue;
            const auto q = Points(poly);
            p.insert(p.end(), q.begin(), q.end());
            counts.push_back(INT(q.size()));
        }
        if (counts.empty()) return;
        // Without this the pen of the last stroke would draw a border round the filled area.
        UseNoPen();
        UseBrush(c);
        SetPolyFillMode(m_Dc, evenOdd ? ALTERNATE : WINDING);
        // The polygons go out in one call so that the fill rule works across them: with ALTERNATE,
        // a square inside a larger square leaves a hole.
        PolyPolygon(m_Dc, p.data(), counts.data(), UINT(counts.size()));
    }

    void PlaceText(const QPointF& at, const QString& text, const QFont& font, double size, const QColor& c) override
    {
        if (!m_Dc || text.isEmpty()) return;
        UseFont(font, int(std::lround(size)));
        if (c != m_TextColour) {
            m_TextColour = c;
            SetTextColor(m_Dc, EmfColour(c));
        }
        // Advances of every character, so that readers place them as measured here.
        QFont f(font);
        f.setPixelSize(std::max(1, int(std::lround(size))));
        const QFontMetricsF fm(f);
        std::vector<WCHAR> chars;
        std::vector<INT> dx;
        // The running sum is rounded, not each advance, so errors do not add up: three advances of
        // 5.4 reach 5.4, 10.8 and 16.2, are placed at 5, 11 and 16, and give steps of 5, 6 and 5.
        double x = 0.0, placed = 0.0;
        for (QChar ch : text) {
            chars.push_back(WCHAR(ch.unicode()));
            x += fm.horizontalAdvance(ch);
            const double next = std::round(x);
            dx.push_back(INT(next - placed));
            placed = next;
        }
        ExtTextOutW(m_Dc, INT(std::lround(at.x())), INT(std::lround(at.y())), 0, nullptr, chars.data(), UINT(chars.size()),
                    dx.data());
    }

    // libEMF records no bitmaps: a picture becomes filled rectangles, one run of equal pixels of a
    // row each, gathered by colour (a picture larger than 256 pixels a side is reduced first).
    void DrawImage(const QRectF& r, const QImage& image) override
    {
        if (!m_Dc || image.isNull() || r.isEmpty()) return;
        QImage img = image.convertToFormat(QImage::Format_RGB32);
        // The proportions are kept: 1000 x 500 pixels become 256 x 128. This limits the number of
        // rectangles in the file.
        if (img.width() > 256 || img.height() > 256) img = img.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const double sx = r.width() / img.width(), sy = r.height() / img.height();
        std::map<QRgb, std::vector<POINT>> runs;
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            // The bottom of one row and the top of the next come from the same sum, so rounding
            // leaves no gap or overlap. From 0 with 2.5 units a row, the edges are 0, 3, 5 and 8.
            const LONG top = LONG(std::lround(r.y() + y * sy)), bottom = LONG(std::lround(r.y() + (y + 1) * sy));
            for (int x = 0; x < img.width();) {
                int end = x + 1;
                while (end < img.width() && row[end] == row[x]) ++end;
                const LONG left = LONG(std::lround(r.x() + x * sx)), right = LONG(std::lround(r.x() + end * sx));
                // The mask drops the top byte, which carries no colour in this format, so runs are
                // grouped by red, green and blue alone.
                auto& pts = runs[row[x] & 0xFFFFFFu];
                pts.insert(pts.end(), {POINT{left, top}, POINT{right, top}, POINT{right, bottom}, POINT{left, bottom}});
                x = end;
            }
        }
        UseNoPen();
        SetPolyFillMode(m_Dc, WINDING);
        for (const auto& [rgb, pts] : runs) {
            UseBrush(QColor(rgb));
            // Each run added four corners, so 12 points make three polygons of 4.
            const std::vector<INT> counts(pts.size() / 4, 4);
            PolyPolygon(m_Dc, pts.data(), counts.data(), UINT(counts.size()));
        }
    }

private:
    // GDI points are whole numbers, so coordinates are rounded to the nearest device unit.
    static std::vector<POINT> Points(const QPolygonF& poly)
    {
        std::vector<POINT> p;
        p.reserve(std::size_t(poly.size()));
        for (const QPointF& q : poly) p.push_back(POINT{LONG(std::lround(q.x())), LONG(std::lround(q.y()))});
        return p;
    }

    using PenKey = std::tuple<QRgb, int, int, int, std::vector<int>>;
    // Makes the pen for a stroke, unless the current one already matches after rounding. Widths
    // and dash lengths are at least 1, so a dash of 0.3 becomes 1 and does not vanish.
    void UsePen(const SStroke& s)
    {
        std::vector<int> dashes;
        for (double d : s.dashes) dashes.push_back(std::max(1, int(std::lround(d))));
        const int width = std::max(1, int(std::lround(s.width)));
        // Cap and style share one number; the factor of 16 keeps the style, which is below 16,
        // apart from the cap.
        const PenKey key{s.colour.rgb(), width, int(s.cap) * 16 + int(s.style), int(s.join), dashes};
        if (m_PenKey && *m_PenKey == key) return;
        m_PenKey = key;
        HPEN pen;
        // Thin lines take the plain pen styles, which every reader draws.
        const int plain = s.style == Qt::DashLine ? PS_DASH : s.style == Qt::DotLine ? PS_DOT
                        : s.style == Qt::DashDotLine ? PS_DASHDOT : s.style == Qt::DashDotDotLine ? PS_DASHDOTDOT : PS_SOLID;
        // A thin line with its own dash pattern but no matching plain style goes to the geometric
        // pen, since CreatePen cannot take dash lengths. Wider lines go there too, for their caps
        // and joins.
        if (width <= 1 && (dashes.empty() || plain != PS_SOLID)) {
            pen = CreatePen(plain, width, EmfColour(s.colour));
        } else {
            LOGBRUSH lb{BS_SOLID, EmfColour(s.colour), 0};
            const DWORD cap = s.cap == Qt::RoundCap ? PS_ENDCAP_ROUND : s.cap == Qt::SquareCap ? PS_ENDCAP_SQUARE : PS_ENDCAP_FLAT;
            const DWORD join = s.join == Qt::RoundJoin ? PS_JOIN_ROUND : s.join == Qt::BevelJoin ? PS_JOIN_BEVEL : PS_JOIN_MITER;
            std::vector<DWORD> style(dashes.begin(), dashes.end());
            pen = ExtCreatePen(PS_GEOMETRIC | (style.empty() ? PS_SOLID : PS_USERSTYLE) | cap | join, DWORD(width), &lb,
                               DWORD(style.size()), style.empty() ? nullptr : style.data());
        }
        Select(pen, m_Pen);
    }
    void UseNoPen()
    {
        // Width -1 marks the null pen; UsePen never makes a key with a width below 1, so the two
        // cannot be confused.
        if (m_PenKey && std::get<1>(*m_PenKey) == -1) return;
        m_PenKey = PenKey{0, -1, 0, 0, {}};
        // A stock pen is not owned, so it bypasses Select. The earlier pen stays in m_Pen until
        // the next Select or DeleteObjects frees it.
        SelectObject(m_Dc, GetStockObject(NULL_PEN));
    }
    void UseBrush(const std::optional<QColor>& c)
    {
        if (!c) {
            if (m_NoBrush) return;
            m_NoBrush = true;
            // Forgetting the colour makes the next fill create and select a brush again, even in
            // the same colour as before.
            m_BrushColour.reset();
            SelectObject(m_Dc, GetStockObject(NULL_BRUSH));
            return;
        }
        if (!m_NoBrush && m_BrushColour && *m_BrushColour == c->rgb()) return;
        m_NoBrush = false;
        m_BrushColour = c->rgb();
        Select(CreateSolidBrush(EmfColour(*c)), m_Brush);
    }
    void UseFont(const QFont& font, int pixels)
    {
        const auto key = std::make_tuple(font.family(), pixels, font.bold(), font.italic());
        if (key == m_FontKey) return;
        m_FontKey = key;
        LOGFONTW lf{};
        lf.lfHeight = -std::max(1, pixels);   // character height, without the internal leading
        lf.lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = font.italic() ? 1 : 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        // The face name has room for 32 characters; stopping at 31 keeps the closing zero that the
        // cleared structure provides.
        const QString family = font.family().left(31);
        for (int i = 0; i < family.size(); ++i) lf.lfFaceName[i] = WCHAR(family[i].unicode());
        Select(CreateFontIndirectW(&lf), m_Font);
    }
    // Selects obj and deletes the one it replaces.
    void Select(HGDIOBJ obj, HGDIOBJ& current)
    {
        // The new object is selected before the old one is deleted, because GDI objects must not
        // be deleted while selected. Afterwards current owns obj.
        SelectObject(m_Dc, obj);
        if (current) DeleteObject(current);
        current = obj;
    }
    void DeleteObjects()
    {
        for (HGDIOBJ* o : {&m_Pen, &m_Brush, &m_Font}) {
            if (*o) DeleteObject(*o);
            *o = 0;
        }
        // The keys go with the objects; otherwise an equal pen, brush or font would be taken as
        // still selected and not made again.
        m_PenKey.reset();
        m_BrushColour.reset();
        m_FontKey = {};
    }
    // Abandons a recording without keeping its bytes, and does nothing when none is open. The
    // recording is closed before the objects it used are deleted, and closing a file from tmpfile
    // also removes it.
    void Release()
    {
        if (m_Dc) {
            const HENHMETAFILE mf = CloseEnhMetaFileWithFILE(m_Dc);
            if (mf) DeleteEnhMetaFile(mf);
            m_Dc = 0;
        }
        DeleteObjects();
        if (m_File) std::fclose(m_File);
        m_File = nullptr;
    }

    QString m_Path;
    QSize m_Size;
    FILE* m_File = nullptr;
    HDC m_Dc = 0;
    HGDIOBJ m_Pen = 0, m_Brush = 0, m_Font = 0;
    std::optional<PenKey> m_PenKey;
    std::optional<QRgb> m_BrushColour;
    bool m_NoBrush = false;
    std::tuple<QString, int, bool, bool> m_FontKey;
    // Starts as an invalid colour, which differs from every valid one, so the first text sets its
    // colour.
    QColor m_TextColour;
};

} // namespace

std::unique_ptr<CVectorPaintEngine> MakeEmfPaintEngine(const QString& path, QSize size, int)
{
    return std::make_unique<CEmfPaintEngine>(path, size);
}

QByteArray EmfEngineBytes(const CVectorPaintEngine& engine)
{
    // An engine of another kind gives an empty array, not an error.
    const auto* emf = dynamic_cast<const CEmfPaintEngine*>(&engine);
    return emf ? emf->m_Bytes : QByteArray();
}
