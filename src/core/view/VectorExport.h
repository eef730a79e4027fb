#pragma once
// The trace view's resolution-independent exports (SVG 1.1 and EPS), written from the raw samples
// of the shown traces rather than from the screen: each trace is walked across the displayed window
// and thinned to at most two points per column of the target picture, whose size follows from a
// physical width and a printer resolution. The traces, the vertical and horizontal scale bars, the
// markers and the event channels are written; nothing else of the view.
//
// The view hands its state over as a CViewExportState, so that these writers need no window.
// Numbers of SVG and PostScript syntax are written in the C locale.
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Host.h"

class CDataDoc;
class CStdioFile;
class IProgress;

// The settings of the "Hi-Def Graphics Format" dialog (every use starts from these defaults).
class CGraphicsFileFormatSettings {
public:
    static constexpr int kNumResolutions = 9;
    // The resolution list, dots per inch.
    static const int kResolutions[kNumResolutions];
    static constexpr float kMinWidth = 0.1f;
    static constexpr float kMaxWidth = 999999.0f;

    float m_WidthInches = 4.0f;
    float m_WidthMm = 101.6f;
    int m_ResolutionIndex = 6;   // 1200 dpi
    int m_Format = 0;            // 0 EPS, 1 SVG

    // Index 0 to 7 picks the first eight values; anything else gives 2400.
    int GetDpi() const;
    // The pair after leaving one of the width edits.
    void SetWidthInches(float inches) { m_WidthInches = inches; m_WidthMm = 25.4f * inches; }
    void SetWidthMm(float mm) { m_WidthMm = mm; m_WidthInches = mm / 25.4f; }
};

// The target picture of an export, in target pixels (single precision as the writers compute it).
struct CVectorTarget {
    int dpi = 0;
    int width = 0;           // W = round(dpi x width in inches)
    int height = 0;          // H = round(W x aspect)
    float widthInches = 0.0f;
    float aspect = 0.0f;     // source height / source width
    float heightInches = 0.0f;
    float scale = 0.0f;      // s: target pixels per screen pixel = H / source height
    float pixPerMs = 0.0f;   // W / displayed span
    float pixPerSample = 0.0f;
};
// The target of a source rectangle srcWidth x srcHeight screen pixels showing span ms of samples
// dt ms apart. A source without area gives a target of 0 x 0.
CVectorTarget ComputeVectorTarget(const CGraphicsFileFormatSettings& settings, int srcWidth, int srcHeight,
                                  double spanMs, double dtMs);

// What the writers read of the view.
struct CViewExportState {
    double startTime = 0.0;                // ms
    double endTime = 0.0;
    CRect drawArea;                        // the data area, client pixels
    int numTraces = 0;
    std::vector<int> traceAxis;            // per trace: its axis position
    std::vector<int> axisVisible;          // per axis position: shown
    std::vector<double> axisMin, axisMax;  // per axis position: the axis limits
    int numVisibleAxes = 0;
    int axisMargin = 10;                   // pixels (HP-GL)
    bool showMarkers = true;
    bool showEvents = true;
};

// Writes the whole SVG or EPS document (by settings.m_Format) into an open text file. Reads the
// document's samples (moving its read position) and changes nothing else. Progress, when given, is
// polled every few tens of milliseconds; false when the user cancelled (the file is then incomplete
// and must be abandoned).
bool WriteViewSvg(CStdioFile& file, CDataDoc& doc, const CViewExportState& view,
                  const CGraphicsFileFormatSettings& settings, IProgress* progress = nullptr);
bool WriteViewEps(CStdioFile& file, CDataDoc& doc, const CViewExportState& view,
                  const CGraphicsFileFormatSettings& settings, IProgress* progress = nullptr);

// The whole command after its dialogs: opens path for writing ("Failed to open file." through the
// host when it cannot), writes the format the settings choose and puts the file in place. False
// when nothing was written (cancelled or not opened); write errors throw CFileException with the
// target unchanged.
bool ExportViewVectorFile(const std::string& path, CDataDoc& doc, const CViewExportState& view,
                          const CGraphicsFileFormatSettings& settings, IProgress* progress = nullptr);

// ---- Pieces the writers share with the scope view's writer ----------------------------------------

// The save dialog of a vector format (0 EPS, 1 SVG): "EPS Files (*.eps)|*.eps||" or
// "SVG Files (*.svg)|*.svg||" with its default extension.
FileDialogSpec VectorFileDialogSpec(int format);

// Radius in target pixels of a dot of the document's dot size 0..3: 3, 6, 10, 25.
int VectorDotRadius(int dotSize);
// "#rrggbb" of a COLORREF (0x00BBGGRR).
std::string SvgColour(unsigned colour);
// "%f %f %f setrgbcolor" components of a COLORREF (without the operator).
std::string EpsColour(unsigned colour);
// The SVG 1.1 prologue and opening svg element of a picture of the target's size.
std::string SvgHeader(const CVectorTarget& target);
// The EPS prologue with its bounding box in whole points, the m and l procedures, the coordinate
// system of target pixels (y downwards) and a line width.
std::string EpsHeader(const CVectorTarget& target, float lineWidth);
// The end of an EPS document: the page is shown.
std::string EpsTrailer();
// A scale-bar label in EPS: moved to (x, y) in target pixels, written upright in points ("(text)
// show" between a scale to points and its inverse).
std::string EpsUprightLabel(int dpi, int x, int y, const std::string& text);
// A scale-bar label in SVG: a text element at (x, y) in Arial of size user units.
std::string SvgLabel(int x, int y, int size, const std::string& text);
