/*
 * Exercises the file classes below the archive: CFile on disk, CMemFile in memory and CAtomicFile,
 * whose writes go to a temporary that replaces the target on Commit. The tests work in a TempDir
 * and compare return values, exceptions and the bytes or folder entries left at the end. For
 * writing behind, random calls are mirrored on a CMemFile as the model, and a CHeldDisk keeps
 * writes waiting so that the polling during waits can be counted. Several tests depend on scope
 * ends, as destructors flush, close or remove the temporary.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <thread>

#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "support/HeldDisk.h"
#include "support/TempDir.h"

namespace {

// Reads from the current position and shrinks the string to the count that Read returns. It takes
// at most 1000 bytes, which is ample for the short texts here.
std::string ReadRest(CFile& f)
{
    std::string s(1000, '\0');
    s.resize(f.Read(s.data(), s.size()));
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// CFile

TEST(File, WriteSeekReadSetLengthRoundTrip)
{
    TempDir dir;
    const std::string path = dir.File("data.bin");
    {
        CFile f(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
        EXPECT_TRUE(f.IsOpen());
        EXPECT_EQ(f.GetFilePath(), path);
        f.Write("hello world", 11);
        EXPECT_EQ(f.GetPosition(), 11u);
        EXPECT_EQ(f.GetLength(), 11u);
        // Seek returns the new absolute position: 11 - 5 = 6, where "world" starts.
        EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
        EXPECT_EQ(ReadRest(f), "world");
        EXPECT_EQ(f.Seek(2, CFile::begin), 2u);
        EXPECT_EQ(f.Seek(2, CFile::current), 4u);
        // The position is 4 after the two seeks, so this overwrites the o of "hello" and inserts
        // nothing. Cutting to 8 then leaves "hellO wo".
        f.Write("O", 1);
        f.SetLength(8);
        f.SeekToBegin();
        EXPECT_EQ(ReadRest(f), "hellO wo");
        EXPECT_EQ(f.Read(nullptr, 0), 0u);
        EXPECT_EQ(f.SeekToEnd(), 8u);
        // 8 - 9 lies before the start of the file, which is an error rather than a stop at 0.
        EXPECT_THROW(f.Seek(-9, CFile::end), CFileException);
        f.Flush();
        f.Close();
        EXPECT_FALSE(f.IsOpen());
        EXPECT_THROW(f.GetLength(), CFileException);
    }
    EXPECT_EQ(TempDir::ReadAll(path), "hellO wo");
}

TEST(File, OpenModesTruncateOrKeep)
{
    TempDir dir;
    const std::string path = dir.File("m.bin");
    struct Case { const char* name; unsigned flags; std::string after; } cases[] = {
        {"create truncates", CFile::modeCreate | CFile::modeWrite, ""},
        {"create, no truncate", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, "original"},
        {"write without create", CFile::modeWrite, "original"},
        {"read", CFile::modeRead, "original"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The contents are put back for every case, because the first one empties the file.
        // Nothing is written through f, so any change comes from the open flags alone.
        TempDir::WriteAll(path, "original");
        CFile f(path, c.flags);
        f.Close();
        EXPECT_EQ(TempDir::ReadAll(path), c.after);
    }
    // modeCreate makes a missing file.
    const std::string fresh = dir.File("fresh.bin");
    CFile f(fresh, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(File, FailuresCarryCausePathAndSystemText)
{
    TempDir dir;
    const std::string missing = dir.File("missing.dat");
    // The second case shows that modeCreate makes a file but not the folders above it. A folder
    // opened as a file counts as accessDenied, though the system's own text says that it is a
    // directory.
    struct Case { const char* name; std::string path; unsigned flags; CFileException::Cause cause; const char* text; } cases[] = {
        {"missing file", missing, CFile::modeRead, CFileException::fileNotFound, "No such file or directory"},
        {"missing folder", dir.File("no/such/x.dat"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound, "No such file or directory"},
        {"a folder", dir.Path().string(), CFile::modeRead, CFileException::accessDenied, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFile f;
        CFileException e;
        // Open reports a failure by returning false and filling e, while the constructor below
        // throws for the same path and flags. Both ways must stay in step.
        EXPECT_FALSE(f.Open(c.path, c.flags, &e));
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_EQ(e.m_strFileName, c.path);
        const std::string msg = e.what();
        EXPECT_NE(msg.find("\"" + c.path + "\""), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.text), std::string::npos) << msg;
        EXPECT_THROW(CFile(c.path, c.flags), CFileException);
    }
}

TEST(File, ForeignFileOpenedForReadingCannotBeWritten)
{
    TempDir dir;
    const std::string path = dir.File("foreign.dat");
    TempDir::WriteAll(path, "keep me");
    CFile f(path, CFile::modeRead | CFile::typeBinary);
    // Opening with modeRead must refuse changes of content and of length alike; the bytes are
    // compared after Close to show that neither call got through.
    EXPECT_THROW(f.Write("x", 1), CFileException);
    EXPECT_THROW(f.SetLength(0), CFileException);
    f.Close();
    EXPECT_EQ(TempDir::ReadAll(path), "keep me");
}

TEST(File, ArchiveOverADiskFileRoundTrips)
{
    TempDir dir;
    const std::string path = dir.File("ar.bin");
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(f, CArchive::store);
        for (int i = 0; i < 2000; ++i)
            ar << std::int32_t(i) << ("text " + std::to_string(i));
        // The archive is closed first, since closing it pushes its buffered bytes into the file,
        // which has to be open still.
        ar.Close();
        f.Close();
    }
    CFile f(path, CFile::modeRead);
    CArchive ar(f, CArchive::load);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(ar.Get<std::int32_t>(), i);
        ASSERT_EQ(ar.ReadString(), "text " + std::to_string(i));
    }
    EXPECT_EQ(ar.BytesLeft(), 0u);
    // Reading on past the last record gives endOfFile, and the message carries the path of the
    // file under the archive, so a user can tell which file is damaged.
    try {
        ar.Get<std::uint8_t>();
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------------------------------------------
// Written behind

// Random writes (up to 3 MiB, over 32 MiB in all, so that the writer can fall behind), seeks back and
// past the end, reads, truncations and growths, a switch back to plain writes and on again: every
// position, length, read and the file's bytes are those of the same calls on a file in memory.
TEST(File, WrittenBehindGivesWhatPlainCallsGive)
{
    TempDir dir;
    const std::string path = dir.File("behind.bin");
    CFile f(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    f.Write("head", 4);   // before: the position and length carry over
    f.SetWriteBehind(true);
    CMemFile model;
    model.Write("head", 4);
    // The fixed seed makes every run take the same steps, so a failure can be repeated and the
    // step number in the trace means something.
    std::mt19937 rng(43);
    std::vector<std::uint8_t> bytes, back(1 << 20), modelBack(1 << 20);
    std::uint64_t written = 0;
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const unsigned op = rng() % 10;
        // Half of the steps write: op 0 writes 3 MiB, ops 1 to 4 between 1 and 300000 bytes.
        if (op < 5) {
            bytes.resize(op == 0 ? 3u << 20 : rng() % 300000 + 1);
            for (auto& b : bytes) b = std::uint8_t(rng());
            f.Write(bytes.data(), bytes.size());
            model.Write(bytes.data(), bytes.size());
            written += bytes.size();
        } else if (op < 7) {
            // The target can lie up to 4999 bytes past the end, so a later write leaves a gap that
            // both files must fill alike.
            const std::int64_t to = std::int64_t(rng() % (model.GetLength() + 5000));
            ASSERT_EQ(f.Seek(to, CFile::begin), model.Seek(to, CFile::begin));
            ASSERT_EQ(f.Seek(-3, CFile::current), model.Seek(-3, CFile::current));
        } else if (op == 7) {
            const std::size_t n = rng() % back.size();
            ASSERT_EQ(f.Read(back.data(), n), model.Read(modelBack.data(), n));
            // Both buffers start as zeros and get the same reads, so all n bytes can be compared
            // even when the read came up short at the end of the file.
            ASSERT_EQ(std::memcmp(back.data(), modelBack.data(), n), 0);
        } else if (op == 8) {
            // Takes off an eighth and adds up to 999 bytes. A short file therefore grows and a
            // long one shrinks: 8000000 bytes become 7000000 and a little more.
            const std::uint64_t to = model.GetLength() - model.GetLength() / 8 + rng() % 1000;
            f.SetLength(to);
            model.SetLength(to);
        } else if (step % 3 == 0) {
            // Goes back to plain writes while queued ones may still be on their way; the five
            // bytes must land at the position the model has, and queueing must resume from there.
            f.SetWriteBehind(false);
            f.Write("plain", 5);
            model.Write("plain", 5);
            f.SetWriteBehind(true);
        } else {
            ASSERT_EQ(f.SeekToEnd(), model.SeekToEnd());
        }
        ASSERT_EQ(f.GetPosition(), model.GetPosition());
        ASSERT_EQ(f.GetLength(), model.GetLength());
    }
    // Guards the test itself: if the mix of steps were changed so that less was written, the
    // writer might never fall behind.
    EXPECT_GT(written, 32u << 20);
    f.Flush();
    f.Close();
    const std::string onDisk = TempDir::ReadAll(path);
    ASSERT_EQ(onDisk.size(), model.Data().size());
    EXPECT_EQ(std::memcmp(onDisk.data(), model.Data().data(), onDisk.size()), 0);
}

// While the disk holds the writes, the file's waits call this thread's file wait poll: a flush ends
// once the poll has let the disk go, and a poll that throws stops a write that waits for room; the
// file is then abandoned at once, though its writer still waits, and nothing is left.
TEST(File, WrittenBehindWaitsForTheDiskWithPolls)
{
    TempDir dir;
    const std::vector<std::uint8_t> data(5u << 20, 0x5a);
    {
        CHeldDisk disk;
        int polls = 0;
        // Only the third poll lets the disk go, so Flush can't end unless it keeps calling the
        // poll while it waits. The scope is declared after the disk and the counter it refers to,
        // and so ends before them.
        CFileWaitPollScope scope([&] {
            if (++polls == 3) disk.Release();
        });
        CFile f(dir.File("flushed.bin"), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
        f.SetWriteBehind(true);
        f.Write(data.data(), data.size());   // 5 MiB: queued, no wait
        EXPECT_EQ(polls, 0);
        f.Flush();
        EXPECT_GE(polls, 3);
        f.Close();
    }
    EXPECT_EQ(TempDir::ReadAll(dir.File("flushed.bin")), std::string(data.size(), char(0x5a)));

    struct SStop {};
    CHeldDisk disk;
    int polls = 0;
    // Now the second poll throws and the disk is never released by it, so the waiting write can
    // end only through the exception.
    CFileWaitPollScope scope([&] {
        if (++polls == 2) throw SStop{};
    });
    {
        CAtomicFile f(dir.File("stopped.bin"));
        // Eight blocks of 5 MiB are 40 MiB, too much to be queued while the disk is held. The
        // Write that has to wait for room passes the poll's exception on to its caller.
        EXPECT_THROW(for (int i = 0; i < 8; ++i) f.Write(data.data(), data.size()), SStop);
        EXPECT_TRUE(CHeldDisk::Reached());
        f.Abort();   // returns though the writer waits at the disk
    }
    // Still 2, so Abort didn't call the poll, which would have thrown again. The folder then holds
    // only the first part's file: neither the target nor its temporary remains.
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"flushed.bin"});
}

// A call that waits for the disk (a rename, the folder's sync) runs beside the thread's file wait
// poll; a poll that would stop the operation does not stop the call, which is done whole.
TEST(FileWaitPoll, WorkThatWaitsIsPolledAndDoneWholeWhenThePollStops)
{
    // Atomic because the work and the poll run at the same time. The work ends only once three
    // polls have come, so it would hang if polling started after it or stopped early.
    std::atomic<int> polls{0};
    {
        CFileWaitPollScope scope([&] { ++polls; });
        RunWhilePolling([&] {
            while (polls < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    EXPECT_GE(polls.load(), 3);

    struct SStop {};
    std::atomic<int> stops{0};
    std::atomic<bool> done{false};
    CFileWaitPollScope scope([&] {
        ++stops;
        throw SStop{};
    });
    // The poll's exception must not come out of RunWhilePolling, and the work must reach its last
    // line.
    EXPECT_NO_THROW(RunWhilePolling([&] {
        while (stops == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Leaves time for further polls after the first has thrown; the count of 1 below shows
        // that none came.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = true;
    }));
    EXPECT_TRUE(done.load());
    EXPECT_EQ(stops.load(), 1);   // not asked again in that wait
}

// ---------------------------------------------------------------------------------------------------
// CMemFile

TEST(MemFile, GrowsReadsShortAndSeeks)
{
    CMemFile m;
    m.Write("abc", 3);
    // Seeking past the end is allowed and doesn't lengthen the file by itself; the write at 5
    // makes it 6 bytes long.
    EXPECT_EQ(m.Seek(5, CFile::begin), 5u);
    m.Write("Z", 1);   // the gap fills with zeros
    EXPECT_EQ(m.Data(), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 'Z'}));
    // From 6 back to 4, so a read of 10 gets just the last two bytes and the next read gets 0. A
    // short count marks the end, not an exception.
    m.Seek(-2, CFile::current);
    char buf[10] = {};
    EXPECT_EQ(m.Read(buf, 10), 2u);
    EXPECT_EQ(std::memcmp(buf, "\0Z", 2), 0);
    EXPECT_EQ(m.Read(buf, 10), 0u);
    // With 6 bytes, -7 from the end would be position -1 and throws, while -6 is exactly the
    // start.
    EXPECT_THROW(m.Seek(-7, CFile::end), CFileException);
    EXPECT_EQ(m.Seek(-6, CFile::end), 0u);
    m.SetLength(2);
    EXPECT_EQ(m.GetLength(), 2u);
    m.Seek(10, CFile::begin);
    EXPECT_EQ(m.Read(buf, 1), 0u) << "reading beyond the end gives nothing";
    // The read at 10 didn't grow the file, so only the two bytes kept by SetLength come out.
    // Detach hands them over and leaves the file empty.
    EXPECT_EQ(m.Detach(), (std::vector<std::uint8_t>{'a', 'b'}));
    EXPECT_EQ(m.GetLength(), 0u);
}

// ---------------------------------------------------------------------------------------------------
// CAtomicFile

TEST(AtomicFile, CommitCreatesOrReplacesAndLeavesNoTemporary)
{
    struct Case { const char* name; bool existing; } cases[] = {{"new target", false}, {"existing target", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string target = dir.File("out.skmr-dat");
        if (c.existing) {
            TempDir::WriteAll(target, "old contents");
            ::chmod(target.c_str(), 0640);
        }
        {
            CAtomicFile f(target);
            // The temporary has to lie in the target's own folder, because a rename can replace a
            // file in one step only within one file system.
            EXPECT_EQ(std::filesystem::path(f.GetTempPath()).parent_path(), dir.Path());
            EXPECT_NE(f.GetTempPath(), target);
            EXPECT_TRUE(std::filesystem::exists(f.GetTempPath()));
            f.Write("new", 3);
            // For a new target the expected text is empty, as nothing with that name has been
            // written yet; for an existing one the old contents must still be readable.
            EXPECT_EQ(TempDir::ReadAll(target), c.existing ? "old contents" : "") << "target untouched until Commit";
            f.Commit();
            EXPECT_TRUE(f.IsCommitted());
        }
        EXPECT_EQ(TempDir::ReadAll(target), "new");
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.skmr-dat"});
        if (c.existing) {
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            // The mask drops the file type bits that st_mode also holds, leaving only the
            // permissions set by chmod above.
            EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replacement keeps the original's permissions";
        }
    }
}

TEST(AtomicFile, WithoutCommitTheOriginalStaysAndTheTemporaryGoes)
{
    // Four ways to leave without Commit. Close alone doesn't count as one: the file is complete on
    // disk but the target is still not replaced.
    struct Case { const char* name; int how; } cases[] = {{"destroyed", 0}, {"Abort", 1}, {"Close then destroyed", 2}, {"exception", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string target = dir.File("keep.skmr-cfg");
        TempDir::WriteAll(target, "original");
        try {
            CAtomicFile f(target);
            CArchive ar(f, CArchive::store);
            ar << "half-written";
            // Puts the partial text into the temporary, so there is something to discard. It also
            // empties the archive's buffer, so its destructor, which runs before that of f, has
            // nothing left to write into a file already aborted or closed.
            ar.Flush();
            if (c.how == 1)
                f.Abort();
            if (c.how == 2)
                f.Close();
            if (c.how == 3)
                throw std::runtime_error("writer failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(TempDir::ReadAll(target), "original");
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.skmr-cfg"});
    }
}

TEST(AtomicFile, TwoWritersGetSeparateTemporaries)
{
    TempDir dir;
    const std::string target = dir.File("t.bin");
    // Both are open on the same target at once and must not share a temporary. Each Commit
    // replaces the target whole, so the later one wins and the result is "B", not a mix.
    CAtomicFile a(target), b(target);
    EXPECT_NE(a.GetTempPath(), b.GetTempPath());
    a.Write("A", 1);
    b.Write("B", 1);
    a.Commit();
    b.Commit();
    EXPECT_EQ(TempDir::ReadAll(target), "B");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.bin"});
}

TEST(AtomicFile, SymbolicLinkKeepsPointingAtTheReplacedFile)
{
    TempDir dir;
    const std::string real = dir.File("real.bin"), link = dir.File("link.bin");
    TempDir::WriteAll(real, "old");
    std::filesystem::create_symlink(real, link);
    // Opened through the link: a rename onto the link's own path would replace the link by a plain
    // file and leave real.bin old. The new bytes must reach the file it points to.
    CAtomicFile f(link);
    f.Write("new", 3);
    f.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::ReadAll(real), "new");
}

TEST(AtomicFile, FailuresNameThePlace)
{
    TempDir dir;
    // For a missing folder the message names the folder, which is what the user has to create, and
    // not the file inside it.
    struct Case { const char* name; std::string target; CFileException::Cause cause; std::string named; } cases[] = {
        {"missing folder", dir.File("nope/x.bin"), CFileException::fileNotFound, dir.File("nope")},
        {"target is a folder", dir.Path().string(), CFileException::accessDenied, dir.Path().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CAtomicFile f(c.target);
            FAIL();
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_NE(std::string(e.what()).find("\"" + c.named + "\""), std::string::npos) << e.what();
        }
    }
    // A failed rename (the target became a folder meanwhile) leaves no temporary behind.
    const std::string target = dir.File("late");
    {
        CAtomicFile f(target);
        f.Write("x", 1);
        // The target is free when the file is opened and becomes a folder only afterwards, so the
        // constructor succeeds and the failure comes in Commit. A file can't be renamed over a
        // folder.
        std::filesystem::create_directory(target);
        std::filesystem::create_directory(target + "/inside");
        EXPECT_THROW(f.Commit(), CFileException);
        EXPECT_FALSE(f.IsCommitted());
    }
    // Checked after the scope, once the destructor has run: just the folder remains, and the
    // temporary is gone despite the failed Commit.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"late"});
    EXPECT_TRUE(std::filesystem::is_directory(target));
}
