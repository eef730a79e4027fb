#pragma once
// CHpglWriter: an HP-GL plot drawn in the coordinates of a device (units from the top-left corner,
// y downwards, unitsPerInch to the inch), written in plotter units (1016 to the inch, y upwards
// from the bottom edge). Colours choose among the standard pens of a plotter as hp2xx numbers them
// (1 black, 2 red, 3 green, 4 blue, 5 cyan, 6 magenta, 7 yellow, 8 white): the nearest pen is taken. Areas are filled in polygon mode. The file is written completely or not
// at all (CAtomicWriter): nothing appears at the path until Close().
#include <cstdint>
#include <memory>
#include <string>

class CAtomicWriter;

class CHpglWriter {
public:
    static constexpr double kPlotterUnitsPerInch = 1016.0;

    // Throws CFileException when the file cannot be created.
    CHpglWriter(const std::string& path, double width, double height, double unitsPerInch);
    ~CHpglWriter();
    CHpglWriter(const CHpglWriter&) = delete;
    CHpglWriter& operator=(const CHpglWriter&) = delete;

    // The pen nearest to a colour (0-255 components).
    static int PenForColour(int r, int g, int b);
    void SelectPen(int pen);
    void SetColour(int r, int g, int b) { SelectPen(PenForColour(r, g, b)); }

    // A polyline of n points (x, y pairs); closed joins the last point to the first.
    void StrokePath(const double* xy, int n, bool closed);
    // Filled closed sub-paths (counts[i] points each).
    void FillPath(const double* xy, const int* counts, int paths);
    // A label with its baseline's left end at (x, y), characters size units high.
    void Text(double x, double y, const std::string& utf8, double size);
    // Writes HP-GL as it stands.
    void Raw(const std::string& text);

    // Lifts the pen, puts it away and puts the file in place. Throws CFileException.
    void Close();

private:
    int PX(double x) const;
    int PY(double y) const;
    void Flush();
    std::unique_ptr<CAtomicWriter> m_File;
    std::string m_Out;
    double m_Scale;      // plotter units per device unit
    double m_Height;     // device units
    int m_Pen = 0;
    double m_CharSize = -1.0;
};
