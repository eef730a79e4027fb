// The event-operation runner: the dispatch table, operations not yet available, locked destinations,
// the modified flag, the side files, and batch runs over real recordings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/SettingsRegistry.h"
#include "app/StdioFile.h"
#include "events/edit/ConvertMarkerToEventSettings.h"
#include "events/edit/EventAdjustTimesSettings.h"
#include "events/edit/EventAlignSettings.h"
#include "events/edit/EventDelListSettings.h"
#include "events/edit/EventDurationSettings.h"
#include "events/edit/EventFromLabelSettings.h"
#include "events/edit/EventLabelFilterSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventMergeOverlapSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "events/edit/EventTimeFilterSettings.h"
#include "events/edit/EventValueFilterSettings.h"
#include "events/edit/MergeEventChannelsSettings.h"
#include "numerics/ProcessErrors.h"
#include "registry/CoreRegistry.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "EventTestDoc.h"

namespace fs = std::filesystem;

namespace {

// Settings of a class that only has a name.
class CNamedSettings : public CBatchBaseSettings {
public:
    // The runner finds its table row by the string GetRuntimeClassName returns and reports errors
    // under the batch name, so the name given here selects the row while reports still begin with
    // "Named".
    explicit CNamedSettings(std::string name) : m_Name(std::move(name)) { m_BatchName = "Named"; }
    std::string GetRuntimeClassName() const override { return m_Name; }
    std::string m_Name;
};

// Binary mode keeps \r\n as two characters, so the tests can compare line ends exactly. A file
// that could not be opened gives an empty string, not an error.
std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Constructing one runs the registration, which tests that use the shared table or create settings
// by name need first. Several tests construct one in the same process, so RegisterCoreClasses has
// to bear being called again.
struct cRegistered {
    cRegistered() { RegisterCoreClasses(); }
};

}  // namespace

TEST(EventOperationTable, EveryRowInTestOrder)
{
    cRegistered r;
    const CEventOperationTable& t = CEventOperationTable::Instance();
    // Samples of the pairing between an enum value and its class name. Settings reach their row
    // through that name, so a shifted row would run the wrong operation.
    EXPECT_STREQ(t.GetRow(EEventOpRow::AdjustTimes).className, "CEventAdjustTimes");
    EXPECT_STREQ(t.GetRow(EEventOpRow::Logic).className, "CEventLogic");
    EXPECT_STREQ(t.GetRow(EEventOpRow::EventList).className, "CEventList");
    EXPECT_STREQ(t.GetRow(EEventOpRow::Spectrum).className, "CEventSpectrum");
    EXPECT_STREQ(t.GetRow(EEventOpRow::MergeOverlap).className, "CEventMergeOverlap");
    // The rows bound so far; the other detection and analysis rows wait for theirs.
    for (EEventOpRow row : {EEventOpRow::AdjustTimes,
                            EEventOpRow::DataAssoc,
                            EEventOpRow::TimeFilter,
                            EEventOpRow::Duration,
                            EEventOpRow::ValueFilter,
                            EEventOpRow::Logic,
                            EEventOpRow::DelList,
                            EEventOpRow::MergeChannels,
                            EEventOpRow::Align,
                            EEventOpRow::LabelFilter,
                            EEventOpRow::FromLabel,
                            EEventOpRow::MarkersToEvents,
                            EEventOpRow::MergeOverlap,
                            EEventOpRow::MakePointProcess,
                            EEventOpRow::FreqFilter,
                            EEventOpRow::BurstDetect,
                            EEventOpRow::InsertPointProcess,
                            EEventOpRow::Threshold,
                            EEventOpRow::Activity,
                            EEventOpRow::EventList,
                            EEventOpRow::Spectrum,
                            EEventOpRow::HillAnalysis,
                            EEventOpRow::RhythmDetect,
                            EEventOpRow::Osc,
                            EEventOpRow::PatternRecognition,
                            EEventOpRow::MultiTracePatternRecognition})
        EXPECT_TRUE(t.GetRow(row).IsAvailable()) << t.GetRow(row).className;
    // Settings are made by name for batch lists.
    auto s = CSettingsRegistry::Instance().Create("CEventValueFilter");
    ASSERT_TRUE(s);
    // Compared by address: Find must return the table's own row, not a copy of it.
    EXPECT_EQ(t.Find(*s), &t.GetRow(EEventOpRow::ValueFilter));
}

TEST(EventOperationRunner, ProcessErrorsShownOnceThenEmptied)
{
    // ShowProcessErrors takes no host, so this local has to exist before the first call to catch
    // what it shows.
    CScriptedHost host;
    // The error text is shared by the whole process; without this, text left by an earlier test
    // would be shown and counted here.
    numerics::ProcessErrorText().clear();
    ShowProcessErrors();
    EXPECT_TRUE(host.messages.empty());
    numerics::ProcessErrorText() += "a.skmr-dat\r\n\tMerge: No events in source channel.\r\n";
    ShowProcessErrors();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "a.skmr-dat\r\n\tMerge: No events in source channel.\r\n");
    EXPECT_TRUE(numerics::ProcessErrorText().empty());
    ShowProcessErrors();
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST(EventOperationRunner, UnknownAndUnavailableOperations)
{
    cRegistered r;
    CScriptedHost host;
    numerics::ProcessErrorText().clear();
    auto doc = CArrayDoc::Blank(100);
    // This name has no row at all, so the answer is a message through the host. A row that exists
    // but is unbound, as below, adds to the process error text instead.
    CNamedSettings unknown("CEventSomethingElse");
    RunEventOperation(unknown, {""}, doc.get());
    EXPECT_EQ(host.LastMessage(), kUnrecognisedOperationText);
    // A row that nothing has bound (a table of its own here) says so plainly and changes nothing.
    const CEventOperationTable unbound;
    for (const char* name : {"CEventHillAnalysis", "CEventRhythmDetect"}) {
        CNamedSettings later(name);
        const cEventRunSummary sum = RunEventOperation(later, {""}, doc.get(), unbound);
        EXPECT_EQ(sum.changed, 0) << name;
        // The report is the document's file name on one line, then a tab, the batch name and the
        // reason. The text is emptied at the end of each pass because the comparison is with the
        // whole text, not a part of it.
        EXPECT_EQ(numerics::ProcessErrorText(), "test.skmr-dat\r\n\tNamed: This event operation is not available yet.\r\n")
            << name;
        EXPECT_FALSE(doc->IsModified()) << name;
        numerics::ProcessErrorText().clear();
    }
}

// Each operation runs twice on the same document, first with channel 4 locked and then unlocked.
// The second run matters as much as the first: it proves that the settings do change something, so
// that the unchanged document of the first run is due to the lock and not to an operation with
// nothing to do.
TEST(EventOperationRunner, LockedDestinationChangesNothingAndWritesNoHistory)
{
    cRegistered r;
    CScriptedHost host;
    std::vector<std::unique_ptr<CBatchBaseSettings>> ops;
    // Channels 0 and 1 are the ones that get source events below, and 4 is the one that gets
    // locked. Trace 0 is the only trace of the test document.
    auto base = [](CEventBaseSettings& s) {
        s.m_SourceChan = 0;
        s.m_SecondChan = 1;
        s.m_SourceList = {0, 1};
        s.m_DestChan = 4;
        s.m_ParentTrace = 0;
    };
    for (int mode = 0; mode <= 5; ++mode) {
        auto s = std::make_unique<CEventLogicSettings>(mode);
        base(*s);
        ops.push_back(std::move(s));
    }
    // base runs after the caller has set its own fields and overwrites the channels, the source
    // list and the parent trace. An operation that needs another value in one of these must call
    // base itself and set the value afterwards, as the overlap merge does below.
    auto add = [&](auto s) {
        base(*s);
        ops.push_back(std::move(s));
    };
    add(std::make_unique<CEventAdjustTimesSettings>());
    add(std::make_unique<CEventAlignSettings>());
    auto dur = std::make_unique<CEventDurationSettings>();
    dur->m_Duration = 1.0f;
    add(std::move(dur));
    add(std::make_unique<CEventTimeFilterSettings>());
    add(std::make_unique<CEventValueFilterSettings>());
    add(std::make_unique<CMergeEventChannelsSettings>());
    auto overlap = std::make_unique<CEventMergeOverlapSettings>();
    base(*overlap);
    overlap->m_SourceList = {0};   // one channel: its result goes to the destination itself
    ops.push_back(std::move(overlap));
    auto label = std::make_unique<CEventLabelFilterSettings>();
    // Matches the label "x" that the first event of channel 0 is given below; with other text the
    // unlocked run would find nothing to copy.
    label->m_SearchText = "x";
    add(std::move(label));
    auto from = std::make_unique<CEventFromLabelSettings>();
    from->m_StartText = "x";
    from->m_PointProcess = 1;
    add(std::move(from));
    add(std::make_unique<CConvertMarkerToEventSettings>());
    auto del = std::make_unique<CEventDelListSettings>();
    // The deletion names its channels in its own list, so base is not applied; the locked channel
    // is itself the one to be deleted.
    del->m_ChanList = {4};
    ops.push_back(std::move(del));

    for (auto& s : ops) {
        std::vector<float> t(200);
        // A sawtooth from 0 to 6, so that operations which look at sample values do not meet a
        // flat trace.
        for (int i = 0; i < 200; ++i) t[std::size_t(i)] = float(i % 7);
        CArrayDoc doc({t});
        PutEvents(doc, 0, {{10, 20}, {30, 40}});
        // Overlaps both events of channel 0: samples 15-20 and 30-35 are covered by both channels,
        // 10-15, 20-30 and 35-40 by one only. The logic modes thus have both kinds of stretch to
        // work on.
        PutEvents(doc, 1, {{15, 35}});
        doc.GetEvent(0, 0)->SetLabel("x");
        PutEvents(doc, 4, {{1, 2}});
        doc.GetEventChan(4)->SetName("kept");
        // Locked last, once the channel has an event and a name that a faulty run could lose.
        doc.GetEventChan(4)->SetLocked(true);
        host.messages.clear();
        // An empty path with a document pointer runs the operation on that open document. The
        // batch tests further down pass real paths and no document.
        const cEventRunSummary sum = RunEventOperation(*s, {""}, &doc);
        const std::string name = s->GetRuntimeClassName() + " " + s->GetBatchName();
        EXPECT_EQ(sum.changed, 0) << name;
        EXPECT_EQ(TableOf(doc, 4), (CTable{{1, 2}})) << name;
        EXPECT_EQ(doc.GetEventChanName(4), "kept") << name;
        EXPECT_EQ(doc.GetHistoryText(), "") << name;
        EXPECT_FALSE(doc.IsModified()) << name;
        EXPECT_EQ(doc.GetEventChanParentTrace(0), -1) << name;   // the source is left alone too
        // Must be an ASSERT: front() on an empty list in the next check would be undefined
        // behaviour.
        ASSERT_FALSE(host.messages.empty()) << name;
        EXPECT_EQ(host.messages.front().text, kLockedChannelText) << name;

        // Unlocked, the same operation changes the document and marks it modified.
        doc.GetEventChan(4)->SetLocked(false);
        EXPECT_EQ(RunEventOperation(*s, {""}, &doc).changed, 1) << name;
        EXPECT_TRUE(doc.IsModified()) << name;
        EXPECT_NE(doc.GetHistoryText(), "") << name;
    }
}

TEST(EventOperationRunner, BaseBlockOfVersion2ReadsTheListText)
{
    CScriptedHost host;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        ar.WriteString("CEventTimeFilter");
        // The values are written one by one instead of through Serialize, so the test itself fixes
        // the layout. Order and the 32-bit width must match what the reader takes, since one field
        // too many or too few shifts all that follow. Here 3 comes back as m_SourceChan and 6 as
        // m_DestChan, without an offset.
        ar << std::int32_t(1) << std::int32_t(0) << std::int32_t(2) << std::int32_t(3) << std::int32_t(4)
           << std::int32_t(6) << std::int32_t(-1);
        ar.WriteString("label");
        ar.WriteString("description");
        ar << std::int32_t(1);
        // Channel letters count from a = 0, so "f a c a" reads as 5, 0, 2, 0. The loaded list is
        // sorted and holds the repeated channel once: {0, 2, 5}.
        ar.WriteString("f a c a");
        ar << std::int32_t(1) << 1.5f << 2.5f << 3.5f;
        ar.Close();
    }
    file.SeekToBegin();
    CEventTimeFilterSettings s;
    CArchive ar(file, CArchive::load);
    s.Serialize(ar);
    EXPECT_EQ(s.m_SourceList, (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(s.m_SourceChan, 3);
    EXPECT_EQ(s.m_DestChan, 6);
    EXPECT_EQ(s.m_Label, "label");
    // The last value in the file; reading it correctly shows that the reader stayed in step
    // through the whole block, the list text included.
    EXPECT_EQ(s.m_MaxOnTime, 3.5f);
    EXPECT_TRUE(host.messages.empty());
}

TEST(EventOperationRunner, ChannelsOutOfRangeInASettingsFileAreRefused)
{
    CScriptedHost host;
    CEventDurationSettings s;
    // Set before loading, so that a refused value can be told from one that was read: the member
    // must still be 7 afterwards.
    s.m_SourceChan = 7;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        CEventDurationSettings bad;
        bad.m_SourceChan = 1200;
        bad.m_DestChan = 4;
        bad.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(file, CArchive::load);
    s.Serialize(ar);
    EXPECT_EQ(s.m_SourceChan, 7);
    // Refusal is per field. The good destination that follows the bad source in the same file is
    // still taken, and just one message is shown.
    EXPECT_EQ(s.m_DestChan, 4);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.LastMessage().find("range 1-999"), std::string::npos);
}

namespace {

// Carries the class name of the event list row, so the runner treats it as that operation, while
// the test decides where the list goes and what is written.
class CListSettings : public CBatchBaseSettings {
public:
    CListSettings() { m_BatchName = "List"; }
    std::string GetRuntimeClassName() const override { return "CEventList"; }
    bool m_ToWindow = false;
    // Counts calls of the writer, for window and file output alike, so a run that leaves no file
    // can still be seen to have happened.
    int m_Written = 0;
};

class CSpectrumSettings : public CBatchBaseSettings {
public:
    CSpectrumSettings() { m_BatchName = "Spectrum"; }
    std::string GetRuntimeClassName() const override { return "CEventSpectrum"; }
    bool m_CarrierOnly = false;
};

// Binds small operations with known output to a table of its own, so the tests check how the
// runner names, numbers and formats side files without depending on a real analysis. The shared
// table is left untouched.
CEventOperationTable SideFileTable()
{
    CEventOperationTable t;
    // The first function tells the runner whether the list goes to the window, the second writes
    // it.
    t.RegisterEventList<CListSettings>([](const CListSettings& s) { return s.m_ToWindow; },
                                       [](CDataDoc&, CListSettings& s, CStdioFile* f) {
                                           ++s.m_Written;
                                           // The file pointer may be null, hence the test. The
                                           // plain \n written here is expected in the file as
                                           // \r\n.
                                           if (f) f->WriteString("on\toff\n1\t2\n");
                                           return true;
                                       });
    t.RegisterSpectrum<CSpectrumSettings>([](CDataDoc& doc, CSpectrumSettings& s) {
        cEventSpectrumResult r;
        r.carrierOnly = s.m_CarrierOnly;
        // Frequency and power depend on the sample interval so that two documents give different
        // lines: an interval of 0.5 gives 50 and power 100, an interval of 1.0 gives 100 and power
        // 0, the case that has no logarithm.
        r.peakFrequency = doc.GetSampleInterval() * 100;
        r.peakPower = doc.GetSampleInterval() == 1.0 ? 0.0 : 100.0;
        r.segments = 3;
        r.sourceChan = 2;
        r.trace = 0;
        // The third value of each bin is the base-10 logarithm of the second: log10(10) = 1 and
        // log10(0.5) = -0.30103.
        r.bins = {{1.0, 10.0, 1.0}, {2.0, 0.5, -0.30103}};
        return r;
    });
    return t;
}

}  // namespace

TEST(EventOperationRunner, EventListFilesBesideTheDataFile)
{
    TempDir dir;
    CScriptedHost host;
    numerics::ProcessErrorText().clear();
    const CEventOperationTable table = SideFileTable();
    auto doc = CArrayDoc::Blank(10);
    doc->SetPathName(dir.File("rec1.skmr-dat"));
    CListSettings s;
    EXPECT_EQ(RunEventOperation(s, {""}, doc.get(), table).changed, 1);
    // The second run must not replace or extend the first list: it takes the next free name,
    // rec1_0001.txt.
    EXPECT_EQ(RunEventOperation(s, {""}, doc.get(), table).changed, 1);
    EXPECT_EQ(ReadText(dir.File("rec1.txt")), "on\toff\r\n1\t2\r\n");
    EXPECT_TRUE(fs::exists(dir.File("rec1_0001.txt")));
    s.m_ToWindow = true;
    RunEventOperation(s, {""}, doc.get(), table);
    // Two runs to files and one to the window. The third called the writer too, but left no
    // rec1_0002.txt.
    EXPECT_EQ(s.m_Written, 3);
    EXPECT_FALSE(fs::exists(dir.File("rec1_0002.txt")));
    // A list that cannot be written is reported, not passed over in silence.
    s.m_ToWindow = false;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    doc->SetPathName(dir.File("missing/rec2.skmr-dat"));
    EXPECT_EQ(RunEventOperation(s, {""}, doc.get(), table).changed, 0);
    EXPECT_EQ(numerics::ProcessErrorText(), "rec2.skmr-dat\r\n\tList: The event list file could not be written.\r\n");
    numerics::ProcessErrorText().clear();
}

TEST(EventOperationRunner, SpectrumSideFilesInBatchMode)
{
    TempDir dir;
    CScriptedHost host;
    numerics::ProcessErrorText().clear();
    const CEventOperationTable table = SideFileTable();
    auto a = CArrayDoc::Blank(10, 0.5);
    a->SetPathName(dir.File("rec1.skmr-dat"));
    auto b = CArrayDoc::Blank(10, 1.0);
    b->SetPathName(dir.File("rec2.skmr-dat"));
    // The runner finds both documents open.
    struct cOpenHost : CScriptedHost {
        std::vector<CDataDoc*> docs;
        // The batch run gets paths and a null document, so it asks the host for each one.
        // Returning these documents by path name means that no recording has to exist on disk;
        // null means not open.
        CDataDoc* FindOpenDocument(const std::string& path) override
        {
            for (CDataDoc* d : docs)
                if (d->GetPathName() == path) return d;
            return nullptr;
        }
    } open;
    open.docs = {a.get(), b.get()};
    CSpectrumSettings s;
    s.SetBatchMode(1);
    s.m_CarrierOnly = true;
    const cEventRunSummary sum = RunEventOperation(s, {a->GetPathName(), b->GetPathName()}, nullptr, table);
    EXPECT_EQ(sum.files, 2);
    EXPECT_EQ(sum.changed, 0);   // a spectrum never causes a save
    // The summary is always numbered, from 0001; a later batch takes the next free number.
    EXPECT_FALSE(fs::exists(dir.File("carrier_freq.txt")));
    // One line per file: name, peak frequency, peak power, its base-10 logarithm and the number of
    // segments. For rec1 log10(100) gives 2.000000; for rec2, with power 0, the column holds
    // 0.000000 and not minus infinity.
    EXPECT_EQ(ReadText(dir.File("carrier_freq_0001.txt")),
              "rec1.skmr-dat\t50.000000\t1.000000e+02\t2.000000\t3\r\n"
              "rec2.skmr-dat\t100.000000\t0.000000e+00\t0.000000\t3\r\n");
    RunEventOperation(s, {a->GetPathName()}, nullptr, table);
    EXPECT_EQ(ReadText(dir.File("carrier_freq_0002.txt")), "rec1.skmr-dat\t50.000000\t1.000000e+02\t2.000000\t3\r\n");
    s.m_CarrierOnly = false;
    RunEventOperation(s, {a->GetPathName()}, nullptr, table);
    // Without carrierOnly the bins go to a file named after the recording, one line per bin,
    // instead of a line in the shared summary.
    EXPECT_EQ(ReadText(dir.File("rec1_c1.txt")), "1.000000\t1.000000e+01\t1.000000\r\n2.000000\t5.000000e-01\t-0.301030\r\n");
    EXPECT_TRUE(numerics::ProcessErrorText().empty());
}

TEST(EventOperationRunner, BatchOverRecordingsGoesOnAfterABadFile)
{
    SKM_REQUIRE_FIXTURES();
    cRegistered r;
    TempDir dir;
    CFileOpeningHost host;
    numerics::ProcessErrorText().clear();
    const std::string fx = skmtest::FixturesDir();
    // Copies, because the run saves a header beside each changed recording, which must not end up
    // among the fixtures.
    for (const char* f : {"physiology.smr", "Spike_SCR_Marker.smr", "tremor_kinetic.smr"})
        fs::copy_file(fx + "/smr/" + f, dir.File(f));
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before the run tries to open it.
    std::ofstream(dir.File("broken.smr")) << "not a recording";
    const std::vector<std::string> paths = {dir.File("physiology.smr"), dir.File("broken.smr"),
                                            dir.File("Spike_SCR_Marker.smr"), dir.File("tremor_kinetic.smr")};
    // The source of each file: its first channel with events, as read before the run.
    std::map<std::string, CTable> before;
    for (const char* f : {"physiology.smr", "Spike_SCR_Marker.smr"}) {
        auto doc = OpenDataDocumentQuietly(dir.File(f));
        ASSERT_TRUE(doc);
        // The settings below read channel 0, so this precondition is checked first; otherwise a
        // changed fixture would look like a failure of the runner.
        ASSERT_EQ(doc->EventChans().GetFirstUsedEventChan(), 0) << f;
        before[f] = TableOf(*doc, 0);
        ASSERT_FALSE(before[f].empty());
    }
    CEventTimeFilterSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 30;
    s.SetBatchMode(1);
    const cEventRunSummary sum = RunEventOperation(s, paths);
    // The broken file is not counted, as it never opened. Of the three that did, the tremor
    // recording has no source events, so two are changed and saved.
    EXPECT_EQ(sum.files, 3);
    EXPECT_EQ(sum.changed, 2);
    EXPECT_EQ(sum.saved, 2);
    EXPECT_EQ(host.openedCount, 3);
    // Equal to the number opened: the runner closes each document it opened, including the one it
    // left unchanged.
    EXPECT_EQ(host.closedCount, 3);
    // The progress window is titled with the batch name; the bad file has no line of its own.
    EXPECT_EQ(host.progressTexts, (std::vector<std::string>{"Event time filter", "editing events in file number = 1",
                                                            "editing events in file number = 3",
                                                            "editing events in file number = 4"}));
    EXPECT_EQ(numerics::ProcessErrorText(), "broken.smr\r\n\tEvent time filter: The file could not be opened.\r\n"
                                  "tremor_kinetic.smr\r\n\tEvent time filter: No events in source channel.\r\n");
    // Each result is in the file's side-car header: opened again, the destination holds it.
    for (const auto& [f, events] : before) {
        auto doc = OpenDataDocumentQuietly(dir.File(f));
        ASSERT_TRUE(doc);
        // With its default limits the time filter lets all these events through, so the
        // destination must equal the source as read before the run.
        EXPECT_EQ(TableOf(*doc, 30), events) << f;
        EXPECT_NE(doc->GetHistoryText().find("Event time filter"), std::string::npos) << f;
    }
    // Only changed documents are saved, so the file without source events gets no header.
    EXPECT_FALSE(fs::exists(dir.File("tremor_kinetic.skmr-hdr")));
    numerics::ProcessErrorText().clear();
}

TEST(EventOperationRunner, BatchSaveFailureIsReportedAndCancelStops)
{
    SKM_REQUIRE_FIXTURES();
    cRegistered r;
    TempDir dir;
    CFileOpeningHost host;
    numerics::ProcessErrorText().clear();
    fs::copy_file(skmtest::FixturesDir() + "/smr/physiology.smr", dir.File("a.smr"));
    fs::copy_file(skmtest::FixturesDir() + "/smr/physiology.smr", dir.File("b.smr"));
    fs::create_directory(dir.File("a.skmr-hdr"));   // the header cannot be put in place
    CEventTimeFilterSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 30;
    s.SetBatchMode(1);
    host.cancelAfterPolls = 2;   // Cancel shows at the update of the second file
    const cEventRunSummary sum = RunEventOperation(s, {dir.File("a.smr"), dir.File("b.smr")});
    EXPECT_TRUE(sum.cancelled);
    // The second file was opened and is closed again, as closedCount shows below, but the cancel
    // came before it was processed, so it is not counted.
    EXPECT_EQ(sum.files, 1);
    EXPECT_EQ(sum.saved, 0);
    // A failed save is reported under its file and does not end the batch; it is the cancel at the
    // second file that does.
    EXPECT_EQ(numerics::ProcessErrorText(), "a.smr\r\n\tEvent time filter: The changes could not be saved.\r\n");
    EXPECT_FALSE(fs::exists(dir.File("b.skmr-hdr")));
    EXPECT_EQ(host.closedCount, 2);
    numerics::ProcessErrorText().clear();
}
