// The multi-process batch without its window: the batch file and the batch runner over real
// recordings of three formats, compared with the same operations run one at a time.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "MultiBatchOps.h"
#include "TransformTestUtil.h"
#include "app/FileUtils.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "filters/GenSmoothSettings.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "registry/MultiBatch.h"
#include "support/Fixtures.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, not an error, so a comparison of two results means something only once a size has been
// checked too.
std::vector<std::uint8_t> MultiBatchFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks only at the direct entries of the folder. Searching backwards from position 0 can match
// only at the start of the name, so this is a prefix test.
bool LeftWorkFolders(const TempDir& dir)
{
    for (const fs::directory_entry& e : fs::directory_iterator(dir.Path()))
        if (e.path().filename().string().rfind(".skmr-batch-", 0) == 0) return true;
    return false;
}

// Gives the tests a private copy beside which outputs can be written. The write permission is
// added because a copy of a read-only fixture can itself be read-only.
std::string CopyFixture(const TempDir& dir, const std::string& name, const std::string& as)
{
    const std::string copy = dir.File(as);
    fs::copy_file(fs::path(skmtest::FixturesDir()) / name, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
    return copy;
}

// Paths relative to the fixtures folder, one for each format. The tests drop the subfolder when
// they copy, and the failure and cancel tests use the first entry alone under several names.
const char* const kBatchFixtures[] = {"abf/2020_06_16_0001.abf", "smr/motor_units.smr", "edf/short_psg.edf"};

}   // namespace

TEST(MultiBatchFile, SavedListLoadsBackInOrderWithItsSettings)
{
    CTransformGlobals globals;
    CScriptedHost host;
    TempDir dir;
    cBatchOps ops;
    const std::string path = dir.File("three.skmr-batch");
    StoreMultiBatchFile(ops.All(), path);

    CMultiBatchSettingsList list;
    ASSERT_TRUE(LoadMultiBatchFile(path, list));
    ASSERT_EQ(list.m_Entries.size(), 3u);
    // The order is that of cBatchOps::All(): smooth, threshold, invert. It has to survive the
    // file, since the inversion reads the channel that the threshold fills.
    EXPECT_EQ(list.m_Entries[0]->GetRuntimeClassName(), "CGenSmooth");
    EXPECT_EQ(list.m_Entries[1]->GetRuntimeClassName(), "CEventThreshold");
    EXPECT_EQ(list.m_Entries[2]->GetRuntimeClassName(), "CEventLogic");
    auto* smooth = dynamic_cast<CGenSmoothSettings*>(list.m_Entries[0].get());
    ASSERT_NE(smooth, nullptr);
    // An exact comparison is right here: 0.5 has an exact float form and is stored and loaded
    // without arithmetic.
    EXPECT_EQ(smooth->m_HalfWindowTime, 0.5f);
    EXPECT_EQ(smooth->m_Iterations, 2);
    EXPECT_EQ(dynamic_cast<CEventLogicSettings&>(*list.m_Entries[2]).m_Mode, CEventLogicSettings::kNot);
    // Stored again, the loaded list gives the same bytes.
    const std::string again = dir.File("again.skmr-batch");
    // The byte comparison reaches the stored settings that are not checked one by one above: a
    // value changed by loading would be written back differently.
    StoreMultiBatchFile(list.Entries(), again);
    EXPECT_EQ(MultiBatchFileBytes(path), MultiBatchFileBytes(again));
    EXPECT_TRUE(host.messages.empty());

    // The head: schema 2, the identifier, the count.
    const auto bytes = MultiBatchFileBytes(path);
    // Stops the test before the indexing below if the file is missing or too short.
    ASSERT_GT(bytes.size(), 40u);
    // The schema takes the first four bytes, lowest byte first, so the 2 is in byte 0 and the
    // identifier string starts at byte 4.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 0xFF);   // the archive string's mark
}

TEST(MultiBatchFile, DamagedOrForeignFilesAreRefusedNamingTheProblem)
{
    CTransformGlobals globals;
    CScriptedHost host;
    TempDir dir;
    cBatchOps ops;
    const std::string good = dir.File("good.skmr-batch");
    StoreMultiBatchFile(ops.All(), good);
    const auto bytes = MultiBatchFileBytes(good);
    // The stream is a temporary that is destroyed at the end of its statement, so the file is
    // flushed and closed before its path is returned to the loader.
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& b) {
        const std::string p = dir.File(name);
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    };

    // A dialog settings file is not a batch file.
    const std::string cfg = dir.File("smooth.skmr-cfg");
    StoreSettingsFile(ops.smooth, cfg);
    CMultiBatchSettingsList list;
    // Caught by hand and not with EXPECT_THROW because the text of the error is checked as well.
    // FAIL ends the test if nothing was thrown.
    try {
        LoadMultiBatchFile(cfg, list);
        FAIL() << "a settings file loaded as a batch";
    } catch (const CMultiBatchFileError& e) {
        EXPECT_STREQ(e.what(), kNotMultiBatchText);
    }
    EXPECT_TRUE(list.m_Entries.empty());

    // The second entry names an operation nobody knows: the first stays, the user is told which.
    std::vector<std::uint8_t> unknown = bytes;
    const std::string name = "CEventThreshold";
    // Names are stored with two bytes per character, so letter n of the name lies at offset 2n:
    // the T of "CEventThreshold" is letter 6, at offset 12. That letter tells it from
    // "CEventLogic", which has an L there. The loop bound leaves room for all 30 bytes of the
    // name, which keeps these reads inside the vector.
    for (std::size_t i = 0; i + name.size() * 2 <= unknown.size(); ++i) {
        if (unknown[i] == 'C' && unknown[i + 2] == 'E' && unknown[i + 4] == 'v' && unknown[i + 12] == 'T') {
            unknown[i + 2] = 'X';   // "CXventThreshold", the first of its two copies
            break;
        }
    }
    CMultiBatchSettingsList partial;
    try {
        LoadMultiBatchFile(write("unknown.skmr-batch", unknown), partial);
        FAIL() << "an unknown operation loaded";
    } catch (const CMultiBatchFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Entry 2 of the batch file is the operation \"CXventThreshold\""),
                  std::string::npos)
            << e.what();
    }
    // Loading adds entries as it goes and keeps those before the bad one: here the smoothing
    // alone, as the threshold is refused and the inversion after it is not reached.
    ASSERT_EQ(partial.m_Entries.size(), 1u);

    // Cut short inside the last entry: the archive's damaged-file error, no half-read entry.
    CMultiBatchSettingsList shortList;
    // Six bytes less end the file within the third entry, so the first two are complete and stay
    // in the list.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 6);
    EXPECT_THROW(LoadMultiBatchFile(write("short.skmr-batch", cut), shortList), CArchiveException);
    EXPECT_EQ(shortList.m_Entries.size(), 2u);

    // A huge count in a small file is refused before anything is made.
    std::vector<std::uint8_t> huge = bytes;
    // Offset of the count: 4 bytes of schema, 3 of string mark, 1 of string length, and 2 for each
    // character of the identifier.
    const std::size_t countAt = 4 + 3 + 2 * std::string(kMultiBatchIdentifier).size() + 1;
    // Sets the highest byte of the count, which is stored lowest byte first: 3 becomes 0x7F000003,
    // more than two thousand million entries.
    huge[countAt + 3] = 0x7F;
    CMultiBatchSettingsList hugeList;
    EXPECT_THROW(LoadMultiBatchFile(write("huge.skmr-batch", huge), hugeList), CArchiveException);
    EXPECT_TRUE(hugeList.m_Entries.empty());

    // Schema 1 has no identifier.
    std::vector<std::uint8_t> one = {1, 0, 0, 0};
    // Everything before the count is replaced by the four schema bytes, so the count follows the
    // schema directly and the entries are unchanged.
    one.insert(one.end(), bytes.begin() + long(countAt), bytes.end());
    CMultiBatchSettingsList oneList;
    ASSERT_TRUE(LoadMultiBatchFile(write("one.skmr-batch", one), oneList));
    EXPECT_EQ(oneList.m_Entries.size(), 3u);
}

TEST(MultiBatchRun, EachOutputEqualsTheOperationsRunOneAtATime)
{
    SKM_REQUIRE_FIXTURES();
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell(host);
    // Two folders, because both ways of running give their outputs the same names.
    TempDir batchDir, singleDir;
    std::vector<std::string> batchPaths;
    for (const char* f : kBatchFixtures)
        batchPaths.push_back(CopyFixture(batchDir, f, fs::path(f).filename().string()));

    cBatchOps batch;
    // Three files at once, each on a thread of its own.
    const cMultiBatchSummary summary = RunMultiBatch(batch.All(), batchPaths, true, 3);
    EXPECT_EQ(summary.written, 3);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_EQ(summary.workers, 3u);
    EXPECT_FALSE(LeftWorkFolders(batchDir));

    for (const char* f : kBatchFixtures) {
        SCOPED_TRACE(f);
        const std::string in = CopyFixture(singleDir, f, fs::path(f).filename().string());
        // Fresh settings for each file, so that nothing a run might leave in them reaches the next
        // one.
        cBatchOps single;
        ASSERT_EQ(RunTransform(nullptr, single.smooth, {in}), 1);
        // The transform creates this file, and the two event operations then change it in place.
        // The threshold has to come first: it fills channel index 2, which the inversion reads to
        // fill index 3.
        const std::string out = RemovePathExtension(in) + "_tr.skmr-dat";
        RunEventOperation(single.threshold, {out});
        RunEventOperation(single.invert, {out});
        auto expected = OpenNativeDataFile(out);
        auto got =
            OpenNativeDataFile(RemovePathExtension(batchDir.File(fs::path(f).filename().string())) + "_tr.skmr-dat");
        ASSERT_TRUE(expected && got);
        // The detection found events and the inversion wrote its channel.
        EXPECT_GT(got->GetEventChan(2)->GetNumEvents(), 0);
        EXPECT_GT(got->GetEventChan(3)->GetNumEvents(), 0);
        ExpectSameSamplesAndEvents(*expected, *got);
    }
    EXPECT_TRUE(numerics::ProcessErrorText().empty());
}

TEST(MultiBatchRun, FilesThatFailAreReportedInFileOrderAndTheBatchGoesOn)
{
    SKM_REQUIRE_FIXTURES();
    CTransformGlobals globals;
    // One file at a time, and three at once.
    for (unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(workers);
        CTransformTestHost host;
        CTestDocShell shell(host);
        TempDir dir;
        const std::string first = CopyFixture(dir, kBatchFixtures[0], "first.abf");
        const std::string broken = dir.File("broken.abf");
        std::ofstream(broken, std::ios::binary) << "not a recording at all";
        const std::string last = CopyFixture(dir, kBatchFixtures[0], "last.abf");
        const std::string alsoBroken = dir.File("also_broken.abf");
        std::ofstream(alsoBroken, std::ios::binary) << "nor this";

        cBatchOps ops;
        // Good and broken files alternate, so a good one follows a failure and the two failures
        // are not neighbours. Their order in the report must therefore come from the list of
        // files.
        const cMultiBatchSummary summary = RunMultiBatch(ops.All(), {first, broken, last, alsoBroken}, false, workers);
        EXPECT_EQ(summary.written, 2);
        EXPECT_EQ(summary.failed, 2);
        EXPECT_EQ(summary.workers, workers);
        EXPECT_TRUE(FileExists(dir.File("first.skmr-dat")));
        EXPECT_FALSE(FileExists(dir.File("broken.skmr-dat")));
        EXPECT_TRUE(FileExists(dir.File("last.skmr-dat")));
        EXPECT_FALSE(LeftWorkFolders(dir));
        // One report at the end names each file and the operation, in the order of the files.
        std::string report;
        // If no message matches, the report stays empty and the checks below fail.
        for (const auto& m : host.messages)
            if (m.text.find("broken.abf\r\n\tSmooth: ") != std::string::npos) report = m.text;
        EXPECT_NE(report.find("No output was written"), std::string::npos) << report;
        // The text searched for is also the end of the "also_broken.abf" entry. Were that entry
        // first, this search would stop 5 characters into it, after "also_", and the test of the
        // order would still fail as it should.
        const std::size_t at = report.find("broken.abf\r\n\tSmooth: ");
        const std::size_t alsoAt = report.find("also_broken.abf\r\n\tSmooth: ");
        EXPECT_TRUE(at != std::string::npos && alsoAt != std::string::npos && at < alsoAt) << report;
        EXPECT_TRUE(numerics::ProcessErrorText().empty());
    }
}

TEST(MultiBatchRun, CancelStopsAfterTheFileInHandAndLeavesNoPartialOutput)
{
    SKM_REQUIRE_FIXTURES();
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell(host);
    TempDir dir;
    std::vector<std::string> paths;
    for (const char* name : {"a.abf", "b.abf", "c.abf"}) paths.push_back(CopyFixture(dir, kBatchFixtures[0], name));
    // Has to be set before the run. The text counts files from 1, so b.abf, at index 1, is file 2.
    host.cancelAtText = "file 2 of 3: b.abf";   // Cancel pressed while b.abf is in hand

    cBatchOps ops;
    // One worker takes the files in list order, which makes the count exact: a and b are written
    // and c is not started.
    const cMultiBatchSummary summary = RunMultiBatch(ops.All(), paths, true, 1);
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.written, 2);
    // b.abf was finished whole: its output holds the detection and the inversion.
    auto b = OpenNativeDataFile(dir.File("b_tr.skmr-dat"));
    ASSERT_TRUE(b);
    EXPECT_GT(b->GetEventChan(3)->GetNumEvents(), 0);
    EXPECT_FALSE(FileExists(dir.File("c_tr.skmr-dat")));
    EXPECT_FALSE(LeftWorkFolders(dir));
}

TEST(MultiBatchRun, CancelWithSeveralFilesAtOnceKeepsOnlyWholeOutputs)
{
    SKM_REQUIRE_FIXTURES();
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell(host);
    TempDir dir;
    std::vector<std::string> paths;
    for (const char* name : {"a.abf", "b.abf", "c.abf", "d.abf", "e.abf"})
        paths.push_back(CopyFixture(dir, kBatchFixtures[0], name));
    host.cancelAfterPolls = 1;   // Cancel at the first look, while the first files are in hand

    cBatchOps ops;
    // How many files are in hand when Cancel is seen depends on the threads, so the checks below
    // compare the outputs with the summary and expect no fixed number.
    const cMultiBatchSummary summary = RunMultiBatch(ops.All(), paths, true, 2);
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.workers, 2u);
    // Files that were not started because of Cancel do not count as failed.
    EXPECT_EQ(summary.failed, 0);
    // The files taken before Cancel are finished whole; the others have no output at all.
    int outputs = 0;
    for (const char* stem : {"a", "b", "c", "d", "e"}) {
        const std::string out = dir.File(std::string(stem) + "_tr.skmr-dat");
        if (!FileExists(out)) continue;
        ++outputs;
        auto doc = OpenNativeDataFile(out);
        ASSERT_TRUE(doc) << stem;
        // Channel index 3 is filled by the last of the three operations, so events in it show that
        // the whole sequence ran on this file.
        EXPECT_GT(doc->GetEventChan(3)->GetNumEvents(), 0) << stem;
    }
    EXPECT_EQ(outputs, summary.written);
    // Five outputs would mean that Cancel had stopped nothing.
    EXPECT_LT(outputs, 5);
    EXPECT_FALSE(LeftWorkFolders(dir));
}
