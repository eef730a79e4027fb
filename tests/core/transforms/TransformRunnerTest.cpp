// The transform runner: output names, the files it replaces and reopens, questions before it loses
// anything, temporary files, the quiet-open flags, batch progress and Cancel.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "support/HeldDisk.h"
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

TEST(TransformOutputPaths, NamesByWriteNewFileAndBatch)
{
    struct Case {
        std::vector<std::string> in;
        bool writeNew, batch;
        std::vector<std::string> out;
    } cases[] = {
        {{"/d/x.abf"}, true, true, {"/d/x_tr.skmr-dat"}},
        {{"/d/x.abf"}, false, false, {"/d/x.skmr-dat"}},
        {{"/d/x.abf"}, false, true, {"/d/x.skmr-dat"}},
        {{"/d/x.skmr-dat"}, false, false, {"/d/x.skmr-dat"}},   // a native file is its own output
        {{"/d/a", "/d/b.smr", "/d/c.v1.edf"}, true, true, {"/d/a_tr.skmr-dat", "/d/b_tr.skmr-dat", "/d/c.v1_tr.skmr-dat"}},
        // Two inputs that would share an output: the later keeps its extension in the name.
        {{"/d/a.abf", "/d/a.smr"}, true, true, {"/d/a_tr.skmr-dat", "/d/a_smr_tr.skmr-dat"}},
        {{"/d/a.abf", "/d/a.smr", "/d/a.edf"}, false, true, {"/d/a.skmr-dat", "/d/a_smr.skmr-dat", "/d/a_edf.skmr-dat"}},
        // An output never lands on another input of the list.
        {{"/d/a.abf", "/d/a.skmr-dat"}, false, true, {"/d/a_abf.skmr-dat", "/d/a.skmr-dat"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransformOutputPaths(c.in, c.writeNew, c.batch), c.out) << c.in.front();
}

class TransformRunnerTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell{host};
    TempDir dir;

    // A native file of three traces of 100 samples: trace t sample i = 100 t + i.
    std::string MakeFile(const std::string& name, int samples = 100)
    {
        CMemDoc doc(3, samples, 0.1, [](int t, int i) { return float(100 * t + i); });
        const std::string path = dir.File(name);
        WriteNativeCopy(doc, path);
        return path;
    }
    static CTraceTimeshiftSettings Shift(float ms, const std::string& list, int add, int writeNew, int batch)
    {
        CTraceTimeshiftSettings s;
        s.m_SampleInterval = 0.1f;
        s.m_ShiftTime = ms;
        s.m_TraceList = list;
        s.m_AddMode = add;
        s.m_WriteNewFile = writeNew;
        s.m_Batch = batch;
        return s;
    }
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TransformRunnerTest, AddModeInsertsEachTransformedTraceAfterItsSource)
{
    const std::string in = MakeFile("a.skmr-dat");
    CTraceTimeshiftSettings s = Shift(0.2f, "2", 1, 1, 1);   // 2 samples later
    ASSERT_EQ(RunTransform(nullptr, s, {in}), 1);
    auto out = OpenNativeDataFile(dir.File("a_tr.skmr-dat"));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 4);   // 1, 2, 2*, 3
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[0][5], 5.0f);
    EXPECT_EQ(v[1][5], 105.0f);
    EXPECT_EQ(v[2][0], 0.0f);
    EXPECT_EQ(v[2][1], 0.0f);
    EXPECT_EQ(v[2][5], 103.0f);
    EXPECT_EQ(v[3][5], 205.0f);
    EXPECT_EQ(out->GetTraceInfo(2), out->GetTraceInfo(1) + " *Trace timeshift; ");
    EXPECT_NE(out->GetHistoryText().find("Trace timeshift transform parameters:\r\nSource file: " + in + "\r\n"),
              std::string::npos);
    EXPECT_NE(out->GetHistoryText().find("Shift: time 0.200000, samples 2\r\nTrace list: 2\r\nAdd trace mode\r\n"),
              std::string::npos);
    // An empty description still extends the comment by a line break.
    EXPECT_EQ(out->GetFileComment(), "comment\r\n");
    EXPECT_TRUE(shell.reopened.empty());   // batch: outputs that were not open stay closed
}

TEST_F(TransformRunnerTest, TraceListsThatSelectTooMuchOrNothingWriteNothing)
{
    const std::string in = MakeFile("a.skmr-dat");
    struct Case {
        std::string list;
        int add;
        std::string message;
    } cases[] = {
        {"4", 0, "The selected data trace does not exist"},
        {"0", 0, ""},   // nothing selected: no message
    };
    for (const Case& c : cases) {
        host.messages.clear();
        CTraceTimeshiftSettings s = Shift(0.1f, c.list, c.add, 1, 1);
        EXPECT_EQ(RunTransform(nullptr, s, {in}), 0) << c.list;
        EXPECT_EQ(host.LastMessage(), c.message);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"a.skmr-dat"});   // no output, no temporary file
    }
    // 100 traces plus 100 added would pass 128.
    CMemDoc wide(100, 10, 1.0, [](int, int i) { return float(i); });
    const std::string widePath = dir.File("wide.skmr-dat");
    WriteNativeCopy(wide, widePath);
    CTraceTimeshiftSettings s = Shift(0.1f, "1-100", 1, 1, 1);
    EXPECT_EQ(RunTransform(nullptr, s, {widePath}), 0);
    EXPECT_EQ(host.LastMessage(), "Cannot handle more than 128 traces: process in stages or replace not add traces");
}

TEST_F(TransformRunnerTest, ReplaceModeRewritesANativeFileInPlaceAndReopensIt)
{
    const std::string in = MakeFile("a.skmr-dat");
    auto user = OpenNativeDataFile(in);
    ASSERT_TRUE(user);
    user->SetPathName(in);
    host.userDocs[in] = user.get();
    user->SetModifiedFlag(true);   // its own changes go into the output: no question
    CTraceTimeshiftSettings s = Shift(-0.1f, "1 3", 0, 0, 0);
    ASSERT_EQ(RunTransform(user.get(), s, {in}), 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(shell.closed, std::vector<std::string>{in});
    EXPECT_EQ(shell.reopened, std::vector<std::string>{in});
    // Per-event values of the replaced traces are stale: the next native open frees them.
    EXPECT_EQ((std::vector<int>(TraceRewrittenFlags.begin(), TraceRewrittenFlags.begin() + 4)),
              (std::vector<int>{1, 0, 1, 0}));
    auto out = OpenNativeDataFile(in);
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[0][0], 1.0f);
    EXPECT_EQ(v[0][99], 0.0f);
    EXPECT_EQ(v[1][0], 100.0f);
    EXPECT_EQ(v[2][98], 299.0f);
    EXPECT_EQ(out->GetTraceInfo(0), user->GetTraceInfo(0) + "Trace timeshift; ");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"a.skmr-dat"});
}

// The disk holds the output's writes: the flush before the output takes its place keeps polling
// Cancel (the transform's own progress for one file, the runner's in a batch), so Cancel ends the
// run there; the recording stays as it was and nothing is left beside it.
TEST_F(TransformRunnerTest, CancelWhileTheDiskHoldsTheOutputEndsTheRunAndLeavesNothing)
{
    const std::string in = MakeFile("a.skmr-dat", 20000);   // 240 KB out: the disk is first reached by the flush
    const std::string bytes = TempDir::ReadAll(in);
    for (const int batch : {0, 1}) {
        SCOPED_TRACE(batch ? "batch" : "one file");
        CHeldDisk disk;
        host.cancelWhen = [] { return CHeldDisk::Reached(); };
        CTraceTimeshiftSettings s = Shift(-0.1f, "1 3", 0, batch, batch);
        EXPECT_EQ(RunTransform(nullptr, s, {in}), 0);
        host.cancelWhen = nullptr;
        EXPECT_TRUE(CHeldDisk::Reached());
        EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
        EXPECT_EQ(TempDir::ReadAll(in), bytes);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"a.skmr-dat"});
    }
}

TEST_F(TransformRunnerTest, InteractiveRunWritesTheChosenFileAndOpensIt)
{
    const std::string in = MakeFile("a.skmr-dat");
    host.fileChoices.push_back({dir.File("chosen")});   // the extension is added
    CTraceTimeshiftSettings s = Shift(0.0f, "1", 0, 1, 0);
    ASSERT_EQ(RunTransform(nullptr, s, {in}), 1);
    EXPECT_TRUE(fs::exists(dir.File("chosen.skmr-dat")));
    EXPECT_EQ(shell.reopened, std::vector<std::string>{dir.File("chosen.skmr-dat")});

    // A name of another format never receives native data: the native extension is added.
    host.fileChoices.push_back({dir.File("a.abf")});
    ASSERT_EQ(RunTransform(nullptr, s, {in}), 1);
    EXPECT_FALSE(fs::exists(dir.File("a.abf")));
    EXPECT_TRUE(fs::exists(dir.File("a.abf.skmr-dat")));

    // Cancel in the save dialog: nothing happens.
    host.fileChoices.push_back({""});
    EXPECT_EQ(RunTransform(nullptr, s, {in}), 0);

    // A folder where no file can be made: the message gives the system's reason.
    host.fileChoices.push_back({dir.File("gone/out.skmr-dat")});
    EXPECT_EQ(RunTransform(nullptr, s, {in}), 0);
    EXPECT_EQ(host.LastMessage(),
              std::string(kTempFileErrorText) + "\n(" + dir.File("gone") + ": No such file or directory)");
}

// A run on one file asks before it replaces an existing file it was not told to write; a batch
// replaces its outputs without a question (its notice says so: it must run unattended).
TEST_F(TransformRunnerTest, AnExistingOutputIsReplacedOnlyAfterTheUserAgreesOutsideABatch)
{
    const std::string in = MakeFile("a.skmr-dat");
    const std::string old = dir.File("a_tr.skmr-dat");
    std::ofstream(old) << "keep me";
    CTraceTimeshiftSettings one = Shift(0.1f, "1", 0, 0, 0);
    cTransformRunOptions options;
    options.outputs = {old};
    host.answers.push_back(IDNO);
    EXPECT_EQ(RunTransform(nullptr, one, {in}, options), 0);
    EXPECT_EQ(host.LastMessage(), old + " already exists.\nDo you want to replace it?");
    std::string text;
    std::getline(std::ifstream(old), text);
    EXPECT_EQ(text, "keep me");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.skmr-dat", "a_tr.skmr-dat"}));

    host.answers.push_back(IDYES);
    EXPECT_EQ(RunTransform(nullptr, one, {in}, options), 1);
    EXPECT_TRUE(OpenNativeDataFile(old));

    // A batch: every existing output replaced, nothing asked.
    const std::string b = MakeFile("b.skmr-dat"), c = MakeFile("c.skmr-dat");
    { std::ofstream(dir.File("b_tr.skmr-dat")) << "keep"; }
    std::ofstream(old) << "keep me";
    host.messages.clear();
    CTraceTimeshiftSettings batch = Shift(0.1f, "1", 0, 1, 1);
    EXPECT_EQ(RunTransform(nullptr, batch, {in, b, c}), 3);
    EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
    for (const char* name : {"a_tr.skmr-dat", "b_tr.skmr-dat", "c_tr.skmr-dat"})
        EXPECT_TRUE(OpenNativeDataFile(dir.File(name))) << name;
}

TEST_F(TransformRunnerTest, AModifiedDocumentOnTheOutputIsNotClosedWithoutAsking)
{
    const std::string in = MakeFile("a.skmr-dat");
    const std::string outPath = MakeFile("a_tr.skmr-dat", 50);
    auto user = OpenNativeDataFile(outPath);
    user->SetPathName(outPath);
    user->SetModifiedFlag(true);
    host.userDocs[outPath] = user.get();
    CTraceTimeshiftSettings s = Shift(0.1f, "1", 0, 1, 1);
    host.answers = {IDNO};   // lose the open changes: no
    EXPECT_EQ(RunTransform(nullptr, s, {in}), 0);
    EXPECT_NE(host.LastMessage().find("has changes that are not saved"), std::string::npos);
    EXPECT_TRUE(shell.closed.empty());
    EXPECT_EQ(OpenNativeDataFile(outPath)->GetNumSamples(0), 50);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.skmr-dat", "a_tr.skmr-dat"}));

    // Saved: closed, replaced and opened again.
    user->SetModifiedFlag(false);
    EXPECT_EQ(RunTransform(nullptr, s, {in}), 1);
    EXPECT_EQ(shell.closed, std::vector<std::string>{outPath});
    EXPECT_EQ(shell.reopened, std::vector<std::string>{outPath});
    EXPECT_EQ(OpenNativeDataFile(outPath)->GetNumSamples(0), 100);
}

TEST_F(TransformRunnerTest, AFailedReplacementKeepsTheOriginalAndLeavesNoTemporaryFile)
{
    const std::string in = MakeFile("a.skmr-dat");
    // A folder stands where the output goes: the rename cannot replace it.
    fs::create_directory(dir.File("a_tr.skmr-dat"));
    { std::ofstream(dir.File("a_tr.skmr-dat/inside")) << "x"; }
    CTraceTimeshiftSettings s = Shift(0.1f, "1", 0, 1, 1);
    EXPECT_EQ(RunTransform(nullptr, s, {in}), 0);
    EXPECT_NE(host.LastMessage().find("That file is unchanged."), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.File("a_tr.skmr-dat/inside")));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.skmr-dat", "a_tr.skmr-dat"}));
}

TEST_F(TransformRunnerTest, QuietFlagsHoldForTheRunAndComeBackOnEveryWayOut)
{
    const std::string a = MakeFile("a.skmr-dat"), b = MakeFile("b.skmr-dat");
    QuietOpen = 0;
    GapsNoticeSuppressed = 0;
    CTraceTimeshiftSettings s = Shift(0.1f, "1", 0, 1, 1);
    EXPECT_EQ(RunTransform(nullptr, s, {a, b}), 2);
    EXPECT_EQ(host.quietSeen, (std::vector<int>{1, 1}));
    EXPECT_EQ(QuietOpen, 0);
    EXPECT_EQ(GapsNoticeSuppressed, 0);

    // Cancel in the progress window: before the second file.
    host.cancelAtText = "transforming file number = 2";
    EXPECT_EQ(RunTransform(nullptr, s, {a, b}), 1);
    host.cancelAtText.clear();
    EXPECT_EQ(QuietOpen, 0);
    EXPECT_EQ(GapsNoticeSuppressed, 0);
    EXPECT_EQ(host.progressTexts.back(), "transforming file number = 2");
    EXPECT_TRUE(host.temps.empty());   // documents opened for the run are closed again

    // The save dialog cancelled, and an empty list.
    QuietOpen = 1;
    CTraceTimeshiftSettings one = Shift(0.1f, "1", 0, 1, 0);
    EXPECT_EQ(RunTransform(nullptr, one, {a}), 0);
    EXPECT_EQ(RunTransform(nullptr, one, {}), 0);
    EXPECT_EQ(QuietOpen, 1);
    EXPECT_EQ(GapsNoticeSuppressed, 0);
}

TEST_F(TransformRunnerTest, AFileThatDoesNotOpenIsSkipped)
{
    const std::string a = MakeFile("a.skmr-dat");
    CTraceTimeshiftSettings s = Shift(0.1f, "1", 0, 1, 1);
    EXPECT_EQ(RunTransform(nullptr, s, {dir.File("missing.xyz"), a}), 1);
    EXPECT_EQ(host.messages.front().text, "Unrecognised file type: abandoning");
    EXPECT_TRUE(fs::exists(dir.File("a_tr.skmr-dat")));
}
