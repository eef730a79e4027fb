#pragma once
// CDatumLines: the cursor lines of one trace view: vertical lines at x pixels and horizontal lines
// at y pixels of the view's client area, each with movable labels that show its number, the time
// under a vertical line and the trace values where a line crosses the traces. The view creates and
// owns one set; it hands the set its mouse events, paint requests, size changes and the Cursors
// commands. Positions are pixels, not times: a line stays where it is on the screen when the view
// scrolls or zooms, and its labels follow the data under it.
//
// The set computes what to draw (DrawInArea returns the lines and the placed texts); the view paints
// it. Rubber lines and label frames of a drag are shown by the view from GetState, GetLastDrawn and
// GetDragFrame. Positions are stored as u16; no stored position is ever below 0.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "view/DatumLabels.h"
#include "view/ViewAddIn.h"

class CArchive;

// A line index outside the set.
class CDatumIndexError : public std::runtime_error {
public:
    CDatumIndexError() : std::runtime_error("An invalid argument was encountered.") {}
};

struct cTextExtent {
    int cx = 0;
    int cy = 0;
};

// What the lines ask of their view besides the add-in services.
class IDatumLinesView : public IAddInView {
public:
    virtual int GetClientWidth() const = 0;
    virtual int GetClientHeight() const = 0;
    virtual int GetNumTraces() const = 0;
    // A trace is visible when its axis position is shown.
    virtual bool IsTraceVisible(int t) const = 0;
    virtual bool IsAxisVisible(int p) const = 0;
    // The time (ms) at client x: the view gives the time of the sample nearest it (the sample its
    // labels and the measurement table read).
    virtual double GetTimeAtX(int x) const = 0;
    // Trace t's sample at time ms.
    virtual float GetTraceValueAtTime(int t, double ms) = 0;
    // The value that client y marks on axis position p.
    virtual double PixelToAxisValue(int p, int y) const = 0;
    virtual std::string GetTraceName(int t) const = 0;
    // Size of a label text in the labels' font.
    virtual cTextExtent MeasureText(const std::string& text) = 0;
    // "Coupled Cursor Error": 0 temporarily uncouple, 1 place at the edge, 2 abandon the move,
    // 3 delete the cursor. Closing it without OK answers 0.
    virtual int AskCoupledCursorError() = 0;
};

class CDatumLines : public CViewAddIn {
public:
    enum EState : int {
        kIdle = 0,
        kAddVert = 1,
        kDelVert = 2,
        kAddHorz = 3,
        kDelHorz = 4,
        kDragVert = 5,
        kDragHorz = 6,
        kMultiAddVert = 7,
        kMultiAddHorz = 8,
        kDragVertLabel = 9,
        kDragHorzLabel = 10,
    };

    // One text of the drawing: its rectangle is the text's extent at its top-left corner.
    struct cText {
        std::string text;
        CRect rect;
    };
    // Lines run across the area: vertical ones from its top to its bottom, horizontal ones from its
    // left to its right.
    struct cDrawing {
        CRect area;
        std::vector<int> vertX;
        std::vector<int> horzY;
        std::vector<cText> texts;
    };

    CDatumLines() = default;

    // Word arrays of the vertical then the horizontal positions (count as u16, or 0xFFFF and a u32).
    // Loading replaces the lines; their labels start unplaced.
    void Serialize(CArchive& ar) override;

    // ---- Drawing ----
    // Stores area and lays out every line's texts by the display flags; the label strip width is
    // recomputed.
    cDrawing DrawInArea(const CRect& area, IDatumLinesView& view);
    int GetLabelStripWidth() const { return m_LabelStripWidth; }

    // ---- Mouse; each returns true when the lines used the event ----
    bool OnLButtonDown(IDatumLinesView& view, int x, int y);
    bool OnMouseMove(IDatumLinesView& view, int x, int y);
    bool OnLButtonUp(IDatumLinesView& view, int x, int y);

    // ---- Pending modes (each captures the mouse) ----
    void StartAddVert(IDatumLinesView& view) { StartMode(view, kAddVert); }
    void StartMultiAddVert(IDatumLinesView& view) { StartMode(view, kMultiAddVert); }
    void StartAddHorz(IDatumLinesView& view) { StartMode(view, kAddHorz); }
    void StartMultiAddHorz(IDatumLinesView& view) { StartMode(view, kMultiAddHorz); }
    void StartDelVert(IDatumLinesView& view) { StartMode(view, kDelVert); }
    void StartDelHorz(IDatumLinesView& view) { StartMode(view, kDelHorz); }
    // Ends a pending mode (status text emptied, mouse released); true when one was pending.
    bool CancelPending(IDatumLinesView& view);

    // ---- Adding and deleting ----
    // A line with a new label set; the area is repainted. Adding a vertical line posts ADD_VERT_CUR.
    void AddVertLine(IDatumLinesView& view, int x);
    void AddHorzLine(IDatumLinesView& view, int y);
    // Throws CDatumIndexError for an index outside the set. Deleting a vertical line posts DEL_VERT_CUR.
    void DeleteVertLine(int i, IDatumLinesView& view);
    void DeleteHorzLine(int i, IDatumLinesView& view);
    // These post nothing.
    void DeleteAll(IDatumLinesView& view);
    void DeleteAllVert(IDatumLinesView& view);
    void DeleteAllHorz(IDatumLinesView& view);
    // Every label set back to its default place.
    void ResetLabelPositions(const CRect& area, IDatumLinesView& view);

    // ---- Queries ----
    // The first line within 1 pixel (|difference| < 2), or -1.
    int FindVertLine(int x, int y) const;
    int FindHorzLine(int x, int y) const;
    // Whether p lies in a label of any line.
    bool HitsAnyLabel(const CPoint& p) const;
    int GetNumVertLines() const { return int(m_Vert.size()); }
    int GetNumHorzLines() const { return int(m_Horz.size()); }
    bool HasVertLines() const { return !m_Vert.empty(); }
    bool HasHorzLines() const { return !m_Horz.empty(); }
    bool HasLines() const { return HasVertLines() || HasHorzLines(); }
    bool IsValidVertLine(int i) const { return i >= 0 && i < GetNumVertLines(); }
    // Throw CDatumIndexError for an index outside the set.
    int GetVertLineX(int i) const;
    int GetHorzLineY(int i) const;
    const CDatumLabels& GetVertLabels(int i) const;
    const CDatumLabels& GetHorzLabels(int i) const;
    int GetDragIndex() const { return m_DragIndex; }
    // The focus frame of a label drag (states 9 and 10).
    CRect GetDragFrame() const;

    // ---- Display flags ----
    int m_ShowIDs = 0;
    int m_ShowTimes = 1;
    int m_ShowValues = 1;

private:
    void StartMode(IDatumLinesView& view, int state);
    // Starts the drag of a line (state 5 or 6) or of the first label of sets that holds p (9 or 10).
    void GrabLine(IDatumLinesView& view, int state, int index, int pos, const CPoint& drawn);
    bool GrabLabel(IDatumLinesView& view, int state, std::vector<CDatumLabels>& sets, const CPoint& p);
    void LayoutVertLabels(CDatumLabels& labels, IDatumLinesView& view) const;
    void LayoutHorzLabels(CDatumLabels& labels, IDatumLinesView& view) const;
    CPoint ClampToArea(int x, int y) const;
    CDatumLabels& LabelsOf(bool vert, int index);
    static CRect MovedLabel(const CRect& r, const CDatumLabels& labels, const CPoint& p, bool vert);
    void DropVertLine(IDatumLinesView& view, int x);
    void DropHorzLine(IDatumLinesView& view, int y);
    void EraseVert(int i);
    void EraseHorz(int i);
    int NearestVert(int x) const;
    int NearestHorz(int y) const;

    int m_DragStart = 0;
    std::vector<std::uint16_t> m_Vert;
    std::vector<CDatumLabels> m_VertLabels;
    int m_LabelStripWidth = 10;
    std::vector<std::uint16_t> m_Horz;
    std::vector<CDatumLabels> m_HorzLabels;
    int m_DragIndex = -1;
};
