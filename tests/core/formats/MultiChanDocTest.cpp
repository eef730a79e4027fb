// Neuroshare recordings through a Neuroshare library the tests build (tests/tools/NsTestLibrary.cpp),
// which reads a synthetic recording described in a text file: traces, pre-scaling, sweeps, the load
// log, the library asked for by its full path, and the library's errors.
#include <cmath>
#include <fstream>

#include "FormatTestUtil.h"
#include "formats/MultiChanDoc.h"

namespace {

// Test bodies describe a recording as text lines, write it with Recording() and open it by the
// returned path. SetUp names the test library beforehand, so that Open does not have to ask for
// one through the file dialog.
class MultiChanDocTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        NeuroshareLibraryPath = SKM_NS_TEST_LIBRARY;
    }
    void TearDown() override
    {
        // Cleared so that a library path set or chosen during one test does not carry over into
        // the next.
        NeuroshareLibraryPath.clear();
        ReaderTest::TearDown();
    }
    // Puts the lines shared by the recordings in front of the given entity lines and returns the
    // path to pass to Open. The text is joined as it stands, so each line in it needs its own
    // newline. The resolution is in seconds: 0.0001 comes back as a sample interval of 0.1 ms.
    std::string Recording(const std::string& name, const std::string& lines)
    {
        return Write(name, "NSTEST\nresolution 0.0001\napp Recorder 2\ncomment first comment\ndate 2021 3 14 15 9 26\n" + lines);
    }
    
};

TEST_F(MultiChanDocTest, AnalogEntitiesBecomeTraces)
{
    // An analog line gives name, sample count, range minimum and maximum, unit, base and step. The
    // event and segment here do not form sweeps, so the document stays continuous and they appear
    // only in the load log.
    const std::string path = Recording("a.mcd",
                                       "analog El_01 1000 -5000 5000 uV 0 1\n"
                                       "analog El_02 1000 -0.25 0.25 V 0.25 0.001\n"
                                       "event digi_1 4 3\n"
                                       "segment spks_1 10 32\n");
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetFileType(), kFileTypeMultiChan);
    EXPECT_EQ(doc->GetNumTraces(), 2);
    EXPECT_EQ(doc->GetNumSamples(0), 1000);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.1);
    EXPECT_EQ(doc->GetTraceInfo(0), "El_01");
    EXPECT_EQ(doc->GetFileComment(), "first comment");
    EXPECT_FALSE(doc->IsEpisodic());
    // Sample i = base + step x i, times the pre-scale factor (1,000 for a 1 V range in volts).
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 999, 1)[0], 999.0f);
    // Sample 10 is 0.25 + 0.001 x 10 = 0.26 V, which the pre-scale of 1,000 turns into 260.
    EXPECT_FLOAT_EQ(Samples(*doc, 1, 10, 1)[0], float(0.25 + 0.001 * 10) * 1000.0f);
    auto* mc = dynamic_cast<CMultiChanDoc*>(doc.get());
    ASSERT_TRUE(mc);
    EXPECT_FLOAT_EQ(mc->GetPreScale(0), 1.0f);
    EXPECT_FLOAT_EQ(mc->GetPreScale(1), 1000.0f);
    // The date is written day first, without zero padding and with two spaces before the time.
    EXPECT_EQ(mc->GetCreationDate(), "14/3/2021  15:9:26");
    EXPECT_EQ(mc->GetCreatingApplication(), "Recorder 2");
    // The log counts entities, not their items: the segment entity holds 10 items and the event
    // entity 4, yet each counts as 1.
    EXPECT_EQ(mc->GetLoadLog(),
              "MultiChannel Systems - Neuroshare file information\r\n"
              "The file has 4 entities:\r\n\tAnalog\t2\r\n\tSegment\t1\r\n\tEvent\t1\r\n"
              "The following were found but cannot be displayed in this version of Skelmora\r\n"
              "\tspike segment entities\t1\r\n\tdigital event entities\t1\r\n");
    const std::string text = doc->GetTraceText(1);
    EXPECT_NE(text.find("Units: V\r\n"), std::string::npos);
    EXPECT_NE(text.find("Skelmora pre-scale factor = 1000.000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("type = Butterworth\r\n"), std::string::npos);
    EXPECT_NE(text.find("type = not available\r\n"), std::string::npos);

    ASSERT_EQ(dialogs.details.size(), 1u);
    const cFileDetails& d = dialogs.details[0];
    EXPECT_EQ(d.m_NumTraces, 2);
    EXPECT_TRUE(d.m_ShowCancel);
}

TEST_F(MultiChanDocTest, PreScaleByRange)
{
    // The range is a thousandth of the 0.25 V one above, and the factor rises from 1,000 to
    // 1,000,000 to match. With step 0 every sample is the base, so sample 5 reads 0.0001 x
    // 1,000,000 = 100.
    auto doc = Open(Recording("p.mcd", "analog a 10 -0.00025 0.00025 V 0.0001 0\n"));
    ASSERT_TRUE(doc);
    EXPECT_FLOAT_EQ(dynamic_cast<CMultiChanDoc&>(*doc).GetPreScale(0), 1000000.0f);
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 5, 1)[0], 100.0f);
}

TEST_F(MultiChanDocTest, SweepsBecomeLockedEventsInChannelA)
{
    // The 20 segments of 5,000 samples fill the 100,000 samples of the trace exactly, and trig0001
    // has one event for each. trig0002 has only 7, so it is left over as an ordinary trigger.
    auto doc = Open(Recording("s.mcd",
                              "analog El_01 100000 -1 1 V 0 0\n"
                              "segment El_01 20 5000\n"
                              "event trig0001 20 3\n"
                              "event trig0002 7 3\n"));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->IsEpisodic());
    ASSERT_EQ(doc->GetNumEvents(0), 20);
    // Sweep k starts at k x 5,000, so the last one, 19, starts at 95,000; its event ends one
    // sample later.
    EXPECT_EQ(doc->GetEventStart(0, 19), 95000);
    EXPECT_EQ(doc->GetEventEnd(0, 19), 95001);
    // The value does not follow the sweep length: the reopening test below has sweeps of 50
    // samples and the same label for event 1.
    EXPECT_FLOAT_EQ(doc->GetEventValue(0, 1), 0.15f);
    EXPECT_EQ(doc->GetEvent(0, 1)->GetLabel(), "0.150000");
    EXPECT_TRUE(doc->GetEventChan(0)->IsLocked());
    // The other trigger entity is counted; the sweep trigger is not.
    EXPECT_NE(dynamic_cast<CMultiChanDoc&>(*doc).GetLoadLog().find("\ttrigger event entities (not sweep triggers)\t1\r\n"),
              std::string::npos);
    ASSERT_EQ(dialogs.details.size(), 1u);
}

TEST_F(MultiChanDocTest, SweepRecordingReopensWithItsSideCarHeader)
{
    const std::string path = Recording("h.mcd", "analog El_01 1000 -1 1 V 0 0\n"
                                                "segment El_01 20 50\n"
                                                "event trig0001 20 3\n");
    {
        // The inner block destroys the first document before the recording is opened again, so
        // what the second one shows must come from the files.
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->WriteHeaderFile(false));   // File > Save of a foreign recording
    }
    // The header's channels take the place of the reader's: the locked sweep channel included, and
    // without a word, as the lock is there against the user's edits.
    host.messages.clear();
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
    EXPECT_TRUE(doc->IsEpisodic());
    ASSERT_EQ(doc->GetNumEvents(0), 20);
    EXPECT_EQ(doc->GetEventStart(0, 19), 950);
    EXPECT_EQ(doc->GetEvent(0, 1)->GetLabel(), "0.150000");
    EXPECT_TRUE(doc->GetEventChan(0)->GetLockedFlag());
}

TEST_F(MultiChanDocTest, TriggerOfAnotherEventTypeLeavesTheRecordingContinuous)
{
    // Apart from its name, this recording differs from the one in the reopening test only in the
    // event type, 2 instead of 3, so the type alone decides that there are no sweeps.
    auto doc = Open(Recording("c.mcd", "analog El_01 1000 -1 1 V 0 0\nsegment El_01 20 50\nevent trig0001 20 2\n"));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->IsEpisodic());
    EXPECT_EQ(doc->GetNumEvents(0), 0);
}

TEST_F(MultiChanDocTest, MoreThan128AnalogEntitiesKeepTheFirst128)
{
    std::string lines;
    // Each trace has its own number as base and a step of 0, so a sample identifies its trace: 127
    // in the last one proves that the first 128 were kept in order.
    for (int i = 0; i < 130; ++i) lines += "analog a" + std::to_string(i) + " 10 -1000 1000 uV " + std::to_string(i) + " 0\n";
    auto doc = Open(Recording("many.mcd", lines));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumTraces(), 128);
    EXPECT_TRUE(Shown("There are 130 traces in this recording.\r\nSkelmora can only handle the first 128, the rest will "
                      "be discarded."));
    EXPECT_FLOAT_EQ(Samples(*doc, 127, 0, 1)[0], 127.0f);
}

TEST_F(MultiChanDocTest, LibraryErrorsEndTheOpen)
{
    struct cCase { const char* what; std::string lines; const char* message; };
    // Each case holds the entities needed to reach the step that fails. The event cases, for
    // instance, have a segment entity of 2 x 5 samples, matching the 10 of the trace, and a
    // trigger with 2 events.
    const cCase cases[] = {
        {"no analog", "event e 3 3\n", "There are no data traces in this file. Abandoning load."},
        {"lengths", "analog a 10 -1 1 V 0 0\nanalog b 11 -1 1 V 0 0\n",
         "Skelmora cannot handle files with analog traces of different lengths. Aborting."},
        {"entity type", "analog a 10 -1 1 V 0 0\nentity 7 odd 1\n",
         "Encountered unknonw entity in file. Sorry, Skelmora cannot read this file."},
        {"file info", "analog a 10 -1 1 V 0 0\nfail GetFileInfo\n", "There was an error loading the file information!"},
        {"entity info", "analog a 10 -1 1 V 0 0\nfail GetEntityInfo\n", "There was an error loading the entity information!"},
        {"analog info", "analog a 10 -1 1 V 0 0\nfail GetAnalogInfo\n", "There was an error loading the analog information!"},
        {"segment info", "analog a 10 -1 1 V 0 0\nsegment a 2 5\nfail GetSegmentInfo\n",
         "There was an error loading the analog information!"},
        {"event info", "analog a 10 -1 1 V 0 0\nsegment a 2 5\nevent trig 2 3\nfail GetEventInfo\n",
         "There was an error loading the event information!"},
        {"event data", "analog a 10 -1 1 V 0 0\nsegment a 2 5\nevent trig 2 3\nfail GetEventData\n",
         "There was an error loading the trigger event data!"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message left by the previous case could satisfy the check below.
        host.messages.clear();
        EXPECT_FALSE(Open(Recording("e.mcd", c.lines)));
        EXPECT_TRUE(Shown(c.message));
    }
    host.messages.clear();
    // The text lacks the NSTEST line that Recording() puts first.
    const std::string notNs = Write("x.mcd", "not a recording\n");
    EXPECT_FALSE(Open(notNs));
    EXPECT_TRUE(Shown("I am unable to open:\n" + notNs));
}

TEST_F(MultiChanDocTest, RefillErrorClearsTheRowsItDidNotReadAndSaysSo)
{
    // Entity 1 (trace 1) fails its data reads: trace 0 holds its values, traces 1 and 2 are unread
    // (NaN), never 0 or what the library left in the buffer.
    auto doc = Open(Recording("r.mcd", "analog a 100 -1000 1000 uV 5 1\nanalog b 100 -1000 1000 uV 7 1\n"
                                       "analog c 100 -1000 1000 uV 9 1\nfailanalog 1\n"));
    // A failed data read does not end the open, unlike the errors in the test above: the document
    // is returned and the message shown.
    ASSERT_TRUE(doc);
    EXPECT_TRUE(Shown("There was an error loading the analog data!"));
    // Base 5 plus 3 steps of 1 gives 8.
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 3, 1)[0], 8.0f);
    EXPECT_TRUE(std::isnan(Samples(*doc, 1, 3, 1)[0]));
    EXPECT_TRUE(std::isnan(Samples(*doc, 2, 3, 1)[0]));

    // A native file written from the document gets zeros for the block that failed.
    CMemFile mem;
    {
        CArchive ar(mem, CArchive::store);
        doc->WriteTraceSamples(ar, 1);
        // The archive is closed before the memory file is examined, so that buffered bytes have
        // reached it.
        ar.Close();
    }
    // 100 samples of 4 bytes each.
    EXPECT_EQ(mem.GetLength(), 400u);
    const std::vector<std::uint8_t> bytes = mem.Detach();
    // Starts at a value other than zero, so the 0 expected below must come from the file. Offset
    // 12 is sample 3, one of those that read as NaN above.
    float v = -1.0f;
    std::memcpy(&v, bytes.data() + 12, 4);
    EXPECT_EQ(v, 0.0f);
}

TEST_F(MultiChanDocTest, LibraryChosenByItsFullPathOnly)
{
    const std::string path = Recording("l.mcd", "analog a 10 -1 1 V 0 0\n");
    NeuroshareLibraryPath.clear();
    // With no path set, Open takes the library from the file dialog, and a relative path is
    // refused. Two messages follow: first one about the library, then one about the recording.
    host.fileChoices.push_back({"relative/libns.so"});
    EXPECT_FALSE(Open(path));
    ASSERT_GE(host.messages.size(), 2u);
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(host.messages[0].text.rfind("Unable to open\nrelative/libns.so", 0), 0u);
    EXPECT_TRUE(Shown("I am unable to open:\n" + path));
    EXPECT_TRUE(NeuroshareLibraryPath.empty());   // asked again next time

    host.fileChoices.push_back({SKM_NS_TEST_LIBRARY});
    EXPECT_TRUE(Open(path));
    EXPECT_EQ(NeuroshareLibraryPath, SKM_NS_TEST_LIBRARY);
    // The queue of file choices is used up by now, so this open can only succeed through the
    // stored path.
    EXPECT_TRUE(Open(path));   // not asked again
    EXPECT_TRUE(host.fileChoices.empty());

    NeuroshareLibraryPath.clear();   // Cancel in the file dialog
    host.messages.clear();
    EXPECT_FALSE(Open(path));
    EXPECT_TRUE(Shown("I am unable to open:\n" + path));
}

TEST_F(MultiChanDocTest, CheckForGapsAfterTheDetails)
{
    struct cGapsDialogs : CScriptedReaderDialogs {
        void ShowFileDetails(cFileDetails& d) override
        {
            // The base class runs first and keeps its scripted behaviour; setting the flag
            // afterwards stands for the user ticking the option in the dialog.
            CScriptedReaderDialogs::ShowFileDetails(d);
            if (auto* info = dynamic_cast<cMultiChanInfo*>(&d)) info->m_CheckForGaps = true;
        }
    } gapDialogs;
    // Only 40 of the 100 samples are contiguous, which counts as a gap. The recording is still
    // opened; the user is only told.
    EXPECT_TRUE(Open(Recording("g.mcd", "analog a 100 -1 1 V 0 0\ncontiguous 40\n")));
    EXPECT_TRUE(Shown("Some data traces have gaps in the recording. All gaps in mcd files are concatenated in this "
                      "version of Skelmora."));
    host.messages.clear();
    EXPECT_TRUE(Open(Recording("n.mcd", "analog a 100 -1 1 V 0 0\n")));
    EXPECT_TRUE(Shown("There are no gaps in the recording."));
}

} // namespace
