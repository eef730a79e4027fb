// Saving the displayed part, appending, the refills of every interface kind at the end of a long
// file, samples of converters above 16 bits, and the names of automatic saves.
#include <gtest/gtest.h>

#include <climits>

#include "AcqTestUtil.h"
#include "app/FileUtils.h"
#include "doc/Marker.h"
#include "platform/UiRequests.h"
#include "support/ScriptedHost.h"

namespace {

// A host whose open documents are the ones the test names (the append file).
class CAppendHost : public CScriptedHost {
public:
    CDataDoc* FindOpenDocument(const std::string& path) override
    {
        for (CDataDoc* d : open)
            if (d->GetPathName() == path) return d;
        return nullptr;
    }
    std::vector<CDataDoc*> open;
};

// A one-channel 16-bit offset-binary recording of frames frames whose values equal their codes
// (range 0..32,768 V, gain 500), codes first, first + 1, ...
void Record(CAcqDoc& doc, int frames, std::uint16_t first = 0, double interval = 0.1)
{
    SetUpBoard(doc, 1, interval, 32768.0, 0.0, 16, 0);
    doc.m_dChanGain[0] = 500.0;
    ASSERT_TRUE(doc.StartRecordingFile(0));
    const auto codes = RampCodes(frames, 1, first);
    AppendFrames(doc, codes.data(), codes.size() * 2, frames);
}

}   // namespace

// A window of 100.0 to 200.0 ms at 0.1 ms: frames 1,000 to 2,000; events overlapping it moved and
// clipped into it, a marker at its end time kept at its width.
TEST(RecordingSave, VisibleSaveClipsFramesEventsAndMarkers)
{
    CScriptedHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    CAcqDoc doc;
    Record(doc, 3000);
    doc.SetDisplayStartTime(100.0);
    doc.SetDisplayEndTime(200.0);
    CEventChan* chan = doc.GetEventChan(1);
    for (auto [s, e] : {std::pair{800, 999}, {900, 2100}, {1500, 1600}, {2001, 2100}})
        chan->AddEvent(std::make_unique<CEventSK>(s, e, 0.0f, 0, COLORREF(0)));
    doc.AddMarker(new CMarker(200.0, "end"));
    doc.AddMarker(new CMarker(99.0, "before"));
    doc.SetModifiedFlag(true);
    const std::string path = dir.File("window.skmr-rec");
    ASSERT_TRUE(doc.SaveVisibleRecording(path));
    EXPECT_TRUE(doc.IsModified());   // the recording itself is not saved by it

    auto saved = OpenRecording(path);
    ASSERT_TRUE(saved) << host.LastMessage();
    EXPECT_EQ(saved->GetNumSamples(0), 1001);
    EXPECT_FLOAT_EQ(saved->GetSampleValue(0, 0), 1000.0f);
    EXPECT_FLOAT_EQ(saved->GetSampleValue(0, 1000), 2000.0f);
    EXPECT_DOUBLE_EQ(saved->GetDisplayStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(saved->GetDisplayEndTime(), 100.0);
    ASSERT_EQ(saved->GetNumEvents(1), 2);
    EXPECT_EQ(saved->GetEventStart(1, 0), 0);
    EXPECT_EQ(saved->GetEventEnd(1, 0), 1000);
    EXPECT_EQ(saved->GetEventStart(1, 1), 500);
    EXPECT_EQ(saved->GetEventEnd(1, 1), 600);
    ASSERT_EQ(saved->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(saved->GetMarker(0)->m_Time, 100.0);

    // A window past the last frame holds nothing to save.
    doc.SetDisplayStartTime(400.0);
    doc.SetDisplayEndTime(500.0);
    EXPECT_FALSE(doc.SaveVisibleRecording(dir.File("none.skmr-rec")));
    EXPECT_FALSE(FileExists(dir.File("none.skmr-rec")));
}

// 5,000 frames appended to a file of 20,000: 25,000 frames, an episode mark at 20,000 with the
// seconds since the first recording, the trailer after frame 25,000, the document following the file.
TEST(RecordingSave, AppendAddsAnEpisode)
{
    CAppendHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    const std::string path = dir.File("series.skmr-rec");
    {
        CAcqDoc first;
        Record(first, 20000);
        ASSERT_TRUE(first.SaveWholeRecording(path));
    }
    auto a = OpenRecording(path);
    ASSERT_TRUE(a);
    host.open.push_back(a.get());

    CAcqDoc b;
    Record(b, 5000, 40000);
    b.m_FirstEpisodeTime = 1000;
    b.m_EpisodeTime = 1042;
    b.SetAppendDoc(a.get());
    b.SetModifiedFlag(true);
    ASSERT_EQ(b.AppendRecording(), 1) << host.LastMessage();
    EXPECT_FALSE(b.IsModified());
    EXPECT_EQ(a->GetNumSamples(0), 25000);
    EXPECT_FLOAT_EQ(a->GetSampleValue(0, 19999), 19999.0f);
    EXPECT_FLOAT_EQ(a->GetSampleValue(0, 20000), 40000.0f);
    EXPECT_DOUBLE_EQ(a->GetDisplayStartTime(), 2000.0);   // the view jumps to the new episode

    auto reread = OpenRecording(path);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->GetNumSamples(0), 25000);
    EXPECT_FLOAT_EQ(reread->GetSampleValue(0, 24999), 44999.0f);
    EXPECT_TRUE(reread->IsEpisodic());
    ASSERT_EQ(reread->GetNumEvents(0), 1);
    const CEventSK* mark = reread->GetEvent(0, 0);
    EXPECT_EQ(mark->GetStart(), 20000);
    EXPECT_EQ(mark->GetEnd(), 20001);
    EXPECT_EQ(mark->GetTag(), 1);
    EXPECT_EQ(mark->GetLabel(), "42");
    EXPECT_FLOAT_EQ(mark->GetValue(), 42000.0f);
    EXPECT_EQ(TempDir::ReadAll(path).substr(reread->m_nDataStart + 25000 * 2, 1), "\xFF");
}

// An append whose set-up differs from the file's, or whose file was closed, is refused and changes
// nothing.
TEST(RecordingSave, AppendRefusesAChangedSetUpOrAClosedFile)
{
    CAppendHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    const std::string path = dir.File("series.skmr-rec");
    {
        CAcqDoc first;
        Record(first, 100);
        ASSERT_TRUE(first.SaveWholeRecording(path));
    }
    const std::string before = TempDir::ReadAll(path);
    auto a = OpenRecording(path);
    ASSERT_TRUE(a);
    host.open.push_back(a.get());
    CAcqDoc b;
    Record(b, 50, 0, 0.05);   // another sample interval
    b.SetAppendDoc(a.get());
    EXPECT_EQ(b.AppendRecording(), 0);
    EXPECT_NE(host.LastMessage().find("the sample interval differs"), std::string::npos) << host.LastMessage();
    EXPECT_EQ(a->GetNumSamples(0), 100);
    EXPECT_EQ(a->GetNumEvents(0), 0);
    EXPECT_EQ(TempDir::ReadAll(path), before);

    host.open.clear();
    CAcqDoc c;
    Record(c, 50);
    c.SetAppendDoc(a.get());
    EXPECT_EQ(c.AppendRecording(), 0);
    EXPECT_EQ(host.LastMessage().substr(0, 33), "Unable to find open Append file.\n");
}

// A file of 100,000 frames: the block at 98,304 holds the last 1,696 frames and zeros after them;
// at 100,000 there is nothing to read.
TEST(RecordingRefill, LastBlockOfALongFile)
{
    CScriptedHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    const std::string path = dir.File("long.skmr-rec");
    {
        CAcqDoc doc;
        Record(doc, 100000);
        ASSERT_TRUE(doc.SaveWholeRecording(path));
    }
    auto doc = OpenRecording(path);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->HoldBlockAt(98304), 98304);
    const float* row = doc->CachedRow(0);
    EXPECT_FLOAT_EQ(row[0], float(std::uint16_t(98304)));
    EXPECT_FLOAT_EQ(row[1695], float(std::uint16_t(99999)));
    EXPECT_TRUE(std::all_of(row + 1696, row + 32768, [](float v) { return v == 0.0f; }));
    EXPECT_EQ(doc->HoldBlockAt(100000), INT_MIN);
}

// What each kind stores and how it reads: Arduino counts over 5,000 mV of a 10-bit converter divided
// by the trace's gain; refractory floats channel after channel; a 24-bit board's codes in 4 bytes.
TEST(RecordingRefill, InterfaceKinds)
{
    CScriptedHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    const std::string path = dir.File("kind.skmr-rec");
    {   // Arduino: two channels, counts 1023 and 0
        CAcqDoc doc;
        SetUpBoard(doc, 2, 1.0, 5000.0, 0.0, 10, 0, eIfArduino);
        ASSERT_TRUE(doc.StartRecordingFile(0));
        const std::uint16_t counts[] = {1023, 0, 1023, 1023};
        AppendFrames(doc, counts, sizeof counts, 2);
        doc.SetTraceGain(1, 10.0);
        ASSERT_TRUE(doc.SaveWholeRecording(path));
        auto read = OpenRecording(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->m_nBytesPerFrame, 4);
        EXPECT_FLOAT_EQ(read->GetSampleValue(0, 0), 5000.0f);
        EXPECT_FLOAT_EQ(read->GetSampleValue(1, 0), 0.0f);
        EXPECT_FLOAT_EQ(read->GetSampleValue(1, 1), 500.0f);
    }
    {   // Refractory: floats, trace 2 from the data start + 4 x N
        CAcqDoc doc;
        SetUpBoard(doc, 2, 0.1, 10.0, -10.0, 12, 1, eIfDTRefrManual);
        ASSERT_TRUE(doc.StartRecordingFile(0));
        const float values[] = {1.5f, 2.5f, 3.5f, -1.0f, -2.0f, -3.0f};
        AppendFrames(doc, values, sizeof values, 3);
        ASSERT_TRUE(doc.SaveWholeRecording(path));
        auto read = OpenRecording(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->m_nBytesPerSample, 4);
        EXPECT_FLOAT_EQ(read->GetSampleValue(0, 2), 3.5f);
        EXPECT_FLOAT_EQ(read->GetSampleValue(1, 0), -1.0f);
        EXPECT_FLOAT_EQ(read->GetSampleValue(1, 2), -3.0f);
    }
    {   // A 24-bit two's-complement board over -10..10 V: 4 bytes a sample both ways
        CAcqDoc doc;
        SetUpBoard(doc, 1, 0.1, 10.0, -10.0, 24, 1);
        ASSERT_TRUE(doc.StartRecordingFile(0));
        EXPECT_EQ(doc.m_nBytesPerFrame, 4);
        const std::int32_t codes[] = {0x7FFFFF, -0x800000, 0x400000};
        AppendFrames(doc, codes, sizeof codes, 3);
        ASSERT_TRUE(doc.SaveWholeRecording(path));
        auto read = OpenRecording(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetNumSamples(0), 3);
        // (2^23 - 1) x 20 / 2^24 V = 9.99999881 V; -10 V; 5 V (float32 arithmetic, in mV)
        EXPECT_FLOAT_EQ(read->GetSampleValue(0, 0), 9999.9988f);
        EXPECT_FLOAT_EQ(read->GetSampleValue(0, 1), -10000.0f);
        EXPECT_FLOAT_EQ(read->GetSampleValue(0, 2), 5000.0f);
    }
}

// The automatic names: the save goes to the base, which then advances; the overwrite warning lists
// the existing files among the next names of a timed series.
TEST(RecordingSave, AutomaticNamesAndOverwriteWarning)
{
    CScriptedHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    CUiRequestScope answers;
    std::vector<std::string> warned;
    answers.Handle<cAcqOverwriteWarning>([&](cAcqOverwriteWarning& w) {
        warned.push_back(w.m_strFiles);
        return true;
    });
    for (const char* name : {"rat0009.skmr-rec", "rat0011.skmr-rec", "rat0013.skmr-rec", "rat0020.skmr-rec"})
        TempDir::WriteAll(dir.File(name), "x");
    CAcqDoc doc;
    Record(doc, 10);
    doc.m_bUsePresetName = 1;
    doc.m_bAutoLoad = 0;
    doc.m_strAutoSaveBase = dir.File("rat0009.skmr-rec");
    doc.m_nSaveMode = 3;
    doc.m_nTrigMode = 1;   // timer repeat of 5 episodes
    doc.m_nEpisodeCount = 5;
    EXPECT_EQ(doc.ListAutoSaveCollisions(), "rat0009.skmr-rec\r\nrat0011.skmr-rec\r\nrat0013.skmr-rec\r\n");

    doc.m_nTrigMode = 0;   // a single shot: the save warns about the next name's collisions
    ASSERT_EQ(doc.SaveRecording(kSaveAllCommand), 1);
    EXPECT_EQ(doc.m_strAutoSaveBase, dir.File("rat0010.skmr-rec"));
    EXPECT_TRUE(warned.empty());                                // rat0010 does not exist
    auto saved = OpenRecording(dir.File("rat0009.skmr-rec"));   // the old file was replaced
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetNumSamples(0), 10);
    ASSERT_EQ(doc.SaveRecording(kSaveAllCommand), 1);
    ASSERT_EQ(doc.SaveRecording(kSaveAllCommand), 1);   // to rat0011, warning that it exists
    EXPECT_EQ(warned, std::vector<std::string>{"rat0011.skmr-rec\r\n"});

    std::string base = dir.File("trial.skmr-rec");
    ASSERT_TRUE(IncrementFileNameNumber(base));
    EXPECT_EQ(base, dir.File("trial0001.skmr-rec"));
}

// The save dialog: Cancel saves nothing; OK asks for the comment and replaces the chosen file.
TEST(RecordingSave, SaveAsksForTheFileAndTheComment)
{
    CScriptedHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    CUiRequestScope answers;
    answers.Handle<cAcqFileCommentRequest>([](cAcqFileCommentRequest& c) {
        c.m_strComment = "slice 3";
        return true;
    });
    CAcqDoc doc;
    Record(doc, 10);
    doc.m_bAutoLoad = 0;
    host.fileChoices.push_back({""});
    EXPECT_EQ(doc.SaveRecording(kSaveAllCommand), 0);
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    EXPECT_EQ(host.fileDialogs[0].title, "Save data to file?");
    EXPECT_EQ(host.fileDialogs[0].filter, "Skelmora recording (*.skmr-rec)|*.skmr-rec||");

    host.fileChoices.push_back({dir.File("cell.skmr-rec")});
    EXPECT_EQ(doc.SaveRecording(kSaveAllCommand), 1);
    auto saved = OpenRecording(dir.File("cell.skmr-rec"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetFileComment(), "slice 3");
}
