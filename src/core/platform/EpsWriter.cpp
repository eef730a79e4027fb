/*
 * Draws a PostScript picture by appending operators as text to one in-memory string and passing
 * that string to an atomic file writer whenever it grows large. The constructor writes the header,
 * a font procedure and a flipped, scaled coordinate system, so the drawing methods can emit device
 * units unchanged. State setters compare with the last written values and stay silent when nothing
 * changed; a clip's grestore makes those remembered values stale, so they are dropped there. Close
 * has to come last, because it balances the open gsave, writes what is still buffered and commits
 * the file.
 */
#include "platform/EpsWriter.h"

#include <cmath>
#include <cstdio>

#include "platform/AtomicWriter.h"

namespace {

// A threshold, not a limit: the buffer is written out once it has reached this size, so it can run
// somewhat over.
constexpr std::size_t kEpsFlushAt = 60000;

// Decodes UTF-8; malformed bytes are taken as Latin-1 characters.
std::vector<std::uint32_t> EpsCodePoints(const std::string& s)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = std::uint8_t(s[i]);
        // The leading bits give the sequence length, and 0 marks a byte that cannot start one. For
        // C3 A9, C3 >> 5 is 6, so the length is 2, the lead contributes 3, and 3 << 6 | 0x29 gives
        // E9.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
        bool ok = len > 0 && i + std::size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto d = std::uint8_t(s[i + std::size_t(k)]);
            ok = (d & 0xC0) == 0x80;
            cp = cp << 6 | (d & 0x3Fu);
        }
        // Only the one byte is consumed here, so decoding picks up again at the very next byte and
        // a broken sequence cannot swallow valid text after it.
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(len);
    }
    return out;
}

// Maps a family to one of twelve standard PostScript fonts by case-insensitive search. "serif"
// counts only at the start of the name, so that "sans-serif" falls through to Helvetica, as does
// any family not recognised.
std::string EpsFontName(const std::string& family, bool bold, bool italic)
{
    std::string f;
    for (char c : family) f += char(std::tolower(static_cast<unsigned char>(c)));
    if (f.find("times") != std::string::npos || f.find("serif") == 0 || f.find("roman") != std::string::npos) {
        return bold ? (italic ? "Times-BoldItalic" : "Times-Bold") : (italic ? "Times-Italic" : "Times-Roman");
    }
    if (f.find("courier") != std::string::npos || f.find("mono") != std::string::npos) {
        return bold ? (italic ? "Courier-BoldOblique" : "Courier-Bold") : (italic ? "Courier-Oblique" : "Courier");
    }
    return bold ? (italic ? "Helvetica-BoldOblique" : "Helvetica-Bold") : (italic ? "Helvetica-Oblique" : "Helvetica");
}

} // namespace

std::string EpsBoundingBoxLines(double widthPoints, double heightPoints)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%%%%BoundingBox: 0 0 %d %d\n%%%%HiResBoundingBox: 0 0 %f %f\n",
                  int(std::ceil(widthPoints - 1e-6)), int(std::ceil(heightPoints - 1e-6)), widthPoints, heightPoints);
    return buf;
}

std::string EpsStringLiteral(const std::string& utf8)
{
    std::string s = "(";
    for (std::uint32_t cp : EpsCodePoints(utf8)) {
        if (cp == '(' || cp == ')' || cp == '\\') {
            s += '\\';
            s += char(cp);
        } else if (cp >= 0x20 && cp < 0x7F) {
            s += char(cp);
        } else if (cp < 0x100) {
            char oct[8];
            // Always three octal digits, so a digit that follows in the text is not read as part
            // of the escape: "é" (233) becomes \351.
            std::snprintf(oct, sizeof oct, "\\%03o", unsigned(cp));
            s += oct;
        } else {
            s += '?';
        }
    }
    return s + ")";
}

CEpsWriter::CEpsWriter(const std::string& path, double width, double height, double unitsPerInch,
                       const std::string& title)
    : m_File(std::make_unique<CAtomicWriter>(path))
{
    // Points per unit, at 72 points to the inch. With 96 units per inch and a height of 100, k is
    // 0.75 and the origin moves up 75 points before y is mirrored.
    const double k = 72.0 / unitsPerInch;
    m_Out = "%!PS-Adobe-3.0 EPSF-3.0\n";
    m_Out += EpsBoundingBoxLines(width * k, height * k);
    if (!title.empty()) m_Out += "%%Title: " + title + "\n";
    // SkFont expects a size and a font name on the stack. It copies the font dictionary without
    // its FID entry, which must not be carried into a new font, swaps in the Latin-1 encoding that
    // EpsStringLiteral's bytes rely on, then scales and selects the result. The gsave at the end
    // is matched by the last grestore in Close.
    m_Out += "%%Creator: Skelmora\n%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n"
             "/SkFont { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
             "  /Encoding ISOLatin1Encoding def currentdict end /SkF exch definefont pop /SkF findfont exch scalefont setfont } bind def\n"
             "%%EndProlog\n%%Page: 1 1\ngsave\n";
    char buf[160];
    // Device units, y downwards from the top edge.
    std::snprintf(buf, sizeof buf, "0 %f translate %f %f scale\n", height * k, k, -k);
    m_Out += buf;
    m_Out += "1 setlinejoin 0 setlinecap\n";
    // These mirror the join and cap just written, so the first SetLineStyle call emits only what
    // differs.
    m_Cap = 0;
    m_Join = 1;
}

CEpsWriter::~CEpsWriter() = default;

// The trailing space separates operands, so callers can append numbers and operators back to back.
// Near-integers lose their decimals to keep the file small: 3 gives "3 " and 12.5 gives "12.500 ".
void CEpsWriter::Num(double v)
{
    char buf[32];
    if (std::fabs(v - std::round(v)) < 1e-9)
        std::snprintf(buf, sizeof buf, "%.0f ", v);
    else
        std::snprintf(buf, sizeof buf, "%.3f ", v);
    m_Out += buf;
}

// Does nothing below the threshold, so it is cheap enough to call after each point; the remainder
// goes out in Close.
void CEpsWriter::Flush()
{
    if (m_Out.size() < kEpsFlushAt) return;
    m_File->WriteText(m_Out);
    m_Out.clear();
}

void CEpsWriter::SetColour(int r, int g, int b)
{
    // The packed value lies between 0 and 0xFFFFFF, so the initial -1 never matches and the first
    // colour is always written.
    const int c = (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    if (c == m_Colour) return;
    m_Colour = c;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f setrgbcolor\n", (r & 0xFF) / 255.0, (g & 0xFF) / 255.0, (b & 0xFF) / 255.0);
    m_Out += buf;
}

void CEpsWriter::SetLineWidth(double width)
{
    if (width == m_LineWidth) return;
    m_LineWidth = width;
    Num(width);
    m_Out += "setlinewidth\n";
}

void CEpsWriter::SetLineStyle(int cap, int join, const std::vector<double>& dashes)
{
    if (cap != m_Cap) {
        m_Cap = cap;
        m_Out += std::to_string(cap) + " setlinecap\n";
    }
    if (join != m_Join) {
        m_Join = join;
        m_Out += std::to_string(join) + " setlinejoin\n";
    }
    // An empty dash list is a real setting, solid, so a separate flag tells it apart from "nothing
    // written yet".
    if (!m_DashesSet || dashes != m_Dashes) {
        m_Dashes = dashes;
        m_DashesSet = true;
        m_Out += "[";
        for (double d : dashes) Num(d);
        m_Out += "] 0 setdash\n";
    }
}

void CEpsWriter::StrokePath(const double* xy, int n, bool closed)
{
    if (n < 1) return;
    m_Out += "newpath ";
    for (int i = 0; i < n; ++i) {
        Num(xy[2 * i]);
        Num(xy[2 * i + 1]);
        m_Out += i == 0 ? "moveto " : "lineto ";
        if (i % 8 == 7) m_Out += "\n";
        Flush();
    }
    if (n == 1) {   // a dot: a zero-length segment shows with round caps
        Num(xy[0]);
        Num(xy[1]);
        m_Out += "lineto ";
    }
    m_Out += closed ? "closepath stroke\n" : "stroke\n";
    Flush();
}

void CEpsWriter::FillPath(const double* xy, const int* counts, int paths, bool evenOdd)
{
    m_Out += "newpath ";
    // Runs on across the sub-paths, because xy holds all points in one sequence: with counts 3 and
    // 4, the second path starts at xy[6].
    int at = 0;
    for (int p = 0; p < paths; ++p) {
        for (int i = 0; i < counts[p]; ++i, ++at) {
            Num(xy[2 * at]);
            Num(xy[2 * at + 1]);
            m_Out += i == 0 ? "moveto " : "lineto ";
            if (i % 8 == 7) m_Out += "\n";
            Flush();
        }
        m_Out += "closepath\n";
    }
    m_Out += evenOdd ? "eofill\n" : "fill\n";
    Flush();
}

void CEpsWriter::Text(double x, double y, const std::string& utf8, const std::string& family, double size, bool bold,
                      bool italic)
{
    const std::string font = EpsFontName(family, bold, italic);
    // The font is selected before the gsave below; chosen inside it, the grestore would undo it
    // while m_Font still claimed it was set.
    if (font != m_Font || size != m_FontSize) {
        m_Font = font;
        m_FontSize = size;
        Num(size);
        m_Out += "/" + font + " SkFont\n";
    }
    m_Out += "gsave ";
    Num(x);
    Num(y);
    // The page is mirrored in y, so a second flip around the text origin makes the glyphs stand
    // upright.
    m_Out += "translate 1 -1 scale 0 0 moveto " + EpsStringLiteral(utf8) + " show grestore\n";
    Flush();
}

void CEpsWriter::Image(double x, double y, double dw, double dh, const std::uint32_t* pixels, int w, int h)
{
    if (w <= 0 || h <= 0) return;
    m_Out += "gsave ";
    Num(x);
    Num(y);
    m_Out += "translate ";
    Num(dw);
    Num(dh);
    m_Out += "scale\n";
    char buf[128];
    // SkRow holds one row of three bytes per pixel. The matrix maps the unit square to w by h
    // without a flip, since the page's y already runs downwards and the first row belongs at the
    // top.
    std::snprintf(buf, sizeof buf, "/SkRow %d string def\n%d %d 8 [%d 0 0 %d 0 0]\n", 3 * w, w, h, w, h);
    m_Out += buf;
    m_Out += "{ currentfile SkRow readhexstring pop } false 3 colorimage\n";
    static const char* const hex = "0123456789abcdef";
    for (int r = 0; r < h; ++r) {
        const std::uint32_t* row = pixels + std::ptrdiff_t(r) * w;
        for (int c = 0; c < w; ++c) {
            // Transparent pixels show white.
            const std::uint32_t p = row[c];
            const unsigned a = p >> 24;
            for (int s = 16; s >= 0; s -= 8) {
                // Blends the channel over white: a channel of 0 at alpha 128 gives 255 * 127 / 255
                // = 127, written as 7f.
                const unsigned v = ((p >> s & 0xFF) * a + 255 * (255 - a)) / 255;
                m_Out += hex[v >> 4];
                m_Out += hex[v & 15];
            }
            // readhexstring skips white space, so the data can be broken into lines of 144 digits.
            if (c % 24 == 23) m_Out += "\n";
        }
        m_Out += "\n";
        Flush();
    }
    m_Out += "grestore\n";
}

void CEpsWriter::ClipRect(double x, double y, double w, double h)
{
    // Ends an earlier clip first, so at most one clip gsave is open and the new rectangle is not
    // intersected with the old one.
    ResetClip();
    m_Out += "gsave newpath ";
    Num(x);
    Num(y);
    Num(w);
    Num(h);
    m_Out += "rectclip\n";
    m_Clipped = true;
}

void CEpsWriter::ResetClip()
{
    if (!m_Clipped) return;
    m_Out += "grestore\n";
    m_Clipped = false;
    // The graphics state returns to what it was before the clip.
    m_Colour = -1;
    m_LineWidth = -1.0;
    m_Cap = m_Join = -1;
    m_DashesSet = false;
    m_Font.clear();
    m_FontSize = -1.0;
}

void CEpsWriter::Raw(const std::string& text)
{
    m_Out += text;
    Flush();
}

void CEpsWriter::Close()
{
    // An open clip has its own gsave, which must be popped before the grestore for the
    // constructor's.
    ResetClip();
    m_Out += "grestore\n";
    m_Out += kEpsTrailer;
    m_File->WriteText(m_Out);
    m_Out.clear();
    m_File->Commit();
}
