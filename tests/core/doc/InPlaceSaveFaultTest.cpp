// File > Save in place cut short at every write call. A forked child opens a native file of three
// traces, adds 20,000 events, a marker and a comment, and saves; its writes stop at the Nth call of
// the disk file (half of that call's bytes written, then the process dies at its next file call). The
// file must then open in its old state or its new one, every sample, the comment, the marker and the
// events checked, with no journal or temporary file left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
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
[[noreturn]] void SaveInChild(const std::string& path, int n, int newEvents = kNewEvents)
{
    CScriptedHost host;
    CFloatDoc doc;
    if (!doc.OnOpenDocument(path)) ::_exit(5);
    doc.SetFileComment("changed");
    doc.AddMarker(new CMarker(77.0, "new"));
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int i = 0; i < newEvents; ++i)
        events.push_back(std::make_unique<CEventSK>(2 * i, 2 * i + 1, float(i), i % 2, 0));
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
        if (code == 3) {
            EXPECT_TRUE(isNew);
        }
        EXPECT_EQ(back.GetFileComment(), isNew ? "changed" : "fixture");
        EXPECT_EQ(back.GetNumMarkers(), isNew ? 2 : 1);
        EXPECT_EQ(back.GetNumEvents(0), 1);
        ASSERT_EQ(back.GetNumEvents(1), isNew ? kNewEvents : 0);
        if (isNew) {
            for (int i = 0; i < kNewEvents; i += 997) EXPECT_EQ(back.GetEventStart(1, i), 2 * i);
        }
        for (int t = 0; t < fx.traces; ++t) {
            back.SetReadPosition(0);
            for (int i = 0; i < fx.samples; ++i) ASSERT_EQ(back.GetSample(t), CNativeFixture::FixtureValue(t, i)) << t;
        }
        // A save cut short after its journal was written is put back, and says so.
        if (!isNew && code == 0 && !host.messages.empty()) {
            EXPECT_NE(host.LastMessage().find("was interrupted"), std::string::npos);
        }
        EXPECT_EQ(dir.Entries().size(), 1u) << "a journal or temporary file was left";
        for (const std::string& e : dir.Entries())
            if (e != "cut.skmr-dat") ADD_FAILURE() << e;
        if (code == 3) break;
    }
    EXPECT_GT(olds, 2);
    EXPECT_GT(news, 0);
}

// Writes original to path, then saves in a child (opening openPath, by default path) cut short at
// file call n. The child's exit code (0: cut short, 3: finished).
int CutSave(const std::string& path, const std::vector<std::uint8_t>& original, int n, int newEvents,
            const std::string& openPath = {})
{
    WriteBytes(path, original);
    const pid_t child = ::fork();
    if (child == 0) SaveInChild(openPath.empty() ? path : openPath, n, newEvents);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

constexpr int kFewEvents = 3000, kFewSamples = 5000;

// A recording copied over a file whose save was interrupted is not the file the journal was written
// for: it stays as it is, and the journal is set aside (renamed), not replayed nor deleted. At every
// cut of the save that leaves a journal, two replacements: another, longer recording, and the file as
// it was before the save with a longer comment (another program's edit: a length between the file's
// before and after the save).
TEST(InPlaceSaveFaults, AJournalIsReplayedOnlyOntoTheFileItWasWrittenFor)
{
    CGlobalsGuard globals;
    TempDir dir;
    CNativeFixture fx;
    fx.traces = 3;
    fx.samples = kFewSamples;
    const std::vector<std::uint8_t> original = fx.Build();
    CNativeFixture other;
    other.traces = 2;
    other.samples = 250000;
    // The comment "fixture" (archive string: 0xFF 0xFFFE, length, UTF-16) made "fixture, second take".
    const auto archiveString = [](const std::string& text) {
        std::vector<std::uint8_t> b = {0xFF, 0xFE, 0xFF, std::uint8_t(text.size())};
        for (const char c : text) b.insert(b.end(), {std::uint8_t(c), 0});
        return b;
    };
    std::vector<std::uint8_t> edited = original;
    const std::vector<std::uint8_t> was = archiveString("fixture"), now = archiveString("fixture, second take");
    const auto at = std::search(edited.begin(), edited.end(), was.begin(), was.end());
    ASSERT_NE(at, edited.end());
    edited.insert(edited.erase(at, at + std::ptrdiff_t(was.size())), now.begin(), now.end());
    const std::string path = dir.File("cut.skmr-dat"), journal = CSaveJournal::PathFor(path);
    int journalled = 0;
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 100) << "the save never finished";
        const int code = CutSave(path, original, n, kFewEvents);
        ASSERT_TRUE(code == 0 || code == 3) << "call " << n << ": exit " << code;
        if (code == 3) break;
        if (!Exists(journal)) continue;
        ++journalled;
        const std::string kept = TempDir::ReadAll(journal);
        for (const auto& [name, replacement] : {std::pair{"another recording", other.Build()},
                                                std::pair{"the old file with its comment edited", edited}}) {
            SCOPED_TRACE(std::string(name) + ", cut at file call " + std::to_string(n));
            WriteBytes(path, replacement);
            WriteBytes(journal, std::vector<std::uint8_t>(kept.begin(), kept.end()));
            CScriptedHost host;
            CFloatDoc back;
            EXPECT_TRUE(back.OnOpenDocument(path)) << host.LastMessage();
            EXPECT_TRUE(TempDir::ReadAll(path) == std::string(replacement.begin(), replacement.end()));
            ASSERT_FALSE(host.messages.empty());
            EXPECT_NE(host.messages[0].text.find("is no longer the one that save was writing"), std::string::npos)
                << host.messages[0].text;
            const std::string aside = dir.File("cut.skmr-dat.set-aside.skmr-journal");
            EXPECT_NE(host.messages[0].text.find(aside), std::string::npos);
            EXPECT_TRUE(TempDir::ReadAll(aside) == kept);
            EXPECT_FALSE(Exists(journal));
            back.OnCloseDocument();
            std::filesystem::remove(aside);
        }
    }
    EXPECT_GT(journalled, 2);
}

// A save through a symbolic link keeps its journal beside the file the link points at: opening that
// file by its own path after the save was cut short puts it back.
TEST(InPlaceSaveFaults, AJournalOfASaveThroughALinkIsFoundFromTheRealPath)
{
    CGlobalsGuard globals;
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    CNativeFixture fx;
    fx.traces = 3;
    fx.samples = kFewSamples;
    const std::vector<std::uint8_t> original = fx.Build();
    const std::string path = dir.File("real/cut.skmr-dat"), link = dir.File("link.skmr-dat");
    ASSERT_EQ(0, ::symlink("real/cut.skmr-dat", link.c_str()));
    int putBack = 0;
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 100) << "the save never finished";
        const int code = CutSave(path, original, n, kFewEvents, link);
        ASSERT_TRUE(code == 0 || code == 3) << "call " << n << ": exit " << code;
        SCOPED_TRACE("cut short at file call " + std::to_string(n));
        CScriptedHost host;
        CFloatDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path)) << host.LastMessage();
        const bool isNew = back.GetFileComment() == "changed";
        if (code == 3) {
            EXPECT_TRUE(isNew);
        }
        if (!isNew && !host.messages.empty() && host.messages[0].text.find("put back") != std::string::npos) ++putBack;
        EXPECT_EQ(back.GetFileComment(), isNew ? "changed" : "fixture");
        ASSERT_EQ(back.GetNumEvents(1), isNew ? kFewEvents : 0);
        back.SetReadPosition(0);
        for (int i = 0; i < fx.samples; ++i) ASSERT_EQ(back.GetSample(2), CNativeFixture::FixtureValue(2, i));
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.skmr-dat", "real"}));
        std::vector<std::string> inReal;
        for (const auto& e : std::filesystem::directory_iterator(dir.File("real")))
            inReal.push_back(e.path().filename().string());
        EXPECT_EQ(inReal, std::vector<std::string>{"cut.skmr-dat"});
        back.OnCloseDocument();
        if (code == 3) break;
    }
    EXPECT_GT(putBack, 2);
}

// A journal that is the file's but cannot be replayed, because the file cannot be written (a
// read-only medium: here a folder and file the user may only read), opens the file read-only with a
// notice and keeps the journal; where the file can be written again, the next opening puts it back.
TEST(InPlaceSaveFaults, AJournalThatCannotBeReplayedOpensTheFileReadOnly)
{
    CGlobalsGuard globals;
    TempDir dir;
    CNativeFixture fx;
    fx.traces = 3;
    fx.samples = kFewSamples;
    const std::vector<std::uint8_t> original = fx.Build();
    const std::string path = dir.File("cut.skmr-dat"), journal = CSaveJournal::PathFor(path);
    constexpr int kCannotDropRoot = 77;
    int tried = 0;
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 100) << "the save never finished";
        ::chmod(dir.Path().c_str(), 0755);
        const int code = CutSave(path, original, n, kFewEvents);
        ASSERT_TRUE(code == 0 || code == 3) << "call " << n << ": exit " << code;
        if (code == 3) break;
        if (!Exists(journal)) continue;
        ++tried;
        SCOPED_TRACE("cut short at file call " + std::to_string(n));
        const std::string cut = TempDir::ReadAll(path);
        ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
        ASSERT_EQ(0, ::chmod(dir.Path().c_str(), 0555));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {   // exit 0: opened read-only with the notice; else which step went wrong
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0))
                ::_exit(kCannotDropRoot);
            CScriptedHost host;
            CFloatDoc doc;
            if (!doc.OnOpenDocument(path)) ::_exit(1);
            // Told so; or, when the save had not yet touched the file, that it is as it was.
            const std::string told = host.messages.empty() ? std::string() : host.messages[0].text;
            if (told.find("It is opened read-only, as it was before that save") == std::string::npos &&
                told.find("has been put back as it was before that save") == std::string::npos)
                ::_exit(2);
            if (doc.GetFileComment() != "fixture" || doc.GetNumEvents(1) != 0) ::_exit(4);
            doc.SetReadPosition(0);
            for (int i = 0; i < kFewSamples; ++i)
                if (doc.GetSample(1) != CNativeFixture::FixtureValue(1, i)) ::_exit(5);
            doc.SetModifiedFlag(true);
            if (doc.OnFileSave()) ::_exit(3);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child process died";
        if (WEXITSTATUS(status) == kCannotDropRoot)
            GTEST_SKIP() << "running as root without the right to become an unprivileged user: a file that cannot be "
                            "written cannot be made here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not opened, 2: no notice, 3: saved, 4-5: not as before the save";
        EXPECT_TRUE(TempDir::ReadAll(path) == cut);
        EXPECT_TRUE(Exists(journal));
        // Writable again: put back.
        ::chmod(dir.Path().c_str(), 0755);
        ::chmod(path.c_str(), 0644);
        CScriptedHost host;
        CFloatDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path)) << host.LastMessage();
        EXPECT_TRUE(TempDir::ReadAll(path) == std::string(original.begin(), original.end()));
        EXPECT_FALSE(Exists(journal));
        back.OnCloseDocument();
    }
    EXPECT_GT(tried, 2);
}

}  // namespace
