// Operations killed part way leave no temporary file for good: a transform, a filter, a text export
// and a settings save are each killed (in a child process) at a series of file calls, then run again
// to the end in the same folder; afterwards the folder holds only their outputs and the input, and
// the scratch folder (TMPDIR) nothing. The temporaries are named after their target with the number
// of their process, so that the next operation on the target removes those of a process that is gone.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/BatchBaseSettings.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/GenSmoothSettings.h"
#include "platform/File.h"
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

namespace {

int gDieAtCall = -1, gFileCalls = 0;
bool gCutShort = false;

// Half of call n's bytes go through; the process dies at its next file call.
std::size_t DieAtCall(std::size_t count)
{
    if (gCutShort) ::_exit(0);
    if (gFileCalls++ == gDieAtCall) {
        gCutShort = true;
        return count / 2;
    }
    return count;
}

class KilledRunsTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell{host};
    TempDir dir;
    std::string m_OldTmp;
    bool m_HadTmp = false;

    void SetUp() override
    {
        fs::create_directory(dir.File("tmp"));
        if (const char* old = std::getenv("TMPDIR")) m_OldTmp = old, m_HadTmp = true;
        ::setenv("TMPDIR", dir.File("tmp").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_HadTmp)
            ::setenv("TMPDIR", m_OldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // Runs op in a child that dies at file call n. 0: killed; 3: op finished first.
    static int KillAt(const std::function<void()>& op, int n)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            gDieAtCall = n;
            SetFileFaultHook(DieAtCall);
            op();
            ::_exit(3);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // Kills op at call 0, 1, 3, 9, 27 ... until it finishes; after each kill op runs to the end
    // and the folder must hold exactly keep (and the scratch folder nothing).
    void KillAndRunAgain(const char* name, const std::function<void()>& op, const std::vector<std::string>& keep)
    {
        int killed = 0;
        for (int n = 0;; n = n ? 3 * n : 1) {
            SCOPED_TRACE(std::string(name) + " killed at file call " + std::to_string(n));
            ASSERT_LT(n, 100000) << "never finished";
            const int code = KillAt(op, n);
            ASSERT_TRUE(code == 0 || code == 3) << code;
            if (code == 3) break;
            ++killed;
            for (const std::string& out : keep)
                if (out != "in.skmr-dat" && out != "tmp") fs::remove(dir.File(out));
            op();
            EXPECT_EQ(dir.Entries(), keep);
            EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
        }
        EXPECT_GT(killed, 1) << name;
    }
};

TEST_F(KilledRunsTest, TheNextRunRemovesWhatAKilledTransformFilterExportOrSettingsSaveLeft)
{
    CMemDoc source(3, 5000, 0.1, [](int t, int i) { return float(100 * t) + float(i % 97); });
    const std::string in = dir.File("in.skmr-dat");
    WriteNativeCopy(source, in);

    CTraceTimeshiftSettings shift;
    shift.m_SampleInterval = 0.1f;
    shift.m_ShiftTime = 0.3f;
    shift.m_TraceList = "1-3";
    shift.m_WriteNewFile = 1;
    shift.m_Batch = 1;
    KillAndRunAgain("transform", [&] { EXPECT_EQ(RunTransform(nullptr, shift, {in}), 1) << host.LastMessage(); },
                    {"in.skmr-dat", "in_tr.skmr-dat", "tmp"});
    fs::remove(dir.File("in_tr.skmr-dat"));

    CGenSmoothSettings smooth;
    smooth.m_SmoothType = CGenSmoothSettings::kMovingAverage;
    smooth.m_HalfWindowTime = 1.5f;
    smooth.m_Iterations = 3;
    smooth.m_SampleInterval = 0.1f;
    smooth.m_TraceList = "1-3";
    smooth.m_WriteNewFile = 1;
    smooth.m_Batch = 1;
    KillAndRunAgain("filter", [&] { EXPECT_EQ(RunTransform(nullptr, smooth, {in}), 1) << host.LastMessage(); },
                    {"in.skmr-dat", "in_tr.skmr-dat", "tmp"});
    fs::remove(dir.File("in_tr.skmr-dat"));

    KillAndRunAgain("text export", [&] { EXPECT_TRUE(source.ExportText(dir.File("out.txt"), "", false)); },
                    {"in.skmr-dat", "out.txt", "tmp"});
    fs::remove(dir.File("out.txt"));

    KillAndRunAgain("settings save", [&] { StoreSettingsFile(smooth, dir.File("s.skmr-cfg")); },
                    {"in.skmr-dat", "s.skmr-cfg", "tmp"});
}

}   // namespace
