// The status-bar prompts of the menu commands: the main frame shows a command's prompt in the
// message pane while the mouse is over one of its menu items or toolbar buttons. Commands without
// a prompt show none.
#include <algorithm>
#include <iterator>

#include "commands/CommandTable.h"

namespace {

// One row of the prompt list, pairing a command id with the text to show for it. The rows are
// filled by position from brace lists, so the id has to stay the first member and the text the
// second; a member added later belongs at the end, where rows that leave it out get a zero value.
// A row owns nothing: its text is a string literal, which lives as long as the program, so rows
// need no cleanup and the pointer handed to callers does not go stale.
struct SCommandPrompt {
    // The same number that CCommandTable uses as its key, compared for plain equality in the
    // lookup. Each id should have one row only: the search stops at the first match, so the text
    // of a second row with the same id would not be reached, and nothing here reports the
    // duplicate. Changing what a command shows therefore means editing its row, not adding another
    // one further down.
    int id;
    // The text as a zero-terminated string. CCommandTable::AddAction decodes it with
    // QString::fromUtf8, so a character outside ASCII, such as a degree sign or a Greek letter,
    // has to be stored as UTF-8 to show correctly. Leave a command out of the list rather than
    // giving it a null text: CommandPrompt would return null in both cases and the caller could
    // not tell them apart.
    const char* prompt;
};

// The order of the rows has no effect on the result, since the lookup compares ids one after
// another and does not rely on sorting; a new row can go wherever it reads best. Neighbouring
// string literals with no comma between them are joined into one, which the ID_WRITE_EPS_OR_SVG
// row uses to split its long prompt over two lines: the first part ends in "SVG " with its own
// space, because joining adds none. A command that should show no prompt simply gets no row, and
// its actions are then made without a status tip.
const SCommandPrompt kCommandPrompts[] = {
    {ID_ALL_DOTS, "Show all traces as dots (individual sample points)"},
    {ID_ALL_LINES, "Show all traces as lines"},
    {ID_ANALYSE_AUTOCORRELATION, "Display graph of auto-correlation of a trace"},
    {ID_ANALYSE_MEASURE_RE_EVENTS, "Measure data statistics relative to events"},
    {ID_ANALYSE_CROSSCORRELATION, "Display graph of cross-correlation between two traces"},
    {ID_ANALYSE_INTEGRATE, "Integrate data values within specified region"},
    {ID_ANALYSE_MEASURE_BOX, "Draw a box with the mouse to measure voltages and times"},
    {ID_BATCH_MULTI_PROCESS, "Perform multiple sequential operations on 1 or more files."},
    {ID_CLICK_AND_LIST, "Show time and all trace values at click point"},
    {ID_COPY_VIEW_METAFILE, "Copy active view to clipboard in metafile format"},
    {ID_DOT_SIZE_LARGE, "Each sample point shown as a large-sized dot."},
    {ID_DOT_SIZE_MEDIUM, "Each sample point shown as a medium-sized dot."},
    {ID_DOT_SIZE_MIN, "Each sample point shown as a single pixel."},
    {ID_DOT_SIZE_SMALL, "Each sample point shown as a small-sized dot."},
    {ID_DRAW_MODE_VARIABLE, "Individual dot/line trace selection"},
    {ID_EDIT_COPY_EVENT_CHANS, "Copy event channel(s) to clipboard in binary format, for pasting within Skelmora"},
    {ID_EDIT_COPY_EVENT_CHAN_TEXT, "Copy event channel to clipboard in text format"},
    {ID_EDIT_COPY_TEXT, "Copy traces visible on screen as text suitable for pasting into Excel or other destination"},
    {ID_EDIT_PASTE_EVENT_CHANS, "Paste event channel(s) in binary format (from previous Copy)"},
    {ID_EVENT_CHAN_PROPERTIES, "Show/edit the properties of event channels."},
    {ID_EVENT_COLOURS_FROM_TIME, "Set event colours based on their time of occurrence."},
    {ID_EVENT_FILE_EXPORT, "Export event times from a channel to a text file."},
    {ID_EVENT_FILE_IMPORT, "Import events from a text file into the first available empty channel."},
    {ID_EVENT_FILE_LOAD, "Load a binary event channel that has been saved previously."},
    {ID_EVENT_FILE_SAVE, "Save an event channel as a binary file."},
    {ID_EVENT_IMPORT_PARTITION, "Partition events into separate channels using data from a text file."},
    {ID_EVENT_JPSTH, "Joint peri-stimulus time histogram (cross-correlation with shuffle predictor correction)."},
    {ID_EVENT_LIST_PARAMS, "Show a list of selected parameters for all events within selected channels."},
    {ID_EVENT_LORENZ_PLOT, "Plot n vs n+1 for a selected parameter."},
    {ID_EVENT_MAP_EDIT, "Hide/show, move/compact, edit base colour for event channels using map."},
    {ID_EVENT_REORDER_COMPACT, "Re-order and/or compact (remove empty) event channels."},
    {ID_EVENT_SHUFFLE_INTERVALS, "Randomly shuffle or resample the intervals between successive on-times."},
    {ID_EVENT_STIM_RESPONSE_RASTER,
     "Show a raster plot of the time distribution of responses events to a stimulus event."},
    {ID_EXT_CURVE_FIT, "General XY curve-fit routine"},
    {ID_EXT_EQUATION_CALCULATOR, "Solve equations using the parser"},
    {ID_EXT_ROBUST_FIT, "Fit a robust trendline to a scatter plot using external data"},
    {ID_FILE_CONCAT_GAPS, "Remove gaps with no active data."},
    {ID_FILE_INFO, "Show information about the data in the current file."},
    {ID_FILTER_DEBUZZ, "Remove 50 or 60 Hz mains interference"},
    {ID_FILTER_FIR, "Design and apply finite impulse response filter"},
    {ID_FILTER_NARROW_BAND, "Design and apply narrow band stop (notch) or pass filter."},
    {ID_FILTER_RC, "Design and apply single-pole recursive (RC-type) filter."},
    {ID_FILTER_REMOVE_LOCAL_DC, "Remove DC calculated from moving average"},
    {ID_LAUNCH_CURVE_FIT,
     "Perform non-linear least-squares curve-fit of arbitrary equation to data bracketed by cursors."},
    {ID_LAUNCH_DWT_ANALYSIS, "Analyse a data trace using discrete wavelet transform."},
    {ID_LAUNCH_INTEGRATE_RE_EVENTS, "Integrate data over/under baseline cursor relative to event start times."},
    {ID_LAUNCH_EVENT_SCATTER_3D, "Plot 3D scattergraph of selected event properties."},
    {ID_LAUNCH_REMOVE_EXP_DROP, "Remove negative exponential baseline drift such as flourescence photobleaching"},
    {ID_LAUNCH_TEMPLATE_RECOGNITION, "Identify matches to a selected template in a trace"},
    {ID_LAUNCH_WAVELET_CLASSIFICATION, "Classify events by discrete wavelet coefficients."},
    {ID_LIST_VALUES, "Lists data values of selected traces"},
    {ID_MARK_GAPS, "Mark regions with gaps or all valid data with events"},
    {ID_MARKERS_LOCK, "Check to lock markers so that they cannot be dragged by the mouse."},
    {ID_MEASURE_ALL_CURSORS, "Measure the values (or average) of all visible traces for all vertical cursors"},
    {ID_MEASURE_RE_CURSORS, "Measure various voltage values from file at times of vertical cursors"},
    {ID_NEW_CLIPBOARD_CONTIGUOUS, "Create a new file by pasting contiguous data from the clipboard. "},
    {ID_NEW_CLIPBOARD_SPARSE, "Create a new file by pasting sparse data from the clipboard. "},
    {ID_NEW_FROM_AVERAGE, "Make a new file by trace-by-trace averaging of several open files."},
    {ID_NEW_USER_DEFINED, "Make a new single-trace file with user-defined content."},
    {ID_NORMALIZE_0_MAX_0_1, "Normalize trace so 0 is 0 and max is 1."},
    {ID_NORMALIZE_DELTA_F, "Normalize trace as deviation from average divided by average."},
    {ID_NORMALIZE_MIN_MAX_0_1, "Normalize trace so range is between 0 and 1."},
    {ID_NORMALIZE_MIN_MAX_M1_1, "Normalize trace so range is between -1 and 1."},
    {ID_SAVE_VIEW_EMF, "Save view to file as vector image (enhanced metafile)"},
    {ID_SAVE_VIEW_PNG, "Save view to file as bitmap image (png)"},
    {ID_SAVE_VIEW_TEXT, "Save view to file in tab-separated text format"},
    {ID_SHOW_AXES, "Show/hide vertical and horizontal axes."},
    {ID_SHOW_EVENTS, "Show/hide event channels which contain events."},
    {ID_SHOW_EVENT_CHAN_LABELS, "Show/hide event channel labels on right of view."},
    {ID_SHOW_EVENT_LABELS, "Show/hide tag labels of events within channels."},
    {ID_SHOW_GRID, "Show/hide vertical grid divisions in view."},
    {ID_SHOW_INACTIVE_DATA, "Show gaps in data traces as grey, zero. Else hide."},
    {ID_SHOW_MARKERS, "Show/hide markers in the top margin."},
    {ID_SHOW_SCALE_BARS, "Show/hide scale bars added by user."},
    {ID_SHOW_TRACE_ANNOTATIONS, "Show/hide trace annotations (if any)."},
    {ID_SHOW_TRACE_IDS, "Show/hide ID number for each trace."},
    {ID_SHOW_TRACE_LABELS, "Show/hide labels (if any) for each trace."},
    {ID_SIG_FIGS_1, "Show vertical axis scales to 1 sig fig"},
    {ID_SIG_FIGS_2, "Show vertical axis scales to 2 sig figs"},
    {ID_SIG_FIGS_3, "Show vertical axis scales to 3 sig figs"},
    {ID_SIG_FIGS_4, "Show vertical axis scales to 4 sig figs"},
    {ID_SIG_FIGS_5, "Show vertical axis scales to 5 sig figs"},
    {ID_SIG_FIGS_6, "Show vertical axis scales to 6 sig figs"},
    {ID_SIG_FIGS_DEFAULT, "Windows default for sig figs"},
    {ID_SMOOTH_GAUSSIAN, "Smooth using moving average with Gaussian weighting."},
    {ID_SPIKE_DETECT_THRESHOLD, "Detect spikes by various threshold crossing methods"},
    {ID_SPIKE_DETECT_PEAK_TO_PEAK, "Detect spikes using peak-to-peak difference"},
    {ID_SMOOTH_LOWESS, "Robust smooth using locally-weighted polynomial scatter smoothing."},
    {ID_SMOOTH_MOVING_AVERAGE, "Smooth using moving average (boxcar, tophat)."},
    {ID_SMOOTH_MOVING_MEDIAN, "Robust smooth using moving median."},
    {ID_SMOOTH_MOVING_PERCENTILE, "Smooth using moving percentile (percentile filter)"},
    {ID_SMOOTH_SAVITZKY_GOLAY, "Smooth using Savitzky-Golay (least-squares polynomial) filter."},
    {ID_TRANSFORM_EVENT_DATA_ACTIVE,
     "Make data in selected traces within events in a selected channel active or inactive."},
    {ID_TRANSFORM_INTEGRATE, "Plot integral of data (cumulative or binned)."},
    {ID_TRANSFORM_REDUCE_FREQUENCY, "Reduce frequency by decimation or averaging"},
    {ID_TRANSFORM_SET_VALUE_IN_EVENTS, "Set data within events to specified value."},
    {ID_TRANSFORM_TIMESHIFT, "Shift trace(s) forward or backward in time."},
    {ID_VIEW_SET_SIZE, "Set size of display area in pixels."},
    {ID_WRITE_EPS_OR_SVG, "Write screen display as hi-def graphics file in EPS (encapsulated postscript) or SVG "
                          "(scalable vetor graphics) format."},
    {ID_WRITE_HPGL, "Write on-screen data in HPGL format."},
    {ID_WRITE_METAFILE, "Write screen display to disk as enhanced metafile."},
};

}   // namespace

// Looks the id up in the list and returns its text, or null for an id without a row. For example,
// ID_SHOW_GRID gives "Show/hide vertical grid divisions in view.", while ID_TRANSFORM_DELETE_TRACE
// has no row and gives null. Callers must test for null before they build a string from the
// result, as AddAction does, and must not free or change the text. The function only reads
// constant data, so it needs no document, window or registered command and can be called before
// the command table is filled.
const char* CommandPrompt(int id)
{
    // A plain search from the first row on, so the cost grows with the length of the list.
    // AddAction asks once for each action it makes and stores the text in the action, so the
    // search is not repeated each time the mouse passes over an item. std::begin and std::end take
    // the length from the array itself, so rows can be added or removed without a count to keep in
    // step. The id is captured by value and compared with each row until one matches.
    const auto it = std::find_if(std::begin(kCommandPrompts), std::end(kCommandPrompts),
                                 [id](const SCommandPrompt& p) { return p.id == id; });
    // When no row matches, the iterator stands one past the last row and must not be read, so the
    // comparison with the end comes before the access to the prompt. Null rather than an empty
    // string marks the missing row, which lets AddAction leave the status tip unset.
    return it != std::end(kCommandPrompts) ? it->prompt : nullptr;
}
