// The multi-process batch when files fail: every file call of a run failing in turn (no space, an I/O
// error) gives a summary that matches what the outputs hold; an event operation whose save fails makes
// its file failed with one problem naming the user's file and the operation; the work folders a
// killed batch left are removed by the next batch; and the batch ends with a report of what it wrote,
// where, and what failed.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "MultiBatchOps.h"
#include "TransformTestUtil.h"
#include "app/FileUtils.h"
#include "doc/EventChan.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "filters/GenSmoothSettings.h"
#include "numerics/ProcessErrors.h"
#include "registry/MultiBatch.h"
#include "support/FileFaults.h"

namespace fs = std::filesystem;

namespace {

// A shorter moving average than the other batch tests' (0.3 ms).
constexpr float kFaultHalfWindowMs = 0.3f;

// A native recording of one trace: a slow wave with a spike every 200 samples.
std::string WriteBatchInput(const TempDir& dir, const std::string& name)
{
    CMemDoc doc(1, 4000, 0.1, [](int, int i) { return float(std::sin(i * 0.05)) + (i % 200 < 3 ? 6.0f : 0.0f); });
    const std::string path = dir.File(name);
    WriteNativeCopy(doc, path);
    return path;
}

std::vector<std::string> WorkFolders(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".skmr-batch-", 0) == 0) found.push_back(e.path().filename().string());
    return found;
}

// The events of channels c and d of a finished output.
struct cBatchResult {
    int c = -1, d = -1;
    std::vector<int> cStarts;
};
cBatchResult ReadResult(const std::string& output)
{
    cBatchResult r;
    auto doc = OpenNativeDataFile(output);
    if (!doc) return r;
    r.c = doc->GetNumEvents(2);
    r.d = doc->GetNumEvents(3);
    for (int i = 0; i < r.c; ++i) r.cStarts.push_back(doc->GetEventStart(2, i));
    return r;
}

}   // namespace

TEST(MultiBatchFaults, EveryFailedFileCallGivesASummaryThatMatchesTheOutputs)
{
    CTransformGlobals globals;
    TempDir dir;
    const std::string input = WriteBatchInput(dir, "in.skmr-dat");
    const std::string output = dir.File("in_tr.skmr-dat");
    const std::string inputBytes = TempDir::ReadAll(input);

    // The result of the batch without faults.
    cBatchResult expected;
    {
        CTransformTestHost host;
        CTestDocShell shell(host);
        cBatchOps ops(kFaultHalfWindowMs);
        const cMultiBatchSummary s = RunMultiBatch(ops.All(), {input}, true, 1);
        ASSERT_EQ(s.written, 1) << host.LastMessage();
        expected = ReadResult(output);
        ASSERT_GT(expected.c, 5);
        ASSERT_GT(expected.d, 5);
        fs::remove(output);
    }

    int written = 0, failed = 0;
    for (const int err : {ENOSPC, EIO}) {
        for (int k = 0;; ++k) {
            ASSERT_LT(k, 3000) << "the batch never ended";
            CTransformTestHost host;
            CTestDocShell shell(host);
            cBatchOps ops(kFaultHalfWindowMs);
            cMultiBatchSummary s;
            bool injected = false;
            std::string call;
            {
                // Every call but the reads of the recordings (which fail like an unreadable file).
                CFileFaults faults(k, err, false);
                s = RunMultiBatch(ops.All(), {input}, true, 1);
                injected = CFileFaults::Injected();
                call = CFileFaults::Failed();
            }
            if (!injected) {
                EXPECT_EQ(s.written, 1);
                fs::remove(output);
                break;
            }
            SCOPED_TRACE(std::string(std::strerror(err)) + " at file call " + std::to_string(k) + " (" + call + ")");
            ASSERT_EQ(s.written + s.failed, 1);
            EXPECT_TRUE(TempDir::ReadAll(input) == inputBytes);
            // What the summary says, the output holds: the three operations' results, or no file.
            if (s.written == 1) {
                ++written;
                EXPECT_EQ(s.outputs, std::vector<std::string>{output});
                const cBatchResult got = ReadResult(output);
                EXPECT_EQ(got.c, expected.c);
                EXPECT_EQ(got.d, expected.d);
                EXPECT_EQ(got.cStarts, expected.cStarts);
            } else {
                ++failed;
                EXPECT_EQ(s.failures, std::vector<std::string>{input});
                EXPECT_FALSE(FileExists(output));
                // One problem, naming the user's file, never the private working file's folder.
                EXPECT_NE(s.report.find("in.skmr-dat\r\n\t"), std::string::npos) << s.report;
                EXPECT_EQ(s.report.find(".skmr-batch-"), std::string::npos) << s.report;
            }
            // No journal, temporary or work folder is left beside the output.
            std::vector<std::string> entries = dir.Entries();
            std::vector<std::string> want = {"in.skmr-dat"};
            if (s.written == 1) want.push_back("in_tr.skmr-dat");
            EXPECT_EQ(entries, want);
            fs::remove(output);
            for (const std::string& w : WorkFolders(dir.Path())) fs::remove_all(dir.Path() / w);
        }
    }
    EXPECT_GT(failed, 20);
    EXPECT_GT(written, 0);
}

// The case: the threshold's save of the working file fails (no space for its journal). The
// file is failed, its output is not written, and the one problem names the user's file and the step.
TEST(MultiBatchFaults, AnEventOperationWhoseSaveFailsMakesItsFileFailedWithOneProblem)
{
    CTransformGlobals globals;
    for (const unsigned workers : {1u, 2u}) {
        SCOPED_TRACE(workers);
        TempDir dir;
        const std::string a = WriteBatchInput(dir, "a.skmr-dat"), b = WriteBatchInput(dir, "b.skmr-dat");
        CTransformTestHost host;
        CTestDocShell shell(host);
        cBatchOps ops(kFaultHalfWindowMs);
        // Only b's working file: its save in place cannot create its journal.
        const auto journalOfB = [](eFileCall call, const std::string& path) {
            return call == eFileCall::open && path.find("/.skmr-batch-") != std::string::npos &&
                           path.find("b_tr.skmr-dat.skmr-journal") != std::string::npos
                       ? ENOSPC
                       : 0;
        };
        SetFileCallHook(journalOfB);
        const cMultiBatchSummary s = RunMultiBatch(ops.All(), {a, b}, true, workers);
        SetFileCallHook(nullptr);
        EXPECT_EQ(s.written, 1);
        EXPECT_EQ(s.failed, 1);
        EXPECT_TRUE(FileExists(dir.File("a_tr.skmr-dat")));
        EXPECT_FALSE(FileExists(dir.File("b_tr.skmr-dat")));
        EXPECT_EQ(s.failures, std::vector<std::string>{b});
        // The report: "b.skmr-dat" then the step, once; no working file.
        const std::size_t at = s.report.find("b.skmr-dat\r\n\tThreshold: The changes could not be saved");
        EXPECT_NE(at, std::string::npos) << s.report;
        EXPECT_EQ(s.report.find("b.skmr-dat\r\n\t", at + 1), std::string::npos) << s.report;
        EXPECT_NE(s.report.find("No output was written"), std::string::npos) << s.report;
        EXPECT_EQ(s.report.find(".skmr-batch-"), std::string::npos) << s.report;
        EXPECT_TRUE(WorkFolders(dir.Path()).empty());
        // Shown once, as the process errors.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].caption, "Process errors");
        EXPECT_EQ(host.messages[0].text, s.report);
    }
}

TEST(MultiBatchFaults, TheBatchEndsWithWhatItWroteWhereAndWhatFailed)
{
    CTransformGlobals globals;
    TempDir dir;
    const std::string first = WriteBatchInput(dir, "first.skmr-dat");
    const std::string broken = dir.File("broken.skmr-dat");
    std::ofstream(broken, std::ios::binary) << "not a recording";
    CTransformTestHost host;
    CTestDocShell shell(host);
    cBatchOps ops(kFaultHalfWindowMs);
    const cMultiBatchSummary s = RunMultiBatch(ops.All(), {first, broken}, true, 1);
    EXPECT_EQ(s.written, 1);
    EXPECT_EQ(s.failed, 1);
    const std::string folder = dir.Path().string();
    const std::string& r = s.report;
    EXPECT_EQ(r.rfind("Multi-process batch of 2 files: 1 written, 1 failed.\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("Written in " + folder + ":\r\n\tfirst_tr.skmr-dat\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Failed, nothing written for them (see below):\r\n\t" + broken + "\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Process errors:\r\nbroken.skmr-dat\r\n\tSmooth: "), std::string::npos) << r;
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().caption, "Process errors");

    // All written: the report alone, under the batch's own title.
    fs::remove(dir.File("first_tr.skmr-dat"));
    host.messages.clear();
    const cMultiBatchSummary all = RunMultiBatch(ops.All(), {first}, true, 1);
    EXPECT_EQ(all.written, 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, kMultiBatchTitle);
    EXPECT_EQ(host.messages[0].text, "Multi-process batch of 1 file: 1 written, 0 failed.\r\n\r\nWritten in " + folder +
                                         ":\r\n\tfirst_tr.skmr-dat\r\n");
}

// Work folders beside the outputs whose batch is gone are removed by the next batch; those of a
// batch that still runs stay. Earlier versions' folders (no process number) go once nothing was
// written in them for ten minutes.
TEST(MultiBatchFaults, TheNextBatchRemovesTheWorkFoldersOfAKilledBatch)
{
    CTransformGlobals globals;
    TempDir dir;
    const std::string input = WriteBatchInput(dir, "in.skmr-dat");
    // A process that has ended (and been waited for), one that runs (this test's parent).
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto make = [&](const std::string& name) {
        fs::create_directories(dir.Path() / name / "sub");
        std::ofstream(dir.Path() / name / "in_tr.skmr-dat") << "half a file";
        return name;
    };
    const std::string dead = make(".skmr-batch-" + std::to_string(gone) + "-a1b2c3");
    const std::string live = make(".skmr-batch-" + std::to_string(::getppid()) + "-d4e5f6");
    const std::string oldForm = make(".skmr-batch-Qx7abc");
    const std::string recentOldForm = make(".skmr-batch-Rt8def");
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.Path() / oldForm))
        fs::last_write_time(e.path(), hourAgo);
    fs::last_write_time(dir.Path() / oldForm, hourAgo);
    const std::string notOurs = make(".skmr-batch-notes");   // not a work folder's name

    CTransformTestHost host;
    CTestDocShell shell(host);
    cBatchOps ops(kFaultHalfWindowMs);
    EXPECT_EQ(RunMultiBatch(ops.All(), {input}, true, 1).written, 1);
    std::vector<std::string> left = WorkFolders(dir.Path());
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {live, recentOldForm, notOurs};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
}
