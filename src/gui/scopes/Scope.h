#pragma once
// CScope: the small sweep scope that dialogs embed (template recognition, the spike sorter's pages).
// It reads no document: its owner hands it one sweep at a time with the trace band to draw it in and
// the pen, and the sweeps pile up in an off-screen picture until the owner clears it. Trace bands
// are stacked down the window, each with its own range. Vertical cursors can be dragged within the
// cursor limits; after StartBandSelection the next press drags a band (10 pixels high, following
// the mouse horizontally) whose extent the owner reads as fractions of the window.
//
// Notices to the owner: NeedData (queued) after every resize, since the picture was emptied;
// VCursorChanged when a dragged cursor is dropped; FocusRectEnded when a band selection ends.
#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "numerics/SharedMatrix.h"
#include "platform/GdiTypes.h"
#include "scopes/ScopeCursor.h"
#include "scopes/ScopeGeometry.h"

class QPainter;
class QPen;

class CScope : public QWidget {
    Q_OBJECT
public:
    explicit CScope(QWidget* parent = nullptr);
    ~CScope() override;

    // One row per trace band: column 0 the value at the band's top, column 1 at its bottom (at least
    // one row). Clears the picture.
    void SetVerticalAxesPositions(CSharedFloatMatrix ranges);
    const CSharedFloatMatrix& GetAxesRanges() const { return m_mfAxesScl; }
    const std::vector<SScopeBand>& GetBands() const { return m_Bands; }

    // Draws the samples as one polyline across the whole width into band trace (black without a
    // pen). Fewer than 2 samples draw nothing.
    void DrawSweep(const std::vector<float>& sweep, int trace, const QPen* pen);
    void DrawSweep(const float* samples, unsigned count, int trace, const QPen* pen);
    // Empties the picture (white); only the cursors remain.
    void ClearDisplay();

    // The range buttons of the owners' dialogs; false (and nothing changes) for a band that does not
    // exist. The picture is cleared: the owner draws its sweeps again.
    bool TraceUp(int trace);
    bool TraceDown(int trace);
    bool TraceInc(int trace);
    bool TraceDec(int trace);

    // Cursors: positions are fractions of the width, held within the limits.
    void SetCursorLimits(float upper, float lower);
    int AddCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool movable, bool visible);
    void SetCursorPos(int index, float pos);
    float GetCursorPos(int index) const;
    int GetNumCursors() const { return int(m_Cursors.size()); }
    void RemoveAllCursors();
    // The pixel column of cursor index.
    int CursorX(int index) const;

    // The next left press starts a band selection.
    void StartBandSelection();
    int GetMouseMode() const { return m_MouseMode; }
    // The band as fractions of the client height (top, bottom) and width (left, right).
    void GetSelectionFractions(float* top, float* left, float* bottom, float* right) const;
    QRect GetBandRect() const { return m_BandRect; }

    // The window as a bitmap on the clipboard.
    bool CopyToClipboard();
    // The window's picture as it is painted.
    QImage RenderImage();

signals:
    void NeedData();
    void VCursorChanged(int index);
    void FocusRectEnded();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool ChangeRange(int trace, EScopeRangeStep step);
    void Paint(QPainter& dc) const;

    float m_CursorUpper = 1.0f;
    float m_CursorLower = 0.0f;
    CSharedFloatMatrix m_mfAxesScl;
    std::vector<SScopeBand> m_Bands;
    int m_cx = 0;
    int m_cy = 0;
    std::vector<std::unique_ptr<CScopeCursor>> m_Cursors;
    QImage m_Bitmap;
    int m_DraggedCursor = -1;
    int m_DragX = 0;
    int m_MouseMode = 0;
    QPoint m_BandStart;
    QRect m_BandRect;
};
