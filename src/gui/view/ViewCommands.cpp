#include "view/ViewCommands.h"

#include <QAction>
#include <algorithm>
#include <iterator>

#include "commands/CommandTable.h"
#include "view/Skelmora.h"

namespace {

// The view's command set.
const int kViewCommandIds[] = {
    // Navigation and timebase.
    ID_NAV_COMPRESS, ID_NAV_EXPAND, ID_NAV_START, ID_NAV_END, ID_NAV_LEFT_PAGE, ID_NAV_LEFT_PERCENT,
    ID_NAV_RIGHT_PERCENT, ID_NAV_RIGHT_PAGE, ID_NAV_SHOW_ALL, ID_NAV_ONE_TO_ONE, ID_NAV_MAGNIFY_HORZ,
    ID_NAV_SET_TIMEBASE, ID_NAV_FOCUS_LEFT_EDGE, ID_TIMEBASE_PER_DIVISION, ID_TIMEBASE_PER_VIEWPORT,
    ID_TIME_UNITS_MS, ID_TIME_UNITS_SEC, ID_TIME_UNITS_MIN, ID_SHOW_SLIDER,
    // Jumps.
    ID_NAV_SELECT_EVENT_CHAN, ID_NAV_NEXT_EVENT, ID_NAV_PREV_EVENT, ID_NAV_NEXT_TAG, ID_NAV_PREV_TAG,
    ID_NAV_NEXT_LABEL, ID_NAV_PREV_LABEL, ID_NAV_NEXT_MARKER, ID_NAV_PREV_MARKER, ID_NAV_NEXT_ANNOT,
    ID_NAV_PREV_ANNOT,
    // Traces.
    ID_TRACE_MOVE_DOWN, ID_TRACE_MOVE_UP, ID_TRACE_INCREASE_GAIN, ID_TRACE_DECREASE_GAIN, ID_TRACE_AUTOSCALE,
    ID_TRACE_SAME_SCALE, ID_TRACE_SELECT_AXES, ID_TRACE_MAGNIFY_VERT,
    // Data display area.
    ID_DATA_AREA_0, ID_DATA_AREA_25, ID_DATA_AREA_50, ID_DATA_AREA_75, ID_DATA_AREA_100,
    // Display options.
    ID_SHOW_AXES, ID_SHOW_GRID, ID_SHOW_EVENTS, ID_SHOW_MARKERS, ID_SHOW_SCALE_BARS, ID_SHOW_TRACE_LABELS,
    ID_SHOW_TRACE_IDS, ID_SHOW_TRACE_ANNOTATIONS, ID_SHOW_EVENT_LABELS, ID_SHOW_EVENT_CHAN_LABELS,
    ID_SHOW_INACTIVE_DATA, ID_DOT_SIZE_MIN, ID_DOT_SIZE_SMALL, ID_DOT_SIZE_MEDIUM, ID_DOT_SIZE_LARGE, ID_ALL_DOTS,
    ID_ALL_LINES, ID_DRAW_MODE_VARIABLE, ID_SIG_FIGS_DEFAULT, ID_SIG_FIGS_1, ID_SIG_FIGS_2, ID_SIG_FIGS_3,
    ID_SIG_FIGS_4, ID_SIG_FIGS_5, ID_SIG_FIGS_6,
    // Cursors.
    ID_CURSOR_ADD_VERT, ID_CURSOR_MULTI_ADD_VERT, ID_CURSOR_PLACE_AT_TIME, ID_CURSOR_ADD_HORZ,
    ID_CURSOR_MULTI_ADD_HORZ, ID_CURSOR_PLACE_AT_VALUE, ID_CURSOR_ADD_HORZ_RELATIVE, ID_CURSOR_COUPLE,
    ID_CURSOR_DEL_VERT, ID_CURSOR_DEL_HORZ, ID_CURSOR_DEL_ALL_VERT, ID_CURSOR_DEL_ALL_HORZ, ID_CURSOR_DEL_ALL,
    ID_CURSOR_NUMERIC_NONE, ID_CURSOR_NUMERIC_IDS, ID_CURSOR_NUMERIC_TIMES, ID_CURSOR_NUMERIC_VALUES,
    ID_CURSOR_RESET_LABELS,
};

void OnViewCommand(SCommandContext& c)
{
    if (CSkelmora* view = GetActiveSkelmora()) view->OnCommand(c.id);
}

void UpdateViewCommand(SCommandContext& c, QAction& action)
{
    CCmdState s;
    const CSkelmora* view = GetActiveSkelmora();
    if (!view || !view->GetCommandState(c.id, s)) {
        action.setEnabled(false);
        return;
    }
    action.setEnabled(s.enabled);
    if (s.checkable) {
        action.setCheckable(true);
        action.setChecked(s.checked);
    }
}

} // namespace

bool IsViewCommand(int id)
{
    return std::find(std::begin(kViewCommandIds), std::end(kViewCommandIds), id) != std::end(kViewCommandIds);
}

void RegisterViewCommands(CCommandTable& table)
{
    for (const int id : kViewCommandIds)
        table.Add({id, ECommandRule::Always, OnViewCommand, UpdateViewCommand});
}
