// The AxoGraph X document: traces and episodes, the gain rule of its refill, the small-signal
// message, the information text and the messages of files it cannot show.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include "AxgxTestFiles.h"
#include "DetailsCapture.h"
#include "FormatTestUtil.h"
#include "formats/AxographDoc.h"

namespace {

using namespace axgxtest;

// Drives the AxoGraph reader from the outside: a Layout is built into file bytes, written to disk
// and opened through the fixture, then the tests check the document, the messages the host
// received and the information dialog. The dialog is not shown for real: each showing is recorded
// in free.shown, and free.tick and free.cancel supply its answers. QuietOpen set to 1 keeps it
// away during an open, so tests that are not about the dialog set it first.
class AxographDocTest : public ReaderTest {
protected:
    std::string WriteAxgx(const Layout& l)
    {
        const auto b = Build(l);
        return Write("built.axgx", std::string(b.begin(), b.end()));
    }
    // Two traces of two episodes of 100 points at 0.1 ms.
    static Layout TwoByTwo()
    {
        Layout l;
        // The second episode continues each ramp (100 after 99, 1100 after 1099), so sample i of a
        // joined trace is simply its start value plus i. Its columns have no titles; the traces
        // are named by the first episode's columns.
        l.columns = {{6, u"Vm (mV)", Series(100, 0, 1)}, {6, u"Im (pA)", Series(100, 1000, 1)},
                     {6, u"", Series(100, 100, 1)}, {6, u"", Series(100, 1100, 1)}};
        // A repeated identifier puts a column in the same trace: columns 0 and 2 form the first
        // trace, 1 and 3 the second.
        l.ids = {1, 2, 1, 2};
        return l;
    }
    CDetailsCapture<cFreeFileDetails> free;
};

TEST_F(AxographDocTest, SampleFileOpensWithItsWarningAndTheSmallSignalMessage)
{
    // Version 5: its trace headers are read (no warning that they could not be); the six columns are
    // six episodes of the one trace "Current (A)" (the values are compared with the independent
    // reader's in AxgxFileTest).
    SKM_REQUIRE_FIXTURES();
    const std::string path = skmtest::FixturesDir() + "/axgx/AxoGraph X File.axgx";
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetFileType(), 17);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "Skelmora may not display AxoGraph X version 5 format correctly.");
    EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONWARNING));
    EXPECT_EQ(host.messages[1].type, unsigned(MB_ICONINFORMATION));
    // rfind with position 0 matches only at the start of the text, so this is a prefix test; the
    // measured value that follows is left unchecked.
    EXPECT_EQ(host.messages[1].text.rfind("Some traces have very small signals in the initial display.\r\n"
                                          "If this is not desired, consider using the Traces: Experimental Gain "
                                          "facility to amplify the displayed signal.\r\n\r\nTrace 1, max peak-to-peak ",
                                          0),
              0u);
    EXPECT_EQ(host.messages[1].text.find("Trace 2"), std::string::npos);

    EXPECT_EQ(doc->GetNumTraces(), 1);
    // Six episodes of 1000 samples. At 0.05 ms one episode lasts 50 ms, which is also where the
    // opening view ends.
    EXPECT_EQ(doc->GetNumSamples(0), 6000);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.05);
    EXPECT_EQ(doc->GetTraceInfo(0), "Current (A)");
    EXPECT_EQ(doc->GetTraceName(0), "A");
    EXPECT_TRUE(doc->IsEpisodic());
    ASSERT_EQ(doc->GetNumEvents(0), 6);
    EXPECT_EQ(doc->GetEventStart(0, 5), 5000);
    EXPECT_NEAR(doc->GetDisplayEndTime(), 50.0, 1e-9);
    EXPECT_EQ(doc->GetFileComment().rfind("--- Acquisition Settings ---", 0), 0u);

    ASSERT_EQ(free.shown.size(), 1u);
    const std::string& text = free.shown[0].m_Text;
    // The recording duration is the time of the last sample, 5999 * 0.05 = 299.95, while the
    // episode duration counts full intervals, 1000 * 0.05 = 50.
    EXPECT_EQ(text.rfind(path + "\r\n\r\nNumber of traces: 1\t\tNumber of episodes: 6\r\n"
                                "Total samples per trace: 6000\t\tNumber of samples pre trace per episode: 1000\r\n"
                                "Recording duration: 299.950000\t\tEpisode duration: 50.000000\r\n"
                                "Recording start time: 0.000050\r\n"
                                "Sample interval (ms): 0.050000\t\tSample frequency (Hz): 20000.000000\r\n"
                                "\r\nComment\r\n--- Acquisition Settings ---",
                         0),
              0u);
    EXPECT_TRUE(free.shown[0].m_ShowCancel);
}

TEST_F(AxographDocTest, EpisodesLieBackToBackAndViewsOpenOnTheFirst)
{
    QuietOpen = 1;
    auto doc = Open(WriteAxgx(TwoByTwo()));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(free.shown.empty());
    EXPECT_EQ(doc->GetNumTraces(), 2);
    EXPECT_EQ(doc->GetNumSamples(0), 200);
    EXPECT_TRUE(doc->IsEpisodic());
    ASSERT_EQ(doc->GetNumEvents(0), 2);
    EXPECT_EQ(doc->GetEventStart(0, 1), 100);
    // An episode mark is one sample long, whatever the length of the episode.
    EXPECT_EQ(doc->GetEventEnd(0, 1), 101);
    EXPECT_TRUE(doc->GetEventChan(0)->GetLockedFlag());
    EXPECT_EQ(doc->GetTraceInfo(1), "Im (pA)");
    EXPECT_EQ(doc->GetTraceName(1), "pA");
    EXPECT_DOUBLE_EQ(doc->GetDisplayStartTime(), 0.0);
    // 100 points of 0.1 ms: the view stops after the first episode although the trace holds 20 ms.
    EXPECT_NEAR(doc->GetDisplayEndTime(), 10.0, 1e-12);
    // Samples 90 to 119 cross the join at 100, so a gap, an overlap or a wrong column would break
    // the ramp.
    const auto v = Samples(*doc, 1, 90, 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(v[std::size_t(i)], 1090 + i) << i;
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(AxographDocTest, TheExperimentalGainScalesAsTheFormatDefines)
{
    // Scale 0.5, offset 1 and gain 2 turn the integer 4 into 2.0; a float column's 4.0 also becomes 2.0.
    Layout l;
    l.columns = {{10, u"", {4, 4}, 0.5, 1.0}, {6, u"", {4, 4}}};
    l.ids = {1, 2};
    QuietOpen = 1;
    auto doc = Open(WriteAxgx(l));
    ASSERT_TRUE(doc);
    // With gain 1 the integer gives 4 * 0.5 + 1 = 3.
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 0, 1)[0], 3.0f);
    doc->SetTraceGain(0, 2.0);
    doc->SetTraceGain(1, 2.0);
    // The gain divides the scaled value but not the offset: 4 * 0.5 / 2 + 1 = 2, where dividing
    // the whole would give 1.5. Sample 0 was already read at gain 1, so this also shows that the
    // old value is not kept.
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 0, 1)[0], 2.0f);
    EXPECT_FLOAT_EQ(Samples(*doc, 1, 1, 1)[0], 2.0f);
}

TEST_F(AxographDocTest, SmallSignalsCountTheZerosPastTheEnd)
{
    // Values between 1 and 1.005: the first block's zeros past the end widen the span to 1.005.
    Layout l;
    // The zeros change both spans: the first trace goes from 0.005 to 1.005 and escapes the
    // message, the second from 0.002 to the 0.003 reported below.
    l.columns = {{6, u"", {1.0, 1.005, 1.002}}, {6, u"", {0.001, 0.002, 0.003}}};
    l.ids = {1, 2};
    QuietOpen = 1;
    auto doc = Open(WriteAxgx(l));
    ASSERT_TRUE(doc);
    // QuietOpen silences the information dialog only; the small-signal message still comes.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.LastMessage().find("\r\n\r\nTrace 2, max peak-to-peak 3.000000e-03\r\n"), std::string::npos)
        << host.LastMessage();
    EXPECT_EQ(host.LastMessage().find("Trace 1,"), std::string::npos);
}

TEST_F(AxographDocTest, InformationDialogAfterTheOpen)
{
    // Without this the open would record a dialog of its own, and shown[0] would not be the one
    // from OnFileInfo.
    QuietOpen = 1;
    auto doc = Open(WriteAxgx(TwoByTwo()));
    ASSERT_TRUE(doc);
    // From File > Info: no Cancel, the box unticked whatever QuietOpen says; closing stores it.
    auto& reader = dynamic_cast<CAxographDoc&>(*doc);
    free.tick = false;
    free.cancel = true;
    reader.OnFileInfo();
    ASSERT_EQ(free.shown.size(), 1u);
    EXPECT_FALSE(free.shown[0].m_ShowCancel);
    EXPECT_FALSE(free.shown[0].m_NoShowAgain);
    // The Cancel answer set above has no effect outside an open.
    EXPECT_FALSE(doc->IsOpenAborted());
    // The unticked box is written back over the 1 set at the start.
    EXPECT_EQ(QuietOpen, 0);
    EXPECT_NE(free.shown[0].m_Text.find("Number of traces: 2\t\tNumber of episodes: 2\r\n"), std::string::npos);
}

TEST_F(AxographDocTest, FilesItCannotShowLeaveNoDocument)
{
    // Cancel in the information dialog while opening.
    free.cancel = true;
    EXPECT_FALSE(Open(WriteAxgx(TwoByTwo())));
    EXPECT_TRUE(host.messages.empty());

    struct Case {
        Layout layout;
        std::string text;
        unsigned icon;
    };
    Layout unequal = TwoByTwo();
    // The second episode must repeat the first one's order 1, 2; here its last column says 3.
    unequal.ids = {1, 2, 1, 3};
    Layout references = TwoByTwo();
    references.yShift = 2;
    Layout older = TwoByTwo();
    older.version = 4;
    older.ids = {1, 2, 1, 5};
    const Case cases[] = {
        {unequal, "Trace identifiers are not in the expected order in the file.\r\nSkelmora cannot handle this. Abandoning load.",
         MB_ICONERROR},
        {references,
         "Unable to parse column references in trace header information. Please inform author. Data may not display "
         "correctly.",
         MB_ICONWARNING},
        {older, "Trace identifiers are not in the expected order in the file.\r\nSkelmora cannot handle this. Abandoning load.",
         MB_ICONERROR},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        // free.cancel is still set, so a missing document alone would not tell a refusal from a
        // Cancel. The last message does.
        EXPECT_FALSE(Open(WriteAxgx(c.layout)));
        ASSERT_FALSE(host.messages.empty());
        EXPECT_EQ(host.messages.back().text, c.text);
        EXPECT_EQ(host.messages.back().type, c.icon);
    }
    // The older version's warning came first.
    ASSERT_EQ(host.messages.size(), 2u);
    // These are the messages left by the loop's final pass, so the older layout has to stay last
    // in the table.
    EXPECT_EQ(host.messages[0].text, "Skelmora may not display AxoGraph X version 4 format correctly.");

    host.messages.clear();
    EXPECT_FALSE(Open(Write("old.axgx", "AxGr\x00\x01")));
    EXPECT_EQ(host.LastMessage(), "Skelmora can only read AxoGraph X format files. Abandoning load");
}

}  // namespace
