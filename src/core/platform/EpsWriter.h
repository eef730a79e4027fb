#pragma once
// CEpsWriter: an Encapsulated PostScript (EPSF-3.0) picture drawn in the coordinates of a device:
// units counted from the top-left corner with y growing downwards, unitsPerInch of them to the
// inch. The header carries an integer bounding box (whole points, rounded outwards, as readers
// require) and the exact one as %%HiResBoundingBox; the trailer ends the page with showpage and
// %%EOF. Text uses the standard fonts re-encoded as ISO Latin-1. The file is written completely
// or not at all (CAtomicWriter): nothing appears at the path until Close().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAtomicWriter;

// "%%BoundingBox: 0 0 W H\n%%HiResBoundingBox: 0 0 w h\n" for a picture of w x h points.
std::string EpsBoundingBoxLines(double widthPoints, double heightPoints);
// The closing lines of an EPS picture: "showpage\n%%EOF\n".
inline constexpr const char* kEpsTrailer = "showpage\n%%EOF\n";
// text as a PostScript string literal: ISO Latin-1 bytes, ( ) \ escaped, other characters
// written as octal escapes; characters beyond Latin-1 become "?".
std::string EpsStringLiteral(const std::string& utf8);

class CEpsWriter {
public:
    // A picture width x height units. Throws CFileException when the file cannot be created.
    CEpsWriter(const std::string& path, double width, double height, double unitsPerInch,
               const std::string& title = {});
    ~CEpsWriter();
    CEpsWriter(const CEpsWriter&) = delete;
    CEpsWriter& operator=(const CEpsWriter&) = delete;

    // State (written only when it changes). Colours 0-255; widths in units (0: the thinnest line).
    void SetColour(int r, int g, int b);
    void SetLineWidth(double width);
    // cap 0 butt, 1 round, 2 square; join 0 miter, 1 round, 2 bevel; dashes in units (empty: solid).
    void SetLineStyle(int cap, int join, const std::vector<double>& dashes);

    // One stroked path of n points (x, y pairs); closed joins the last point to the first.
    void StrokePath(const double* xy, int n, bool closed);
    // A filled area of several closed sub-paths (counts[i] points each), even-odd or winding.
    void FillPath(const double* xy, const int* counts, int paths, bool evenOdd);
    // Text with its baseline's left end at (x, y); family "Arial", "Times", "Courier" ...; size in
    // units; bold and italic pick the font's variants.
    void Text(double x, double y, const std::string& utf8, const std::string& family, double size, bool bold,
              bool italic);
    // A picture of w x h pixels (0xAARRGGBB, rows top-down) placed in the rectangle x, y, dw, dh.
    void Image(double x, double y, double dw, double dh, const std::uint32_t* pixels, int w, int h);
    // Clipping to a rectangle until ResetClip (clips do not nest).
    void ClipRect(double x, double y, double w, double h);
    void ResetClip();
    // Writes PostScript as it stands.
    void Raw(const std::string& text);

    // Writes the trailer and puts the file in place. Throws CFileException.
    void Close();

private:
    void Num(double v);
    void Flush();
    std::unique_ptr<CAtomicWriter> m_File;
    std::string m_Out;
    bool m_Clipped = false;
    // State as written (reset by the grestore that ends a clip).
    int m_Colour = -1;
    double m_LineWidth = -1.0;
    int m_Cap = -1, m_Join = -1;
    std::vector<double> m_Dashes;
    bool m_DashesSet = false;
    std::string m_Font;
    double m_FontSize = -1.0;
};
