#pragma once
// CTraceRenderer: the one drawing of the main trace view. It paints what the view shows, in the
// view's own client coordinates, onto any QPainter: the background, the time axis, the slider, the
// frame and grid, markers, scale bars, annotations, trace labels, event channels, the traces from the
// display envelope, the hidden-channel mark and the cursor lines. The screen paints its cached
// picture with it; the exports use the same drawing on a QImage (PNG, clipboard), a QSvgGenerator,
// a QPrinter (PDF) or a metafile paint device:
//
//     QSvgGenerator svg;  ...
//     QPainter dc(&svg);
//     view.RenderTo(dc, QRect(QPoint(0, 0), svg.size()), SRenderOptions{});
//
// The view's client area is mapped onto the target rectangle (x and y scaled apart: give the target
// the view's proportions for an undistorted picture). Texts keep their size relative to the view
// whatever the device's resolution, so a 1,200-dpi printer gets the same picture as the screen.
//
// It reads the view through its accessors and the document; what a paint leaves behind is the
// slider thumb (SliderThumb, which the view keeps for its mouse) and the scale bars' hit rectangles
// (kept in the document's records, as the mouse needs them).
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "view/TextPlacement.h"

class CEventChan;
class CSkelmora;
class QPainter;
struct CEventChanGlyphs;
struct LOGFONTW;

struct SRenderOptions {
    // A picture for export: the time edits and the axis windows are child windows of the screen and
    // not part of it, so the picture draws their numbers, brackets and labels itself. false: the
    // screen, where the windows show them.
    bool picture = true;
    // The cursor lines and their labels (the screen draws them over its cached picture instead).
    bool cursorLines = true;
};

class CTraceRenderer {
public:
    explicit CTraceRenderer(CSkelmora& view);

    // The size of the view's picture in its own coordinates (its client area).
    QSize SourceSize() const;
    // Draws the view into target of dc (see above).
    void RenderTo(QPainter& dc, const QRect& target, const SRenderOptions& options = {});
    // The cursor lines and their labels alone, in view coordinates (the screen's overlay).
    void DrawCursorLines(QPainter& dc);
    // One trace over the view's time window, scaled to cell (its axis' limits over the cell's
    // height), clipped to the cell; the matrix view draws its cells with it.
    void DrawTraceInCell(QPainter& dc, int trace, const QRect& cell);
    // The slider thumb as the last RenderTo drew it; empty when the slider was not drawn.
    const std::optional<CRect>& SliderThumb() const { return m_SliderThumb; }

private:
    void DrawPicture(QPainter& dc, bool picture);
    void DrawBackground(QPainter& dc);
    void DrawTimeAxis(QPainter& dc, bool picture);
    void DrawPictureAxes(QPainter& dc);
    void DrawFrame(QPainter& dc);
    void DrawGrid(QPainter& dc);
    void DrawSlider(QPainter& dc);
    void DrawTraces(QPainter& dc);
    // The envelope points inside the time window (one beyond each edge) and their columns.
    struct SColumns {
        int first = 0x7fffffff;
        int last = -1;
        std::vector<int> xcol;
        int xEnd = 0;
    };
    SColumns Columns(const std::function<int(double)>& timeToX) const;
    // Whether some trace's envelope holds an invalid point of a document with gaps.
    bool GapAware() const;
    // One trace's envelope as lines or dots, y mapping a value to its row.
    void DrawTraceLine(QPainter& dc, int trace, const SColumns& cols, bool gapAware, const std::function<int(double)>& y);
    void DrawHiddenChannelMark(QPainter& dc);
    // The layers of the data area (TraceRendererLayers.cpp).
    void DrawMarkers(QPainter& dc);
    void DrawScaleBars(QPainter& dc);
    void DrawTraceAnnotations(QPainter& dc);
    void DrawTraceLabels(QPainter& dc);
    void DrawEventChannels(QPainter& dc);
    void DrawEventGlyphs(QPainter& dc, const CEventChan& ch, const CEventChanGlyphs& glyphs);
    // Keeps the texts of the data area off one another: the trace labels and cursor labels are
    // reserved first, markers, annotations and event texts then take the next free row.
    void ReserveFixedTexts(QPainter& dc);
    // Draws s with its box's top-left near (x, top), in the first free row within the data area;
    // false when there was none (the text is left out).
    bool DrawFreeText(QPainter& dc, int x, int top, const QString& s);
    // A font of the given point size, in view pixels on any device.
    QFont ViewFont(const QString& family, int points) const;

    CSkelmora& m_View;
    // Point sizes are scaled by this so that a text takes as many view pixels on every device.
    double m_FontScale = 1.0;
    // Lead-in shift of the video export, pixels.
    int m_xs = 0;
    QFont m_SmallFont;
    std::optional<CRect> m_SliderThumb;
    CTextPlacer m_Texts;
    // The trace labels that found room, placed by ReserveFixedTexts.
    struct STraceLabel {
        int trace;
        CPoint at;
        QString text;
    };
    std::vector<STraceLabel> m_TraceLabels;
};

// The font of a stored font record (annotations, scale-bar labels), in view pixels.
QFont AnnotationFont(const LOGFONTW& lf);
