#include "platform/HpglWriter.h"

#include <cmath>
#include <cstdio>

#include "platform/AtomicWriter.h"

namespace {

constexpr std::size_t kHpglFlushAt = 60000;

struct SHpglPen {
    int pen, r, g, b;
};
constexpr SHpglPen kHpglPens[] = {{1, 0, 0, 0},     {2, 255, 0, 0},   {3, 0, 255, 0},   {4, 0, 0, 255},
                                  {5, 0, 255, 255}, {6, 255, 0, 255}, {7, 255, 255, 0}, {8, 255, 255, 255}};

} // namespace

CHpglWriter::CHpglWriter(const std::string& path, double width, double height, double unitsPerInch)
    : m_File(std::make_unique<CAtomicWriter>(path)), m_Scale(kPlotterUnitsPerInch / unitsPerInch), m_Height(height)
{
    (void)width;
    m_Out = "IN;DF;PA;PU;\n";
}

CHpglWriter::~CHpglWriter() = default;

int CHpglWriter::PenForColour(int r, int g, int b)
{
    int best = 1;
    long bestErr = -1;
    for (const SHpglPen& p : kHpglPens) {
        const long e = long(r - p.r) * (r - p.r) + long(g - p.g) * (g - p.g) + long(b - p.b) * (b - p.b);
        if (bestErr < 0 || e < bestErr) {
            bestErr = e;
            best = p.pen;
        }
    }
    return best;
}

int CHpglWriter::PX(double x) const { return int(std::lround(x * m_Scale)); }
int CHpglWriter::PY(double y) const { return int(std::lround((m_Height - y) * m_Scale)); }

void CHpglWriter::Flush()
{
    if (m_Out.size() < kHpglFlushAt) return;
    m_File->WriteText(m_Out);
    m_Out.clear();
}

void CHpglWriter::SelectPen(int pen)
{
    if (pen == m_Pen) return;
    m_Pen = pen;
    m_Out += "SP" + std::to_string(pen) + ";\n";
}

void CHpglWriter::StrokePath(const double* xy, int n, bool closed)
{
    if (n < 1) return;
    char buf[48];
    std::snprintf(buf, sizeof buf, "PU%d,%d;PD", PX(xy[0]), PY(xy[1]));
    m_Out += buf;
    if (n == 1) {
        std::snprintf(buf, sizeof buf, "%d,%d", PX(xy[0]), PY(xy[1]));
        m_Out += buf;
    }
    for (int i = 1; i < n; ++i) {
        // At most 16 points to a PD command, so that no line grows without bound.
        const bool first = i % 16 == 1;
        if (first && i > 1) m_Out += ";\nPD";
        std::snprintf(buf, sizeof buf, first ? "%d,%d" : ",%d,%d", PX(xy[2 * i]), PY(xy[2 * i + 1]));
        m_Out += buf;
        Flush();
    }
    if (closed && n > 2) {
        std::snprintf(buf, sizeof buf, ",%d,%d", PX(xy[0]), PY(xy[1]));
        m_Out += buf;
    }
    m_Out += ";PU;\n";
    Flush();
}

void CHpglWriter::FillPath(const double* xy, const int* counts, int paths)
{
    char buf[48];
    int at = 0;
    for (int p = 0; p < paths; ++p) {
        if (counts[p] < 3) {
            at += counts[p];
            continue;
        }
        std::snprintf(buf, sizeof buf, "PU%d,%d;PM0;PD", PX(xy[2 * at]), PY(xy[2 * at + 1]));
        m_Out += buf;
        for (int i = 1; i < counts[p]; ++i) {
            std::snprintf(buf, sizeof buf, i == 1 ? "%d,%d" : ",%d,%d", PX(xy[2 * (at + i)]), PY(xy[2 * (at + i) + 1]));
            m_Out += buf;
            Flush();
        }
        m_Out += ";PM2;FP;PU;\n";
        at += counts[p];
    }
    Flush();
}

void CHpglWriter::Text(double x, double y, const std::string& utf8, double size)
{
    if (size != m_CharSize) {
        m_CharSize = size;
        // SI takes the width and height of a character cell in centimetres.
        const double cmHeight = size * m_Scale / kPlotterUnitsPerInch * 2.54 * 0.7;
        char buf[64];
        std::snprintf(buf, sizeof buf, "SI%.3f,%.3f;\n", cmHeight * 0.6, cmHeight);
        m_Out += buf;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "PU%d,%d;LB", PX(x), PY(y));
    m_Out += buf;
    for (unsigned char c : utf8) {
        // The label ends at the ETX character; other control characters and bytes of characters
        // beyond ASCII are left out.
        if (c >= 0x20 && c < 0x7F) m_Out += char(c);
    }
    m_Out += "\x03\n";
    Flush();
}

void CHpglWriter::Raw(const std::string& text)
{
    m_Out += text;
    Flush();
}

void CHpglWriter::Close()
{
    m_Out += "PU;SP0;\n";
    m_File->WriteText(m_Out);
    m_Out.clear();
    m_File->Commit();
}
