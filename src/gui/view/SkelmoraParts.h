#pragma once
// What the trace view keeps for its cursor lines and jumps: the view's side of the cursor-line set
// (CDatumLinesHost), and the command ids of the Cursors and Navigation jump commands.
#include <QCursor>
#include <functional>

#include "platform/Geometry.h"
#include "view/DatumLines.h"

class CSkelmora;

// The pointer minus the bottom-left corner of the annotation text that the last annotation hit test
// found.
extern CPoint g_AnnotGrabOffset;

// Command ids of the Cursors menu and of the Navigation jumps.
enum EViewPartCommandId : int {
    ID_CURSOR_ADD_VERT = 32784,
    ID_CURSOR_MULTI_ADD_VERT = 32792,
    ID_CURSOR_PLACE_AT_TIME = 33115,
    ID_CURSOR_ADD_HORZ = 32786,
    ID_CURSOR_MULTI_ADD_HORZ = 32793,
    ID_CURSOR_PLACE_AT_VALUE = 33116,
    ID_CURSOR_ADD_HORZ_RELATIVE = 33140,
    ID_CURSOR_COUPLE = 33014,
    ID_CURSOR_DEL_VERT = 32785,
    ID_CURSOR_DEL_HORZ = 32787,
    ID_CURSOR_DEL_ALL_VERT = 33338,
    ID_CURSOR_DEL_ALL_HORZ = 33340,
    ID_CURSOR_DEL_ALL = 32788,
    ID_CURSOR_NUMERIC_NONE = 33704,
    ID_CURSOR_NUMERIC_IDS = 32791,
    ID_CURSOR_NUMERIC_TIMES = 32919,
    ID_CURSOR_NUMERIC_VALUES = 32921,
    ID_CURSOR_RESET_LABELS = 32922,
    ID_NAV_SELECT_EVENT_CHAN = 33282,
    ID_NAV_NEXT_EVENT = 33134,
    ID_NAV_PREV_EVENT = 33135,
    ID_NAV_NEXT_TAG = 33132,
    ID_NAV_PREV_TAG = 33133,
    ID_NAV_NEXT_LABEL = 33526,
    ID_NAV_PREV_LABEL = 33527,
    ID_NAV_NEXT_MARKER = 33126,
    ID_NAV_PREV_MARKER = 33127,
    ID_NAV_NEXT_ANNOT = 33136,
    ID_NAV_PREV_ANNOT = 33137,
};
// Every id above, for binding them to the active view.
const int* ViewPartCommandIdList(int* count);

// The view's side of its cursor lines.
class CDatumLinesHost : public IDatumLinesView {
public:
    explicit CDatumLinesHost(CSkelmora& view) : m_View(view) {}

    void BeginCapture(const CRect& clip) override;
    void EndCapture() override;
    void SetUpArrowCursor() override;
    void InvalidateRect(const CRect& r) override;
    void UpdateWindow() override;
    void SetStatusText(const std::string& text) override;
    void PostAddVertCursor() override;
    void PostDelVertCursor() override;
    int GetClientWidth() const override;
    int GetClientHeight() const override;
    int GetNumTraces() const override;
    bool IsTraceVisible(int t) const override;
    bool IsAxisVisible(int p) const override;
    double GetTimeAtX(int x) const override;
    float GetTraceValueAtTime(int t, double ms) override;
    double PixelToAxisValue(int p, int y) const override;
    std::string GetTraceName(int t) const override;
    cTextExtent MeasureText(const std::string& text) override;
    int AskCoupledCursorError() override;

    bool IsCaptured() const { return m_bCaptured; }

private:
    CSkelmora& m_View;
    bool m_bCaptured = false;
};

class CSkelmoraParts {
public:
    explicit CSkelmoraParts(CSkelmora& view) : m_DatumHost(view) {}

    CDatumLinesHost m_DatumHost;
};

// The font of the cursor-line labels: 8-point "Segoe UI".
QFont DatumLabelFont();
// A cursor of the view's own (IDC_PAN 297, IDC_MAGNIFY 299, IDC_MAGNIFY_IN 300, IDC_MAGNIFY_OUT 301,
// IDC_PICK 1042, IDC_EDGE 1254) or a system one.
QCursor ViewCursor(int id);
#include "view/ViewCursorIds.h"
