/*
 * Describes the commands of the data view as a table of rows, each with an id, a rule, a handler
 * and an optional state function. CommandRows builds the rows, and ViewCommandsById moves them
 * into a map on first use, which every lookup then goes through. OnCommand runs a row's handler
 * and GetCommandState asks its state, while RegisterViewCommands enters the rows in the program's
 * command table and forwards each call to whichever view is active. The one map serves all views,
 * so handlers and states must take the view as an argument and never capture one.
 */
#include "view/ViewCommands.h"

#include <QAction>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "view/DatumLines.h"
#include "view/ViewEventEdits.h"
#include "view/ViewEventModes.h"
#include "view/ViewJumps.h"

namespace {

using Pred = bool (*)(const CSkelmora& v);

// The data-area fraction of a View > Data display area command.
float DataAreaOf(int id)
{
    // The ids count downwards, a quarter per step: the id two below ID_DATA_AREA_0 gives 0.5. The
    // same function sets the fraction and decides the check mark, so the two cannot drift apart.
    return float(ID_DATA_AREA_0 - id) * 0.25f;
}

// A member of the view as a row's handler.
SViewCommand::Run Do(void (CSkelmora::*member)())
{
    // Captures only the member pointer; the view comes with each call, so one row works for any
    // view. The id is dropped, as these handlers serve a single command.
    return [member](CSkelmora& v, int) { (v.*member)(); };
}

// Enabled while on holds.
SViewCommand::State Enabled(Pred on)
{
    // The condition is a plain function pointer, so a lambda passed here must capture nothing. It
    // is evaluated again at each state query.
    return [on](const CSkelmora& v, int) {
        CCmdState s;
        s.enabled = on(v);
        return s;
    };
}

// Marks the state as checkable, which is what makes RegisterViewCommands touch the check mark at
// all. The other helpers and the handwritten states build on it.
CCmdState Checked(bool on, bool enabled = true)
{
    CCmdState s;
    s.checkable = true;
    s.checked = on;
    s.enabled = enabled;
    return s;
}

// A check mark while on holds (enabled while enabled holds, always without it).
SViewCommand::State Check(Pred on, Pred enabled = nullptr)
{
    // The two conditions are independent: with markers switched on but none in the document, the
    // Show markers item is checked and greyed.
    return [on, enabled](const CSkelmora& v, int) { return Checked(on(v), !enabled || enabled(v)); };
}

// The current choice of a group of radio items is checked and greyed.
SViewCommand::State Radio(bool (*current)(const CSkelmora& v, int id))
{
    // Takes the id as well, so that one function can serve a whole run of numbered items. For time
    // units, m_TimeUnits = 1 checks and greys seconds and leaves milliseconds and minutes free to
    // choose.
    return [current](const CSkelmora& v, int id) {
        const bool on = current(v, id);
        return Checked(on, !on);
    };
}

// Enabled while a jump of its kind finds something from the view's window.
SViewCommand::State Jump(EJumpTarget target, bool next, int kind)
{
    // Performs the search itself on each state query instead of keeping a flag, so the item
    // follows scrolling, edits and a change of the navigation channel without any notification.
    return [=](const CSkelmora& v, int) {
        cJumpQuery q;
        q.chan = g_NavEventChan;
        q.numChans = EventChannelNumber;
        // Holds the view by reference, which is fine because the query does not outlive this call.
        q.traceVisible = [&v](int t) { return v.IsTraceVisible(t); };
        q.target = target;
        q.next = next;
        q.kind = kind;
        CCmdState s;
        // Any result above -1 counts as an item found, including one at time 0; -1 itself greys
        // the command.
        s.enabled = FindJumpItem(*v.GetDocument(), {v.GetStartTime(), v.GetEndTime(), ExpandContractFocus}, q) > -1.0;
        return s;
    };
}

// Arms an event-editing mouse mode.
SViewCommand::Run EventMode(int mode)
{
    // The mode is fixed when the table is built. Running the command only begins the mode in the
    // view.
    return [mode](CSkelmora& v, int) { v.BeginEventMode(mode); };
}

// The rows by id (built once).
const std::map<int, SViewCommand>& ViewCommandsById()
{
    // A local static is filled on the first call, and the language guarantees that this happens
    // once even if several threads arrive together.
    static const std::map<int, SViewCommand> byId = [] {
        std::map<int, SViewCommand> m;
        for (SViewCommand& row : CSkelmora::CommandRows()) {
            // The key is copied out before the row is moved from. If two rows had the same id,
            // emplace would keep the first and silently drop the second, so a new command needs an
            // id of its own.
            const int id = row.id;
            m.emplace(id, std::move(row));
        }
        return m;
    }();
    // Nothing is added or removed after this point, so pointers to the rows stay valid for the
    // rest of the program.
    return byId;
}

} // namespace

// Called without a view, so everything that depends on one has to wait for the argument given to
// the lambdas. As they are written inside a member function, they may use the non-public members
// of the class. The shared conditions come first, then the fixed rows, then the loops for numbered
// groups.
std::vector<SViewCommand> CSkelmora::CommandRows()
{
    using V = const CSkelmora&;
    const ECommandRule A = ECommandRule::Always;   // each state then asks the active view
    // Adding a marker needs them shown and unlocked; deleting or editing one also needs at least
    // one to exist, which someMarkers below adds.
    const auto markers = [](V v) { return v.m_bShowMarkers && !v.m_Doc.AreMarkersLocked(); };
    const auto someMarkers =
        Enabled([](V v) { return v.m_bShowMarkers && !v.m_Doc.AreMarkersLocked() && v.m_Doc.GetNumMarkers() > 0; });
    // True while at least one of the three cursor texts is on; with none shown there is nothing to
    // switch off or to reset.
    const auto cursorNumbers = Enabled([](V v) {
        const CDatumLines& l = *v.m_pDatumLines;
        return l.m_ShowIDs || l.m_ShowTimes || l.m_ShowValues;
    });
    // Annotations must be shown, present and unlocked before one can be edited or deleted. Adding
    // one uses a looser test of its own, as it must work while there are none.
    const auto annots = [](V v) {
        return v.m_bShowTraceAnnotations && v.m_Doc.GetTotalAnnotations() > 0 && !v.m_Doc.Marks().IsAnnotationsLocked();
    };
    // This asks the view for events on show, while anyEvents asks the document for events of any
    // kind. The group delete, move and tag modes use the wider test.
    const auto shownEvents = Enabled([](V v) { return v.HasShownEvents(); });
    const auto anyEvents = Enabled([](V v) { return v.m_Doc.HasEvents(); });
    // Needs at least one tagged event. Deleting the untagged ones uses it too, so that command is
    // greyed when no event has a tag.
    const auto tagged = Enabled([](V v) { return HasTaggedEvent(v.m_Doc, EventChannelNumber); });
    const auto axisSelected = Enabled([](V v) { return v.AnyAxisSelected(); });
    // Takes a pointer to the flag member, and the handler passes that flag of the current view by
    // reference for ToggleDisplayFlag to work on. New flags must be int members to fit.
    const auto toggle = [](int CSkelmora::*flag) {
        return [flag](CSkelmora& v, int) { v.ToggleDisplayFlag(v.*flag); };
    };

    // Fields are the id, rule, handler and state. A row without a state gets the default one in
    // GetCommandState; a row with a null handler only displays something, and OnCommand refuses
    // it.
    std::vector<SViewCommand> rows = {
        // Navigation and timebase.
        {ID_NAV_COMPRESS, A, Do(&CSkelmora::OnCompress)},
        {ID_NAV_EXPAND, A, Do(&CSkelmora::OnExpand)},
        {ID_NAV_START, A, Do(&CSkelmora::OnGoStart)},
        {ID_NAV_END, A, Do(&CSkelmora::OnGoEnd)},
        {ID_NAV_LEFT_PAGE, A, Do(&CSkelmora::OnLeftPage)},
        {ID_NAV_LEFT_PERCENT, A, Do(&CSkelmora::OnLeftPercent)},
        {ID_NAV_RIGHT_PERCENT, A, Do(&CSkelmora::OnRightPercent)},
        {ID_NAV_RIGHT_PAGE, A, Do(&CSkelmora::OnRightPage)},
        {ID_NAV_SHOW_ALL, A, Do(&CSkelmora::OnShowAll)},
        {ID_NAV_ONE_TO_ONE, A, Do(&CSkelmora::OnOneToOne)},
        {ID_NAV_MAGNIFY_HORZ, A, Do(&CSkelmora::OnMagnifyHorz)},
        {ID_NAV_SET_TIMEBASE, A, Do(&CSkelmora::OnSetTimebase)},
        {ID_NAV_FOCUS_LEFT_EDGE, A, Do(&CSkelmora::OnFocusLeftEdge), Check([](V) { return ExpandContractFocus != 0; })},
        {ID_TIMEBASE_PER_DIVISION, A, Do(&CSkelmora::OnTimebasePerDivision),
         Radio([](V v, int) { return v.m_TimebaseMetric == 0; })},
        {ID_TIMEBASE_PER_VIEWPORT, A, Do(&CSkelmora::OnTimebasePerViewport),
         Radio([](V v, int) { return v.m_TimebaseMetric == 1; })},
        {ID_TIME_UNITS_MS, A, Do(&CSkelmora::OnTimeUnitsMs), Radio([](V v, int) { return v.m_TimeUnits == 0; })},
        {ID_TIME_UNITS_SEC, A, Do(&CSkelmora::OnTimeUnitsSec), Radio([](V v, int) { return v.m_TimeUnits == 1; })},
        {ID_TIME_UNITS_MIN, A, Do(&CSkelmora::OnTimeUnitsMin), Radio([](V v, int) { return v.m_TimeUnits == 2; })},
        {ID_SHOW_SLIDER, A, Do(&CSkelmora::OnShowSlider), Check([](V v) { return v.m_bShowSlider != 0; })},
        // Jumps.
        {ID_NAV_SELECT_EVENT_CHAN, A, Do(&CSkelmora::OnSelectNavChannel),
         Enabled([](V v) { return v.m_Doc.EventChans().GetNumUsedEventChans() > 1; })},
        {ID_NAV_NEXT_EVENT, A, Do(&CSkelmora::OnGoNextEvent), Jump(kJumpEvent, true, kJumpAnyEvent)},
        {ID_NAV_PREV_EVENT, A, Do(&CSkelmora::OnGoPrevEvent), Jump(kJumpEvent, false, kJumpAnyEvent)},
        {ID_NAV_NEXT_TAG, A, Do(&CSkelmora::OnGoNextTag), Jump(kJumpEvent, true, kJumpTaggedEvent)},
        {ID_NAV_PREV_TAG, A, Do(&CSkelmora::OnGoPrevTag), Jump(kJumpEvent, false, kJumpTaggedEvent)},
        {ID_NAV_NEXT_LABEL, A, Do(&CSkelmora::OnGoNextLabel), Jump(kJumpEvent, true, kJumpLabelledEvent)},
        {ID_NAV_PREV_LABEL, A, Do(&CSkelmora::OnGoPrevLabel), Jump(kJumpEvent, false, kJumpLabelledEvent)},
        {ID_NAV_NEXT_MARKER, A, Do(&CSkelmora::OnGoNextMarker), Jump(kJumpMarker, true, 0)},
        {ID_NAV_PREV_MARKER, A, Do(&CSkelmora::OnGoPrevMarker), Jump(kJumpMarker, false, 0)},
        {ID_NAV_NEXT_ANNOT, A, Do(&CSkelmora::OnGoNextAnnot), Jump(kJumpAnnotation, true, 0)},
        {ID_NAV_PREV_ANNOT, A, Do(&CSkelmora::OnGoPrevAnnot), Jump(kJumpAnnotation, false, 0)},
        // Traces (Ctrl held: every axis).
        {ID_TRACE_MOVE_DOWN, A, Do(&CSkelmora::OnTraceMoveDown), axisSelected},
        {ID_TRACE_MOVE_UP, A, Do(&CSkelmora::OnTraceMoveUp), axisSelected},
        {ID_TRACE_INCREASE_GAIN, A, Do(&CSkelmora::OnTraceIncreaseGain), axisSelected},
        {ID_TRACE_DECREASE_GAIN, A, Do(&CSkelmora::OnTraceDecreaseGain), axisSelected},
        {ID_TRACE_AUTOSCALE, A, Do(&CSkelmora::OnTraceAutoscale), axisSelected},
        {ID_TRACE_SAME_SCALE, A, Do(&CSkelmora::OnTraceSameScale)},
        {ID_TRACE_SELECT_AXES, A, Do(&CSkelmora::OnTraceSelectAxes)},
        {ID_TRACE_MAGNIFY_VERT, A, Do(&CSkelmora::OnTraceMagnifyVert), axisSelected},
        // Display options.
        {ID_SHOW_AXES, A, Do(&CSkelmora::OnShowAxes), Check([](V v) { return v.m_bShowAxes != 0; })},
        {ID_SHOW_GRID, A, Do(&CSkelmora::OnShowGrid), Check([](V v) { return v.m_bShowGrid != 0; })},
        {ID_SHOW_EVENTS, A, toggle(&CSkelmora::m_bShowEvents), Check([](V v) { return v.m_bShowEvents != 0; })},
        {ID_SHOW_MARKERS, A, toggle(&CSkelmora::m_bShowMarkers),
         Check([](V v) { return v.m_bShowMarkers != 0; }, [](V v) { return v.m_Doc.GetNumMarkers() > 0; })},
        {ID_SHOW_SCALE_BARS, A, toggle(&CSkelmora::m_bShowScaleBars),
         Check([](V v) { return v.m_bShowScaleBars != 0; },
               [](V v) { return v.m_Doc.GetNumVertScaleBars() > 0 || v.m_Doc.GetHorzScaleBar() != nullptr; })},
        {ID_SHOW_TRACE_LABELS, A, toggle(&CSkelmora::m_bShowTraceLabels),
         Check([](V v) { return v.m_bShowTraceLabels != 0; })},
        {ID_SHOW_TRACE_IDS, A, toggle(&CSkelmora::m_bShowTraceIDs), Check([](V v) { return v.m_bShowTraceIDs != 0; })},
        {ID_SHOW_TRACE_ANNOTATIONS, A, toggle(&CSkelmora::m_bShowTraceAnnotations),
         Check([](V v) { return v.m_bShowTraceAnnotations != 0; })},
        {ID_SHOW_EVENT_LABELS, A, toggle(&CSkelmora::m_bShowEventLabels),
         Check([](V v) { return v.m_bShowEventLabels != 0; })},
        {ID_SHOW_EVENT_CHAN_LABELS, A, toggle(&CSkelmora::m_bShowEventChanLabels),
         Check([](V v) { return v.m_bShowEventChanLabels != 0; })},
        {ID_SHOW_INACTIVE_DATA, A, Do(&CSkelmora::OnShowInactiveData),
         Check([](V v) { return v.m_Doc.GetShowGaps() != 0; })},
        {ID_ALL_DOTS, A, [](CSkelmora& v, int) { v.SetAllDots(true); },
         [](V v, int) {
             // Of the draw mode states, 1 belongs to this item, 0 to the lines item, and -1 checks
             // the variable item, which has no handler and is always greyed.
             const int m = v.GetTraceDrawModeState();
             return Checked(m == 1, m != 1);
         }},
        {ID_ALL_LINES, A, [](CSkelmora& v, int) { v.SetAllDots(false); },
         [](V v, int) {
             // In state -1 neither this nor the dots item is checked and both are enabled, so the
             // user can leave the mixed state in either direction.
             const int m = v.GetTraceDrawModeState();
             return Checked(m == 0, m != 0);
         }},
        {ID_DRAW_MODE_VARIABLE, A, nullptr, [](V v, int) { return Checked(v.GetTraceDrawModeState() == -1, false); }},
        // Cursors.
        {ID_CURSOR_ADD_VERT, A, Do(&CSkelmora::OnCursorAddVert)},
        {ID_CURSOR_MULTI_ADD_VERT, A, Do(&CSkelmora::OnCursorMultiAddVert)},
        {ID_CURSOR_PLACE_AT_TIME, A, Do(&CSkelmora::OnCursorPlaceAtTime)},
        {ID_CURSOR_ADD_HORZ, A, Do(&CSkelmora::OnCursorAddHorz)},
        {ID_CURSOR_MULTI_ADD_HORZ, A, Do(&CSkelmora::OnCursorMultiAddHorz)},
        {ID_CURSOR_PLACE_AT_VALUE, A, Do(&CSkelmora::OnCursorPlaceAtValue)},
        {ID_CURSOR_ADD_HORZ_RELATIVE, A, Do(&CSkelmora::OnCursorAddHorzRelative)},
        {ID_CURSOR_COUPLE, A, Do(&CSkelmora::OnCursorCouple), Check([](V) { return CursorsCoupled != 0; })},
        {ID_CURSOR_DEL_VERT, A, Do(&CSkelmora::OnCursorDelVert),
         Enabled([](V v) { return v.m_pDatumLines->HasVertLines(); })},
        {ID_CURSOR_DEL_HORZ, A, Do(&CSkelmora::OnCursorDelHorz),
         Enabled([](V v) { return v.m_pDatumLines->HasHorzLines(); })},
        {ID_CURSOR_DEL_ALL_VERT, A, Do(&CSkelmora::OnCursorDelAllVert),
         Enabled([](V v) { return v.m_pDatumLines->HasVertLines(); })},
        {ID_CURSOR_DEL_ALL_HORZ, A, Do(&CSkelmora::OnCursorDelAllHorz),
         Enabled([](V v) { return v.m_pDatumLines->HasHorzLines(); })},
        {ID_CURSOR_DEL_ALL, A, Do(&CSkelmora::OnCursorDelAll),
         Enabled([](V v) { return v.m_pDatumLines->HasLines(); })},
        {ID_CURSOR_NUMERIC_NONE, A, Do(&CSkelmora::OnCursorNumericNone), cursorNumbers},
        {ID_CURSOR_NUMERIC_IDS, A, Do(&CSkelmora::OnCursorNumericIDs),
         Check([](V v) { return v.m_pDatumLines->m_ShowIDs != 0; })},
        {ID_CURSOR_NUMERIC_TIMES, A, Do(&CSkelmora::OnCursorNumericTimes),
         Check([](V v) { return v.m_pDatumLines->m_ShowTimes != 0; })},
        {ID_CURSOR_NUMERIC_VALUES, A, Do(&CSkelmora::OnCursorNumericValues),
         Check([](V v) { return v.m_pDatumLines->m_ShowValues != 0; })},
        {ID_CURSOR_RESET_LABELS, A, Do(&CSkelmora::OnCursorResetLabels), cursorNumbers},
        // Event edits of the view.
        {ID_EVENT_INSERT_FROM_CURSORS, A, Do(&CSkelmora::OnEventInsertFromCursors),
         Enabled([](V v) { return v.GetNumVertCursors() > 1; })},
        {ID_EVENT_INSERT_DEFAULTS, A, Do(&CSkelmora::OnEventInsertDefaults),
         Check([](V v) { return v.m_InsertUseDefaults != 0; })},
        {ID_EVENT_INSERT_FROM_MOUSE, A, Do(&CSkelmora::OnEventInsertFromMouse), Enabled([](V v) {
             // The insert modes are treated as one unbroken range from kInsertBox to kInsertMid,
             // both included. The item is greyed while any of them is active, so a new insert mode
             // has to be numbered between the two.
             const int mode = v.GetMouseMode();
             return mode < CEventEditMode::kInsertBox || mode > CEventEditMode::kInsertMid;
         })},
        {ID_EVENT_RESET_POSITIONS, A, Do(&CSkelmora::OnEventResetPositions), shownEvents},
        {ID_EVENT_DISTRIBUTE, A, Do(&CSkelmora::OnEventDistribute), shownEvents},
        {ID_EVENT_DELETE_ALL, A, Do(&CSkelmora::OnEventDeleteAll), shownEvents},
        {ID_EVENT_DELETE_CHAN_MOUSE, A, EventMode(CEventEditMode::kDelChannel), shownEvents},
        {ID_EVENT_DELETE_BY_CLICK, A, EventMode(CEventEditMode::kDelEvent), shownEvents},
        {ID_EVENT_MERGE_IN_CHANNEL, A, EventMode(CEventEditMode::kMerge), shownEvents},
        {ID_EVENT_DELETE_GROUP, A, EventMode(CEventEditMode::kGroupDelete), anyEvents},
        {ID_EVENT_MOVE_MOUSE, A, EventMode(CEventEditMode::kGroupMove), anyEvents},
        {ID_EVENT_ADD_TAG_MOUSE, A, EventMode(CEventEditMode::kAddTag), anyEvents},
        {ID_EVENT_DEL_TAG_MOUSE, A, EventMode(CEventEditMode::kDelTag), tagged},
        {ID_EVENT_DELETE_TAGGED, A, [](CSkelmora& v, int) { v.OnEventDeleteByTag(true); }, tagged},
        {ID_EVENT_DELETE_UNTAGGED, A, [](CSkelmora& v, int) { v.OnEventDeleteByTag(false); }, tagged},
        {ID_EVENT_DELETE_ALL_TAGS, A, Do(&CSkelmora::OnEventDeleteAllTags), tagged},
        {ID_EVENT_DELETE_ALL_LABELS, A, Do(&CSkelmora::OnEventDeleteAllLabels),
         Enabled([](V v) { return HasLabelledEvent(v.m_Doc, EventChannelNumber); })},
        // Markers, annotations and scale bars.
        {ID_MARKER_ADD, A, Do(&CSkelmora::OnAddMarker), Enabled(markers)},
        {ID_MARKER_DEL, A, [](CSkelmora& v, int) { v.BeginMarkerPick(false); }, someMarkers},
        {ID_MARKER_DEL_ALL, A, Do(&CSkelmora::OnDeleteAllMarkers), someMarkers},
        {ID_MARKER_EDIT, A, [](CSkelmora& v, int) { v.BeginMarkerPick(true); }, someMarkers},
        {ID_ANNOT_ADD, A, Do(&CSkelmora::OnAddAnnotation), Enabled([](V v) { return v.m_bShowTraceAnnotations != 0; })},
        {ID_ANNOT_DEL, A, [](CSkelmora& v, int) { v.BeginAnnotationPick(false); }, Enabled(annots)},
        {ID_ANNOT_DEL_ALL, A, Do(&CSkelmora::OnDeleteAllAnnotations), Enabled(annots)},
        {ID_ANNOT_EDIT, A, [](CSkelmora& v, int) { v.BeginAnnotationPick(true); }, Enabled(annots)},
        {ID_HORZ_SCALE_ADD, A, Do(&CSkelmora::OnAddHorzScaleBar),
         Enabled([](V v) { return v.m_Doc.GetHorzScaleBar() == nullptr; })},
        {ID_HORZ_SCALE_DEL, A, Do(&CSkelmora::OnDeleteHorzScaleBar),
         Enabled([](V v) { return v.m_Doc.GetHorzScaleBar() != nullptr; })},
        {ID_VERT_SCALE_ADD, A, Do(&CSkelmora::OnAddVertScaleBar)},
        {ID_VERT_SCALE_DEL, A, Do(&CSkelmora::OnDeleteVertScaleBars),
         Enabled([](V v) { return v.m_Doc.GetNumVertScaleBars() > 0; })},
        // Measurements and trace formats.
        {ID_MEASURE_ALL_CURSORS, A, Do(&CSkelmora::OnMeasureAllCursors),
         Enabled([](V v) { return v.m_pDatumLines->HasVertLines(); })},
        {ID_ANALYSE_MEASURE_BOX, A, Do(&CSkelmora::OnMeasureBox)},
        {ID_LIST_VALUES, A, Do(&CSkelmora::OnListValues)},
        {ID_TRACE_EXPERIMENTAL_GAIN, A, Do(&CSkelmora::OnExperimentalGain)},
        {ID_TRACE_FORMAT, A, [](CSkelmora& v, int) { v.OnTraceFormat(); }},
    };
    // The groups of items that differ only by their number.
    for (const int id : {ID_DATA_AREA_0, ID_DATA_AREA_25, ID_DATA_AREA_50, ID_DATA_AREA_75, ID_DATA_AREA_100})
        rows.push_back({id, A, [](CSkelmora& v, int i) { v.SetDataAreaFraction(DataAreaOf(i)); },
                        [](V v, int i) { return Checked(std::fabs(v.m_DataAreaFraction - DataAreaOf(i)) < 1e-7f); }});
    // The lambdas use the id they are handed, not the loop variable, so they capture nothing. The
    // distance from the first id is the dot size: the first item sets 0, the next 1.
    for (int id = ID_DOT_SIZE_MIN; id <= ID_DOT_SIZE_LARGE; ++id)
        rows.push_back({id, A, [](CSkelmora& v, int i) { v.SetDotSize(i - ID_DOT_SIZE_MIN); },
                        [](V v, int i) {
                            // The current size is checked even while it is greyed.
                            const bool current = v.m_Doc.GetDotSize() == i - ID_DOT_SIZE_MIN;
                            // Two things grey an item: being the current size already, or draw
                            // mode state 0, the state that checks the all-lines item. In the mixed
                            // state -1 the sizes stay available.
                            return Checked(current, v.GetTraceDrawModeState() != 0 && !current);
                        }});
    // The distance from the first id is the figure count, so the default item stores 0 and the
    // item three further on stores 3. This is the document value that the axes read for their
    // limit texts, and an axis may also change it when its limits read alike; the check mark
    // follows as it is read from the document.
    for (int id = ID_SIG_FIGS_DEFAULT; id <= ID_SIG_FIGS_6; ++id)
        rows.push_back({id, A, [](CSkelmora& v, int i) { v.SetSigFigs(i - ID_SIG_FIGS_DEFAULT); },
                        Radio([](V v, int i) { return v.m_Doc.GetAxisScaleFigures() == i - ID_SIG_FIGS_DEFAULT; })});
    // Requires the channel ids to run without gaps in channel order: the first id means channel 0
    // and the third means channel 2.
    for (int id = ID_EVENT_DELETE_CHAN_A; id <= ID_EVENT_DELETE_CHAN_Z; ++id)
        rows.push_back({id, A, [](CSkelmora& v, int i) { v.OnEventDeleteChannel(i - ID_EVENT_DELETE_CHAN_A); },
                        [](V v, int i) {
                            // Enabled by the number of events in that channel alone, so a channel
                            // without events cannot be chosen.
                            CCmdState s;
                            s.enabled = v.m_Doc.GetNumEvents(i - ID_EVENT_DELETE_CHAN_A) > 0;
                            return s;
                        }});
    return rows;
}

// Returns false for an unknown id and for a row that has no handler, and true once a handler has
// run; true says nothing about what the handler achieved. The row's state is not consulted here,
// since greying happens on the menu action.
bool CSkelmora::OnCommand(int id)
{
    const SViewCommand* row = FindViewCommand(id);
    if (!row || !row->run) return false;
    row->run(*this, id);
    return true;
}

// Leaves the caller's state untouched when the id is unknown. A display-only row does answer here,
// although OnCommand refuses the same id.
bool CSkelmora::GetCommandState(int id, CCmdState& state) const
{
    const SViewCommand* row = FindViewCommand(id);
    if (!row) return false;
    state = row->state ? row->state(*this, id) : CCmdState();
    return true;
}

// Gives null for an id outside the table. The pointer refers into the static map, so callers may
// keep it but do not own it.
const SViewCommand* FindViewCommand(int id)
{
    const auto& byId = ViewCommandsById();
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : &it->second;
}

// Tells only whether a row exists; it is also true for a display-only row that cannot be run.
bool IsViewCommand(int id)
{
    return FindViewCommand(id) != nullptr;
}

void RegisterViewCommands(CCommandTable& table)
{
    for (const auto& [id, row] : ViewCommandsById()) {
        // Points at the row inside the static map and is captured by value below. Capturing a
        // reference to the loop's own names instead would leave the handlers dangling once the
        // loop moves on.
        const SViewCommand* r = &row;
        table.Add(SCommand(
            id, row.rule,
            [r](SCommandContext& c) {
                // The active view is looked up when the command runs, so one registration serves
                // views opened or closed later. With no view active the command does nothing.
                if (CSkelmora* view = GetActiveSkelmora(); view && r->run) view->OnCommand(c.id);
            },
            [](SCommandContext& c, QAction& action) {
                CCmdState s;
                const CSkelmora* view = GetActiveSkelmora();
                // With no active view, or an id the view does not know, the action is greyed and
                // its check mark is left as it was.
                if (!view || !view->GetCommandState(c.id, s)) {
                    action.setEnabled(false);
                    return;
                }
                action.setEnabled(s.enabled);
                // Plain commands skip this, so their actions do not turn into check items.
                // Checkable has to be set first, since a mark on an action that is not checkable
                // does not show.
                if (s.checkable) {
                    action.setCheckable(true);
                    action.setChecked(s.checked);
                }
            }));
    }
}
