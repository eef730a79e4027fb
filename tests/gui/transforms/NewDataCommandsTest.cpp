// Edit > Paste > Paste trace (contiguous and sparse), Transform > New trace and Transform > Make
// events into data through their menu items on the open file: the dialogs as the commands fill them,
// and the rewritten file read back.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "commands/CommandTable.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "support/KitTestSupport.h"
#include "support/TransformShellFixture.h"
#include "transforms/AvgTraces.h"
#include "transforms/AvgTracesColour.h"
#include "transforms/FileNewAvg.h"
#include "transforms/FilePasteNewSparse.h"
#include "transforms/InterpolateGen.h"
#include "transforms/MakeEventData.h"
#include "transforms/NewFileUser.h"
#include "transforms/NewTrace.h"
#include "transforms/PasteSparseTrace.h"
#include "transforms/PasteTrace.h"
#include "transforms/TraceImport.h"

// Runs the paste, new trace, average, import and new file commands with the clipboard or further
// open files as input, and compares the files they write with values worked out by hand. Commands
// that change the open file go through Run, whose callback sets up the dialog. Those that create a
// file queue its path in m_Forward->fileChoices, arm OnNextModal and only then trigger the action,
// since the modal dialog blocks until it is closed. The fixture's file holds 3 traces of 2000
// samples at 0.1 ms, with 100 * t + i % 100 at sample i of trace index t.
class NewDataCommandsTest : public TransformShellTest {};

TEST_F(NewDataCommandsTest, PasteTraceFromTheClipboardAddsALabelledTrace)
{
    // A line may hold more than one value: after the title these lines give the four samples 1, 2,
    // 3 and 4.
    QApplication::clipboard()->setText(QStringLiteral("Force\r\n1\r\n2 3\r\n4\r\n"));
    // Cancel leaves the file as it was.
    auto out = Run(ID_EDIT_PASTE_TRACE_CONTIGUOUS, [](QWidget*) {}, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumTraces(), 3);
    // Emptied so that the single message expected further down belongs to the second, accepted
    // run.
    m_Forward->messages.clear();

    out = Run(ID_EDIT_PASTE_TRACE_CONTIGUOUS, [](QWidget* w) {
        auto* d = qobject_cast<CPasteTrace*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->m_pFirstLineIsLabel->isChecked());   // the command found the title line
        EXPECT_TRUE(d->m_pText->toPlainText().startsWith(QStringLiteral("Force")));
        // The new trace goes in after the target, which starts out as the last trace (index 2).
        EXPECT_EQ(d->m_pTarget->GetTrace(), 2);
        EXPECT_TRUE(d->m_pAdd->isChecked());
        EXPECT_TRUE(d->m_pZeroFill->isChecked());
        // With index 0 as the target the pasted trace lands at index 1 and the former trace 2
        // moves to index 2, which is where the checks look for them.
        d->m_pTarget->SetTrace(0, false, false);
    });
    ASSERT_TRUE(out);
    // The fewer-samples notice, then the new trace after trace 1.
    ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
    EXPECT_NE(m_Forward->messages[0].text.find("There are fewer samples"), std::string::npos);
    ASSERT_EQ(out->GetNumTraces(), 4);
    auto v = ReadAllSamples(*out);
    // Four values cannot fill 2000 samples; with zero fill chosen the rest are 0, of which the
    // first two are checked.
    EXPECT_EQ(std::vector<float>(v[1].begin(), v[1].begin() + 6), (std::vector<float>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(out->GetTraceInfo(1), "Force");
    EXPECT_FLOAT_EQ(v[2][7], 107.0f);   // former trace 2
}

TEST_F(NewDataCommandsTest, PasteSparseTraceInterpolatesBetweenThePoints)
{
    // 0.1 ms samples: the points fall on samples 0, 2 and 4.
    QApplication::clipboard()->setText(QStringLiteral("Time,Force\r\n0,1\r\n0.2,3\r\n0.4,5\r\n"));
    auto out = Run(ID_EDIT_PASTE_TRACE_SPARSE, [](QWidget* w) {
        auto* d = qobject_cast<CPasteSparseTrace*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->m_pMethods[1]->isChecked());
        EXPECT_FALSE(d->m_pMethods[4]->isVisible());
        EXPECT_EQ(d->m_Settings.m_Label, "Force");
        EXPECT_TRUE(d->m_pDescription->toPlainText().isEmpty());   // the comment is not added twice
        d->m_pUseLabel->setChecked(true);
        // Method 0 greys the extrapolation box and method 1 frees it again. The clicks end on
        // method 1, so the file is written with the method the dialog opened with.
        d->m_pMethods[0]->click();
        EXPECT_FALSE(d->m_pExtrapolate->isEnabled());
        d->m_pMethods[1]->click();
        EXPECT_TRUE(d->m_pExtrapolate->isEnabled());
    });
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    ASSERT_EQ(out->GetNumTraces(), 4);
    // Segment lengths alternate between active and inactive, starting with an active one. The last
    // point falls on sample 4 and extrapolation is not chosen, so 5 samples are active and the
    // remaining 1995 are not; together they must make 2000.
    EXPECT_EQ(out->GetTraceSegments(3), (std::vector<int>{5, 1995}));
    auto v = ReadAllSamples(*out);
    // Samples 1 and 3 lie halfway between points and get 2 and 4. Sample 5 is past the last point
    // and inactive, and reads as 0.
    EXPECT_EQ(std::vector<float>(v[3].begin(), v[3].begin() + 6), (std::vector<float>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(out->GetTraceInfo(3), "Force");
    EXPECT_EQ(out->GetFileComment().find("comment\r\ncomment"), std::string::npos);
}

// Points that all lie past the end of the recording (300 and 400 ms of 200 ms) leave the pasted
// trace wholly inactive; with no value written its display range is that of a flat zero trace, not
// the untouched running extremes (a reversed range of +/-3.4e38).
TEST_F(NewDataCommandsTest, PasteSparseTraceWhollyPastTheEndGetsAFlatRange)
{
    QApplication::clipboard()->setText(QStringLiteral("300,1\r\n400,2\r\n"));
    auto out =
        Run(ID_EDIT_PASTE_TRACE_SPARSE, [](QWidget* w) { ASSERT_NE(qobject_cast<CPasteSparseTrace*>(w), nullptr); });
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    ASSERT_EQ(out->GetNumTraces(), 4);
    // The list starts with an active segment even when there is none, hence the leading 0 before
    // the 2000 inactive samples.
    EXPECT_EQ(out->GetTraceSegments(3), (std::vector<int>{0, 2000}));
    EXPECT_FLOAT_EQ(float(out->GetTraceMax(3)), 0.1f);
    EXPECT_FLOAT_EQ(float(out->GetTraceMin(3)), -0.1f);
}

TEST_F(NewDataCommandsTest, ShowingSparsePointsOverALongSpanDrawsABoundedCurve)
{
    // Points over 200 s at 0.1 ms would be two million curve points: "Show" draws at most a million.
    QApplication::clipboard()->setText(QStringLiteral("0,1\r\n50000,3\r\n100000,2\r\n200000,5\r\n"));
    // Expectations in a callback that is not called cannot fail, so this flag proves that the
    // inner window really came up.
    bool shown = false;
    auto out = Run(
        ID_EDIT_PASTE_TRACE_SPARSE,
        [&shown](QWidget* w) {
            auto* d = qobject_cast<CPasteSparseTrace*>(w);
            ASSERT_NE(d, nullptr);
            d->m_pMethods[2]->click();   // cubic spline
            QPushButton* show = nullptr;
            // The button is looked up by its caption among the dialog's children.
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Show")) show = b;
            ASSERT_NE(show, nullptr);
            // Armed from inside the outer callback and before the click, because click() returns
            // only after the inner window has closed.
            OnNextModal([&shown](QWidget* inner) {
                auto* g = qobject_cast<CInterpolateGen*>(inner);
                ASSERT_NE(g, nullptr);
                shown = true;
                EXPECT_EQ(g->m_pNumGraphPoints->text(), QStringLiteral("1000000"));
                EXPECT_EQ(g->m_CurveTimes.size(), 1000000u);
                // The cap makes the points of the curve sparser but must not shorten it: the last
                // one still falls on the last time, 200,000 ms.
                EXPECT_NEAR(g->m_CurveTimes.back(), 200000.0, 1e-3);
                g->reject();
            });
            show->click();
        },
        false);
    EXPECT_TRUE(shown);
}

TEST_F(NewDataCommandsTest, NewTraceAndEventsIntoDataAddATrace)
{
    // Samples 10 to 19 of channel b, the end being exclusive. The new trace must therefore be 1
    // from sample 10 through 19 and 0 at samples 9 and 20.
    m_Doc->EventChans().AddEvent(1, std::make_unique<CEventSK>(10, 20, 0.0f, 0, 0));
    auto out = Run(ID_TRANSFORM_EVENTS_TO_DATA, [](QWidget* w) {
        auto* d = qobject_cast<CMakeEventData*>(w);
        ASSERT_NE(d, nullptr);
        d->m_pChannel->SetChan(1, false);
    });
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 4);
    auto v = ReadAllSamples(*out);
    EXPECT_FLOAT_EQ(v[3][9], 0.0f);
    EXPECT_FLOAT_EQ(v[3][10], 1.0f);
    EXPECT_FLOAT_EQ(v[3][19], 1.0f);
    EXPECT_FLOAT_EQ(v[3][20], 0.0f);
    EXPECT_EQ(out->GetTraceInfo(3), "from ev chan b");

    // This run works on the file left by the previous one, so its trace is the fifth, at index 4.
    out = Run(ID_TRANSFORM_NEW_TRACE, [](QWidget* w) {
        auto* d = qobject_cast<CNewTrace*>(w);
        ASSERT_NE(d, nullptr);
        d->m_pExpression->setText(QStringLiteral("x1 +"));   // refused: the dialog stays open
        d->accept();
        EXPECT_TRUE(d->isVisible());
        d->m_pExpression->setText(QStringLiteral("x2 - x1 + t"));
    });
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 5);
    v = ReadAllSamples(*out);
    // x2 - x1 is 100 at every sample of the source, and t is in ms: sample 7 lies at 7 * 0.1 =
    // 0.7.
    EXPECT_NEAR(v[4][7], 100.0 + 0.7, 1e-4);
    EXPECT_EQ(out->GetTraceInfo(4), "x2 - x1 + t");
}

TEST_F(NewDataCommandsTest, AverageTracesAndAverageByColourAppendTheirTraces)
{
    auto out = Run(ID_TRANSFORM_AVERAGE_TRACES, [](QWidget* w) {
        auto* d = qobject_cast<CAvgTraces*>(w);
        ASSERT_NE(d, nullptr);
        // The dialog proposes the next two free numbers after the three existing traces, counted
        // from 1.
        EXPECT_EQ(d->m_pAverageTrace->text(), QStringLiteral("4"));
        EXPECT_EQ(d->m_pSDTrace->text(), QStringLiteral("5"));
        d->m_pList->setText(QStringLiteral("1 3"));
    });
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    ASSERT_EQ(out->GetNumTraces(), 5);
    auto v = ReadAllSamples(*out);
    EXPECT_FLOAT_EQ(v[3][7], 107.0f);   // (7 + 207) / 2
    // The values 7 and 207 lie 100 either side of their mean. The squares add up to 20000, which
    // is divided by n - 1 = 1, so the sample standard deviation is about 141.42.
    EXPECT_FLOAT_EQ(v[4][7], float(std::sqrt(20000.0)));
    EXPECT_EQ(out->GetTraceInfo(3), "Avg: 1 3");

    // One set per distinct colour of the five traces, in ascending colour value, each the mean of its
    // traces.
    std::map<COLORREF, std::vector<int>> sets;
    // Filled before the next run replaces out. The map sorts its keys, which gives the ascending
    // colour order that the appended traces are compared in.
    for (int t = 0; t < 5; ++t) sets[out->GetTraceColour(t)].push_back(t);
    out = Run(ID_TRANSFORM_AVERAGE_TRACES_COLOUR, [&sets](QWidget* w) {
        auto* d = qobject_cast<CAvgTracesColour*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->m_pWriteSD->isChecked());
        EXPECT_EQ(d->m_pSetCount->text(), QString::number(sets.size()));
    });
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    // The standard deviation box is off, so each colour adds one trace and not two.
    ASSERT_EQ(out->GetNumTraces(), 5 + int(sets.size()));
    v = ReadAllSamples(*out);
    // Index of the first appended trace; it moves on by one per colour in the last check of the
    // loop.
    int o = 5;
    for (const auto& [colour, traces] : sets) {
        float sum = 0.0f;
        for (int t : traces) sum += v[std::size_t(t)][7];
        EXPECT_FLOAT_EQ(v[std::size_t(o)][7], sum / float(traces.size())) << o;
        EXPECT_EQ(out->GetTraceColour(o), colour);
        EXPECT_EQ(out->GetTraceInfo(o++), "Avg");
    }
}

TEST_F(NewDataCommandsTest, ImportTraceTakesTracesOfAnotherOpenFile)
{
    // A shorter file at the same interval becomes active; the fixture's file is its only candidate.
    CMemDoc other(1, 1500, 0.1, [](int, int i) { return float(-i); });
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "other.skmr-dat").string();
    WriteNativeCopy(other, path);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    // The path passed at the end names the file to read back, since the active file here is not
    // the fixture's own.
    auto out = Run(
        ID_TRANSFORM_IMPORT_TRACE,
        [](QWidget* w) {
            auto* d = qobject_cast<CTraceImport*>(w);
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(d->m_pFiles->count(), 1);
            d->m_pOkButton->click();   // nothing chosen: string 148, the dialog stays
            EXPECT_TRUE(d->isVisible());
            d->m_pFiles->setCurrentRow(0);
            d->m_pTraces->setText(QStringLiteral("2-3"));
        },
        true, path);
    ASSERT_TRUE(out);
    ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
    EXPECT_EQ(m_Forward->messages[0].text, "No source file has been selected. Select one or Cancel.");
    // The file's own trace comes first, followed by the two imported ones.
    ASSERT_EQ(out->GetNumTraces(), 3);
    EXPECT_EQ(out->GetNumSamples(0), 1500);
    const auto v = ReadAllSamples(*out);
    EXPECT_FLOAT_EQ(v[0][7], -7.0f);
    // Sample 1207 holds 100 + 7 in the source's trace 2. Sample 1499, the last that fits, holds
    // 200 + 99 in its trace 3.
    EXPECT_FLOAT_EQ(v[1][1207], 107.0f);
    EXPECT_FLOAT_EQ(v[2][1499], 299.0f);
}

TEST_F(NewDataCommandsTest, NewSparseFileShowsTheInterpolationAndTakesItsChoiceBack)
{
    // Four rows (enough points for the interpolation window) over five samples.
    QApplication::clipboard()->setText(QStringLiteral("time,a\r\n0,0\r\n1,2\r\n2,0\r\n4,2\r\n"));
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    const std::string path = m_Dir.path().toStdString() + "/shown.skmr-dat";
    // Queued before the command runs, as the answer to its question for the name of the new file.
    m_Forward->fileChoices.push_back({path});
    bool shown = false;
    OnNextModal([&shown](QWidget* w) {
        auto* d = qobject_cast<CFilePasteNewSparse*>(w);
        ASSERT_NE(d, nullptr);
        QPushButton* show = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Show")) show = b;
        // Rejecting closes the modal dialog, without which trigger() would not return; leaving the
        // callback alone does not do that.
        if (!show) {
            ADD_FAILURE() << "no Show button";
            d->reject();
            return;
        }
        EXPECT_TRUE(show->isEnabled());   // Linear
        d->m_pMethods[0]->click();
        EXPECT_FALSE(show->isEnabled());   // inactive gaps: nothing to show
        d->m_pMethods[1]->click();
        OnNextModal([&shown](QWidget* inner) {
            auto* g = qobject_cast<CInterpolateGen*>(inner);
            if (!g) {
                ADD_FAILURE() << "not the interpolation window";
                static_cast<QDialog*>(inner)->reject();
                return;
            }
            shown = true;
            // The window numbers its methods one lower than the dialog, which has the inactive
            // gaps as an extra method 0. Linear is 1 there and 0 here, and PCHIP is 5 here and 6
            // there.
            EXPECT_TRUE(g->m_pMethods[0]->isChecked());
            EXPECT_EQ(g->m_Times.size(), 4u);
            g->m_pMethods[5]->click();   // PCHIP
            g->m_pExtrapolate->click();
            g->accept();
        });
        show->click();
        // The click on Show has returned by now, so the accepted window has already handed its
        // method and its extrapolation choice back to the dialog.
        EXPECT_TRUE(d->m_pMethods[6]->isChecked());
        EXPECT_TRUE(d->m_pExtrapolate->isChecked());
        d->accept();
    });
    commands.Action(ID_NEW_CLIPBOARD_SPARSE)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(shown);
    auto out = OpenNativeDataFile(path);
    ASSERT_TRUE(out);
    EXPECT_NE(out->GetHistoryText().find("PCHIP spline interpolation\r\n\t\tExtrapolate OoR: yes"), std::string::npos)
        << out->GetHistoryText();
    const auto v = ReadAllSamples(*out);
    // The last time is 4 ms and the interval 1 ms, which gives 4 / 1 + 1 = 5 samples.
    ASSERT_EQ(v[0].size(), 5u);
    EXPECT_FLOAT_EQ(v[0][1], 2.0f);   // the points themselves at 1 ms
    EXPECT_FLOAT_EQ(v[0][2], 0.0f);
}

// Catmull-Rom and modified Akima fill the gaps like the other methods: points (0, 0), (1, 1), (3, 0),
// (4, 2), (6, 1) at 1 ms. References: the Catmull-Rom segments worked by hand from the spline's
// formula; modified Akima from scipy's CubicHermiteSpline (1.10.1) with Moler's makima slopes, the
// slopes of scipy's Akima1DInterpolator(method="makima"). An interval above the smallest step, typed
// and then OK clicked, is refused by OK, which stays open.
TEST_F(NewDataCommandsTest, NewSparseFileFillsByCatmullRomAndModifiedAkima)
{
    // The middle of a Catmull-Rom segment is the mean of its ends plus an eighth of the difference
    // between the end slopes, each slope being half the difference of the neighbouring values. At
    // 2 ms that is 0.5 + (0 - 0.5) / 8 = 0.4375. At 5 ms, with the last point repeated as its own
    // neighbour, it is 1.5 + (0.5 + 0.5) / 8 = 1.625.
    struct SCase {
        int method;
        const char* history;
        std::vector<float> samples;
    } cases[] = {
        {3, "Catmull-Rom spline interpolation", {0.0f, 1.0f, 0.4375f, 0.0f, 2.0f, 1.625f, 1.0f}},
        {4, "Modified Akima spline interpolation", {0.0f, 1.0f, 0.46875f, 0.0f, 2.0f, 2.0572917f, 1.0f}},
    };
    CCommandTable& commands = m_Shell.Commands();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.history);
        QApplication::clipboard()->setText(QStringLiteral("time,a\r\n0,0\r\n1,1\r\n3,0\r\n4,2\r\n6,1\r\n"));
        commands.UpdateAll();
        // Each method writes a file of its own, so the second pass cannot read the result of the
        // first.
        const std::string path = m_Dir.path().toStdString() + "/fill" + std::to_string(c.method) + ".skmr-dat";
        m_Forward->fileChoices.push_back({path});
        m_Forward->messages.clear();
        bool stayedOpen = false;
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<CFilePasteNewSparse*>(w);
            ASSERT_NE(d, nullptr);
            QRadioButton* radio = d->m_pMethods[std::size_t(c.method)];
            EXPECT_TRUE(radio->isVisibleTo(d) && radio->isEnabled());
            radio->click();
            // 2 ms typed, then OK clicked: OK refuses it and puts back the largest it takes.
            QPushButton* ok = nullptr;
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) ok = b;
            ASSERT_NE(ok, nullptr);
            // Widgets get the keyboard focus only in the active window. The focus is then moved by
            // hand so that the interval box loses it before the click, as it does when a user
            // presses OK.
            QApplication::setActiveWindow(d);
            d->m_pInterval->setFocus(Qt::MouseFocusReason);
            d->m_pInterval->setText(QStringLiteral("2"));
            ok->setFocus(Qt::MouseFocusReason);
            ok->click();
            stayedOpen = d->isVisible();
            // The smallest steps, 0 to 1 and 3 to 4, are 1 ms, so that is the largest interval
            // allowed. The count follows from it: 6 / 1 + 1 = 7.
            EXPECT_EQ(d->m_pInterval->text().toDouble(), 1.0);
            EXPECT_EQ(d->m_pSamples->text(), QStringLiteral("7"));
            // The corrected values are accepted at the second click. It is skipped if the first
            // one closed the dialog, and the flag then fails the test after the command returns.
            if (stayedOpen) ok->click();
        });
        commands.Action(ID_NEW_CLIPBOARD_SPARSE)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(stayedOpen);
        DropViewNotices();
        ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
        EXPECT_EQ(m_Forward->messages[0].text,
                  "The sample interval must be less than or equal to the smallest time interval between samples.\n"
                  "The largest acceptable sample interval is 1.000000.");
        auto out = OpenNativeDataFile(path);
        ASSERT_TRUE(out);
        EXPECT_NE(out->GetHistoryText().find(c.history), std::string::npos) << out->GetHistoryText();
        const auto v = ReadAllSamples(*out);
        ASSERT_EQ(v[0].size(), c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(v[0][i], c.samples[i], 1e-6f) << i;
    }
}

// The sample count the dialog works out from the last time and the interval is one its own check
// takes (at least 5): an interval of 2 ms over points up to 5 ms gives 5 samples, not round(2.5) + 1
// = 4, which every reading of the dialog's boxes would then refuse.
TEST_F(NewDataCommandsTest, NewSparseFileProposesOnlySampleCountsItTakes)
{
    QApplication::clipboard()->setText(QStringLiteral("time,a\r\n1,2\r\n3,4\r\n5,6\r\n"));
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    m_Forward->fileChoices.push_back({m_Dir.path().toStdString() + "/least.skmr-dat"});
    bool closed = false;
    OnNextModal([&closed](QWidget* w) {
        auto* d = qobject_cast<CFilePasteNewSparse*>(w);
        ASSERT_NE(d, nullptr);
        // 2 ms is exactly the smallest step between these points, so the interval itself is
        // acceptable and only the sample count is put to the test.
        d->m_pInterval->setText(QStringLiteral("2"));
        // setText does not move the focus, so the handler that works out the sample count is
        // called directly.
        d->OnKillFocusInterval();
        EXPECT_EQ(d->m_pSamples->text(), QStringLiteral("5"));
        // Collects what accept() reports, so that a refusal shows its text in the failure output.
        CMessageCatcher catcher;
        d->accept();
        closed = !d->isVisible();
        EXPECT_TRUE(catcher.texts.isEmpty()) << catcher.Last().toStdString();
        // A refused dialog would stay open and keep trigger() from returning.
        if (!closed) d->reject();
    });
    commands.Action(ID_NEW_CLIPBOARD_SPARSE)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(closed);
    DropViewNotices();
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
}

TEST_F(NewDataCommandsTest, NewFilesFromTheClipboardOpenAsDocuments)
{
    CCommandTable& commands = m_Shell.Commands();
    const std::string dir = m_Dir.path().toStdString();

    // Sparse rows: the dialog proposes round(9 / 1) + 1 = 10 samples; an interval above the smallest
    // step (1.5 ms) is lowered to it on OK.
    QApplication::clipboard()->setText(QStringLiteral("time,a\r\n0,1\r\n1.5,2\r\n9,3\r\n"));
    commands.UpdateAll();
    QAction* sparse = commands.Action(ID_NEW_CLIPBOARD_SPARSE);
    ASSERT_NE(sparse, nullptr);
    ASSERT_TRUE(sparse->isEnabled());
    m_Forward->fileChoices.push_back({dir + "/sparse.skmr-dat"});
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CFilePasteNewSparse*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_pSamples->text(), QStringLiteral("10"));
        // The focus handler is left out this time, so the value first meets a check in accept().
        d->m_pInterval->setText(QStringLiteral("2"));
        d->accept();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->m_pInterval->text().toDouble(), 1.5);
        // With the interval lowered to 1.5 ms the count is 9 / 1.5 + 1 = 7; the 0.5 ms set next
        // gives 9 / 0.5 + 1 = 19.
        EXPECT_EQ(d->m_pSamples->text(), QStringLiteral("7"));
        d->m_pInterval->setText(QStringLiteral("0.5"));
        d->OnKillFocusInterval();
        EXPECT_EQ(d->m_pSamples->text(), QStringLiteral("19"));
        d->m_pUseLabels->setChecked(true);
        d->accept();
    });
    sparse->trigger();
    QApplication::processEvents();
    DropViewNotices();
    ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
    EXPECT_NE(m_Forward->messages[0].text.find("The largest acceptable sample interval is 1.500000."), std::string::npos);
    auto out = OpenNativeDataFile(dir + "/sparse.skmr-dat");
    ASSERT_TRUE(out);
    EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 0.5);
    const auto v = ReadAllSamples(*out);
    ASSERT_EQ(v[0].size(), 19u);
    EXPECT_FLOAT_EQ(v[0][3], 2.0f);   // 1.5 ms is sample 3
    EXPECT_FLOAT_EQ(v[0][18], 3.0f);
    // The title comes from the header of the value column, because the labels box was ticked.
    EXPECT_EQ(out->GetTraceInfo(0), "a");
    EXPECT_NE(m_Forward->FindOpenDocument(dir + "/sparse.skmr-dat"), nullptr);

    // The private block: its bytes become the file; a block whose length lies is refused.
    std::vector<char> image;
    {
        // Read as raw bytes, since the block has to carry the fixture's file unchanged.
        std::ifstream in(m_Path, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Offers the private format together with plain text that could also be read as data, so the
    // test shows that the private block is preferred. The clipboard takes ownership of the mime
    // object.
    auto putBlock = [](QByteArray bytes) {
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("application/x-BrindlexForSkelmoraClipboard"), bytes);
        mime->setText(QStringLiteral("1\t2\n"));
        QApplication::clipboard()->setMimeData(mime);
    };
    // The block starts with the length of the data in four bytes, lowest byte first: a length of
    // 300 would be stored as 0x2C, 0x01, 0, 0.
    QByteArray block(4, 0);
    const auto n = std::uint32_t(image.size());
    for (int i = 0; i < 4; ++i) block[i] = char((n >> (8 * i)) & 0xFF);
    block.append(image.data(), qsizetype(image.size()));
    putBlock(block);
    m_Forward->messages.clear();
    m_Forward->fileChoices.push_back({dir + "/block.skmr-dat"});
    commands.UpdateAll();
    commands.Action(ID_NEW_CLIPBOARD_CONTIGUOUS)->trigger();
    QApplication::processEvents();
    DropViewNotices();
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    out = OpenNativeDataFile(dir + "/block.skmr-dat");
    ASSERT_TRUE(out);
    EXPECT_EQ(ReadAllSamples(*out), ReadAllSamples(*m_Doc));

    // Of the 100 bytes left, 4 are the length, which still gives the full size.
    block.truncate(100);   // says image.size() bytes, holds 96
    putBlock(block);
    commands.Action(ID_NEW_CLIPBOARD_CONTIGUOUS)->trigger();
    QApplication::processEvents();
    DropViewNotices();
    ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
    EXPECT_NE(m_Forward->messages[0].text.find("only 96 bytes follow"), std::string::npos) << Messages();
}

TEST_F(NewDataCommandsTest, UserDefinedNewFileFromTheFileMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    const std::string path = m_Dir.path().toStdString() + "/user.skmr-dat";
    // The callback below has to accept the dialog itself, as nothing else closes it; the path is
    // the answer to the question for a file name.
    m_Forward->fileChoices.push_back({path});
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CNewFileUser*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_pSamples->text(), QStringLiteral("1001"));
        d->m_pEquation->setText(QStringLiteral("2*"));   // does not parse: stays open
        d->accept();
        EXPECT_TRUE(d->isVisible());
        d->m_pEquation->setText(QStringLiteral("2*t"));
        d->m_pSamples->setText(QStringLiteral("20"));
        d->m_pInterval->setText(QStringLiteral("0.25"));
        d->accept();
    });
    commands.UpdateAll();
    commands.Action(ID_NEW_USER_DEFINED)->trigger();
    QApplication::processEvents();
    DropViewNotices();
    // The one message is the complaint about the equation that does not parse.
    EXPECT_EQ(m_Forward->messages.size(), 1u) << Messages();
    auto out = OpenNativeDataFile(path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    ASSERT_EQ(v[0].size(), 20u);
    // Sample 3 lies at 3 * 0.25 = 0.75 ms, and 2 * 0.75 = 1.5.
    EXPECT_FLOAT_EQ(v[0][3], 1.5f);
    EXPECT_NE(m_Forward->FindOpenDocument(path), nullptr);
}

TEST_F(NewDataCommandsTest, NewFileFromTheAverageOfTwoOpenFiles)
{
    // Each trace is constant at 10 times its index, so trace 2 holds 10 throughout.
    CMemDoc second(3, 2000, 0.1, [](int t, int) { return float(10 * t); });
    const std::string dir = m_Dir.path().toStdString();
    WriteNativeCopy(second, dir + "/second.skmr-dat");
    ASSERT_NE(m_Shell.OpenDocumentFile(dir + "/second.skmr-dat"), nullptr);
    QApplication::processEvents();
    m_Forward->fileChoices.push_back({dir + "/mean.skmr-dat"});
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CFileNewAvg*>(w);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->m_pFiles->count(), 2);
        d->m_pFiles->item(0)->setSelected(true);
        d->accept();   // one file: refused, the dialog stays
        EXPECT_TRUE(d->isVisible());
        // Added to the selection of the first item, which the refusal has left in place.
        d->m_pFiles->item(1)->setSelected(true);
        d->m_pTraces->setText(QStringLiteral("2"));
        d->accept();
    });
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    commands.Action(ID_NEW_FROM_AVERAGE)->trigger();
    QApplication::processEvents();
    DropViewNotices();
    ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
    EXPECT_EQ(m_Forward->messages[0].text, "You need to select at least 2 files to average.");
    auto out = OpenNativeDataFile(dir + "/mean.skmr-dat");
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 1);
    const auto v = ReadAllSamples(*out);
    // Only trace 2 was listed, so the result has a single trace. Sample 7 is the mean of 107 and
    // 10, which is 58.5, and the last sample the mean of 199 and 10, which is 104.5.
    EXPECT_FLOAT_EQ(v[0][7], (107.0f + 10.0f) / 2.0f);
    EXPECT_FLOAT_EQ(v[0][1999], (199.0f + 10.0f) / 2.0f);
}

TEST_F(NewDataCommandsTest, InterpolateTimeSeriesWindowReadsPointsAndInterpolates)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    commands.Action(ID_EXT_INTERPOLATE)->trigger();
    QApplication::processEvents();
    // This window is not modal: trigger() returns with it open, and it is fetched from the command
    // host that owns it.
    auto* window = qobject_cast<CInterpolateGen*>(commands.Host().OwnedWindow(kInterpolateGen));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // A header row is skipped quietly; commas separate.
    QApplication::clipboard()->setText(QStringLiteral("time,value\n0,0\n1,2\n2,0\n3,2\n"));
    window->OnPaste();
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    EXPECT_EQ(window->m_pNumPoints->text(), QStringLiteral("4"));
    EXPECT_EQ(window->m_pSource->text(), QStringLiteral("from clipboard"));
    window->m_pX->setText(QStringLiteral("1.5"));
    window->OnKillFocusX();
    // Halfway along the straight line from (1, 2) to (2, 0).
    EXPECT_DOUBLE_EQ(window->m_pY->text().toDouble(), 1.0);
    window->m_pX->setText(QStringLiteral("4"));   // the last segment extended
    window->OnKillFocusX();
    // The last segment rises by 2 per unit of time, so one unit past (3, 2) the line reaches 4.
    EXPECT_DOUBLE_EQ(window->m_pY->text().toDouble(), 4.0);
    // PCHIP before the first point: the first value plus the distance times the end slope.
    window->m_pX->setText(QStringLiteral("-1"));
    window->OnKillFocusX();
    window->m_pMethods[5]->click();
    // The value at time 0 is 0, so a value a tiny step later divided by that step gives the slope
    // there without needing the spline's own formula.
    const double slope = window->GetValueAt(1e-7) / 1e-7;   // at the first point, value 0
    EXPECT_NEAR(window->GetValueAt(-1.0), -slope, 1e-4);
    EXPECT_NEAR(window->GetValueAt(-2.0), -2.0 * slope, 1e-4);
    EXPECT_EQ(window->m_pGraph->GetNumSeries(), 2);

    // Three points are one too few, time 1 appears twice, and the last text has no numbers at all.
    // After each refusal the graph must be empty, so no curve from the earlier points stays
    // behind.
    struct SCase {
        const char* text;
        const char* message;
    } cases[] = {{"0,0\n1,2\n2,0\n", "Please enter at least 4 fixed points."},
                 {"0,0\n1,2\n1,0\n2,1\n", "Fixed points must be in strictly increasing time order."},
                 {"a\nb\n", "No valid data in Fixed points list."}};
    for (const SCase& c : cases) {
        QApplication::clipboard()->setText(QString::fromLatin1(c.text));
        window->OnPaste();
        EXPECT_EQ(m_Forward->LastMessage(), c.message);
        EXPECT_EQ(window->m_pGraph->GetNumSeries(), 0);
    }
    window->close();
    QApplication::processEvents();

    // Modal use by the sparse paste: points from 0 to 1,000 ms at 0.5 ms give 2,000 graph points.
    CInterpolateGen modal;
    // SetData counts the methods from 1, so 6 checks button 5, while GetMethod counts from 0 and
    // returns 1 for button 1. Pasting is disabled because the points are supplied by the caller.
    modal.SetData("0\t1\n250\t3\n500\t2\n1000\t5\n", 0.5, 6, 0);
    modal.show();
    QApplication::processEvents();
    EXPECT_EQ(modal.m_pNumGraphPoints->text(), QStringLiteral("2000"));
    EXPECT_TRUE(modal.m_pMethods[5]->isChecked());
    EXPECT_FALSE(modal.m_pPaste->isEnabled());
    modal.m_pMethods[1]->click();
    modal.m_pExtrapolate->click();
    modal.accept();
    EXPECT_EQ(modal.GetMethod(), 1);
    EXPECT_EQ(modal.GetExtrapolate(), 1);
}

TEST_F(NewDataCommandsTest, InterpolateTimeSeriesWindowCopiesZoomsAndTracksTheMouse)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    EXPECT_EQ(commands.Action(ID_EXT_INTERPOLATE)->statusTip(),
              QStringLiteral("Interpolate time series sampled at irregular intervals: various methods"));
    commands.Action(ID_EXT_INTERPOLATE)->trigger();
    QApplication::processEvents();
    auto* window = qobject_cast<CInterpolateGen*>(commands.Host().OwnedWindow(kInterpolateGen));
    ASSERT_NE(window, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("0,0\n1,2\n2,0\n3,2\n"));
    window->OnPaste();
    ASSERT_EQ(window->m_Times.size(), 4u);

    // The curve is drawn in the line colour, red until another is chosen.
    auto* colour = window->findChild<CClrButton*>();
    ASSERT_NE(colour, nullptr);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(colour->GetColour(), COLORREF(0x0000FF));

    // Copy > Copy text puts the graph's data on the clipboard.
    auto* copy = window->findChild<CGraphCopyButton*>();
    ASSERT_NE(copy, nullptr);
    // Emptied first, so that text found afterwards can only have come from the copy button.
    QApplication::clipboard()->clear();
    copy->Action(ID_GRAPH_COPY_TEXT)->trigger();
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());

    // |<>| shows the fixed times again with a twentieth of their span on each side.
    QPushButton* reset = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("|<>|")) reset = b;
    ASSERT_NE(reset, nullptr);
    window->m_pGraph->SetXMin(1.0);
    window->m_pGraph->SetXMax(2.0);
    reset->click();
    // The points span 0 to 3, and a twentieth of that is 0.15 on each side.
    EXPECT_DOUBLE_EQ(window->m_pGraph->GetXMin(), -0.15);
    EXPECT_DOUBLE_EQ(window->m_pGraph->GetXMax(), 3.15);

    // The mouse position over the graph in data units, three decimals; emptied when it leaves.
    auto* mouseX = window->findChild<QLineEdit*>(QStringLiteral("mouseX"));
    auto* mouseY = window->findChild<QLineEdit*>(QStringLiteral("mouseY"));
    ASSERT_NE(mouseX, nullptr);
    ASSERT_NE(mouseY, nullptr);
    const CRect plot = window->m_pGraph->GetPlotRect();
    const CPoint centre((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    const auto [x, y] = window->m_pGraph->ClientToData(centre);
    // The signal is emitted directly, so the check does not depend on where the real mouse pointer
    // is.
    emit window->m_pGraph->GraphMousePos(window->m_pGraph, centre);
    EXPECT_EQ(mouseX->text(), QString::number(x, 'f', 3));
    EXPECT_EQ(mouseY->text(), QString::number(y, 'f', 3));
    emit window->m_pGraph->GraphMouseLeave(window->m_pGraph);
    EXPECT_TRUE(mouseX->text().isEmpty());

    // A dropped file: only text or CSV files are read.
    const QString dir = m_Dir.path();
    {
        // Each stream is a temporary that is destroyed at the end of its statement, so both files
        // are written and closed before they are dropped.
        std::ofstream(dir.toStdString() + "/points.csv") << "t,v\n0,1\n1,3\n2,2\n4,5\n";
        std::ofstream(dir.toStdString() + "/points.dat") << "0,1\n";
    }
    // Refused for its extension, although its content is a valid pair of numbers.
    EXPECT_FALSE(window->DropFile(dir + "/points.dat"));
    EXPECT_EQ(m_Forward->LastMessage(), "You can only drop a text file (.txt) or CSV (*.csv) onto this dialog.");
    EXPECT_TRUE(window->DropFile(dir + "/points.csv"));
    EXPECT_EQ(window->m_pSource->text(), QStringLiteral("points.csv"));
    // The header row is left out, which leaves four points, the last with the value 5.
    ASSERT_EQ(window->m_Values.size(), 4u);
    EXPECT_EQ(window->m_Values[3], 5.0);
    window->close();
    QApplication::processEvents();

    // Modal use: leaving the read-only points box keeps the source, its text being unchanged.
    CInterpolateGen modal;
    modal.SetData("t\tv\r\n0\t1\r\n1\t3\r\n2\t2\r\n4\t5\r\n", 1.0, 1, 0);
    modal.show();
    QApplication::processEvents();
    EXPECT_EQ(modal.m_pSource->text(), QStringLiteral("internal source"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(modal.m_pPoints, &out);
    EXPECT_EQ(modal.m_pSource->text(), QStringLiteral("internal source"));
    modal.reject();
}

TEST_F(NewDataCommandsTest, InterpolateTimeSeriesWindowGrowsButNeverShrinksBelowItsOpeningSize)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    commands.Action(ID_EXT_INTERPOLATE)->trigger();
    QApplication::processEvents();
    auto* window = qobject_cast<CInterpolateGen*>(commands.Host().OwnedWindow(kInterpolateGen));
    ASSERT_NE(window, nullptr);
    // Taken once the window has been shown and its events handled, since this size is the lower
    // limit for the resizes that follow.
    const QSize opening = window->size();
    EXPECT_TRUE(window->isSizeGripEnabled());
    window->resize(opening - QSize(100, 100));
    QApplication::processEvents();
    // Both dimensions were asked to shrink by 100 and both must be held at the opening size.
    EXPECT_EQ(window->size(), opening);
    window->resize(opening + QSize(200, 100));
    QApplication::processEvents();
    EXPECT_EQ(window->size(), opening + QSize(200, 100));
    window->close();
    QApplication::processEvents();
}
