#include "app/MainFrameActions.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "kit/MenuFit.h"

namespace {

enum : unsigned { kBoth = 0, kDoc = 1, kFrame = 2 };

struct SItem {
    unsigned flags;
    const char* path;   // menu path; a last part "-" is a separator
    int id;
};

// Menus in order: the layout only. What each command does and when it is enabled is in the table
// of the subsystem that owns it (CCommandTable). Items marked kDoc show only while a document
// window is active, kFrame only while none is.
const SItem kMenu[] = {
    {kBoth, "File/New/User-defined", ID_NEW_USER_DEFINED},
    {kBoth, "File/New/From clipboard/Contiguous data", ID_NEW_CLIPBOARD_CONTIGUOUS},
    {kBoth, "File/New/From clipboard/Sparse data", ID_NEW_CLIPBOARD_SPARSE},
    {kBoth, "File/New/From average", ID_NEW_FROM_AVERAGE},
    {kBoth, "File/Open...", ID_FILE_OPEN},
    {kDoc, "File/Close", ID_FILE_CLOSE},
    {kDoc, "File/Save", ID_FILE_SAVE},
    {kDoc, "File/Save Data/All", ID_SAVE_DATA_ALL},
    {kDoc, "File/Save Data/Visible", ID_SAVE_DATA_VISIBLE},
    {kDoc, "File/Save As...", ID_FILE_SAVE_AS},
    {kDoc, "File/Save As Legacy (v10.0)", ID_FILE_SAVE_LEGACY},
    {kDoc, "File/Save all", ID_FILE_SAVE_ALL},
    {kBoth, "File/Open options/Load hdr if available", ID_LOAD_HDR_IF_AVAILABLE},
    {kBoth, "File/Open options/Set binary defaults", ID_SET_BINARY_DEFAULTS},
    {kFrame, "File/Open options/Template", ID_OPEN_TEMPLATE},
    {kDoc, "File/Open options/Initial view/From file\\/default", ID_OPEN_FROM_FILE_DEFAULT},
    {kDoc, "File/Open options/Initial view/Retain current settings", ID_OPEN_TEMPLATE},
    {kBoth, "File/General options", ID_GENERAL_OPTIONS},
    {kDoc, "File/-", 0},
    {kDoc, "File/Info", ID_FILE_INFO},
    {kDoc, "File/Comment", ID_FILE_COMMENT},
    {kDoc, "File/History", ID_FILE_HISTORY},
    {kDoc, "File/List values", ID_LIST_VALUES},
    {kDoc, "File/Load config file", ID_FILE_LOAD_CONFIG},
    {kDoc, "File/Load config", ID_FILE_LOAD_ACQ_CONFIG},
    {kDoc, "File/Save config", ID_FILE_SAVE_CONFIG},
    {kDoc, "File/Extract sub-file(s)", ID_FILE_EXTRACT_SUBFILES},
    {kDoc, "File/Append", ID_FILE_APPEND},
    {kDoc, "File/Concatenate gaps", ID_FILE_CONCAT_GAPS},
    {kDoc, "File/-", 0},
    {kDoc, "File/Write hi-def graphics/EPS or SVG", ID_WRITE_EPS_OR_SVG},
    {kDoc, "File/Write hi-def graphics/HPGL", ID_WRITE_HPGL},
    {kDoc, "File/Write hi-def graphics/Metafile", ID_WRITE_METAFILE},
    {kDoc, "File/Write video file (avi)", ID_WRITE_VIDEO},
    {kDoc, "File/Write audio file (wav)", ID_WRITE_WAV},
    {kDoc, "File/Print...", ID_FILE_PRINT},
    {kDoc, "File/Hardware capabilities", ID_HARDWARE_CAPS},
    {kBoth, "File/-", 0},
    {kBoth, "File/Batch convert to txt", ID_BATCH_CONVERT_TO_TXT},
    {kBoth, "File/-", 0},
    {kBoth, "File/Record\\/Stimulate/Microphone input", ID_RECORD_MICROPHONE},
    {kBoth, "File/Record\\/Stimulate/DT board", ID_RECORD_DT_BOARD},
    {kBoth, "File/Record\\/Stimulate/Refractory protocol", ID_RECORD_REFRACTORY},
    {kBoth, "File/Record\\/Stimulate/Arduino", ID_RECORD_ARDUINO},
    {kBoth, "File/Record\\/Stimulate/-", 0},
    {kBoth, "File/Record\\/Stimulate/Load from config", ID_RECORD_LOAD_CONFIG},
    {kBoth, "File/-", 0},
    // the recent-file list goes here
    {kBoth, "File/-", 0},
    {kBoth, "File/Exit", ID_APP_EXIT},

    {kDoc, "Edit/Save/View (bitmap: png)", ID_SAVE_VIEW_PNG},
    {kDoc, "Edit/Save/View (vector: emf)", ID_SAVE_VIEW_EMF},
    {kDoc, "Edit/Save/View (text: txt)", ID_SAVE_VIEW_TEXT},
    {kDoc, "Edit/Copy/Copy view as bitmap", ID_EDIT_COPY_VIEW},
    {kDoc, "Edit/Copy/Copy view as metafile", ID_COPY_VIEW_METAFILE},
    {kDoc, "Edit/Copy/Copy traces as text", ID_EDIT_COPY_TEXT},
    {kDoc, "Edit/Copy/Copy event channel(s) as binary", ID_EDIT_COPY_EVENT_CHANS},
    {kDoc, "Edit/Copy/Copy event channel as text", ID_EDIT_COPY_EVENT_CHAN_TEXT},
    {kDoc, "Edit/Paste/Paste event channel(s) binary", ID_EDIT_PASTE_EVENT_CHANS},
    {kDoc, "Edit/Paste/Paste trace/Contiguous", ID_EDIT_PASTE_TRACE_CONTIGUOUS},
    {kDoc, "Edit/Paste/Paste trace/Sparse data", ID_EDIT_PASTE_TRACE_SPARSE},

    {kBoth, "View/Main Toolbar", ID_VIEW_TOOLBAR},
    {kBoth, "View/Event Toolbar", ID_VIEW_EVENT_TOOLBAR},
    {kBoth, "View/Status Bar", ID_VIEW_STATUS_BAR},
    {kDoc, "View/-", 0},
    {kDoc, "View/Set size", ID_VIEW_SET_SIZE},
    {kDoc, "View/Event-triggered scope view", ID_LAUNCH_EVENT_TRIGGERED_SCOPE},
    {kDoc, "View/Matrix view", ID_LAUNCH_MATRIX_VIEW},
    {kDoc, "View/Cycle trace view", ID_LAUNCH_CYCLE_VIEW},
    {kDoc, "View/Show\\/Hide/Axes", ID_SHOW_AXES},
    {kDoc, "View/Show\\/Hide/Grid", ID_SHOW_GRID},
    {kDoc, "View/Show\\/Hide/Slider", ID_SHOW_SLIDER},
    {kDoc, "View/Show\\/Hide/Events", ID_SHOW_EVENTS},
    {kDoc, "View/Show\\/Hide/Event labels", ID_SHOW_EVENT_LABELS},
    {kDoc, "View/Show\\/Hide/Event chan labels", ID_SHOW_EVENT_CHAN_LABELS},
    {kDoc, "View/Show\\/Hide/Markers", ID_SHOW_MARKERS},
    {kDoc, "View/Show\\/Hide/Scale bars", ID_SHOW_SCALE_BARS},
    {kDoc, "View/Show\\/Hide/Trace labels", ID_SHOW_TRACE_LABELS},
    {kDoc, "View/Show\\/Hide/Trace IDs", ID_SHOW_TRACE_IDS},
    {kDoc, "View/Show\\/Hide/Trace annotations", ID_SHOW_TRACE_ANNOTATIONS},
    {kDoc, "View/Show\\/Hide/Inactive data sections", ID_SHOW_INACTIVE_DATA},
    {kDoc, "View/Timebase metric/Per grid division", ID_TIMEBASE_PER_DIVISION},
    {kDoc, "View/Timebase metric/Per viewport", ID_TIMEBASE_PER_VIEWPORT},
    {kDoc, "View/Main display time units/msec", ID_TIME_UNITS_MS},
    {kDoc, "View/Main display time units/sec", ID_TIME_UNITS_SEC},
    {kDoc, "View/Main display time units/min", ID_TIME_UNITS_MIN},
    {kDoc, "View/Data display area/0%", ID_DATA_AREA_0},
    {kDoc, "View/Data display area/25%", ID_DATA_AREA_25},
    {kDoc, "View/Data display area/50%", ID_DATA_AREA_50},
    {kDoc, "View/Data display area/75%", ID_DATA_AREA_75},
    {kDoc, "View/Data display area/100%", ID_DATA_AREA_100},
    {kDoc, "View/Vert ax scl sig fig/Default", ID_SIG_FIGS_DEFAULT},
    {kDoc, "View/Vert ax scl sig fig/1", ID_SIG_FIGS_1},
    {kDoc, "View/Vert ax scl sig fig/2", ID_SIG_FIGS_2},
    {kDoc, "View/Vert ax scl sig fig/3", ID_SIG_FIGS_3},
    {kDoc, "View/Vert ax scl sig fig/4", ID_SIG_FIGS_4},
    {kDoc, "View/Vert ax scl sig fig/5", ID_SIG_FIGS_5},
    {kDoc, "View/Vert ax scl sig fig/6", ID_SIG_FIGS_6},

    {kDoc, "Navigation/Compress", ID_NAV_COMPRESS},
    {kDoc, "Navigation/Expand", ID_NAV_EXPAND},
    {kDoc, "Navigation/Show all", ID_NAV_SHOW_ALL},
    {kDoc, "Navigation/1 : 1", ID_NAV_ONE_TO_ONE},
    {kDoc, "Navigation/Magnify horizontally with mouse", ID_NAV_MAGNIFY_HORZ},
    {kDoc, "Navigation/Set timebase", ID_NAV_SET_TIMEBASE},
    {kDoc, "Navigation/Focus left edge (else mid)", ID_NAV_FOCUS_LEFT_EDGE},
    {kDoc, "Navigation/-", 0},
    {kDoc, "Navigation/Start", ID_NAV_START},
    {kDoc, "Navigation/Left page", ID_NAV_LEFT_PAGE},
    {kDoc, "Navigation/Left %", ID_NAV_LEFT_PERCENT},
    {kDoc, "Navigation/Right %", ID_NAV_RIGHT_PERCENT},
    {kDoc, "Navigation/Right page", ID_NAV_RIGHT_PAGE},
    {kDoc, "Navigation/End", ID_NAV_END},
    {kDoc, "Navigation/-", 0},
    {kDoc, "Navigation/Next event", ID_NAV_NEXT_EVENT},
    {kDoc, "Navigation/Prev event", ID_NAV_PREV_EVENT},
    {kDoc, "Navigation/Next tagged event", ID_NAV_NEXT_TAG},
    {kDoc, "Navigation/Prev tagged event", ID_NAV_PREV_TAG},
    {kDoc, "Navigation/Next labelled event", ID_NAV_NEXT_LABEL},
    {kDoc, "Navigation/Prev labelled event", ID_NAV_PREV_LABEL},
    {kDoc, "Navigation/Next marker", ID_NAV_NEXT_MARKER},
    {kDoc, "Navigation/Prev marker", ID_NAV_PREV_MARKER},
    {kDoc, "Navigation/Next annotation", ID_NAV_NEXT_ANNOT},
    {kDoc, "Navigation/Prev annotation", ID_NAV_PREV_ANNOT},
    {kDoc, "Navigation/Select event channel for navigation", ID_NAV_SELECT_EVENT_CHAN},

    {kDoc, "Traces/Magnify vertically with mouse", ID_TRACE_MAGNIFY_VERT},
    {kDoc, "Traces/Move up", ID_TRACE_MOVE_UP},
    {kDoc, "Traces/Move down", ID_TRACE_MOVE_DOWN},
    {kDoc, "Traces/Increase gain", ID_TRACE_INCREASE_GAIN},
    {kDoc, "Traces/Decrease gain", ID_TRACE_DECREASE_GAIN},
    {kDoc, "Traces/Autoscale", ID_TRACE_AUTOSCALE},
    {kDoc, "Traces/Same scale", ID_TRACE_SAME_SCALE},
    {kDoc, "Traces/Select axes", ID_TRACE_SELECT_AXES},
    {kDoc, "Traces/-", 0},
    {kDoc, "Traces/Information", ID_TRACE_INFORMATION},
    {kDoc, "Traces/Format", ID_TRACE_FORMAT},
    {kDoc, "Traces/Experimental gain", ID_TRACE_EXPERIMENTAL_GAIN},
    {kDoc, "Traces/Line width/1", ID_LINE_WIDTH_1},
    {kDoc, "Traces/Line width/2", ID_LINE_WIDTH_2},
    {kDoc, "Traces/Line width/3", ID_LINE_WIDTH_3},
    {kDoc, "Traces/Line width/4", ID_LINE_WIDTH_4},
    {kDoc, "Traces/Line width/variable", ID_LINE_WIDTH_VARIABLE},
    {kDoc, "Traces/Dots\\/Lines/Dots", ID_ALL_DOTS},
    {kDoc, "Traces/Dots\\/Lines/Lines", ID_ALL_LINES},
    {kDoc, "Traces/Dots\\/Lines/variable", ID_DRAW_MODE_VARIABLE},
    {kDoc, "Traces/Dot size/Min", ID_DOT_SIZE_MIN},
    {kDoc, "Traces/Dot size/Small", ID_DOT_SIZE_SMALL},
    {kDoc, "Traces/Dot size/Medium", ID_DOT_SIZE_MEDIUM},
    {kDoc, "Traces/Dot size/Large", ID_DOT_SIZE_LARGE},

    {kDoc, "Cursors/Add vert\tv", ID_CURSOR_ADD_VERT},
    {kDoc, "Cursors/MultiAdd vert", ID_CURSOR_MULTI_ADD_VERT},
    {kDoc, "Cursors/Place at time", ID_CURSOR_PLACE_AT_TIME},
    {kDoc, "Cursors/Add horz\th", ID_CURSOR_ADD_HORZ},
    {kDoc, "Cursors/MultiAdd horz", ID_CURSOR_MULTI_ADD_HORZ},
    {kDoc, "Cursors/Place at voltage", ID_CURSOR_PLACE_AT_VALUE},
    {kDoc, "Cursors/Add horz relative", ID_CURSOR_ADD_HORZ_RELATIVE},
    {kDoc, "Cursors/Couple cursors", ID_CURSOR_COUPLE},
    {kDoc, "Cursors/-", 0},
    {kDoc, "Cursors/Del vert", ID_CURSOR_DEL_VERT},
    {kDoc, "Cursors/Del horz", ID_CURSOR_DEL_HORZ},
    {kDoc, "Cursors/Del all vert", ID_CURSOR_DEL_ALL_VERT},
    {kDoc, "Cursors/Del all horz", ID_CURSOR_DEL_ALL_HORZ},
    {kDoc, "Cursors/Del all", ID_CURSOR_DEL_ALL},
    {kDoc, "Cursors/-", 0},
    {kDoc, "Cursors/Numeric display .../None", ID_CURSOR_NUMERIC_NONE},
    {kDoc, "Cursors/Numeric display .../IDs", ID_CURSOR_NUMERIC_IDS},
    {kDoc, "Cursors/Numeric display .../Vert times", ID_CURSOR_NUMERIC_TIMES},
    {kDoc, "Cursors/Numeric display .../Values", ID_CURSOR_NUMERIC_VALUES},
    {kDoc, "Cursors/Numeric display .../Reset label positions", ID_CURSOR_RESET_LABELS},
    {kDoc, "Cursors/-", 0},
    {kDoc, "Cursors/Measure visible traces all cursors", ID_MEASURE_ALL_CURSORS},
    {kDoc, "Cursors/Measure re cursors\\/times", ID_MEASURE_RE_CURSORS},

    {kDoc, "Transform/Filter/FIR filter (windowed sinc)", ID_FILTER_FIR},
    {kDoc, "Transform/Filter/RC-type", ID_FILTER_RC},
    {kDoc, "Transform/Filter/Narrow band", ID_FILTER_NARROW_BAND},
    {kDoc, "Transform/Filter/Smooth/Moving average", ID_SMOOTH_MOVING_AVERAGE},
    {kDoc, "Transform/Filter/Smooth/Moving median", ID_SMOOTH_MOVING_MEDIAN},
    {kDoc, "Transform/Filter/Smooth/Moving percentile", ID_SMOOTH_MOVING_PERCENTILE},
    {kDoc, "Transform/Filter/Smooth/Gaussian", ID_SMOOTH_GAUSSIAN},
    {kDoc, "Transform/Filter/Smooth/Robust LOWESS", ID_SMOOTH_LOWESS},
    {kDoc, "Transform/Filter/Smooth/Savitzky-Golay", ID_SMOOTH_SAVITZKY_GOLAY},
    {kDoc, "Transform/Filter/Wavelet de-noise", ID_FILTER_WAVELET_DENOISE},
    {kDoc, "Transform/Filter/De-buzz", ID_FILTER_DEBUZZ},
    {kDoc, "Transform/Filter/Remove local DC", ID_FILTER_REMOVE_LOCAL_DC},
    {kDoc, "Transform/De-mean\\/median, rectify, smooth", ID_TRANSFORM_MULTI_PROCESS},
    {kDoc, "Transform/Unitary transform", ID_TRANSFORM_UNITARY},
    {kDoc, "Transform/Derivative (slope)", ID_TRANSFORM_DERIVATIVE},
    {kDoc, "Transform/Integrate", ID_TRANSFORM_INTEGRATE},
    {kDoc, "Transform/Local Energy", ID_TRANSFORM_LOCAL_ENERGY},
    {kDoc, "Transform/Normalize/min : max -> 0 : 1", ID_NORMALIZE_MIN_MAX_0_1},
    {kDoc, "Transform/Normalize/min : max -> -1 : 1", ID_NORMALIZE_MIN_MAX_M1_1},
    {kDoc, "Transform/Normalize/0 : max -> 0 : 1", ID_NORMALIZE_0_MAX_0_1},
    {kDoc, "Transform/Normalize/delta F\\/F0", ID_NORMALIZE_DELTA_F},
    {kDoc, "Transform/-", 0},
    {kDoc, "Transform/Trace arithmetic", ID_TRANSFORM_TRACE_ARITHMETIC},
    {kDoc, "Transform/New trace", ID_TRANSFORM_NEW_TRACE},
    {kDoc, "Transform/Delete trace", ID_TRANSFORM_DELETE_TRACE},
    {kDoc, "Transform/Import trace", ID_TRANSFORM_IMPORT_TRACE},
    {kDoc, "Transform/Subtract trace", ID_TRANSFORM_SUBTRACT_TRACE},
    {kDoc, "Transform/Average traces", ID_TRANSFORM_AVERAGE_TRACES},
    {kDoc, "Transform/Average traces by colour", ID_TRANSFORM_AVERAGE_TRACES_COLOUR},
    {kDoc, "Transform/Align trace baselines", ID_TRANSFORM_ALIGN_BASELINES},
    {kDoc, "Transform/-", 0},
    {kDoc, "Transform/Set data value in events", ID_TRANSFORM_SET_VALUE_IN_EVENTS},
    {kDoc, "Transform/Make events into data", ID_TRANSFORM_EVENTS_TO_DATA},
    {kDoc, "Transform/Make data in events active\\/inactive", ID_TRANSFORM_EVENT_DATA_ACTIVE},
    {kDoc, "Transform/-", 0},
    {kDoc, "Transform/Reduce frequency", ID_TRANSFORM_REDUCE_FREQUENCY},
    {kDoc, "Transform/Increase frequency", ID_TRANSFORM_INCREASE_FREQUENCY},
    {kDoc, "Transform/Change data timebase", ID_TRANSFORM_CHANGE_TIMEBASE},
    {kDoc, "Transform/Trace timeshift", ID_TRANSFORM_TIMESHIFT},
    {kDoc, "Transform/Remove exponential drop", ID_LAUNCH_REMOVE_EXP_DROP},
    {kDoc, "Transform/Episodes/Make episodic", ID_EPISODES_MAKE_EPISODIC},
    {kDoc, "Transform/Episodes/Make non-episodic", ID_EPISODES_MAKE_NON_EPISODIC},

    {kDoc, "Event edit/Threshold", ID_EVENT_THRESHOLD},
    {kDoc, "Event edit/Hill-valley analysis", ID_EVENT_HILL_VALLEY},
    {kDoc, "Event edit/Rhythm in data", ID_EVENT_RHYTHM_IN_DATA},
    {kDoc, "Event edit/Rhythm in events", ID_EVENT_RHYTHM_IN_EVENTS},
    {kDoc, "Event edit/Burst detect", ID_EVENT_BURST_DETECT},
    {kDoc, "Event edit/Latency\\/phase detect", ID_LAUNCH_LATENCY_PHASE_DETECT},
    {kDoc, "Event edit/Activity level", ID_EVENT_ACTIVITY_LEVEL},
    {kDoc, "Event edit/Spikes by threshold crossing", ID_SPIKE_DETECT_THRESHOLD},
    {kDoc, "Event edit/Spikes by peak-to-peak difference", ID_SPIKE_DETECT_PEAK_TO_PEAK},
    {kDoc, "Event edit/Outlier detection", ID_EVENT_OUTLIER_DETECT},
    {kDoc, "Event edit/Template recognition", ID_LAUNCH_TEMPLATE_RECOGNITION},
    {kDoc, "Event edit/Multi-Trace Template", ID_LAUNCH_MULTI_TRACE_TEMPLATE},
    {kDoc, "Event edit/-", 0},
    {kDoc, "Event edit/Insert/Manual single event", ID_EVENT_INSERT_MANUAL},
    {kDoc, "Event edit/Insert/Regular\\/random point process", ID_EVENT_INSERT_POINT_PROCESS},
    {kDoc, "Event edit/Insert/From cursors/Insert", ID_EVENT_INSERT_FROM_CURSORS},
    {kDoc, "Event edit/Insert/From cursors/Defaults for insertion", ID_EVENT_INSERT_DEFAULTS},
    {kDoc, "Event edit/Insert/From mouse", ID_EVENT_INSERT_FROM_MOUSE},
    {kDoc, "Event edit/Delete/All", ID_EVENT_DELETE_ALL},
    {kDoc, "Event edit/Delete/One channel (menu select)/a", ID_EVENT_DELETE_CHAN_A},
    {kDoc, "Event edit/Delete/One channel (menu select)/b", ID_EVENT_DELETE_CHAN_B},
    {kDoc, "Event edit/Delete/One channel (menu select)/c", ID_EVENT_DELETE_CHAN_C},
    {kDoc, "Event edit/Delete/One channel (menu select)/d", ID_EVENT_DELETE_CHAN_D},
    {kDoc, "Event edit/Delete/One channel (menu select)/e", ID_EVENT_DELETE_CHAN_E},
    {kDoc, "Event edit/Delete/One channel (menu select)/f", ID_EVENT_DELETE_CHAN_F},
    {kDoc, "Event edit/Delete/One channel (menu select)/g", ID_EVENT_DELETE_CHAN_G},
    {kDoc, "Event edit/Delete/One channel (menu select)/h", ID_EVENT_DELETE_CHAN_H},
    {kDoc, "Event edit/Delete/One channel (menu select)/i", ID_EVENT_DELETE_CHAN_I},
    {kDoc, "Event edit/Delete/One channel (menu select)/j", ID_EVENT_DELETE_CHAN_J},
    {kDoc, "Event edit/Delete/One channel (menu select)/k", ID_EVENT_DELETE_CHAN_K},
    {kDoc, "Event edit/Delete/One channel (menu select)/l", ID_EVENT_DELETE_CHAN_L},
    {kDoc, "Event edit/Delete/One channel (menu select)/m", ID_EVENT_DELETE_CHAN_M},
    {kDoc, "Event edit/Delete/One channel (menu select)/n", ID_EVENT_DELETE_CHAN_N},
    {kDoc, "Event edit/Delete/One channel (menu select)/o", ID_EVENT_DELETE_CHAN_O},
    {kDoc, "Event edit/Delete/One channel (menu select)/p", ID_EVENT_DELETE_CHAN_P},
    {kDoc, "Event edit/Delete/One channel (menu select)/q", ID_EVENT_DELETE_CHAN_Q},
    {kDoc, "Event edit/Delete/One channel (menu select)/r", ID_EVENT_DELETE_CHAN_R},
    {kDoc, "Event edit/Delete/One channel (menu select)/s", ID_EVENT_DELETE_CHAN_S},
    {kDoc, "Event edit/Delete/One channel (menu select)/t", ID_EVENT_DELETE_CHAN_T},
    {kDoc, "Event edit/Delete/One channel (menu select)/u", ID_EVENT_DELETE_CHAN_U},
    {kDoc, "Event edit/Delete/One channel (menu select)/v", ID_EVENT_DELETE_CHAN_V},
    {kDoc, "Event edit/Delete/One channel (menu select)/w", ID_EVENT_DELETE_CHAN_W},
    {kDoc, "Event edit/Delete/One channel (menu select)/x", ID_EVENT_DELETE_CHAN_X},
    {kDoc, "Event edit/Delete/One channel (menu select)/y", ID_EVENT_DELETE_CHAN_Y},
    {kDoc, "Event edit/Delete/One channel (menu select)/z", ID_EVENT_DELETE_CHAN_Z},
    {kDoc, "Event edit/Delete/One channel (mouse select)", ID_EVENT_DELETE_CHAN_MOUSE},
    {kDoc, "Event edit/Delete/Event(s) (mouse select)", ID_EVENT_DELETE_BY_CLICK},
    {kDoc, "Event edit/Delete/One event", ID_EVENT_DELETE_ONE},
    {kDoc, "Event edit/Delete/Event group within channel", ID_EVENT_DELETE_GROUP},
    {kDoc, "Event edit/Delete/Channel list", ID_EVENT_DELETE_CHANNEL_LIST},
    {kDoc, "Event edit/Delete/All tagged events", ID_EVENT_DELETE_TAGGED},
    {kDoc, "Event edit/Delete/All non-tagged events", ID_EVENT_DELETE_UNTAGGED},
    {kDoc, "Event edit/Delete/All tags", ID_EVENT_DELETE_ALL_TAGS},
    {kDoc, "Event edit/Delete/All labels", ID_EVENT_DELETE_ALL_LABELS},
    {kDoc, "Event edit/Merge/Merge event chans (on\\/off)", ID_EVENT_MERGE_CHANNELS},
    {kDoc, "Event edit/Merge/Merge overlapping events in channel", ID_EVENT_MERGE_OVERLAPPING},
    {kDoc, "Event edit/Merge/Merge events in channel", ID_EVENT_MERGE_IN_CHANNEL},
    {kDoc, "Event edit/Move events", ID_EVENT_MOVE_MOUSE},
    {kDoc, "Event edit/Tags/Add tag", ID_EVENT_ADD_TAG_MOUSE},
    {kDoc, "Event edit/Tags/Del tag", ID_EVENT_DEL_TAG_MOUSE},
    {kDoc, "Event edit/Logical operation/AND", ID_EVENT_LOGIC_AND},
    {kDoc, "Event edit/Logical operation/OR", ID_EVENT_LOGIC_OR},
    {kDoc, "Event edit/Logical operation/XOR", ID_EVENT_LOGIC_XOR},
    {kDoc, "Event edit/Logical operation/EQUALS (copy)", ID_EVENT_LOGIC_EQUALS},
    {kDoc, "Event edit/Logical operation/NOT (invert)", ID_EVENT_LOGIC_NOT},
    {kDoc, "Event edit/Logical operation/AND NOT", ID_EVENT_LOGIC_AND_NOT},
    {kDoc, "Event edit/Filter/Time filter", ID_EVENT_TIME_FILTER},
    {kDoc, "Event edit/Filter/Value filter", ID_EVENT_VALUE_FILTER},
    {kDoc, "Event edit/Filter/Freq filter", ID_EVENT_FREQ_FILTER},
    {kDoc, "Event edit/Filter/Label filter", ID_EVENT_LABEL_FILTER},
    {kDoc, "Event edit/Timing/Adjust start\\/end times", ID_EVENT_ADJUST_TIMES},
    {kDoc, "Event edit/Timing/Make point process", ID_EVENT_MAKE_POINT_PROCESS},
    {kDoc, "Event edit/Timing/Set duration", ID_EVENT_SET_DURATION},
    {kDoc, "Event edit/Timing/Random shuffle\\/resample intervals", ID_EVENT_SHUFFLE_INTERVALS},
    {kDoc, "Event edit/Align", ID_EVENT_ALIGN},
    {kDoc, "Event edit/Set parent trace", ID_EVENT_SET_PARENT_TRACE},
    {kDoc, "Event edit/Define from label text", ID_EVENT_FROM_LABEL_TEXT},
    {kDoc, "Event edit/Convert markers to events", ID_MARKERS_TO_EVENTS},
    {kDoc, "Event edit/Set colours from time", ID_EVENT_COLOURS_FROM_TIME},
    {kDoc, "Event edit/Re-order\\/compact", ID_EVENT_REORDER_COMPACT},
    {kDoc, "Event edit/Map edit", ID_EVENT_MAP_EDIT},
    {kDoc, "Event edit/View/Hide\\/show channels", ID_EVENT_HIDE_SHOW_CHANNELS},
    {kDoc, "Event edit/View/Reset to default positions", ID_EVENT_RESET_POSITIONS},
    {kDoc, "Event edit/View/Distribute evenly", ID_EVENT_DISTRIBUTE},
    {kDoc, "Event edit/Single event properties", ID_EVENT_EDIT_SINGLE},
    {kDoc, "Event edit/Event channel properties", ID_EVENT_CHAN_PROPERTIES},
    {kDoc, "Event edit/Partition\\/edit using colours", ID_EVENT_EDIT_BY_COLOUR},
    {kDoc, "Event edit/Tags/Scan edit tags", ID_EVENT_SCAN_EDIT_TAGS},
    {kDoc, "Event edit/-", 0},
    {kDoc, "Event edit/File/Import", ID_EVENT_FILE_IMPORT},
    {kDoc, "Event edit/File/Export", ID_EVENT_FILE_EXPORT},
    {kDoc, "Event edit/File/Load", ID_EVENT_FILE_LOAD},
    {kDoc, "Event edit/File/Save", ID_EVENT_FILE_SAVE},
    {kDoc, "Event edit/Import partition file", ID_EVENT_IMPORT_PARTITION},
    {kDoc, "Event edit/Mark data gaps\\/no gaps", ID_MARK_GAPS},

    {kDoc, "Event analyse/List\\/save event parameters", ID_EVENT_LIST_PARAMS},
    {kDoc, "Event analyse/Frequency spectrum", ID_EVENT_FREQUENCY_SPECTRUM},
    {kDoc, "Event analyse/Stim response latency raster", ID_EVENT_STIM_RESPONSE_RASTER},
    {kDoc, "Event analyse/List evoked counts", ID_EVENT_EVOKED_COUNTS},
    {kDoc, "Event analyse/Lorenz (Poincaré) return plot", ID_EVENT_LORENZ_PLOT},
    {kDoc, "Event analyse/Sojourn analysis", ID_EVENT_SOJOURN},
    {kDoc, "Event analyse/JPSTH", ID_EVENT_JPSTH},
    {kDoc, "Event analyse/Multi-Channel Latency", ID_EVENT_MULTI_CHAN_LATENCY},
    {kDoc, "Event analyse/Correlation index", ID_EVENT_CORRELATION_INDEX},
    {kDoc, "Event analyse/2-D scatter graph", ID_LAUNCH_EVENT_SCATTER_2D},
    {kDoc, "Event analyse/3-D scatter graph", ID_LAUNCH_EVENT_SCATTER_3D},
    {kDoc, "Event analyse/Histogram\\/statistics", ID_LAUNCH_EVENT_HISTOGRAM},
    {kDoc, "Event analyse/Rhythm analysis helper", ID_LAUNCH_RHYTHM_HELPER},
    {kDoc, "Event analyse/Interval predictor", ID_LAUNCH_INTERVAL_PREDICTOR},
    {kDoc, "Event analyse/Measure re events", ID_ANALYSE_MEASURE_RE_EVENTS},
    {kDoc, "Event analyse/Integrate re events", ID_LAUNCH_INTEGRATE_RE_EVENTS},
    {kDoc, "Event analyse/-", 0},
    {kDoc, "Event analyse/Save\\/Copy event waveforms", ID_EVENT_SAVE_WAVEFORMS},
    {kDoc, "Event analyse/Make analysis into data", ID_EVENT_ANALYSIS_TO_DATA},
    {kDoc, "Event analyse/Shape classification\\/clustering/Principal component analysis/Quick calculate",
     ID_EVENT_PCA_QUICK},
    {kDoc, "Event analyse/Shape classification\\/clustering/Principal component analysis/Clear", ID_EVENT_PCA_CLEAR},
    {kDoc, "Event analyse/Shape classification\\/clustering/Principal component analysis/Calculate",
     ID_LAUNCH_PCA_CALCULATE},
    {kDoc, "Event analyse/Shape classification\\/clustering/Principal component analysis/N-trode",
     ID_LAUNCH_NTRODE_PCA},
    {kDoc, "Event analyse/Shape classification\\/clustering/Wavelet", ID_LAUNCH_WAVELET_CLASSIFICATION},
    {kDoc, "Event analyse/Shape classification\\/clustering/Value-at-Time", ID_LAUNCH_VALUE_AT_TIME},
    {kDoc, "Event analyse/Spike sorter wizard", ID_SPIKE_SORTER_WIZARD},

    {kDoc, "Analyse/Measure Data/Measure re events", ID_ANALYSE_MEASURE_RE_EVENTS},
    {kDoc, "Analyse/Measure Data/Trace statistics", ID_ANALYSE_TRACE_STATISTICS},
    {kDoc, "Analyse/Measure Data/Measure box", ID_ANALYSE_MEASURE_BOX},
    {kDoc, "Analyse/Measure Data/Measure visible traces all cursors", ID_MEASURE_ALL_CURSORS},
    {kDoc, "Analyse/Measure Data/List data values", ID_LIST_VALUES},
    {kDoc, "Analyse/Measure Data/Measure re cursors\\/times", ID_MEASURE_RE_CURSORS},
    {kDoc, "Analyse/Measure Data/Click-and-list", ID_CLICK_AND_LIST},
    {kDoc, "Analyse/Phase-plane (dV\\/dt vs V)", ID_ANALYSE_PHASE_PLANE},
    {kDoc, "Analyse/Trace vs trace", ID_LAUNCH_TRACE_VS_TRACE},
    {kDoc, "Analyse/Amplitude histogram", ID_ANALYSE_AMPLITUDE_HISTOGRAM},
    {kDoc, "Analyse/Auto-correlation", ID_ANALYSE_AUTOCORRELATION},
    {kDoc, "Analyse/Cross-correlation", ID_ANALYSE_CROSSCORRELATION},
    {kDoc, "Analyse/Spike shape", ID_ANALYSE_SPIKE_SHAPE},
    {kDoc, "Analyse/Estimate time constant re events", ID_LAUNCH_TIME_CONST_RE_EVENTS},
    {kDoc, "Analyse/Non-linear curve fit", ID_LAUNCH_CURVE_FIT},
    {kDoc, "Analyse/Discrete wavelet transform", ID_LAUNCH_DWT_ANALYSIS},
    {kDoc, "Analyse/Spectrogram", ID_LAUNCH_SPECTROGRAM},
    {kDoc, "Analyse/Spectrum, Cross-spectrum, Coherence", ID_LAUNCH_SPECTRUM},
    {kDoc, "Analyse/Integrate", ID_ANALYSE_INTEGRATE},
    {kDoc, "Analyse/Integrate re events", ID_LAUNCH_INTEGRATE_RE_EVENTS},
    {kDoc, "Analyse/Cluster traces", ID_LAUNCH_CLUSTER_TRACES},

    {kDoc, "Add ins/Markers/Add\tm", ID_MARKER_ADD},
    {kDoc, "Add ins/Markers/Del", ID_MARKER_DEL},
    {kDoc, "Add ins/Markers/Del all", ID_MARKER_DEL_ALL},
    {kDoc, "Add ins/Markers/Edit", ID_MARKER_EDIT},
    {kDoc, "Add ins/Markers/Lock", ID_MARKERS_LOCK},
    {kDoc, "Add ins/Markers/Convert markers to events", ID_MARKERS_TO_EVENTS},
    {kDoc, "Add ins/Annotations/Add\ta", ID_ANNOT_ADD},
    {kDoc, "Add ins/Annotations/Del", ID_ANNOT_DEL},
    {kDoc, "Add ins/Annotations/Del all", ID_ANNOT_DEL_ALL},
    {kDoc, "Add ins/Annotations/Edit", ID_ANNOT_EDIT},
    {kDoc, "Add ins/Annotations/Lock", ID_ANNOTATIONS_LOCK},
    {kDoc, "Add ins/Horizontal scale bar/Add", ID_HORZ_SCALE_ADD},
    {kDoc, "Add ins/Horizontal scale bar/Del", ID_HORZ_SCALE_DEL},
    {kDoc, "Add ins/Vertical scale bar/Add", ID_VERT_SCALE_ADD},
    {kDoc, "Add ins/Vertical scale bar/Del", ID_VERT_SCALE_DEL},
    {kDoc, "Add ins/Font", ID_ADDINS_FONT},

    {kDoc, "Batch/Multi-process batch", ID_BATCH_MULTI_PROCESS},

    {kDoc, "Sound/Play", ID_SOUND_PLAY},
    {kDoc, "Sound/Play 5 KHz", ID_SOUND_PLAY_5K},
    {kDoc, "Sound/Play 11.025 KHz", ID_SOUND_PLAY_11K},
    {kDoc, "Sound/Stop", ID_SOUND_STOP},

    {kBoth, "Analyse (external data)/3D graph and cluster", ID_EXT_3D_GRAPH},
    {kBoth, "Analyse (external data)/Histogram", ID_EXT_HISTOGRAM},
    {kBoth, "Analyse (external data)/Curve fit", ID_EXT_CURVE_FIT},
    {kBoth, "Analyse (external data)/Robust fit", ID_EXT_ROBUST_FIT},
    {kBoth, "Analyse (external data)/Interpolate time series", ID_EXT_INTERPOLATE},
    {kBoth, "Analyse (external data)/Moving line chart", ID_EXT_MOVING_LINE_CHART},
    {kBoth, "Analyse (external data)/Equation calculator", ID_EXT_EQUATION_CALCULATOR},

    {kDoc, "Window/New Window", ID_WINDOW_NEW},
    {kDoc, "Window/Cascade", ID_WINDOW_CASCADE},
    {kDoc, "Window/Tile", ID_WINDOW_TILE},

    {kBoth, "Help/Help Topics", ID_HELP_FINDER},
    {kBoth, "Help/Tutorial", ID_HELP_TUTORIAL},
    {kBoth, "Help/-", 0},
    {kBoth, "Help/About Skelmora...", ID_APP_ABOUT},
    {kBoth, "Help/Licence conditions", ID_HELP_LICENCE},
};

// Top-level menus that belong to the document menu only.
const char* const kDocOnlyMenus[] = {"Edit", "Navigation", "Traces", "Cursors", "Transform", "Event edit", "Event analyse",
                                     "Analyse", "Add ins", "Batch", "Sound", "Window"};

struct SKey {
    int id;
    const char* keys;   // QKeySequence text; several separated by '|'
};
const SKey kAccelerators[] = {
    {ID_TRACE_AUTOSCALE, "Ctrl+0"}, {ID_CONTEXT_HELP, "Shift+F1"}, {ID_TRACE_DECREASE_GAIN, "Num+-"},
    {ID_NAV_COMPRESS, "Num+/"}, {ID_NAV_EXPAND, "Num+*"}, {ID_NAV_ONE_TO_ONE, "Alt+1"}, {ID_NAV_SHOW_ALL, "Alt+0"},
    {ID_TRACE_MOVE_DOWN, "Down"}, {ID_TRACE_MOVE_UP, "Up"}, {ID_TRACE_INCREASE_GAIN, "Num++"},
    {ID_EDIT_COPY_VIEW, "Ctrl+Ins"}, {ID_EDIT_CUT, "Shift+Del|Ctrl+X"}, {ID_EDIT_PASTE, "Shift+Ins"},
    {ID_EDIT_UNDO, "Alt+Backspace|Ctrl+Z"}, {ID_FILE_OPEN, "Ctrl+O"}, {ID_FILE_PRINT, "Ctrl+P"},
    {ID_FILE_SAVE, "Ctrl+S"}, {ID_NAV_NEXT_ANNOT, "Ctrl+A"}, {ID_NAV_PREV_ANNOT, "Alt+A"},
    {ID_NAV_NEXT_EVENT, "Ctrl+E"}, {ID_NAV_PREV_EVENT, "Alt+E"}, {ID_NAV_NEXT_LABEL, "Ctrl+L"},
    {ID_NAV_PREV_LABEL, "Alt+L"}, {ID_NAV_NEXT_MARKER, "Ctrl+M"}, {ID_NAV_PREV_MARKER, "Alt+M"},
    {ID_NAV_NEXT_TAG, "Ctrl+T"}, {ID_NAV_PREV_TAG, "Alt+T"}, {ID_HELP, "F1"}, {ID_NEXT_PANE, "F6"},
    {ID_PREV_PANE, "Shift+F6"},
};

struct SButton {
    int id;   // 0: separator
    const char* glyph;
    const char* tip;
};
const SButton kMainToolBar[] = {
    {ID_FILE_OPEN, "", "Open"}, {ID_FILE_SAVE, "", "Save"}, {0, nullptr, nullptr},
    {ID_EDIT_COPY_VIEW, "", "Copy view as bitmap"}, {0, nullptr, nullptr}, {ID_FILE_PRINT, "", "Print"},
    {ID_APP_ABOUT, "", "About"}, {0, nullptr, nullptr}, {ID_NAV_COMPRESS, "><", "Compress"},
    {ID_NAV_EXPAND, "<>", "Expand"}, {ID_NAV_SHOW_ALL, "[ ]", "Show all"},
    {ID_NAV_MAGNIFY_HORZ, "H+", "Magnify horizontally with mouse"},
    {ID_TRACE_MAGNIFY_VERT, "V+", "Magnify vertically with mouse"}, {0, nullptr, nullptr},
    {ID_NAV_START, "|<", "Start"}, {ID_NAV_LEFT_PAGE, "<<", "Left page"}, {ID_NAV_LEFT_PERCENT, "<", "Left %"},
    {ID_NAV_RIGHT_PERCENT, ">", "Right %"}, {ID_NAV_RIGHT_PAGE, ">>", "Right page"}, {ID_NAV_END, ">|", "End"},
    {0, nullptr, nullptr}, {ID_TRACE_MOVE_UP, "Up", "Move up"}, {ID_TRACE_MOVE_DOWN, "Dn", "Move down"},
    {ID_TRACE_INCREASE_GAIN, "G+", "Increase gain"}, {ID_TRACE_DECREASE_GAIN, "G-", "Decrease gain"},
    {ID_TRACE_AUTOSCALE, "A", "Autoscale"}, {ID_TRACE_SAME_SCALE, "=", "Same scale"}, {0, nullptr, nullptr},
    {ID_ANALYSE_MEASURE_BOX, "M", "Measure box"},
};
const SButton kEventToolBar[] = {
    {ID_EVENT_INSERT_FROM_CURSORS, "E+", "Insert event from cursors"},
    {ID_EVENT_DELETE_ONE, "E-", "Delete one event"}, {ID_EVENT_MERGE_IN_CHANNEL, "Em", "Merge events in channel"},
    {ID_EVENT_DELETE_GROUP, "Eg", "Delete event group within channel"},
};

// A small button face drawn from a short text, for the commands that have no standard icon.
QIcon GlyphIcon(const QString& glyph)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPixelSize(glyph.size() > 2 ? 9 : 12);
    p.setFont(f);
    p.setPen(QColor(30, 40, 90));
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

QIcon StandardIcon(int id)
{
    QStyle* s = QApplication::style();
    switch (id) {
    case ID_FILE_OPEN: return s->standardIcon(QStyle::SP_DialogOpenButton);
    case ID_FILE_SAVE: return s->standardIcon(QStyle::SP_DialogSaveButton);
    case ID_EDIT_COPY_VIEW: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case ID_FILE_PRINT: return s->standardIcon(QStyle::SP_ComputerIcon);
    case ID_APP_ABOUT: return s->standardIcon(QStyle::SP_MessageBoxInformation);
    default: return {};
    }
}

// Splits a menu path at '/' that is not escaped with a backslash; the table is UTF-8 ("Poincaré").
QStringList SplitPath(const char* path)
{
    QStringList parts;
    QByteArray cur;
    for (const char* c = path; *c; ++c) {
        if (*c == '\\' && c[1]) cur += *++c;
        else if (*c == '/') parts << QString::fromUtf8(cur), cur.clear();
        else cur += *c;
    }
    parts << QString::fromUtf8(cur);
    return parts;
}

// The mnemonics of the top-level menus, chosen so that none clashes with an Alt accelerator of the
// view (Alt+A, Alt+E, Alt+L, Alt+M, Alt+T, Alt+0, Alt+1).
struct SMnemonic {
    const char* title;
    char key;
};
const SMnemonic kTopMnemonics[] = {
    {"File", 'F'}, {"Edit", 'd'}, {"View", 'V'}, {"Navigation", 'g'}, {"Traces", 'r'}, {"Cursors", 'C'},
    {"Transform", 'o'}, {"Event edit", 'i'}, {"Event analyse", 's'}, {"Analyse", 'y'}, {"Add ins", 'n'},
    {"Batch", 'B'}, {"Sound", 'u'}, {"Analyse (external data)", 'x'}, {"Window", 'W'}, {"Help", 'H'},
};

// The text with '&' put before its character at index i (-1: none); literal '&' doubled. The keys
// after a tab are kept as they are.
QString WithMnemonic(const QString& text, int i)
{
    const int tab = text.indexOf(QLatin1Char('\t'));
    const QString label = tab < 0 ? text : text.left(tab);
    QString out;
    for (int k = 0; k < label.size(); ++k) {
        if (k == i) out += QLatin1Char('&');
        out += label[k];
        if (label[k] == QLatin1Char('&')) out += QLatin1Char('&');
    }
    return tab < 0 ? out : out + text.mid(tab);
}

// The index of the mnemonic of a label: its first letter, else the first letter of a later word,
// else any letter or digit, whichever is not yet taken in its menu; when all are, its first letter.
int ChooseMnemonic(const QString& text, QString& taken)
{
    const QString label = text.section(QLatin1Char('\t'), 0, 0);
    const auto free = [&](int k) {
        const QChar c = label[k].toLower();
        return label[k].isLetterOrNumber() && !taken.contains(c);
    };
    int pick = -1;
    for (int k = 0; k < label.size() && pick < 0; ++k)
        if ((k == 0 || label[k - 1].isSpace()) && free(k)) pick = k;
    for (int k = 0; k < label.size() && pick < 0; ++k)
        if (free(k)) pick = k;
    // Every letter taken (long menus): the first one is shared; repeated presses cycle.
    for (int k = 0; k < label.size() && pick < 0; ++k)
        if (label[k].isLetterOrNumber()) pick = k;
    if (pick >= 0) taken += label[pick].toLower();
    return pick;
}

void AssignMnemonics(QMenu* menu)
{
    QString taken;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        a->setText(WithMnemonic(a->text(), ChooseMnemonic(a->text(), taken)));
        if (a->menu()) AssignMnemonics(a->menu());
    }
}

} // namespace

CMainFrameActions::CMainFrameActions(QMainWindow& frame, CCommandTable& commands) : m_Frame(frame), m_Commands(commands) {}

QMenu* CMainFrameActions::FindMenu(const QString& title) const { return FindSubMenu(title); }

QMenu* CMainFrameActions::FindSubMenu(const QString& path) const
{
    for (const auto& [p, m] : m_Menus)
        if (p == path) return m;
    return nullptr;
}

QMenu* CMainFrameActions::MenuFor(const QStringList& parts, unsigned flags)
{
    // The parts as split from the table: a name holding '/' ("Record/Stimulate") is one part.
    const QString path = parts.join(QLatin1Char('/'));
    if (QMenu* m = FindSubMenu(path)) return m;
    QMenu* menu = nullptr;
    if (parts.size() == 1) {
        menu = m_Frame.menuBar()->addMenu(parts.front());
    } else {
        QMenu* parent = MenuFor(parts.mid(0, parts.size() - 1), flags);
        menu = parent->addMenu(parts.back());
        if (flags != kBoth) m_Switched.append({menu->menuAction(), flags});
    }
    m_Menus.append({path, menu});
    return menu;
}

void CMainFrameActions::Build()
{
    for (const SItem& item : kMenu) {
        QStringList parts = SplitPath(item.path);
        const QString leaf = parts.takeLast();
        QMenu* menu = MenuFor(parts, item.flags);
        QAction* action = nullptr;
        if (item.id == 0) {
            action = menu->addSeparator();
        } else {
            action = m_Commands.AddAction(item.id, leaf, menu);
            menu->addAction(action);
        }
        if (item.flags != kBoth) m_Switched.append({action, item.flags});
    }
    // The recent-file entries go between the two separators that follow Record/Stimulate.
    QMenu* record = FindSubMenu(QStringLiteral("File/Record/Stimulate"));
    if (QMenu* file = FindMenu(QStringLiteral("File"))) {
        const QList<QAction*> a = file->actions();
        for (int i = 0; i + 1 < a.size(); ++i)
            if (record && a[i]->menu() == record && a[i + 1]->isSeparator() && i + 2 < a.size() &&
                a[i + 2]->isSeparator()) {
                m_pRecentEnd = a[i + 2];
                break;
            }
    }
    for (const char* title : kDocOnlyMenus)
        if (QMenu* m = FindMenu(QString::fromLatin1(title))) m_Switched.append({m->menuAction(), kDoc});

    // Mnemonics: fixed ones on the menu bar, the first free letter within each menu.
    for (const SMnemonic& m : kTopMnemonics)
        if (QMenu* menu = FindMenu(QString::fromLatin1(m.title))) {
            const QString title = menu->title();
            menu->setTitle(WithMnemonic(title, int(title.indexOf(QLatin1Char(m.key)))));
            AssignMnemonics(menu);
        }
    // Long menus stay one column below the bar on a small screen.
    for (QAction* a : m_Frame.menuBar()->actions())
        if (a->menu()) FitMenuBelowBar(a->menu(), m_Frame.menuBar());
    // F10 opens the first menu of the bar, as Alt alone does on other desktops.
    auto* f10 = new QAction(&m_Frame);
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    m_Frame.addAction(f10);
    QObject::connect(f10, &QAction::triggered, &m_Frame, [this] {
        for (QAction* a : m_Frame.menuBar()->actions())
            if (a->isVisible() && a->menu()) return m_Frame.menuBar()->setActiveAction(a);
    });

    // Toolbars.
    m_pMainBar = m_Frame.addToolBar(QObject::tr("Main Toolbar"));
    m_pMainBar->setObjectName(QStringLiteral("MainToolbar"));
    m_pEventBar = m_Frame.addToolBar(QObject::tr("Event Toolbar"));
    m_pEventBar->setObjectName(QStringLiteral("EventToolbar"));
    auto fill = [this](QToolBar* bar, const SButton* begin, const SButton* end) {
        for (const SButton* b = begin; b != end; ++b) {
            if (!b->id) {
                bar->addSeparator();
                continue;
            }
            QAction* a = m_Commands.AddAction(b->id, QObject::tr(b->tip), bar);
            QIcon icon = StandardIcon(b->id);
            a->setIcon(icon.isNull() ? GlyphIcon(QString::fromLatin1(b->glyph)) : icon);
            a->setToolTip(QObject::tr(b->tip));
            bar->addAction(a);
        }
    };
    fill(m_pMainBar, std::begin(kMainToolBar), std::end(kMainToolBar));
    fill(m_pEventBar, std::begin(kEventToolBar), std::end(kEventToolBar));
    m_pEventBar->hide();

    // Accelerators: on the first action of each command, or on a hidden action of the frame.
    for (const SKey& k : kAccelerators) {
        QList<QKeySequence> keys;
        for (const QString& s : QString::fromLatin1(k.keys).split(QLatin1Char('|'))) {
            QString text = s;
            Qt::KeyboardModifiers mods;
            if (text.startsWith(QStringLiteral("Num+"))) {
                text = text.mid(4);
                mods = Qt::KeypadModifier;
            }
            QKeySequence seq(text);
            keys << (mods ? QKeySequence(seq[0].toCombined() | int(mods)) : seq);
        }
        QAction* a = nullptr;
        for (QAction* candidate : m_Commands.Actions(k.id)) {
            if (!qobject_cast<QToolBar*>(candidate->parent())) {
                a = candidate;
                break;
            }
        }
        if (!a) {
            a = m_Commands.AddAction(k.id, QString(), &m_Frame);
            m_Frame.addAction(a);
        }
        a->setShortcuts(keys);
    }
}

void CMainFrameActions::ShowDocumentMenus(bool documentActive)
{
    m_bDocMenus = documentActive;
    for (const SVisibility& v : m_Switched) v.action->setVisible(v.flags == kDoc ? documentActive : !documentActive);
}

void CMainFrameActions::SetRecentFiles(const QStringList& files)
{
    QMenu* file = FindMenu(QStringLiteral("File"));
    if (!file || !m_pRecentEnd) return;
    qDeleteAll(m_RecentActions);
    m_RecentActions.clear();
    for (int i = 0; i < files.size(); ++i) {
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]), file);
        a->setData(files[i]);
        file->insertAction(m_pRecentEnd, a);
        m_RecentActions.append(a);
    }
    // With an empty list the place keeps one separator only.
    m_pRecentEnd->setVisible(!files.isEmpty());
}
