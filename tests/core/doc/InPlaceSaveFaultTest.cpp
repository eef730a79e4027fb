// File > Save in place cut short at every write call. A forked child opens a native file of three
// traces, adds 20,000 events, a marker and a comment, and saves; its writes stop at the Nth call of
// the disk file (half of that call's bytes written, then the process dies at its next file call). The
// file must then open in its old state or its new one, every sample, the comment, the marker and the
// events checked, with no journal or temporary file left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "NativeTestUtil.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "doc/SaveJournal.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"

namespace {

constexpr int kNewEvents = 20000;
int gDieAtCall = -1;
int gFileCalls = 0;
bool gCutShort = false;

std::size_t DieAtCall(std::size_t count)
{
    if (gCutShort) ::_exit(0);   // the process dies before its next file call
    if (gFileCalls++ == gDieAtCall) {
        gCutShort = true;
        return count / 2;
    }
    return count;
}

// The child: opens, changes, saves with writes stopping at call n. Exit 0: cut short; 3: the save
// finished before call n; 4: it failed without the fault.
[[noreturn]] void SaveInChild(const std::string& path, int n)
{
    CScriptedHost host;
    CFloatDoc doc;
    if (!doc.OnOpenDocument(path)) ::_exit(5);
    doc.SetFileComment("changed");
    doc.AddMarker(new CMarker(77.0, "new"));
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int i = 0; i < kNewEvents; ++i) events.push_back(std::make_unique<CEventSK>(2 * i, 2 * i + 1, float(i), i % 2, 0));
    doc.GetEventChan(1)->AddEvents(std::move(events));
    gDieAtCall = n;
    SetFileFaultHook(DieAtCall);
    const bool saved = doc.OnFileSave();
    ::_exit(gCutShort ? 0 : saved ? 3 : 4);
}

TEST(InPlaceSaveFaults, AFileCutShortAtAnyWriteOpensInItsOldOrItsNewState)
{
    CGlobalsGuard globals;
    TempDir dir;
    CNativeFixture fx;
    fx.traces = 3;
    fx.samples = 40000;
    const std::string path = dir.File("cut.skmr-dat");
    const std::vector<std::uint8_t> original = fx.Build();
    int olds = 0, news = 0;
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 100) << "the save never finished";
        WriteBytes(path, original);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveInChild(path, n);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == 0 || code == 3) << "call " << n << ": exit " << code;

        SCOPED_TRACE("cut short at file call " + std::to_string(n));
        CScriptedHost host;
        CFloatDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path)) << host.LastMessage();
        const bool isNew = back.GetFileComment() == "changed";
        (isNew ? news : olds)++;
        if (code == 3) EXPECT_TRUE(isNew);
        EXPECT_EQ(back.GetFileComment(), isNew ? "changed" : "fixture");
        EXPECT_EQ(back.GetNumMarkers(), isNew ? 2 : 1);
        EXPECT_EQ(back.GetNumEvents(0), 1);
        ASSERT_EQ(back.GetNumEvents(1), isNew ? kNewEvents : 0);
        if (isNew)
            for (int i = 0; i < kNewEvents; i += 997) EXPECT_EQ(back.GetEventStart(1, i), 2 * i);
        for (int t = 0; t < fx.traces; ++t) {
            back.SetReadPosition(0);
            for (int i = 0; i < fx.samples; ++i) ASSERT_EQ(back.GetSample(t), CNativeFixture::FixtureValue(t, i)) << t;
        }
        // A save cut short after its journal was written is put back, and says so.
        if (!isNew && code == 0 && !host.messages.empty())
            EXPECT_NE(host.LastMessage().find("was interrupted"), std::string::npos);
        EXPECT_EQ(dir.Entries().size(), 1u) << "a journal or temporary file was left";
        for (const std::string& e : dir.Entries())
            if (e != "cut.skmr-dat") ADD_FAILURE() << e;
        if (code == 3) break;
    }
    EXPECT_GT(olds, 2);
    EXPECT_GT(news, 0);
}

}  // namespace
