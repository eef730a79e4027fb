// What File > Save writes: in place only the pages of the file that change (and journals only what
// those overwrite); a whole rewrite through a symbolic link and with the original's permissions; the
// temporary files of saves cut short cleared away (named after the file) or offered for removal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "NativeTestUtil.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "doc/SaveJournal.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"

namespace {

std::size_t gSwWritten = 0;
int gSwCalls = 0;

std::size_t SwCountingHook(std::size_t count)
{
    gSwWritten += count;
    ++gSwCalls;
    return count;
}

// Counts what goes through the disk file calls while it lives.
struct CSwCounter {
    CSwCounter()
    {
        gSwWritten = 0;
        gSwCalls = 0;
        SetFileFaultHook(SwCountingHook);
    }
    ~CSwCounter() { SetFileFaultHook(nullptr); }
};

// A native file whose tail holds 30,000 events (about 900 KB), saved once in place.
std::string MakeFileWithManyEvents(TempDir& dir)
{
    CNativeFixture fx;
    fx.traces = 2;
    fx.samples = 5000;
    const std::string path = dir.File("many.skmr-dat");
    WriteBytes(path, fx.Build());
    CFloatDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path));
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int i = 0; i < 30000; ++i) events.push_back(std::make_unique<CEventSK>(3 * i, 3 * i + 1, float(i) * 0.5f, i % 7, 0));
    doc.GetEventChan(2)->AddEvents(std::move(events));
    EXPECT_TRUE(doc.OnFileSave());
    return path;
}

TEST(SaveWrites, InPlaceOnlyThePagesThatChangeAreWrittenAndJournalled)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    const std::string path = MakeFileWithManyEvents(dir);
    const std::uint64_t length = std::filesystem::file_size(path);
    std::string before = TempDir::ReadAll(path);

    struct cCase {
        const char* what;
        std::string comment;      // the new comment ("fixture" is the old one)
        bool moveEvent;           // the last event of channel c moves by one sample
        std::size_t maxWritten;   // bytes through Write calls, journal included
    };
    const cCase cases[] = {
        {"nothing changed", "fixture", false, 0},
        {"a comment of the same length", "FIXTURE", false, 3 * 4096},
        {"the comment and the last event", "fixturE", true, 6 * 4096},
        {"a longer comment moves every byte after it", "fixture, longer", false, 3 * 1024 * 1024},
    };
    int moved = 0;   // the last event has moved by this many samples so far
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t written = 0;
        if (c.moveEvent) ++moved;
        {
            CFloatDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(path));
            doc.SetFileComment(c.comment);
            if (c.moveEvent) {
                CEventSK* last = doc.GetEventChan(2)->GetEvent(29999);
                last->SetStart(last->GetStart() + 1);
            }
            CSwCounter counter;
            ASSERT_TRUE(doc.OnFileSave()) << host.LastMessage();
            written = gSwWritten;
        }
        EXPECT_LE(written, c.maxWritten);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"many.skmr-dat"});

        CFloatDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path));
        EXPECT_EQ(back.GetFileComment(), c.comment);
        ASSERT_EQ(back.GetNumEvents(2), 30000);
        for (int i = 0; i < 30000; i += 1499) {
            EXPECT_EQ(back.GetEventStart(2, i), 3 * i);
            EXPECT_EQ(back.GetEventChan(2)->GetEvent(i)->GetValue(), float(i) * 0.5f);
        }
        EXPECT_EQ(back.GetEventStart(2, 29999), 3 * 29999 + moved);
        EXPECT_EQ(back.GetNumEvents(0), 1);
        back.SetReadPosition(0);
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(back.GetSample(1), CNativeFixture::FixtureValue(1, i));
        const std::string after = TempDir::ReadAll(path);
        if (c.maxWritten == 0) {
            EXPECT_EQ(after, before);
        }
        EXPECT_GE(after.size(), length);
        before = after;
    }
    // The same-length comment wrote fewer bytes than the tail holds: the bound above is real.
    EXPECT_GT(length - 5000 * 2 * 4, std::uint64_t(6 * 4096));
}

// A journal beside a file is replayed when it checks: one written now, one of the earlier layout
// (checksum FNV-1a over every byte before it, worked out here), and a damaged one that is only removed.
TEST(SaveWrites, AJournalIsReplayedOnlyWhenItChecksInEitherLayout)
{
    TempDir dir;
    const std::string path = dir.File("j.skmr-dat");
    const std::vector<std::uint8_t> original = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    const std::string journalPath = CSaveJournal::PathFor(path);
    // What an interrupted save left: bytes 2-4 overwritten and 4 bytes appended.
    const std::vector<std::uint8_t> saved = {'a', 'b', 'X', 'Y', 'Z', 'f', 'g', 'h', '1', '2', '3', '4'};
    const std::string before(original.begin(), original.end());

    for (const char* layout : {"current", "earlier", "current, damaged"}) {
        SCOPED_TRACE(layout);
        WriteBytes(path, saved);
        if (std::string(layout) == "earlier") {
            std::vector<std::uint8_t> j = {'S', 'K', 'M', 'R', 'J', 'R', 'N', 'L'};
            const auto put = [&j](std::uint64_t v, int bytes) {
                for (int i = 0; i < bytes; ++i) j.push_back(std::uint8_t(v >> (8 * i)));
            };
            put(1, 4);   // version
            put(8, 8);   // old length
            put(1, 4);   // one piece
            put(2, 8);
            put(3, 8);
            j.insert(j.end(), {'c', 'd', 'e'});
            std::uint64_t h = 0xcbf29ce484222325ull;
            for (const std::uint8_t b : j) h = (h ^ b) * 0x100000001b3ull;
            put(h, 8);
            WriteBytes(journalPath, j);
        } else {
            CSaveJournal journal(path);
            journal.SetOldLength(8);
            journal.SetNewLength(12);
            journal.NoteNewBytes(2, saved.data() + 2, 3);
            journal.NoteNewBytes(8, saved.data() + 8, 4);
            journal.Add(2, {'c', 'd', 'e'});
            journal.Commit();
        }
        const bool damaged = std::string(layout).find("damaged") != std::string::npos;
        if (damaged) {
            std::string j = TempDir::ReadAll(journalPath);
            ASSERT_GT(j.size(), 40u);
            j[40] ^= 1;   // one bit of the old bytes
            WriteBytes(journalPath, std::vector<std::uint8_t>(j.begin(), j.end()));
        }
        EXPECT_EQ(CSaveJournal::RecoverInterruptedSave(path).outcome,
                  damaged ? CSaveJournal::eRecovery::none : CSaveJournal::eRecovery::putBack);
        EXPECT_EQ(TempDir::ReadAll(path), damaged ? std::string(saved.begin(), saved.end()) : before);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"j.skmr-dat"});
    }
}

TEST(SaveWrites, AWholeRewriteGoesThroughASymbolicLinkAndKeepsThePermissions)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    CNativeFixture fx;
    fx.version = 20;   // older files are rewritten whole
    fx.samples = 3000;
    const std::string target = dir.File("real/old.flt");
    WriteBytes(target, fx.Build());
    ASSERT_EQ(0, ::chmod(target.c_str(), 0640));
    const std::string link = dir.File("link.flt");
    ASSERT_EQ(0, ::symlink("real/old.flt", link.c_str()));
    // A temporary of an earlier whole rewrite of that file, cut short.
    WriteBytes(dir.File("real/.old.flt.0123456789ab.tmp"), {1, 2, 3});
    {
        CFloatDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(link));
        doc.SetFileComment("through the link");
        ASSERT_TRUE(doc.OnFileSave()) << host.LastMessage();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), "real/old.flt");
    struct stat st {};
    ASSERT_EQ(0, ::stat(target.c_str(), &st));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.flt", "real"}));
    std::vector<std::string> inReal;
    for (const auto& e : std::filesystem::directory_iterator(dir.File("real"))) inReal.push_back(e.path().filename().string());
    EXPECT_EQ(inReal, std::vector<std::string>{"old.flt"});
    CFloatDoc back;
    ASSERT_TRUE(back.OnOpenDocument(target));
    EXPECT_EQ(back.GetFileVersion(), 48);
    EXPECT_EQ(back.GetFileComment(), "through the link");
    back.SetReadPosition(0);
    for (int i = 0; i < fx.samples; ++i) ASSERT_EQ(back.GetSample(1), CNativeFixture::FixtureValue(1, i));
}

TEST(SaveWrites, LeftOverWholeWriteTemporariesAreOfferedForRemovalWhenIdle)
{
    CGlobalsGuard globals;
    TempDir dir;
    CNativeFixture fx;
    const std::string path = dir.File("here.skmr-dat");
    WriteBytes(path, fx.Build());
    const auto age = [&](const std::string& name, int seconds) {
        const std::string p = dir.File(name);
        WriteBytes(p, {7});
        std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
    };
    struct cCase {
        const char* what;
        int answer;
        std::vector<std::string> left;
    };
    const cCase cases[] = {
        {"No keeps them", IDNO, {"dat00A1.tmp", "dat1F2E.tmp", "datBEEF.tmp", "datbusy.tmp", "here.skmr-dat"}},
        {"Yes removes the idle ones only", IDYES, {"datBEEF.tmp", "datbusy.tmp", "here.skmr-dat"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        age("dat00A1.tmp", 3600);
        age("dat1F2E.tmp", 700);
        age("datBEEF.tmp", 5);       // being written (or just written) by a save in progress
        age("datbusy.tmp", 3600);    // not a temporary's name
        QuietOpen = 0;
        CScriptedHost host;
        host.answers.push_back(c.answer);
        CFloatDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_FALSE(host.messages.empty());
        const std::string& asked = host.messages.front().text;
        EXPECT_NE(asked.find("holds 2 temporary file(s) left behind by saves that did not finish (dat00A1.tmp, dat1F2E.tmp)"),
                  std::string::npos)
            << asked;
        EXPECT_EQ(host.messages.front().type & 0xFu, unsigned(MB_YESNO));
        EXPECT_EQ(dir.Entries(), c.left);
    }
    // Quiet opening (batch work) asks nothing.
    age("dat00A1.tmp", 3600);
    QuietOpen = 1;
    CScriptedHost host;
    CFloatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
