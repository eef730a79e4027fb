// Writing native data files: a document written and read back, File > Save of a file in place and of
// an older file whole, the windowed tail, gains, added traces and the copy a transform writes.
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GeneratedDoc.h"
#include "NativeTestUtil.h"
#include "doc/Annotation.h"
#include "doc/DataDocSaveAs.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "platform/Document.h"
#include "platform/GdiTypes.h"
#include "platform/UiRequests.h"
#include "support/HeldDisk.h"
#include "support/ScriptedHost.h"

namespace {

// The tests use this as a sample count with a little added (B + 10, B + 99, B + 700), so that a
// run of samples is longer than one cache block and reading or writing it has to go past the
// block's end.
constexpr int B = kCacheBlockSize;

// Settings of every kind on a document with gaps.
void Decorate(CDataDoc& doc)
{
    doc.SetFileComment("a comment");
    doc.SetHistoryText("line 1\r\nline 2\r\n");
    doc.SetMatrixLayout(2, 2, 1, 1, 1, {2, -1, 0, 1});
    CViewDisplaySettings& d = doc.ViewDisplay();
    d.m_StartTime = 12.5;
    d.m_EndTime = 99.0;
    d.m_bShowEvents = 0;
    d.m_bShowEventLabels = 0;
    d.m_bShowTraceIDs = 0;
    d.m_bShowSlider = 0;
    d.m_ScrollPercent = 45;
    d.m_DataAreaFraction = 0.25f;
    d.m_TimeUnits = 2;
    d.m_TimebaseMetric = 1;
    doc.SetReserved(31);
    doc.SetAxisScaleFigures(6);
    doc.SetClipWithAxesGap(0);
    doc.SetDotSize(3);
    doc.SetShowGaps(0);
    // Fills the whole table of kMaxTraces slots, although the documents passed in have two or
    // three traces. The values depend on the index, so a setting stored under the wrong trace
    // shows up. Trace 2, for example, gets flag 0, maximum 7, minimum -9, number 3, line mode 0,
    // no clipping and line width 3. The trace number is the index plus one, and the last slot
    // wraps round to 0.
    for (int t = 0; t < kMaxTraces; ++t) {
        doc.SetTraceFlag(t, t % 3 == 0);
        doc.SetTraceMax(t, 5.0 + t);
        doc.SetTraceMin(t, -7.0 - t);
        doc.SetTraceNumber(t, (t + 1) % kMaxTraces);
        doc.SetTraceInfo(t, "label " + std::to_string(t));
        doc.SetTraceText(t, "info " + std::to_string(t));
        doc.SetTraceName(t, "axis " + std::to_string(t));
        doc.SetTraceColour(t, RGB(t, 255 - t, 7));
        doc.SetTraceLineMode(t, t % 2);
        doc.SetTraceClip(t, t % 4 == 1);
        doc.SetTraceLineWidth(t, 1 + t % 4);
    }
    // The markers are added out of time order (3.5, then 1.25), and the second label holds a
    // character outside ASCII, so its encoding has to survive writing and reading too.
    doc.AddMarker(new CMarker(3.5, "first"));
    doc.AddMarker(new CMarker(1.25, "second é"));
    doc.SetMarkersLocked(true);
    // Trace 127 lies beyond the traces that have samples in these documents. Its annotation must
    // still be kept, which both the comparison below and the transform test check.
    for (int t : {0, 2, 127}) {
        auto* a = new CAnnotation(96);
        a->m_Time = 4.0 + t;
        a->m_Label = "note " + std::to_string(t);
        a->m_Value = -1.5f;
        a->m_Colour = RGB(9, 8, 7);
        doc.AddTraceAnnotation(t, a);
    }
    doc.SetAnnotationsLocked(true);
    // Which of these channels count depends on EventChannelNumber. With 999 channel 998 is in use;
    // with 26, as in the transform test, it is hidden and its events are not copied.
    for (int c : {0, 5, 998}) {
        CEventChan* chan = doc.GetEventChan(c);
        chan->SetName("chan " + std::to_string(c));
        chan->SetDescription("desc");
        chan->SetColour(RGB(c % 256, 1, 2));
        chan->SetParentTrace(c == 5 ? 2 : -1);
        chan->SetDisplayPos(0.375);
        // Events are 50 samples long and 1000 apart. For c = 5 and k = 3 that gives 3005 to 3055,
        // value 1.5 and label "lab3". Labels are set where k is a multiple of 3 and are empty
        // otherwise, so both kinds are stored. The later positions lie past the end of a short
        // document such as the 1510 samples of the transform test, where the events are still
        // expected.
        for (int k = 0; k < 20; ++k) {
            auto ev = std::make_unique<CEventSK>(k * 1000 + c, k * 1000 + c + 50, float(k) * 0.5f, k % 2, RGB(k, 0, 0));
            ev->SetLabel(k % 3 ? "" : "lab" + std::to_string(k));
            chan->AddEvent(std::move(ev));
        }
    }
    // The font is copied out of a temporary annotation, which is gone after this statement.
    LOGFONTW font = CAnnotation(120).m_Font;
    doc.SetHorzScaleBar(std::make_unique<cHorzScaleBar>(1, 20.0f, 0.1f, 0.9f, 3, font, RGB(1, 2, 3)));
    doc.AddVertScaleBar(std::make_unique<cVertScaleBar>(0, 2.5f, 1, 0.2f, 0.3f, 2, font, RGB(4, 5, 6), "mV"));
    doc.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 7.5f, 2, 0.4f, 0.5f, 1, font, 0, "pA"));
    // The last argument puts this bar in the second set of scale bars, which the getters reach
    // with scope = true. The two sets have separate counts: the transform copy keeps the two bars
    // above and not this one.
    doc.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 1.0f, 0, 0.6f, 0.7f, 4, font, 0, ""), true);
}

// Compares two event channels; c serves only to label a failure. The event counts are asserted
// before the loop, since a shorter list in b would otherwise be indexed past its end. A failed
// assertion leaves this helper but not its caller, so the remaining channels are still compared.
void ExpectSameChannel(const CEventChan& a, const CEventChan& b, int c)
{
    EXPECT_EQ(a.GetName(), b.GetName()) << c;
    EXPECT_EQ(a.GetDescription(), b.GetDescription()) << c;
    EXPECT_EQ(a.GetColour(), b.GetColour()) << c;
    EXPECT_EQ(a.GetParentTrace(), b.GetParentTrace()) << c;
    EXPECT_EQ(a.GetDisplayPos(), b.GetDisplayPos()) << c;
    EXPECT_EQ(a.GetLockedFlag(), b.GetLockedFlag()) << c;
    ASSERT_EQ(a.GetNumEvents(), b.GetNumEvents()) << c;
    for (int i = 0; i < a.GetNumEvents(); ++i)
        EXPECT_EQ(*a.GetEvent(i), *b.GetEvent(i)) << c << ":" << i;
}

// Everything a native file stores except samples.
void ExpectSameStoredSettings(const CDataDoc& a, const CDataDoc& b)
{
    EXPECT_EQ(a.GetFileComment(), b.GetFileComment());
    EXPECT_EQ(a.GetHistoryText(), b.GetHistoryText());
    EXPECT_EQ(a.GetMatrixCells(), b.GetMatrixCells());
    EXPECT_EQ(a.GetMatrixRows(), b.GetMatrixRows());
    EXPECT_EQ(a.GetMatrixBlankCorners(), b.GetMatrixBlankCorners());
    // These are copies, so the view size can be made equal before the structures are compared as a
    // whole. A difference in m_ViewWidth or m_ViewHeight therefore does not count, while the other
    // members that the comparison covers do.
    CViewDisplaySettings da = a.GetViewDisplay(), db = b.GetViewDisplay();
    da.m_ViewWidth = db.m_ViewWidth;
    da.m_ViewHeight = db.m_ViewHeight;
    EXPECT_EQ(da, db);
    EXPECT_EQ(a.GetReserved(), b.GetReserved());
    EXPECT_EQ(a.GetAxisScaleFigures(), b.GetAxisScaleFigures());
    EXPECT_EQ(a.GetClipWithAxesGap(), b.GetClipWithAxesGap());
    EXPECT_EQ(a.GetDotSize(), b.GetDotSize());
    EXPECT_EQ(a.GetShowGaps(), b.GetShowGaps());
    EXPECT_EQ(a.IsEpisodic(), b.IsEpisodic());
    // Goes over the traces that a has; values Decorate put into higher slots are not compared
    // here. The annotation loop further down does cover the full kMaxTraces.
    for (int t = 0; t < a.GetNumTraces(); ++t) {
        EXPECT_EQ(a.GetTraceFlag(t), b.GetTraceFlag(t)) << t;
        EXPECT_EQ(a.GetTraceMax(t), b.GetTraceMax(t)) << t;
        EXPECT_EQ(a.GetTraceMin(t), b.GetTraceMin(t)) << t;
        EXPECT_EQ(a.GetTraceNumber(t), b.GetTraceNumber(t)) << t;
        EXPECT_EQ(a.GetTraceInfo(t), b.GetTraceInfo(t)) << t;
        EXPECT_EQ(a.GetTraceText(t), b.GetTraceText(t)) << t;
        EXPECT_EQ(a.GetTraceName(t), b.GetTraceName(t)) << t;
        EXPECT_EQ(a.GetTraceColour(t), b.GetTraceColour(t)) << t;
        EXPECT_EQ(a.GetTraceLineMode(t), b.GetTraceLineMode(t)) << t;
        EXPECT_EQ(a.GetTraceClip(t), b.GetTraceClip(t)) << t;
        EXPECT_EQ(a.GetTraceLineWidth(t), b.GetTraceLineWidth(t)) << t;
    }
    // Asserted rather than expected, because the loop indexes both documents with a's count.
    ASSERT_EQ(a.GetNumMarkers(), b.GetNumMarkers());
    for (int i = 0; i < a.GetNumMarkers(); ++i) {
        EXPECT_EQ(a.GetMarker(i)->m_Time, b.GetMarker(i)->m_Time);
        EXPECT_EQ(a.GetMarker(i)->m_Label, b.GetMarker(i)->m_Label);
    }
    EXPECT_EQ(a.AreMarkersLocked(), b.AreMarkersLocked());
    EXPECT_EQ(a.AreAnnotationsLocked(), b.AreAnnotationsLocked());
    for (int t = 0; t < kMaxTraces; ++t) {
        ASSERT_EQ(a.GetNumTraceAnnotations(t), b.GetNumTraceAnnotations(t)) << t;
        for (int i = 0; i < a.GetNumTraceAnnotations(t); ++i) {
            const CAnnotation *x = a.GetTraceAnnotation(t, i), *y = b.GetTraceAnnotation(t, i);
            EXPECT_EQ(x->m_Time, y->m_Time);
            EXPECT_EQ(x->m_Label, y->m_Label);
            EXPECT_EQ(x->m_Value, y->m_Value);
            EXPECT_EQ(x->m_Colour, y->m_Colour);
            EXPECT_EQ(x->m_Font, y->m_Font);
        }
    }
    // Includes the channels that Decorate left alone, so an event or name that lands in the wrong
    // channel is noticed there as well.
    for (int c = 0; c < kMaxEventChans; ++c)
        ExpectSameChannel(*a.GetEventChan(c), *b.GetEventChan(c), c);
    for (bool scope : {false, true}) {
        const cHorzScaleBar *h1 = a.GetHorzScaleBar(scope), *h2 = b.GetHorzScaleBar(scope);
        // Both bars missing counts as equal. One missing ends the helper here, before a null
        // pointer could be used; after this check h1 being set means that h2 is set too.
        ASSERT_EQ(h1 == nullptr, h2 == nullptr);
        if (h1) {
            EXPECT_EQ(h1->m_Duration, h2->m_Duration);
            EXPECT_EQ(h1->m_XFraction, h2->m_XFraction);
            EXPECT_EQ(h1->m_YFraction, h2->m_YFraction);
            EXPECT_EQ(h1->m_Thickness, h2->m_Thickness);
            EXPECT_EQ(h1->m_ShowValue, h2->m_ShowValue);
            EXPECT_EQ(h1->m_Colour, h2->m_Colour);
            EXPECT_EQ(h1->m_Font, h2->m_Font);
        }
        ASSERT_EQ(a.GetNumVertScaleBars(scope), b.GetNumVertScaleBars(scope));
        for (int i = 0; i < a.GetNumVertScaleBars(scope); ++i) {
            const cVertScaleBar *v1 = a.GetVertScaleBar(i, scope), *v2 = b.GetVertScaleBar(i, scope);
            EXPECT_EQ(v1->m_Amplitude, v2->m_Amplitude);
            EXPECT_EQ(v1->m_Trace, v2->m_Trace);
            EXPECT_EQ(v1->m_XFraction, v2->m_XFraction);
            EXPECT_EQ(v1->m_YFraction, v2->m_YFraction);
            EXPECT_EQ(v1->m_Thickness, v2->m_Thickness);
            EXPECT_EQ(v1->m_ShowValue, v2->m_ShowValue);
            EXPECT_EQ(v1->m_Colour, v2->m_Colour);
            EXPECT_EQ(v1->m_Font, v2->m_Font);
            EXPECT_EQ(v1->m_Units, v2->m_Units);
        }
    }
}

// Every sample and validity flag of doc equals the generated source.
void ExpectSameSamples(CGeneratedDoc& source, CDataDoc& doc)
{
    // The shape is asserted first, because the loops take their bounds from doc and ask source for
    // the same positions.
    ASSERT_EQ(doc.GetNumTraces(), source.GetNumTraces());
    ASSERT_EQ(doc.GetNumSamples(0), source.GetNumSamples(0));
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        EXPECT_EQ(doc.GetTraceSegments(t), source.GetTraceSegments(t));
        // GetSampleValid takes no position: each call gives the trace's next sample. The position
        // therefore has to go back to 0 before each trace, and there must be exactly one read per
        // step of p.
        doc.SetReadPosition(0);
        for (int p = 0; p < doc.GetNumSamples(0); ++p) {
            bool valid = false;
            const float v = doc.GetSampleValid(t, &valid);
            // Asserted, so that the first wrong sample ends the comparison instead of reporting
            // thousands of later ones. The trace and position are in the message.
            ASSERT_EQ(v, source.Expected(t, p)) << t << "," << p;
            ASSERT_EQ(valid, source.ExpectedValid(t, p)) << t << "," << p;
        }
    }
}

std::string Bytes(const std::string& path) { return TempDir::ReadAll(path); }

}  // namespace

TEST(NativeFileWrite, WriteThenReadKeepsSamplesGapsEventsAddInsScaleBarsAndSettings)
{
    CGlobalsGuard globals;
    // Channel 998 is the highest one that Decorate fills, so a count of 999 is the smallest that
    // includes it.
    EventChannelNumber = 999;
    CScriptedHost host;
    TempDir dir;
    CGeneratedDoc source(3, {B + 10, 200, 30000, 3, 5000});
    Decorate(source);
    // Episodes: channel a marks them and is locked while the data are episodic.
    source.GetEventChan(0)->GetEvent(0)->SetStart(0);
    source.SetEpisodic(1);
    const std::string path = dir.File("round.skmr-dat");
    WriteNativeFile(source, path);

    CFloatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.LastMessage();
    // 48 is the version that written files carry. It is also the first 16-bit value of the header
    // built by hand in the added traces test.
    EXPECT_EQ(doc.GetFileVersion(), 48);
    EXPECT_EQ(doc.GetSampleInterval(), source.GetSampleInterval());
    EXPECT_TRUE(doc.HasGaps());
    ExpectSameSamples(source, doc);
    ExpectSameStoredSettings(source, doc);
    EXPECT_TRUE(doc.GetEventChan(0)->GetLockedFlag());
    EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
}

TEST(NativeFileSave, InPlaceSaveOfVersion30KeepsSamplesByteForByteAndStampsTheCurrentVersion)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CNativeFixture fx;
    fx.version = 30;
    fx.samples = 50000;
    fx.traces = 3;
    const std::string path = dir.File("v30.skmr-dat");
    const std::vector<std::uint8_t> original = fx.Build();
    WriteBytes(path, original);

    auto doc = std::make_unique<CFloatDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    // Taken before the save, as the boundary between the header and samples, which a save in place
    // must leave alone, and the tail, which it replaces.
    const std::uint64_t tail = doc->GetTailPos();
    doc->SetFileComment("changed");
    doc->AddMarker(new CMarker(77.0, "new"));
    doc->SetTraceLineWidth(1, 4);
    ASSERT_TRUE(doc->OnFileSave()) << host.LastMessage();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetFileVersion(), 30);   // in memory: later saves go on rewriting in place

    // The checks below work on the raw bytes. The text looked for in the tail has 13 characters of
    // two bytes each, hence the length 26, and starts 4 bytes after the tail's beginning.
    const std::string saved = Bytes(path);
    ASSERT_GE(saved.size(), tail);
    EXPECT_EQ(std::uint8_t(saved[0]), 48);
    // Bytes 0 and 1 hold the version, which the save changes from 30 to 48, so they are left out.
    // From byte 2 up to the tail the file must equal the original.
    EXPECT_EQ(saved.substr(2, std::size_t(tail) - 2),
              std::string(original.begin() + 2, original.begin() + std::ptrdiff_t(tail)));
    // The new tail starts where the old one did.
    EXPECT_EQ(saved.substr(std::size_t(tail) + 4, 26), std::string("s\0t\0a\0r\0t\0 \0F\0l\0t\0T\0a\0i\0l\0", 26));
    // Whatever the save put beside the file while it worked must be gone again.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"v30.skmr-dat"});

    // Saved twice: still in place, still the same samples.
    doc->SetFileComment("changed again");
    // The document still reports version 30 although the file now says 48. This second save shows
    // that it can go on writing to the file it has already stamped.
    ASSERT_TRUE(doc->OnFileSave());
    doc.reset();

    CFloatDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path));
    EXPECT_EQ(back.GetFileVersion(), 48);
    EXPECT_EQ(back.GetFileComment(), "changed again");
    // One marker comes from the fixture and one was added above.
    EXPECT_EQ(back.GetNumMarkers(), 2);
    EXPECT_EQ(back.GetTraceLineWidth(1), 4);
    // The file has traces 0 to 2, so index 3 shows that names of unused slots are kept as well.
    EXPECT_EQ(back.GetTraceName(3), "N3");
    back.SetReadPosition(0);
    for (int i = 0; i < fx.samples; ++i)
        ASSERT_EQ(back.GetSample(2), CNativeFixture::FixtureValue(2, i));
}

TEST(NativeFileSave, SaveOfAnOlderFileRewritesItWholeInTheCurrentLayout)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CNativeFixture fx;
    fx.version = 20;
    fx.samples = B + 700;
    const std::string path = dir.File("v20.flt");
    const std::vector<std::uint8_t> original = fx.Build();
    WriteBytes(path, original);
    {
        // The block ends the document's life before the folder is listed and the file is opened
        // again.
        CFloatDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        doc.SetFileComment("rewritten");
        ASSERT_TRUE(doc.OnFileSave()) << host.LastMessage();
        // A path here shows that the save wrote a whole new file rather than only a new tail.
        EXPECT_FALSE(doc.GetRewritePath().empty());
        EXPECT_FALSE(doc.IsModified());
    }
    // Without a program around it the shell has put the new file in place at once.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"v20.flt"});
    CFloatDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path));
    EXPECT_EQ(back.GetFileVersion(), 48);
    EXPECT_EQ(back.GetFileComment(), "rewritten");
    // These values were not touched in this test. They come from the version 20 fixture and must
    // survive the change of layout.
    EXPECT_EQ(back.GetDisplayEndTime(), 200.0);
    EXPECT_EQ(back.GetNumMarkers(), 1);
    ASSERT_EQ(back.GetNumEvents(0), 1);
    EXPECT_EQ(back.GetEventStart(0, 0), 4);
    for (int t = 0; t < 2; ++t) {
        back.SetReadPosition(0);
        for (int i = 0; i < fx.samples; ++i)
            ASSERT_EQ(back.GetSample(t), CNativeFixture::FixtureValue(t, i));
    }
}

// File permissions do not bind the super-user (CI runs as root): there the save is tried in a child
// process that has become an unprivileged user.
TEST(NativeFileSave, AReadOnlyFileIsNotSaved)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CNativeFixture fx;
    const std::string path = dir.File("ro.skmr-dat");
    const std::vector<std::uint8_t> original = fx.Build();
    WriteBytes(path, original);
    ::chmod(path.c_str(), 0444);
    // 0 when the save was refused as it should be; else which step went wrong.
    const auto trySave = [&]() -> int {
        // Gives a number instead of using test assertions, because it may run in a forked child,
        // whose recorded failures would not reach the parent; an exit status does.
        CFloatDoc doc;
        if (!doc.OnOpenDocument(path)) return 1;
        // Gives the document a change to lose: after the refused save the flag must still be set.
        doc.SetModifiedFlag(true);
        if (doc.OnFileSave()) return 2;
        if (host.LastMessage() != "This file has the ReadOnly property set. Use Save As to save to a new file.") return 3;
        if (!doc.IsModified()) return 4;
        return 0;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(trySave(), 0) << host.LastMessage();
    } else {
        ::chmod(dir.Path().c_str(), 0755);
        // Lies outside the 0 to 4 that trySave returns, so the parent can tell a skipped attempt
        // from a failed one. The folder was opened to others just before, since the unprivileged
        // child has to reach the file in it.
        constexpr int kCannotDropRoot = 77;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group must be changed first: once the user id is no longer root, the process has
            // no right to change its group. The child leaves through _exit, which runs no
            // destructors or exit handlers, so it neither removes the parent's temporary folder
            // nor goes on with other tests.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0) ::_exit(kCannotDropRoot);
            ::_exit(trySave());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child process died";
        if (WEXITSTATUS(status) == kCannotDropRoot)
            GTEST_SKIP() << "running as root without the right to become an unprivileged user: a read-only file "
                            "cannot be made here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not opened, 2: saved, 3: other message, 4: changes dropped";
    }
    // Holds for both branches: a refused save must not have changed a byte.
    EXPECT_EQ(Bytes(path), std::string(original.begin(), original.end()));
}

// The file may be written but its folder not: a save in place, which keeps its journal beside the
// file, is refused before anything is written, and its message points to Save As in another folder.
TEST(NativeFileSave, AnInPlaceSaveInAFolderThatCannotBeWrittenIsRefused)
{
    CGlobalsGuard globals;
    TempDir dir;
    CNativeFixture fx;
    const std::string path = dir.File("in.skmr-dat");
    const std::vector<std::uint8_t> original = fx.Build();
    WriteBytes(path, original);
    ::chmod(path.c_str(), 0666);
    ::chmod(dir.Path().c_str(), 0555);
    // The file itself is writable by everyone and the folder by no one, so a refusal can only be
    // due to the folder. The file had to be written before the folder was closed.
    constexpr int kCannotDropRoot = 77;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {   // 0: refused as it should be; else which step went wrong
        // The child is forked whoever runs the test, but it changes user only when it is root; for
        // other users the folder's mode already binds.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0))
            ::_exit(kCannotDropRoot);
        // Created in the child, so the message has to be checked here: the parent has no copy of
        // it and sees only the exit status.
        CScriptedHost host;
        CFloatDoc doc;
        if (!doc.OnOpenDocument(path)) ::_exit(1);
        doc.SetFileComment("changed");
        if (doc.OnFileSave()) ::_exit(2);
        if (host.LastMessage().find("use File > Save As to save them to a new file in a folder you can write") ==
            std::string::npos)
            ::_exit(3);
        if (!doc.IsModified()) ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(dir.Path().c_str(), 0755);
    // The folder's write permission was given back before this assertion, which may leave the
    // test, because files can only be removed from a writable folder.
    ASSERT_TRUE(WIFEXITED(status)) << "the child process died";
    if (WEXITSTATUS(status) == kCannotDropRoot)
        GTEST_SKIP() << "running as root without the right to become an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not opened, 2: saved, 3: other message, 4: changes dropped";
    // Compared inside EXPECT_TRUE, so a failure does not print the whole binary file twice.
    EXPECT_TRUE(Bytes(path) == std::string(original.begin(), original.end()));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.skmr-dat"});
}

TEST(NativeFileWrite, WindowedTailShiftsAndClipsMarkersAndEvents)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CGeneratedDoc source(1, {5000}, 0.5);
    // With 0.5 ms per sample these lie at 500, 1000.5 and 750 ms, and the window of samples 1000
    // to 2000 starts at 500 ms. The first becomes 0, the last becomes 250, and the one a single
    // sample past the end is dropped.
    source.AddMarker(new CMarker(1000 * 0.5, "at start"));
    source.AddMarker(new CMarker(2001 * 0.5, "after end"));
    source.AddMarker(new CMarker(1500 * 0.5, "inside"));
    CEventChan* chan = source.GetEventChan(3);
    // Against the window 1000 to 2000, the pairs 100-200 and 2100-2200 lie outside and are
    // dropped. So is 2000-2000, which means that an event starting at the window's end is no
    // longer inside. The others are clipped and shifted by 1000: 500-2500 becomes 0-1000, 900-1100
    // becomes 0-100 and 1900-2500 becomes 900-1000.
    for (auto [s, e] : {std::pair{100, 200}, {500, 2500}, {900, 1100}, {1900, 2500}, {2000, 2000}, {2100, 2200}})
        chan->AddEvent(std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
    const std::string path = dir.File("window.skmr-dat");
    {
        // Header, samples and tail must follow in this order. The archive is closed before the
        // commit, because closing it hands its buffered bytes to the file. Only the tail is
        // limited to the window; the samples are written in full.
        CAtomicFile file(path);
        CArchive ar(file, CArchive::store);
        source.WriteFloatHeader(ar);
        source.WriteAllTraceSamples(ar);
        source.WriteFloatTail(ar, "window", 1000, 2000);
        ar.Close();
        file.Commit();
    }
    CFloatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetFileComment(), "window");
    ASSERT_EQ(doc.GetNumMarkers(), 2);
    EXPECT_EQ(doc.GetMarker(0)->m_Time, 0.0);
    EXPECT_EQ(doc.GetMarker(1)->m_Time, 250.0);
    EXPECT_EQ(source.GetMarker(0)->m_Time, 500.0);   // the document's own marker keeps its time
    const std::vector<std::pair<int, int>> expected = {{0, 1000}, {0, 100}, {900, 1000}};
    ASSERT_EQ(doc.GetNumEvents(3), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc.GetEventStart(3, i), expected[std::size_t(i)].first) << i;
        EXPECT_EQ(doc.GetEventEnd(3, i), expected[std::size_t(i)].second) << i;
    }
}

TEST(NativeFileWrite, GainsDivideTheWrittenSamplesAndAReopenedFileHasGainOne)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CGeneratedDoc source(2, {B + 99});
    const std::string first = dir.File("first.skmr-dat");
    WriteNativeFile(source, first);

    // The native copy path: samples straight from the open file, divided by the gain.
    CFloatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(first));
    // Trace 0 keeps its gain and serves as the comparison: its samples must come back unchanged.
    doc.SetTraceGain(1, 2.0);
    const std::string second = dir.File("second.skmr-dat");
    doc.SaveAsNativeFile(second, "halved");
    ASSERT_TRUE(host.messages.empty()) << host.LastMessage();

    CFloatDoc back;
    ASSERT_TRUE(back.OnOpenDocument(second));
    // The division is already in the stored samples, so a gain of 2 kept in the file would apply
    // it a second time.
    EXPECT_EQ(back.GetTraceGain(1), 1.0f);
    EXPECT_EQ(back.GetFileComment(), "halved");
    EXPECT_NE(back.GetHistoryText().find(": File: Save As\r\n\r\n"), std::string::npos);
    for (int t = 0; t < 2; ++t) {
        back.SetReadPosition(0);
        // The expected value is divided as a double and then rounded to float, which the exact
        // comparison relies on. A source sample of 3.0 on trace 1 comes back as 1.5.
        for (int p = 0; p < back.GetNumSamples(0); ++p)
            ASSERT_EQ(back.GetSample(t), t == 1 ? float(double(source.Expected(t, p)) / 2.0) : source.Expected(t, p));
    }
}

// The disk holds the new file: its flush keeps polling the save's Cancel, and Cancel then ends the
// save with its message; no file is written.
TEST(NativeFileWrite, SaveAsCancelledWhileTheDiskHoldsTheFileWritesNothing)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CGeneratedDoc source(2, {B + 99});
    const std::string first = dir.File("first.skmr-dat");
    WriteNativeFile(source, first);
    CFloatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(first));
    // Set up only after the first file has been written and opened, so that it affects the second
    // save alone.
    CHeldDisk disk;
    // Cancel is answered with yes only once the save has reached the held disk, so the
    // cancellation falls in the flush and not in the copying before it.
    host.cancelWhen = [] { return CHeldDisk::Reached(); };
    doc.SaveAsNativeFile(dir.File("second.skmr-dat"), "");
    EXPECT_TRUE(CHeldDisk::Reached());
    EXPECT_NE(host.LastMessage().find("The save was cancelled: no file was written."), std::string::npos)
        << host.LastMessage();
    // Neither the new file nor a partly written one under another name may be left.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"first.skmr-dat"});
}

TEST(NativeFileWrite, MakeRoomForAddedTraces)
{
    CGlobalsGuard globals;
    CGeneratedDoc source(3, {100});
    for (int t = 0; t < 3; ++t)
        source.SetTraceInfo(t, "t" + std::to_string(t));
    source.GetEventChan(4)->SetParentTrace(2);
    source.GetEventChan(4)->AddEvent(std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0));
    // The room is made in a copy. The source keeps its three traces, which the header written from
    // it further down needs.
    CFloatDoc copy(source);
    int added[kMaxTraces] = {};
    // Flags traces 0 and 2, so 3 traces become 5. Each copy goes straight after its original: old
    // trace 0 stays at 0 with its copy at 1, old 1 moves to 2, and old 2 moves to 3 with its copy
    // at 4. The event channel whose parent was trace 2 must therefore point to 3.
    added[0] = added[2] = 1;
    EXPECT_EQ(copy.MakeRoomForAddedTraces(added), 5);
    const char* labels[] = {"t0", "t0 *", "t1", "t2", "t2 *"};
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(copy.GetTraceInfo(t), labels[t]) << t;
    EXPECT_EQ(copy.GetTraceFlag(1), 1);
    EXPECT_EQ(copy.GetTraceFlag(4), 1);
    EXPECT_EQ(copy.GetTraceNumber(1), 1);
    EXPECT_EQ(copy.GetTraceNumber(4), 4);
    EXPECT_EQ(copy.GetTraceNumber(3), 3);
    EXPECT_EQ(copy.GetEventChanParentTrace(4), 3);

    // The matching header: each flagged trace's run list written twice.
    CMemFile f;
    {
        CArchive ar(f, CArchive::store);
        source.WriteFloatHeaderSubset(ar, added, 5);
        ar.Close();
    }
    CBytes expected;
    // The header is the version, the sample interval and the trace count, then for each trace its
    // number of runs and their lengths. Here that is 2 + 8 + 4 + 5 * 6 = 44 bytes.
    expected.u16(48).f64(source.GetSampleInterval()).i32(5);
    for (int k = 0; k < 5; ++k)
        expected.u16(1).i32(100);
    EXPECT_EQ(f.Data(), expected.b);
}

TEST(NativeFileWrite, TransformCopyTakesSettingsButNotInformationTextsLocksOrHiddenChannels)
{
    CGlobalsGuard globals;
    // Channels from 26 upwards are hidden. Of the channels with events, 0 and 5 lie below that
    // limit, while 30 and 998 lie above it and must arrive empty.
    EventChannelNumber = 26;
    CGeneratedDoc source(2, {1000, 10, 500});
    Decorate(source);
    source.GetEventChan(30)->AddEvent(std::make_unique<CEventSK>(5, 6, 0.0f, 0, 0));
    // The copy takes over this path as text, but does not open the file: the checks below expect
    // the path to be there and the data file to be closed.
    source.SetDataFilePath("/data/source.skmr-dat");
    CFloatDoc copy(source);
    EXPECT_EQ(copy.GetNumTraces(), 2);
    EXPECT_EQ(copy.GetTraceSegments(1), source.GetTraceSegments(1));
    EXPECT_TRUE(copy.HasGaps());
    EXPECT_EQ(copy.GetFileComment(), "a comment");
    EXPECT_EQ(copy.GetTraceInfo(1), "label 1");
    EXPECT_EQ(copy.GetTraceText(1), "");
    EXPECT_EQ(copy.GetNumMarkers(), 2);
    EXPECT_FALSE(copy.AreMarkersLocked());
    EXPECT_FALSE(copy.AreAnnotationsLocked());
    EXPECT_EQ(copy.GetNumTraceAnnotations(127), 1);
    EXPECT_EQ(copy.GetNumEvents(5), 20);
    EXPECT_EQ(copy.GetEventChanDisplayPos(5), 0.375);
    EXPECT_EQ(copy.GetNumEvents(30), 0);
    EXPECT_EQ(copy.GetNumEvents(998), 0);
    EXPECT_EQ(copy.GetNumVertScaleBars(), 2);
    EXPECT_EQ(copy.GetNumVertScaleBars(true), 0);
    EXPECT_EQ(copy.GetDataFilePath(), "/data/source.skmr-dat");
    EXPECT_FALSE(copy.GetDataFile().IsOpen());
    EXPECT_EQ(copy.GetTraceGain(0), 1.0f);
}

TEST(NativeFileSave, AWholeFileSaveThroughTheFrameworkLeavesTheFileAsItWas)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    CNativeFixture fx;
    const std::string path = dir.File("keep.skmr-dat");
    const std::vector<std::uint8_t> original = fx.Build();
    WriteBytes(path, original);
    CFloatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // Goes through the framework's own save instead of OnFileSave. Serialize answers a request to
    // store with an error message, and the save must then fail without having replaced the
    // existing file.
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_NE(host.LastMessage().find("Internal error. CFloatDoc::Serialize reports IsStoring. Please inform the author."),
              std::string::npos);
    EXPECT_EQ(Bytes(path), std::string(original.begin(), original.end()));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.skmr-dat"});
}

// The written file opens as a new document once the save is over: its progress window is gone by
// then (the open's own questions and notices would otherwise come up under a "Saving" window whose
// Cancel the open would take for the save's).
TEST(NativeFileWrite, SaveAsAndLegacySaveCloseTheirProgressBeforeTheWrittenFileOpens)
{
    // Counts the progress windows that exist at a given moment, by wrapping each one the scripted
    // host hands out in an object that counts itself up when made and down when destroyed.
    class CCountingHost : public CScriptedHost {
    public:
        int live = 0;
        std::unique_ptr<IProgress> BeginProgress(const std::string& title, bool cancellable) override
        {
            // Passes each call on to the wrapped window, so the scripted host's own recording and
            // Cancel still work. It refers to the host's counter, so the host has to outlive the
            // window.
            struct CCounted final : IProgress {
                CCounted(std::unique_ptr<IProgress> p, int& n) : inner(std::move(p)), live(n) { ++live; }
                ~CCounted() override { --live; }
                void SetText(const std::string& t) override { inner->SetText(t); }
                void SetRange(std::int64_t lo, std::int64_t hi) override { inner->SetRange(lo, hi); }
                void SetPos(std::int64_t pos) override { inner->SetPos(pos); }
                bool Cancelled() override { return inner->Cancelled(); }
                std::unique_ptr<IProgress> inner;
                int& live;
            };
            return std::make_unique<CCounted>(CScriptedHost::BeginProgress(title, cancellable), live);
        }
    };
    CGlobalsGuard globals;
    CCountingHost host;
    TempDir dir;
    CGeneratedDoc source(2, {B + 99});
    const std::string first = dir.File("first.skmr-dat");
    WriteNativeFile(source, first);
    CFloatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(first));
    // Declared before the request scope, whose handler writes into it by reference, so that it is
    // destroyed after the scope.
    std::vector<std::pair<std::string, int>> opened;   // path, progress windows open then
    CUiRequestScope scope;
    // Records the count at the moment the open is requested, not after the save has returned, when
    // the windows would be gone in either case. Returning true reports the request as handled.
    scope.Handle<cOpenDocumentRequest>([&](cOpenDocumentRequest& r) {
        opened.emplace_back(r.m_Path, host.live);
        return true;
    });
    doc.SaveAsNativeFile(dir.File("second.skmr-dat"), "");
    // The name is given without an extension; the request must arrive with ".flt" added.
    ASSERT_TRUE(SaveAsLegacyFile(doc, dir.File("third"), ""));
    const std::vector<std::pair<std::string, int>> expected{{dir.File("second.skmr-dat"), 0},
                                                            {dir.File("third.flt"), 0}};
    EXPECT_EQ(opened, expected);
}
