#include "app/MainFrameActions.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"

namespace {

enum : unsigned { kBoth = 0, kDoc = 1, kFrame = 2 };
using R = ECommandRule;

struct SItem {
    unsigned flags;
    const char* path;   // menu path; a last part "-" is a separator
    int id;
    R rule;
};

// Menus in order. Items marked kDoc show only while a document window is active, kFrame only
// while none is.
const SItem kMenu[] = {
    {kBoth, "File/New/User-defined", ID_NEW_USER_DEFINED, R::None},
    {kBoth, "File/New/From clipboard/Contiguous data", ID_NEW_CLIPBOARD_CONTIGUOUS, R::None},
    {kBoth, "File/New/From clipboard/Sparse data", ID_NEW_CLIPBOARD_SPARSE, R::None},
    {kBoth, "File/Open...", ID_FILE_OPEN, R::None},
    {kDoc, "File/Close", ID_FILE_CLOSE, R::None},
    {kDoc, "File/Save", ID_FILE_SAVE, R::None},
    {kDoc, "File/Save As...", ID_FILE_SAVE_AS, R::None},
    {kDoc, "File/Save As Legacy (v10.0)", 33585, R::None},
    {kDoc, "File/Save all", ID_FILE_SAVE_ALL, R::None},
    {kBoth, "File/Open options/Load hdr if available", ID_LOAD_HDR_IF_AVAILABLE, R::None},
    {kBoth, "File/Open options/Set binary defaults", ID_SET_BINARY_DEFAULTS, R::None},
    {kFrame, "File/Open options/Template", ID_OPEN_TEMPLATE, R::None},
    {kDoc, "File/Open options/Initial view/From file/default", ID_OPEN_FROM_FILE_DEFAULT, R::None},
    {kDoc, "File/Open options/Initial view/Retain current settings", ID_OPEN_TEMPLATE, R::None},
    {kBoth, "File/General options", ID_GENERAL_OPTIONS, R::None},
    {kDoc, "File/-", 0, R::None},
    {kDoc, "File/Info", ID_FILE_INFO, R::None},
    {kDoc, "File/Comment", 32943, R::None},
    {kDoc, "File/History", 33577, R::None},
    {kDoc, "File/Load config file", 33685, R::None},
    {kDoc, "File/Extract sub-file(s)", 33111, R::None},
    {kDoc, "File/Append", 33112, R::None},
    {kDoc, "File/Concatenate gaps", 33307, R::GapsData},
    {kDoc, "File/-", 0, R::None},
    {kDoc, "File/Print...", ID_FILE_PRINT, R::None},
    {kBoth, "File/-", 0, R::None},
    {kBoth, "File/Batch convert to txt", ID_BATCH_CONVERT_TO_TXT, R::None},
    {kBoth, "File/-", 0, R::None},
    {kBoth, "File/Record\\/Stimulate/Microphone input", ID_RECORD_MICROPHONE, R::None},
    {kBoth, "File/Record\\/Stimulate/DT board", ID_RECORD_DT_BOARD, R::None},
    {kBoth, "File/Record\\/Stimulate/Arduino", ID_RECORD_ARDUINO, R::None},
    {kBoth, "File/Record\\/Stimulate/-", 0, R::None},
    {kBoth, "File/Record\\/Stimulate/Load from config", ID_RECORD_LOAD_CONFIG, R::None},
    {kBoth, "File/-", 0, R::None},
    // the recent-file list goes here
    {kBoth, "File/-", 0, R::None},
    {kBoth, "File/Exit", ID_APP_EXIT, R::None},

    {kDoc, "Edit/Copy view as bitmap", ID_EDIT_COPY_VIEW, R::None},
    {kDoc, "Edit/Copy/Copy event channel(s) as binary", 33504, R::Events},
    {kDoc, "Edit/Copy/Copy event channel as text", 33534, R::Events},
    {kDoc, "Edit/Paste/Paste event channel(s) binary", 33477, R::FreeChannel},
    {kDoc, "Edit/Paste/Paste trace/Contiguous", 33463, R::PasteText},
    {kDoc, "Edit/Paste/Paste trace/Sparse data", 33745, R::PasteText},

    {kBoth, "View/Main Toolbar", ID_VIEW_TOOLBAR, R::None},
    {kBoth, "View/Event Toolbar", ID_VIEW_EVENT_TOOLBAR, R::None},
    {kBoth, "View/Status Bar", ID_VIEW_STATUS_BAR, R::None},
    {kDoc, "View/-", 0, R::None},
    {kDoc, "View/Show\\/Hide/Axes", 32808, R::None},
    {kDoc, "View/Show\\/Hide/Grid", 32816, R::None},
    {kDoc, "View/Show\\/Hide/Slider", 32841, R::None},
    {kDoc, "View/Show\\/Hide/Events", 32853, R::None},
    {kDoc, "View/Show\\/Hide/Event labels", 33002, R::None},
    {kDoc, "View/Show\\/Hide/Event chan labels", 33559, R::None},
    {kDoc, "View/Show\\/Hide/Markers", 32934, R::None},
    {kDoc, "View/Show\\/Hide/Scale bars", 33456, R::None},
    {kDoc, "View/Show\\/Hide/Trace labels", 32942, R::None},
    {kDoc, "View/Show\\/Hide/Trace IDs", 33671, R::None},
    {kDoc, "View/Show\\/Hide/Trace annotations", 33128, R::None},
    {kDoc, "View/Show\\/Hide/Inactive data sections", 33372, R::None},
    {kDoc, "View/Timebase metric/Per grid division", 33673, R::None},
    {kDoc, "View/Timebase metric/Per viewport", 33674, R::None},
    {kDoc, "View/Main display time units/msec", 33545, R::None},
    {kDoc, "View/Main display time units/sec", 33547, R::None},
    {kDoc, "View/Main display time units/min", 33548, R::None},
    {kDoc, "View/Data display area/0%", 33501, R::None},
    {kDoc, "View/Data display area/25%", 33500, R::None},
    {kDoc, "View/Data display area/50%", 33499, R::None},
    {kDoc, "View/Data display area/75%", 33498, R::None},
    {kDoc, "View/Data display area/100%", 33497, R::None},
    {kDoc, "View/Vert ax scl sig fig/Default", 33752, R::None},
    {kDoc, "View/Vert ax scl sig fig/1", 33753, R::None},
    {kDoc, "View/Vert ax scl sig fig/2", 33754, R::None},
    {kDoc, "View/Vert ax scl sig fig/3", 33755, R::None},
    {kDoc, "View/Vert ax scl sig fig/4", 33756, R::None},
    {kDoc, "View/Vert ax scl sig fig/5", 33757, R::None},
    {kDoc, "View/Vert ax scl sig fig/6", 33758, R::None},

    {kDoc, "Navigation/Compress", 32775, R::None},
    {kDoc, "Navigation/Expand", 32776, R::None},
    {kDoc, "Navigation/Show all", 33015, R::None},
    {kDoc, "Navigation/1 : 1", 32897, R::None},
    {kDoc, "Navigation/Magnify horizontally with mouse", 32980, R::None},
    {kDoc, "Navigation/Set timebase", 33180, R::None},
    {kDoc, "Navigation/Focus left edge (else mid)", 33271, R::None},
    {kDoc, "Navigation/-", 0, R::None},
    {kDoc, "Navigation/Start", 32836, R::None},
    {kDoc, "Navigation/Left page", 32837, R::None},
    {kDoc, "Navigation/Left %", 32838, R::None},
    {kDoc, "Navigation/Right %", 32839, R::None},
    {kDoc, "Navigation/Right page", 32840, R::None},
    {kDoc, "Navigation/End", 33087, R::None},
    {kDoc, "Navigation/-", 0, R::None},
    {kDoc, "Navigation/Next event", 33134, R::None},
    {kDoc, "Navigation/Prev event", 33135, R::None},
    {kDoc, "Navigation/Next tagged event", 33132, R::None},
    {kDoc, "Navigation/Prev tagged event", 33133, R::None},
    {kDoc, "Navigation/Next labelled event", 33526, R::None},
    {kDoc, "Navigation/Prev labelled event", 33527, R::None},
    {kDoc, "Navigation/Next marker", 33126, R::None},
    {kDoc, "Navigation/Prev marker", 33127, R::None},
    {kDoc, "Navigation/Next annotation", 33136, R::None},
    {kDoc, "Navigation/Prev annotation", 33137, R::None},
    {kDoc, "Navigation/Select event channel for navigation", 33282, R::None},

    {kDoc, "Traces/Magnify vertically with mouse", 33086, R::None},
    {kDoc, "Traces/Move up", 32844, R::None},
    {kDoc, "Traces/Move down", 32845, R::None},
    {kDoc, "Traces/Increase gain", 32842, R::None},
    {kDoc, "Traces/Decrease gain", 32843, R::None},
    {kDoc, "Traces/Autoscale", 32851, R::None},
    {kDoc, "Traces/Same scale", 33678, R::None},
    {kDoc, "Traces/Select axes", 32885, R::None},
    {kDoc, "Traces/-", 0, R::None},
    {kDoc, "Traces/Information", 33581, R::None},
    {kDoc, "Traces/Line width/1", 33688, R::None},
    {kDoc, "Traces/Line width/2", 33689, R::None},
    {kDoc, "Traces/Line width/3", 33690, R::None},
    {kDoc, "Traces/Line width/4", 33691, R::None},
    {kDoc, "Traces/Line width/variable", 33746, R::None},
    {kDoc, "Traces/Dots\\/Lines/Dots", 33759, R::None},
    {kDoc, "Traces/Dots\\/Lines/Lines", 33763, R::None},
    {kDoc, "Traces/Dots\\/Lines/variable", 33762, R::None},
    {kDoc, "Traces/Dot size/Min", 32820, R::None},
    {kDoc, "Traces/Dot size/Small", 32821, R::None},
    {kDoc, "Traces/Dot size/Medium", 32822, R::None},
    {kDoc, "Traces/Dot size/Large", 32823, R::None},

    {kDoc, "Cursors/Add vert\tv", 32784, R::None},
    {kDoc, "Cursors/MultiAdd vert", 32792, R::None},
    {kDoc, "Cursors/Place at time", 33115, R::None},
    {kDoc, "Cursors/Add horz\th", 32786, R::None},
    {kDoc, "Cursors/MultiAdd horz", 32793, R::None},
    {kDoc, "Cursors/Place at voltage", 33116, R::None},
    {kDoc, "Cursors/Add horz relative", 33140, R::None},
    {kDoc, "Cursors/Couple cursors", 33014, R::None},
    {kDoc, "Cursors/-", 0, R::None},
    {kDoc, "Cursors/Del vert", 32785, R::None},
    {kDoc, "Cursors/Del horz", 32787, R::None},
    {kDoc, "Cursors/Del all vert", 33338, R::None},
    {kDoc, "Cursors/Del all horz", 33340, R::None},
    {kDoc, "Cursors/Del all", 32788, R::None},
    {kDoc, "Cursors/-", 0, R::None},
    {kDoc, "Cursors/Numeric display .../None", 33704, R::None},
    {kDoc, "Cursors/Numeric display .../IDs", 32791, R::None},
    {kDoc, "Cursors/Numeric display .../Vert times", 32919, R::None},
    {kDoc, "Cursors/Numeric display .../Values", 32921, R::None},
    {kDoc, "Cursors/Numeric display .../Reset label positions", 32922, R::None},

    {kDoc, "Transform/Filter/FIR filter (windowed sinc)", 32805, R::None},
    {kDoc, "Transform/Filter/RC-type", 32901, R::None},
    {kDoc, "Transform/Filter/Narrow band", 32902, R::None},
    {kDoc, "Transform/Filter/Smooth/Moving average", 32860, R::None},
    {kDoc, "Transform/Filter/Smooth/Moving median", 33636, R::None},
    {kDoc, "Transform/Filter/Smooth/Moving percentile", 33706, R::None},
    {kDoc, "Transform/Filter/Smooth/Gaussian", 33106, R::None},
    {kDoc, "Transform/Filter/Smooth/Robust LOWESS", 33192, R::None},
    {kDoc, "Transform/Filter/Smooth/Savitzky-Golay", 33635, R::None},
    {kDoc, "Transform/Filter/Wavelet de-noise", 33055, R::None},
    {kDoc, "Transform/Filter/De-buzz", 32807, R::None},
    {kDoc, "Transform/Filter/Remove local DC", 33346, R::None},
    {kDoc, "Transform/De-mean\\/median, rectify, smooth", 33119, R::None},
    {kDoc, "Transform/Unitary transform", 32880, R::None},
    {kDoc, "Transform/Derivative (slope)", 32929, R::None},
    {kDoc, "Transform/Integrate", 32933, R::None},
    {kDoc, "Transform/Local Energy", 33584, R::None},
    {kDoc, "Transform/Normalize/min : max -> 0 : 1", 33600, R::None},
    {kDoc, "Transform/Normalize/min : max -> -1 : 1", 33605, R::None},
    {kDoc, "Transform/Normalize/0 : max -> 0 : 1", 33607, R::None},
    {kDoc, "Transform/Normalize/delta F\\/F0", 33601, R::None},
    {kDoc, "Transform/-", 0, R::None},
    {kDoc, "Transform/Trace arithmetic", 33018, R::None},
    {kDoc, "Transform/New trace", 33308, R::None},
    {kDoc, "Transform/Delete trace", 33175, R::TracesGt1},
    {kDoc, "Transform/Import trace", 33176, R::TracesLt128},
    {kDoc, "Transform/Subtract trace", 33732, R::TracesGt1},
    {kDoc, "Transform/Average traces", 33610, R::TracesGt1},
    {kDoc, "Transform/Average traces by colour", 33735, R::TracesGt1},
    {kDoc, "Transform/Align trace baselines", 33141, R::TracesGt1},
    {kDoc, "Transform/-", 0, R::None},
    {kDoc, "Transform/Set data value in events", 32909, R::Events},
    {kDoc, "Transform/Make events into data", 32925, R::Events},
    {kDoc, "Transform/Make data in events active\\/inactive", 33375, R::Events},
    {kDoc, "Transform/-", 0, R::None},
    {kDoc, "Transform/Reduce frequency", 32814, R::None},
    {kDoc, "Transform/Increase frequency", 32908, R::None},
    {kDoc, "Transform/Change data timebase", 33634, R::None},
    {kDoc, "Transform/Trace timeshift", 33462, R::None},
    {kDoc, "Transform/Episodes/Make episodic", 33611, R::NotEpisodic},
    {kDoc, "Transform/Episodes/Make non-episodic", 33613, R::Episodic},

    {kDoc, "Event edit/Threshold", 33421, R::TracesGt0},
    {kDoc, "Event edit/Hill-valley analysis", 33351, R::None},
    {kDoc, "Event edit/Rhythm in data", 33424, R::None},
    {kDoc, "Event edit/Rhythm in events", 33417, R::None},
    {kDoc, "Event edit/Burst detect", 33415, R::EventsAndWindowClosed},
    {kDoc, "Event edit/Activity level", 33422, R::TracesGt0},
    {kDoc, "Event edit/-", 0, R::None},
    {kDoc, "Event edit/Insert/Manual single event", 33582, R::None},
    {kDoc, "Event edit/Insert/Regular\\/random point process", 33275, R::None},
    {kDoc, "Event edit/Insert/From cursors/Insert", 33117, R::None},
    {kDoc, "Event edit/Delete/One event", 32858, R::None},
    {kDoc, "Event edit/Delete/Event group within channel", 33336, R::None},
    {kDoc, "Event edit/Delete/Channel list", 33367, R::Events},
    {kDoc, "Event edit/Merge/Merge event chans (on\\/off)", 33021, R::UsedGt1},
    {kDoc, "Event edit/Merge/Merge overlapping events in channel", 33642, R::Events},
    {kDoc, "Event edit/Merge/Merge events in channel", 32864, R::None},
    {kDoc, "Event edit/Logical operation/AND", 33341, R::Events},
    {kDoc, "Event edit/Logical operation/OR", 33342, R::Events},
    {kDoc, "Event edit/Logical operation/XOR", 33343, R::Events},
    {kDoc, "Event edit/Logical operation/EQUALS (copy)", 33344, R::Events},
    {kDoc, "Event edit/Logical operation/NOT (invert)", 33345, R::Events},
    {kDoc, "Event edit/Logical operation/AND NOT", 33637, R::Events},
    {kDoc, "Event edit/Filter/Time filter", 33335, R::WindowClosed},
    {kDoc, "Event edit/Filter/Value filter", 33384, R::WindowClosed},
    {kDoc, "Event edit/Filter/Freq filter", 33414, R::WindowClosed},
    {kDoc, "Event edit/Filter/Label filter", 33717, R::Events},
    {kDoc, "Event edit/Timing/Adjust start\\/end times", 33143, R::Events},
    {kDoc, "Event edit/Timing/Make point process", 32924, R::Events},
    {kDoc, "Event edit/Timing/Set duration", 32906, R::Events},
    {kDoc, "Event edit/Timing/Random shuffle\\/resample intervals", 33539, R::Events},
    {kDoc, "Event edit/Align", 33054, R::Events},
    {kDoc, "Event edit/Set parent trace", 32996, R::Events},
    {kDoc, "Event edit/Define from label text", 33715, R::Events},
    {kDoc, "Event edit/Set colours from time", 33459, R::Events},
    {kDoc, "Event edit/Re-order\\/compact", 33509, R::Events},
    {kDoc, "Event edit/Map edit", 33558, R::Events},
    {kDoc, "Event edit/View/Hide\\/show channels", 33265, R::Events},
    {kDoc, "Event edit/-", 0, R::None},
    {kDoc, "Event edit/File/Import", 33475, R::FreeChannel},
    {kDoc, "Event edit/File/Export", 33533, R::Events},
    {kDoc, "Event edit/File/Load", 33451, R::None},
    {kDoc, "Event edit/File/Save", 33450, R::Events},
    {kDoc, "Event edit/Import partition file", 33388, R::Events},

    {kDoc, "Event analyse/Frequency spectrum", 33418, R::None},
    {kDoc, "Event analyse/Stim response latency raster", 33457, R::None},
    {kDoc, "Event analyse/List evoked counts", 33172, R::UsedGt1},
    {kDoc, "Event analyse/Lorenz (Poincaré) return plot", 33311, R::UsedGt0},
    {kDoc, "Event analyse/Sojourn analysis", 33374, R::Events},
    {kDoc, "Event analyse/JPSTH", 33446, R::UsedGe3},
    {kDoc, "Event analyse/Multi-Channel Latency", 33593, R::FirstUsed},
    {kDoc, "Event analyse/Correlation index", 33640, R::UsedGt1},
    {kDoc, "Event analyse/-", 0, R::None},
    {kDoc, "Event analyse/Save\\/Copy event waveforms", 32887, R::EventsInUse},
    {kDoc, "Event analyse/Make analysis into data", 33138, R::Events},
    {kDoc, "Event analyse/Shape classification\\/clustering/Principal component analysis/Quick calculate", 33184, R::Events},
    {kDoc, "Event analyse/Shape classification\\/clustering/Principal component analysis/Clear", 33052, R::PCValues},
    {kDoc, "Event analyse/Spike sorter wizard", 33284, R::UsedGt0},

    {kDoc, "Analyse/Measure Data/Measure re events", 33142, R::Events},
    {kDoc, "Analyse/Measure Data/Trace statistics", 33602, R::None},
    {kDoc, "Analyse/Measure Data/Measure box", 33381, R::None},
    {kDoc, "Analyse/Phase-plane (slope of V against V)", 33310, R::None},
    {kDoc, "Analyse/Amplitude histogram", 33373, R::None},
    {kDoc, "Analyse/Auto-correlation", 33377, R::TracesGt0},
    {kDoc, "Analyse/Cross-correlation", 33378, R::TracesGt1},
    {kDoc, "Analyse/Spike shape", 33454, R::Events},

    {kDoc, "Add ins/Markers/Lock", 33314, R::None},
    {kDoc, "Add ins/Markers/Convert markers to events", 33718, R::Markers},
    {kDoc, "Add ins/Annotations/Lock", 33315, R::None},
    {kDoc, "Add ins/Font", 33596, R::None},

    {kDoc, "Batch/Multi-process batch", 33389, R::None},

    {kBoth, "Analyse (external data)/3D graph and cluster", ID_EXT_3D_GRAPH, R::None},
    {kBoth, "Analyse (external data)/Histogram", ID_EXT_HISTOGRAM, R::None},
    {kBoth, "Analyse (external data)/Curve fit", ID_EXT_CURVE_FIT, R::None},
    {kBoth, "Analyse (external data)/Robust fit", ID_EXT_ROBUST_FIT, R::None},
    {kBoth, "Analyse (external data)/Interpolate time series", ID_EXT_INTERPOLATE, R::None},
    {kBoth, "Analyse (external data)/Moving line chart", ID_EXT_MOVING_LINE_CHART, R::None},
    {kBoth, "Analyse (external data)/Equation calculator", ID_EXT_EQUATION_CALCULATOR, R::None},

    {kDoc, "Window/Cascade", ID_WINDOW_CASCADE, R::None},
    {kDoc, "Window/Tile", ID_WINDOW_TILE, R::None},

    {kBoth, "Help/Help Topics", ID_HELP_FINDER, R::None},
    {kBoth, "Help/Tutorial", ID_HELP_TUTORIAL, R::None},
    {kBoth, "Help/-", 0, R::None},
    {kBoth, "Help/About Skelmora...", ID_APP_ABOUT, R::None},
    {kBoth, "Help/Licence conditions", ID_HELP_LICENCE, R::None},
};

// Top-level menus that belong to the document menu only.
const char* const kDocOnlyMenus[] = {"Edit", "Navigation", "Traces", "Cursors", "Transform", "Event edit", "Event analyse",
                                     "Analyse", "Add ins", "Batch", "Window"};

struct SKey {
    int id;
    const char* keys;   // QKeySequence text; several separated by '|'
};
const SKey kAccelerators[] = {
    {32851, "Ctrl+0"}, {ID_CONTEXT_HELP, "Shift+F1"}, {32843, "Num+-"}, {32775, "Num+/"}, {32776, "Num+*"},
    {32897, "Alt+1"}, {33015, "Alt+0"}, {32845, "Down"}, {32844, "Up"}, {32842, "Num++"},
    {ID_EDIT_COPY_VIEW, "Ctrl+Ins"}, {ID_EDIT_CUT, "Shift+Del|Ctrl+X"}, {ID_EDIT_PASTE, "Shift+Ins"},
    {ID_EDIT_UNDO, "Alt+Backspace|Ctrl+Z"}, {ID_FILE_OPEN, "Ctrl+O"}, {ID_FILE_PRINT, "Ctrl+P"},
    {ID_FILE_SAVE, "Ctrl+S"}, {33136, "Ctrl+A"}, {33137, "Alt+A"}, {33134, "Ctrl+E"}, {33135, "Alt+E"},
    {33526, "Ctrl+L"}, {33527, "Alt+L"}, {33126, "Ctrl+M"}, {33127, "Alt+M"}, {33132, "Ctrl+T"},
    {33133, "Alt+T"}, {ID_HELP, "F1"}, {ID_NEXT_PANE, "F6"}, {ID_PREV_PANE, "Shift+F6"},
};

struct SButton {
    int id;   // 0: separator
    const char* glyph;
    const char* tip;
};
const SButton kMainToolBar[] = {
    {ID_FILE_OPEN, "", "Open"}, {ID_FILE_SAVE, "", "Save"}, {0, nullptr, nullptr},
    {ID_EDIT_COPY_VIEW, "", "Copy view as bitmap"}, {0, nullptr, nullptr},
    {ID_FILE_PRINT, "", "Print"}, {ID_APP_ABOUT, "", "About"}, {0, nullptr, nullptr},
    {32775, "><", "Compress"}, {32776, "<>", "Expand"}, {33015, "[ ]", "Show all"},
    {32980, "H+", "Magnify horizontally with mouse"}, {33086, "V+", "Magnify vertically with mouse"}, {0, nullptr, nullptr},
    {32836, "|<", "Start"}, {32837, "<<", "Left page"}, {32838, "<", "Left %"}, {32839, ">", "Right %"},
    {32840, ">>", "Right page"}, {33087, ">|", "End"}, {0, nullptr, nullptr},
    {32844, "Up", "Move up"}, {32845, "Dn", "Move down"}, {32842, "G+", "Increase gain"}, {32843, "G-", "Decrease gain"},
    {32851, "A", "Autoscale"}, {33678, "=", "Same scale"}, {0, nullptr, nullptr},
    {33381, "M", "Measure box"},
};
const SButton kEventToolBar[] = {
    {33117, "E+", "Insert event from cursors"}, {32858, "E-", "Delete one event"},
    {32864, "Em", "Merge events in channel"}, {33336, "Eg", "Delete event group within channel"},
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

// Splits a menu path at '/' that is not escaped with a backslash.
QStringList SplitPath(const char* path)
{
    QStringList parts;
    QString cur;
    for (const char* c = path; *c; ++c) {
        if (*c == '\\' && c[1]) cur += QChar::fromLatin1(*++c);
        else if (*c == '/') parts << cur, cur.clear();
        else cur += QChar::fromLatin1(*c);
    }
    parts << cur;
    return parts;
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

QMenu* CMainFrameActions::MenuFor(const QString& path, unsigned flags)
{
    if (QMenu* m = FindSubMenu(path)) return m;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QMenu* menu = nullptr;
    if (slash < 0) {
        menu = m_Frame.menuBar()->addMenu(path);
    } else {
        QMenu* parent = MenuFor(path.left(slash), flags);
        menu = parent->addMenu(path.mid(slash + 1));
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
        QMenu* menu = MenuFor(parts.join(QLatin1Char('/')), item.flags);
        QAction* action = nullptr;
        if (item.id == 0) {
            action = menu->addSeparator();
        } else {
            action = m_Commands.AddAction(item.id, leaf, menu);
            m_Commands.SetRule(item.id, item.rule);
            menu->addAction(action);
        }
        if (item.flags != kBoth) m_Switched.append({action, item.flags});
    }
    // The recent-file entries go between the two separators that follow Record/Stimulate.
    if (QMenu* file = FindMenu(QStringLiteral("File"))) {
        const QList<QAction*> a = file->actions();
        for (int i = 0; i + 1 < a.size(); ++i)
            if (a[i]->menu() && a[i]->text().startsWith(QStringLiteral("Record")) && a[i + 1]->isSeparator() &&
                i + 2 < a.size() && a[i + 2]->isSeparator()) {
                m_pRecentEnd = a[i + 2];
                break;
            }
    }
    for (const char* title : kDocOnlyMenus)
        if (QMenu* m = FindMenu(QString::fromLatin1(title))) m_Switched.append({m->menuAction(), kDoc});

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
