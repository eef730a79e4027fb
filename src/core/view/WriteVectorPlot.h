#pragma once
// WriteVectorPlot: the EPS or SVG writer that a window drives point by point while it redraws
// itself once (the event-triggered scope view writes its superimposed sweeps so). The constructor
// asks for the file and writes the document's header; AddPoint, EndTrace and the scale-bar
// operations add to it; the destructor ends the document and puts the file in place. Every
// operation does nothing without a file (the user cancelled, or it could not be opened). A write
// that fails stops the writing; the destructor then says so and leaves no file.
#include <memory>
#include <string>

#include "doc/ScaleBar.h"
#include "platform/Geometry.h"
#include "view/VectorExport.h"

class CStdioFile;

class WriteVectorPlot {
public:
    // source: the caller's drawing rectangle in its client coordinates; sweepMs: the duration drawn
    // across it; dtMs: the sample interval.
    WriteVectorPlot(const CGraphicsFileFormatSettings& settings, const CRect& source, float sweepMs, float dtMs);
    ~WriteVectorPlot();
    WriteVectorPlot(const WriteVectorPlot&) = delete;
    WriteVectorPlot& operator=(const WriteVectorPlot&) = delete;

    // A point of the current path: point index of path trace, value + offset drawn on an axis whose
    // top row (axisMax) is axisTop in the caller's coordinates, pixPerUnit screen pixels a unit.
    void AddPoint(int axisTop, float pixPerUnit, float axisMax, float value, float offset, int trace, int index,
                  COLORREF colour);
    void EndTrace();
    void WriteHorzScaleBar(const cHorzScaleBar& bar);
    void WriteVertScaleBar(const cVertScaleBar& bar, float pixPerUnit, COLORREF colour);

    bool HasFile() const { return m_File != nullptr; }
    const CVectorTarget& Target() const { return m_Target; }

    int m_Dpi = 0;
    int m_TargetWidth = 0;
    int m_TargetHeight = 0;
    float m_PixPerMs = 0.0f;
    float m_PixPerSample = 0.0f;
    float m_Aspect = 0.0f;
    float m_HeightInches = 0.0f;
    float m_Scale = 0.0f;
    float m_LineWidth = 0.0f;
    CRect m_rSource;
    int m_Format = 0;   // 0 EPS, 1 SVG

private:
    // Writes text; a failure stops every later write.
    void Out(const std::string& text);
    std::unique_ptr<CStdioFile> m_File;
    CVectorTarget m_Target;
    std::string m_Error;
};

// Opens the writer's target as the vector commands do: the save dialog of the format, then the
// file; false (after "Failed to open file." when it cannot be opened) when there is none.
bool OpenVectorPlotFile(CStdioFile& file, int format);
