// The whole menu tree against the menu paths the program documents: the frame's menu with no
// document, the document menu with a recording open. Names that hold "/" stay one item, accented
// names read right, every menu and item has a mnemonic of its own within its menu, Alt+letter and
// F10 open the menus from the keyboard.
#include "support/ShellFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "support/SmallRecording.h"
#include "app/MainFrame.h"
#include "support/KitTestSupport.h"

namespace {

// The frame's menu, shown while no document window is open, in order; "-" is a separator.
const char* const kFrameTree[] = {
    "File > New > User-defined",
    "File > New > From clipboard > Contiguous data",
    "File > New > From clipboard > Sparse data",
    "File > New > From average",
    "File > Open...",
    "File > Open options > Load hdr if available",
    "File > Open options > Set binary defaults",
    "File > Open options > Template",
    "File > General options",
    "File > -",
    "File > Batch convert to txt",
    "File > -",
    "File > Record/Stimulate > Microphone input",
    "File > Record/Stimulate > DT board",
    "File > Record/Stimulate > Refractory protocol",
    "File > Record/Stimulate > Arduino",
    "File > Record/Stimulate > -",
    "File > Record/Stimulate > Load from config",
    "File > -",
    "File > Exit",
    "View > Main Toolbar",
    "View > Event Toolbar",
    "View > Status Bar",
    "Analyse (external data) > 3D graph and cluster",
    "Analyse (external data) > Histogram",
    "Analyse (external data) > Curve fit",
    "Analyse (external data) > Robust fit",
    "Analyse (external data) > Interpolate time series",
    "Analyse (external data) > Moving line chart",
    "Analyse (external data) > Equation calculator",
    "Help > Help Topics",
    "Help > Tutorial",
    "Help > -",
    "Help > About Skelmora...",
    "Help > Licence conditions",
};

// The document menu, shown while a trace window is active (an empty recent-file list).
const char* const kDocumentTree[] = {
    "File > New > User-defined",
    "File > New > From clipboard > Contiguous data",
    "File > New > From clipboard > Sparse data",
    "File > New > From average",
    "File > Open...",
    "File > Close",
    "File > Save",
    "File > Save Data > All",
    "File > Save Data > Visible",
    "File > Save As...",
    "File > Save As Legacy (v10.0)",
    "File > Save all",
    "File > Open options > Load hdr if available",
    "File > Open options > Set binary defaults",
    "File > Open options > Initial view > From file/default",
    "File > Open options > Initial view > Retain current settings",
    "File > General options",
    "File > -",
    "File > Info",
    "File > Comment",
    "File > History",
    "File > List values",
    "File > Load config file",
    "File > Load config",
    "File > Save config",
    "File > Extract sub-file(s)",
    "File > Append",
    "File > Concatenate gaps",
    "File > -",
    "File > Write hi-def graphics > EPS or SVG",
    "File > Write hi-def graphics > HPGL",
    "File > Write hi-def graphics > Metafile",
    "File > Write video file (avi)",
    "File > Write audio file (wav)",
    "File > Print...",
    "File > Hardware capabilities",
    "File > -",
    "File > Batch convert to txt",
    "File > -",
    "File > Record/Stimulate > Microphone input",
    "File > Record/Stimulate > DT board",
    "File > Record/Stimulate > Refractory protocol",
    "File > Record/Stimulate > Arduino",
    "File > Record/Stimulate > -",
    "File > Record/Stimulate > Load from config",
    "File > -",
    "File > Exit",
    "Edit > Save > View (bitmap: png)",
    "Edit > Save > View (vector: emf)",
    "Edit > Save > View (text: txt)",
    "Edit > Copy > Copy view as bitmap",
    "Edit > Copy > Copy view as metafile",
    "Edit > Copy > Copy traces as text",
    "Edit > Copy > Copy event channel(s) as binary",
    "Edit > Copy > Copy event channel as text",
    "Edit > Paste > Paste event channel(s) binary",
    "Edit > Paste > Paste trace > Contiguous",
    "Edit > Paste > Paste trace > Sparse data",
    "View > Main Toolbar",
    "View > Event Toolbar",
    "View > Status Bar",
    "View > -",
    "View > Set size",
    "View > Event-triggered scope view",
    "View > Matrix view",
    "View > Cycle trace view",
    "View > Show/Hide > Axes",
    "View > Show/Hide > Grid",
    "View > Show/Hide > Slider",
    "View > Show/Hide > Events",
    "View > Show/Hide > Event labels",
    "View > Show/Hide > Event chan labels",
    "View > Show/Hide > Markers",
    "View > Show/Hide > Scale bars",
    "View > Show/Hide > Trace labels",
    "View > Show/Hide > Trace IDs",
    "View > Show/Hide > Trace annotations",
    "View > Show/Hide > Inactive data sections",
    "View > Timebase metric > Per grid division",
    "View > Timebase metric > Per viewport",
    "View > Main display time units > msec",
    "View > Main display time units > sec",
    "View > Main display time units > min",
    "View > Data display area > 0%",
    "View > Data display area > 25%",
    "View > Data display area > 50%",
    "View > Data display area > 75%",
    "View > Data display area > 100%",
    "View > Vert ax scl sig fig > Default",
    "View > Vert ax scl sig fig > 1",
    "View > Vert ax scl sig fig > 2",
    "View > Vert ax scl sig fig > 3",
    "View > Vert ax scl sig fig > 4",
    "View > Vert ax scl sig fig > 5",
    "View > Vert ax scl sig fig > 6",
    "Navigation > Compress",
    "Navigation > Expand",
    "Navigation > Show all",
    "Navigation > 1 : 1",
    "Navigation > Magnify horizontally with mouse",
    "Navigation > Set timebase",
    "Navigation > Focus left edge (else mid)",
    "Navigation > -",
    "Navigation > Start",
    "Navigation > Left page",
    "Navigation > Left %",
    "Navigation > Right %",
    "Navigation > Right page",
    "Navigation > End",
    "Navigation > -",
    "Navigation > Next event",
    "Navigation > Prev event",
    "Navigation > Next tagged event",
    "Navigation > Prev tagged event",
    "Navigation > Next labelled event",
    "Navigation > Prev labelled event",
    "Navigation > Next marker",
    "Navigation > Prev marker",
    "Navigation > Next annotation",
    "Navigation > Prev annotation",
    "Navigation > Select event channel for navigation",
    "Traces > Magnify vertically with mouse",
    "Traces > Move up",
    "Traces > Move down",
    "Traces > Increase gain",
    "Traces > Decrease gain",
    "Traces > Autoscale",
    "Traces > Same scale",
    "Traces > Select axes",
    "Traces > -",
    "Traces > Information",
    "Traces > Format",
    "Traces > Experimental gain",
    "Traces > Line width > 1",
    "Traces > Line width > 2",
    "Traces > Line width > 3",
    "Traces > Line width > 4",
    "Traces > Line width > variable",
    "Traces > Dots/Lines > Dots",
    "Traces > Dots/Lines > Lines",
    "Traces > Dots/Lines > variable",
    "Traces > Dot size > Min",
    "Traces > Dot size > Small",
    "Traces > Dot size > Medium",
    "Traces > Dot size > Large",
    "Cursors > Add vert",
    "Cursors > MultiAdd vert",
    "Cursors > Place at time",
    "Cursors > Add horz",
    "Cursors > MultiAdd horz",
    "Cursors > Place at voltage",
    "Cursors > Add horz relative",
    "Cursors > Couple cursors",
    "Cursors > -",
    "Cursors > Del vert",
    "Cursors > Del horz",
    "Cursors > Del all vert",
    "Cursors > Del all horz",
    "Cursors > Del all",
    "Cursors > -",
    "Cursors > Numeric display ... > None",
    "Cursors > Numeric display ... > IDs",
    "Cursors > Numeric display ... > Vert times",
    "Cursors > Numeric display ... > Values",
    "Cursors > Numeric display ... > Reset label positions",
    "Cursors > -",
    "Cursors > Measure visible traces all cursors",
    "Cursors > Measure re cursors/times",
    "Transform > Filter > FIR filter (windowed sinc)",
    "Transform > Filter > RC-type",
    "Transform > Filter > Narrow band",
    "Transform > Filter > Smooth > Moving average",
    "Transform > Filter > Smooth > Moving median",
    "Transform > Filter > Smooth > Moving percentile",
    "Transform > Filter > Smooth > Gaussian",
    "Transform > Filter > Smooth > Robust LOWESS",
    "Transform > Filter > Smooth > Savitzky-Golay",
    "Transform > Filter > Wavelet de-noise",
    "Transform > Filter > De-buzz",
    "Transform > Filter > Remove local DC",
    "Transform > De-mean/median, rectify, smooth",
    "Transform > Unitary transform",
    "Transform > Derivative (slope)",
    "Transform > Integrate",
    "Transform > Local Energy",
    "Transform > Normalize > min : max -> 0 : 1",
    "Transform > Normalize > min : max -> -1 : 1",
    "Transform > Normalize > 0 : max -> 0 : 1",
    "Transform > Normalize > delta F/F0",
    "Transform > -",
    "Transform > Trace arithmetic",
    "Transform > New trace",
    "Transform > Delete trace",
    "Transform > Import trace",
    "Transform > Subtract trace",
    "Transform > Average traces",
    "Transform > Average traces by colour",
    "Transform > Align trace baselines",
    "Transform > -",
    "Transform > Set data value in events",
    "Transform > Make events into data",
    "Transform > Make data in events active/inactive",
    "Transform > -",
    "Transform > Reduce frequency",
    "Transform > Increase frequency",
    "Transform > Change data timebase",
    "Transform > Trace timeshift",
    "Transform > Remove exponential drop",
    "Transform > Episodes > Make episodic",
    "Transform > Episodes > Make non-episodic",
    "Event edit > Threshold",
    "Event edit > Hill-valley analysis",
    "Event edit > Rhythm in data",
    "Event edit > Rhythm in events",
    "Event edit > Burst detect",
    "Event edit > Latency/phase detect",
    "Event edit > Activity level",
    "Event edit > Spikes by threshold crossing",
    "Event edit > Spikes by peak-to-peak difference",
    "Event edit > Outlier detection",
    "Event edit > Template recognition",
    "Event edit > Multi-Trace Template",
    "Event edit > -",
    "Event edit > Insert > Manual single event",
    "Event edit > Insert > Regular/random point process",
    "Event edit > Insert > From cursors > Insert",
    "Event edit > Insert > From cursors > Defaults for insertion",
    "Event edit > Insert > From mouse",
    "Event edit > Delete > All",
    "Event edit > Delete > One channel (menu select) > a",
    "Event edit > Delete > One channel (menu select) > b",
    "Event edit > Delete > One channel (menu select) > c",
    "Event edit > Delete > One channel (menu select) > d",
    "Event edit > Delete > One channel (menu select) > e",
    "Event edit > Delete > One channel (menu select) > f",
    "Event edit > Delete > One channel (menu select) > g",
    "Event edit > Delete > One channel (menu select) > h",
    "Event edit > Delete > One channel (menu select) > i",
    "Event edit > Delete > One channel (menu select) > j",
    "Event edit > Delete > One channel (menu select) > k",
    "Event edit > Delete > One channel (menu select) > l",
    "Event edit > Delete > One channel (menu select) > m",
    "Event edit > Delete > One channel (menu select) > n",
    "Event edit > Delete > One channel (menu select) > o",
    "Event edit > Delete > One channel (menu select) > p",
    "Event edit > Delete > One channel (menu select) > q",
    "Event edit > Delete > One channel (menu select) > r",
    "Event edit > Delete > One channel (menu select) > s",
    "Event edit > Delete > One channel (menu select) > t",
    "Event edit > Delete > One channel (menu select) > u",
    "Event edit > Delete > One channel (menu select) > v",
    "Event edit > Delete > One channel (menu select) > w",
    "Event edit > Delete > One channel (menu select) > x",
    "Event edit > Delete > One channel (menu select) > y",
    "Event edit > Delete > One channel (menu select) > z",
    "Event edit > Delete > One channel (mouse select)",
    "Event edit > Delete > Event(s) (mouse select)",
    "Event edit > Delete > One event",
    "Event edit > Delete > Event group within channel",
    "Event edit > Delete > Channel list",
    "Event edit > Delete > All tagged events",
    "Event edit > Delete > All non-tagged events",
    "Event edit > Delete > All tags",
    "Event edit > Delete > All labels",
    "Event edit > Merge > Merge event chans (on/off)",
    "Event edit > Merge > Merge overlapping events in channel",
    "Event edit > Merge > Merge events in channel",
    "Event edit > Move events",
    "Event edit > Tags > Add tag",
    "Event edit > Tags > Del tag",
    "Event edit > Tags > Scan edit tags",
    "Event edit > Logical operation > AND",
    "Event edit > Logical operation > OR",
    "Event edit > Logical operation > XOR",
    "Event edit > Logical operation > EQUALS (copy)",
    "Event edit > Logical operation > NOT (invert)",
    "Event edit > Logical operation > AND NOT",
    "Event edit > Filter > Time filter",
    "Event edit > Filter > Value filter",
    "Event edit > Filter > Freq filter",
    "Event edit > Filter > Label filter",
    "Event edit > Timing > Adjust start/end times",
    "Event edit > Timing > Make point process",
    "Event edit > Timing > Set duration",
    "Event edit > Timing > Random shuffle/resample intervals",
    "Event edit > Align",
    "Event edit > Set parent trace",
    "Event edit > Define from label text",
    "Event edit > Convert markers to events",
    "Event edit > Set colours from time",
    "Event edit > Re-order/compact",
    "Event edit > Map edit",
    "Event edit > View > Hide/show channels",
    "Event edit > View > Reset to default positions",
    "Event edit > View > Distribute evenly",
    "Event edit > Single event properties",
    "Event edit > Event channel properties",
    "Event edit > Partition/edit using colours",
    "Event edit > -",
    "Event edit > File > Import",
    "Event edit > File > Export",
    "Event edit > File > Load",
    "Event edit > File > Save",
    "Event edit > Import partition file",
    "Event edit > Mark data gaps/no gaps",
    "Event analyse > List/save event parameters",
    "Event analyse > Frequency spectrum",
    "Event analyse > Stim response latency raster",
    "Event analyse > List evoked counts",
    "Event analyse > Lorenz (Poincaré) return plot",
    "Event analyse > Sojourn analysis",
    "Event analyse > JPSTH",
    "Event analyse > Multi-Channel Latency",
    "Event analyse > Correlation index",
    "Event analyse > 2-D scatter graph",
    "Event analyse > 3-D scatter graph",
    "Event analyse > Histogram/statistics",
    "Event analyse > Rhythm analysis helper",
    "Event analyse > Interval predictor",
    "Event analyse > Measure re events",
    "Event analyse > Integrate re events",
    "Event analyse > -",
    "Event analyse > Save/Copy event waveforms",
    "Event analyse > Make analysis into data",
    "Event analyse > Shape classification/clustering > Principal component analysis > Quick calculate",
    "Event analyse > Shape classification/clustering > Principal component analysis > Clear",
    "Event analyse > Shape classification/clustering > Principal component analysis > Calculate",
    "Event analyse > Shape classification/clustering > Principal component analysis > N-trode",
    "Event analyse > Shape classification/clustering > Wavelet",
    "Event analyse > Shape classification/clustering > Value-at-Time",
    "Event analyse > Spike sorter wizard",
    "Analyse > Measure Data > Measure re events",
    "Analyse > Measure Data > Trace statistics",
    "Analyse > Measure Data > Measure box",
    "Analyse > Measure Data > Measure visible traces all cursors",
    "Analyse > Measure Data > List data values",
    "Analyse > Measure Data > Measure re cursors/times",
    "Analyse > Measure Data > Click-and-list",
    "Analyse > Phase-plane (dV/dt vs V)",
    "Analyse > Trace vs trace",
    "Analyse > Amplitude histogram",
    "Analyse > Auto-correlation",
    "Analyse > Cross-correlation",
    "Analyse > Spike shape",
    "Analyse > Estimate time constant re events",
    "Analyse > Non-linear curve fit",
    "Analyse > Discrete wavelet transform",
    "Analyse > Spectrogram",
    "Analyse > Spectrum, Cross-spectrum, Coherence",
    "Analyse > Integrate",
    "Analyse > Integrate re events",
    "Analyse > Cluster traces",
    "Add ins > Markers > Add",
    "Add ins > Markers > Del",
    "Add ins > Markers > Del all",
    "Add ins > Markers > Edit",
    "Add ins > Markers > Lock",
    "Add ins > Markers > Convert markers to events",
    "Add ins > Annotations > Add",
    "Add ins > Annotations > Del",
    "Add ins > Annotations > Del all",
    "Add ins > Annotations > Edit",
    "Add ins > Annotations > Lock",
    "Add ins > Horizontal scale bar > Add",
    "Add ins > Horizontal scale bar > Del",
    "Add ins > Vertical scale bar > Add",
    "Add ins > Vertical scale bar > Del",
    "Add ins > Font",
    "Batch > Multi-process batch",
    "Sound > Play",
    "Sound > Play 5 KHz",
    "Sound > Play 11.025 KHz",
    "Sound > Stop",
    "Analyse (external data) > 3D graph and cluster",
    "Analyse (external data) > Histogram",
    "Analyse (external data) > Curve fit",
    "Analyse (external data) > Robust fit",
    "Analyse (external data) > Interpolate time series",
    "Analyse (external data) > Moving line chart",
    "Analyse (external data) > Equation calculator",
    "Window > New Window",
    "Window > Cascade",
    "Window > Tile",
    "Window > -",
    "Window > 1 two.skmr-dat",   // the list of open windows: the one document
    "Help > Help Topics",
    "Help > Tutorial",
    "Help > -",
    "Help > About Skelmora...",
    "Help > Licence conditions",
};

// The visible items of the menu bar as "Menu > Submenu > Item", depth first, in order.
void WalkMenu(const QList<QAction*>& actions, const QString& prefix, QStringList& out)
{
    for (QAction* a : actions) {
        if (!a->isVisible()) continue;
        const QString path = prefix + (a->isSeparator() ? QStringLiteral("-") : MenuText(a->text()));
        if (a->menu()) WalkMenu(a->menu()->actions(), path + QStringLiteral(" > "), out);
        else out << path;
    }
}

QStringList MenuTree(QMainWindow* frame)
{
    QStringList out;
    WalkMenu(frame->menuBar()->actions(), QString(), out);
    return out;
}

template <std::size_t N> QStringList Expected(const char* const (&rows)[N])
{
    QStringList out;
    for (const char* r : rows) out << QString::fromUtf8(r);
    return out;
}

// Reports the first rows where two trees differ (the whole lists are long).
void ExpectSameTree(const QStringList& actual, const QStringList& expected)
{
    for (int i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        ASSERT_EQ(a.toStdString(), e.toStdString()) << "row " << i;
    }
}

// Every item of a menu (and of its submenus) marks a letter or digit with '&'; two items of one menu
// share it only when every letter of the later one is taken already.
void ExpectMnemonics(const QList<QAction*>& actions, const QString& where)
{
    QString used;
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        const QString label = a->text().section(QLatin1Char('\t'), 0, 0);
        const QKeySequence key = QKeySequence::mnemonic(label);
        EXPECT_FALSE(key.isEmpty()) << (where + MenuText(label)).toStdString();
        const int amp = int(label.indexOf(QLatin1Char('&')));
        if (amp >= 0 && amp + 1 < label.size()) {
            const QChar c = label[amp + 1].toLower();
            if (used.contains(c)) {
                for (QChar k : MenuText(label))
                    if (k.isLetterOrNumber()) {
                        EXPECT_TRUE(used.contains(k.toLower())) << (where + MenuText(label)).toStdString() << " could use " << k.toLatin1();
                    }
            }
            used += c;
        }
        if (a->menu()) ExpectMnemonics(a->menu()->actions(), where + MenuText(label) + QStringLiteral(" > "));
    }
}

class MenuTreeTest : public ShellTest {
protected:
    MenuTreeTest() { m_Register = nullptr; }
};

TEST_F(MenuTreeTest, FrameAndDocumentMenusHoldExactlyTheDocumentedItems)
{
    CMainFrame* frame = m_Shell.MainFrame();
    ExpectSameTree(MenuTree(frame), Expected(kFrameTree));

    QuietOpen = 1;
    ASSERT_NE(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir)), nullptr);
    ASSERT_TRUE(ShowActive(frame));
    frame->Actions().SetRecentFiles({});   // the file just opened is not part of the fixed tree
    ExpectSameTree(MenuTree(frame), Expected(kDocumentTree));
    ExpectMnemonics(frame->menuBar()->actions(), QString());
}

// One key in a freshly started program with a document open: the menu it opens.
struct SMenuKey {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* opens;   // null: no menu opens
};

class MenuKeyTest : public MenuTreeTest, public ::testing::WithParamInterface<SMenuKey> {};

TEST_P(MenuKeyTest, OpensItsMenuFromTheKeyboard)
{
    CMainFrame* frame = m_Shell.MainFrame();
    QuietOpen = 1;
    ASSERT_NE(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir)), nullptr);
    ASSERT_TRUE(ShowActive(frame));
    const SMenuKey& k = GetParam();
    QTest::keyClick(frame, k.key, k.mods);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup, k.opens ? frame->Actions().FindMenu(QString::fromLatin1(k.opens)) : nullptr);
    if (popup) popup->close();
}

// Alt+E stays the view's "Prev event": no menu takes it.
INSTANTIATE_TEST_SUITE_P(AltLettersAndF10, MenuKeyTest,
                         ::testing::Values(SMenuKey{Qt::Key_F, Qt::AltModifier, "File"},
                                           SMenuKey{Qt::Key_D, Qt::AltModifier, "Edit"},
                                           SMenuKey{Qt::Key_G, Qt::AltModifier, "Navigation"},
                                           SMenuKey{Qt::Key_Y, Qt::AltModifier, "Analyse"},
                                           SMenuKey{Qt::Key_H, Qt::AltModifier, "Help"},
                                           SMenuKey{Qt::Key_F10, Qt::NoModifier, "File"},
                                           SMenuKey{Qt::Key_E, Qt::AltModifier, nullptr}));

}   // namespace
