// A recording another program changed while it is open, for every reader, checked through the file
// the reader really reads: overwritten at the same size with its modification time put back, cut
// short or appended to before File > Save As, the copy is refused with a message and nothing is
// written; touched with its content as it was, it is copied. The side-car header is written only
// beside the recording that was opened, and one save of a recording runs at a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "FormatTestUtil.h"
#include "doc/DataDocSaveAs.h"
#include "doc/FloatDoc.h"
#include "platform/FileIdentity.h"
#include "support/Fixtures.h"
#include "support/TestWav.h"

namespace fs = std::filesystem;

namespace {

struct cChangedReader {
    const char* name;
    const char* fixture;   // in the fixture folder; null: a native file made here
};

const cChangedReader kChangedReaders[] = {
    {"ABF1", "abf/multichannelAbf1WithTags.abf"},
    {"ABF2", "abf/2020_07_29_0062.abf"},
    {"AxoGraph", "axgx/AxoGraph X File.axgx"},
    {"CFS", "cfs/test_file.cfs"},
    {"EDF", "edf/short_psg.edf"},
    {"Spike2", "smr/motor_units.smr"},
    {"WAV", "wav/BYB_Recording_2022-01-13_13.18.29.wav"},
    {"WinDaq", "wdq/AUTO.WDQ"},
    {"native", nullptr},
};

// Runs change on path with its access and modification times put back afterwards.
void KeepingFileTimes(const std::string& path, const std::function<void()>& change)
{
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    change();
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Every byte of the second half turned over, at the same size, the times put back.
void RewriteKeepingTimes(const std::string& path)
{
    KeepingFileTimes(path, [&] {
        std::string bytes = TempDir::ReadAll(path);
        for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i) bytes[i] = char(~bytes[i]);
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.write(bytes.data(), std::streamsize(bytes.size()));
    });
}

// A later modification time, the content as it was.
void TouchFile(const std::string& path)
{
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 60;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct cSourceChange {
    const char* name;
    bool refused;
    std::function<void(const std::string&)> apply;
};

const cSourceChange kSourceChanges[] = {
    {"overwritten at the same size, modification time put back", true, RewriteKeepingTimes},
    {"truncated", true, [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
    {"appended to", true, [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "more"; }},
    {"touched, its content as it was", false, TouchFile},
};

class SourceChangeTable : public ::testing::TestWithParam<cChangedReader> {
protected:
    void SetUp() override
    {
        if (GetParam().fixture) SKM_REQUIRE_FIXTURES();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
    }
    void TearDown() override
    {
        QuietOpen = 0;
        GapsNoticeSuppressed = 0;
    }
    std::string Source(const TempDir& dir) const
    {
        const cChangedReader& r = GetParam();
        if (!r.fixture) {
            const std::string path = dir.File("rec.skmr-dat");
            CFloatDoc doc;
            doc.SetSampleInterval(0.1);
            doc.SetNumTraces(1);
            doc.SetTraceSegments(0, CSegmentList{50000});
            CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
            CArchive ar(file, CArchive::store);
            doc.WriteFloatHeader(ar);
            for (int i = 0; i < 50000; ++i) ar << float(i % 1000);
            doc.WriteFloatTail(ar, "source", -1, -1);
            ar.Close();
            file.Close();
            return path;
        }
        const std::string path = dir.File(fs::path(r.fixture).filename().string());
        fs::copy_file(fs::path(skmtest::FixturesDir()) / r.fixture, path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        return path;
    }
};

TEST_P(SourceChangeTable, SaveAsOfAChangedRecordingIsRefused)
{
    for (const cSourceChange& change : kSourceChanges) {
        SCOPED_TRACE(change.name);
        CScriptedHost host;
        CScriptedReaderDialogs dialogs;
        TempDir dir;
        const std::string source = Source(dir);
        std::unique_ptr<CDataDoc> doc = OpenDataDocument(source);
        ASSERT_TRUE(doc) << host.LastMessage();
        change.apply(source);
        host.messages.clear();
        const std::string copy = dir.File("copy.skmr-dat");
        SaveAsChosenFile(*doc, copy, kSaveAsNativeFilter, "c");
        if (change.refused) {
            EXPECT_FALSE(fs::exists(copy));
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{fs::path(source).filename().string()});
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_NE(host.LastMessage().find("are no longer the ones this document shows"), std::string::npos)
                << host.LastMessage();
            EXPECT_NE(host.LastMessage().find(source), std::string::npos) << host.LastMessage();
        } else {
            EXPECT_TRUE(fs::exists(copy)) << host.LastMessage();
            for (const auto& m : host.messages) EXPECT_EQ(m.text.find("no longer"), std::string::npos) << m.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, SourceChangeTable, ::testing::ValuesIn(kChangedReaders),
                         [](const auto& info) { return std::string(info.param.name); });

// Beyond the size whose content is kept as a digest, a touch cannot be told from a rewrite: the copy
// is refused, saying so.
TEST(SourceChange, ATouchOfAFileTooLargeToCompareIsRefusedWithThatReason)
{
    CScriptedHost host;
    CScriptedReaderDialogs dialogs;
    TempDir dir;
    const std::string source = dir.File("rec.wav");
    WriteTestWav(source, 50000);
    const std::uint64_t limit = CFileIdentity::SetDigestLimit(1000);
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(source);
    CFileIdentity::SetDigestLimit(limit);
    ASSERT_TRUE(doc);
    TouchFile(source);
    SaveAsChosenFile(*doc, dir.File("copy.skmr-dat"), kSaveAsNativeFilter, "c");
    EXPECT_FALSE(fs::exists(dir.File("copy.skmr-dat")));
    EXPECT_NE(host.LastMessage().find("its modification time changed while its size did not"), std::string::npos)
        << host.LastMessage();
    EXPECT_NE(host.LastMessage().find("it is too large (100044 bytes) to compare"), std::string::npos)
        << host.LastMessage();
    EXPECT_NE(host.LastMessage().find("may no longer be the ones"), std::string::npos) << host.LastMessage();
}

// File > Save of a native file that was only touched saves; one rewritten with its modification time
// put back is refused, and says why.
TEST(SourceChange, FileSaveOfATouchedNativeFileSavesAndOfARewrittenOneIsRefused)
{
    for (const bool rewritten : {false, true}) {
        SCOPED_TRACE(rewritten ? "rewritten" : "touched");
        CScriptedHost host;
        TempDir dir;
        const std::string path = dir.File("rec.skmr-dat");
        {
            CFloatDoc doc;
            doc.SetSampleInterval(0.1);
            doc.SetNumTraces(1);
            doc.SetTraceSegments(0, CSegmentList{5000});
            CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
            CArchive ar(file, CArchive::store);
            doc.WriteFloatHeader(ar);
            for (int i = 0; i < 5000; ++i) ar << float(i);
            doc.WriteFloatTail(ar, "before", -1, -1);
            ar.Close();
            file.Close();
        }
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
        ASSERT_TRUE(doc);
        doc->SetFileComment("after");
        rewritten ? RewriteKeepingTimes(path) : TouchFile(path);
        const bool saved = doc->OnFileSave();
        EXPECT_EQ(saved, !rewritten) << host.LastMessage();
        if (rewritten) {
            EXPECT_NE(host.LastMessage().find("its content was changed by another program"), std::string::npos)
                << host.LastMessage();
        }
    }
}

class SideCarSave : public ReaderTest {
protected:
    std::unique_ptr<CDataDoc> OpenWav(const std::string& path)
    {
        WriteTestWav(path, 4000);
        QuietOpen = 1;
        std::unique_ptr<CDataDoc> doc = OpenDataDocument(path);
        if (doc) {
            std::vector<std::unique_ptr<CEventSK>> events;
            events.push_back(std::make_unique<CEventSK>(100, 110, 1.0f, 0, 0));
            doc->GetEventChan(3)->AddEvents(std::move(events));
            doc->SetModifiedFlag(true);
        }
        return doc;
    }
};

// Another recording renamed over the one opened, or the one opened changed in place: the events
// would go beside samples that are not theirs, so nothing is written and the message says why.
TEST_F(SideCarSave, FileSaveWritesTheHeaderOnlyBesideTheRecordingOpened)
{
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
        const char* reason;
    } cases[] = {
        {"replaced",
         [](const std::string& p) {
             WriteTestWav(p + ".other", 4000);
             fs::rename(p + ".other", p);
         },
         "it was replaced by another file"},
        {"changed in place", RewriteKeepingTimes, "its content was changed by another program"},
        {"deleted", [](const std::string& p) { fs::remove(p); }, "it was deleted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".wav");
        const std::string header = dir.File(std::string(c.name) + ".skmr-hdr");
        std::unique_ptr<CDataDoc> doc = OpenWav(path);
        ASSERT_TRUE(doc) << host.LastMessage();
        c.change(path);
        host.messages.clear();
        EXPECT_FALSE(doc->OnFileSave());
        EXPECT_FALSE(fs::exists(header));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.LastMessage().find(c.reason), std::string::npos) << host.LastMessage();
        EXPECT_NE(host.LastMessage().find(header), std::string::npos) << host.LastMessage();
        EXPECT_TRUE(doc->IsModified());
    }
    // Unchanged, the header is written.
    std::unique_ptr<CDataDoc> doc = OpenWav(dir.File("kept.wav"));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->OnFileSave()) << host.LastMessage();
    EXPECT_TRUE(fs::exists(dir.File("kept.skmr-hdr")));
}

// While another save of the recording runs (another window, another instance of the program, holding
// the save lock), a save is refused with a message and writes nothing; afterwards it saves.
TEST_F(SideCarSave, ASecondSaveWhileOneRunsIsRefused)
{
    const std::string path = dir.File("rec.wav");
    std::unique_ptr<CDataDoc> doc = OpenWav(path);
    ASSERT_TRUE(doc);
    {
        CSaveLock other(path);
        ASSERT_TRUE(other.Held());
        host.messages.clear();
        EXPECT_FALSE(doc->OnFileSave());
        EXPECT_FALSE(fs::exists(dir.File("rec.skmr-hdr")));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.LastMessage().find("another instance of Skelmora is saving it"), std::string::npos)
            << host.LastMessage();
    }
    EXPECT_TRUE(doc->OnFileSave()) << host.LastMessage();
    EXPECT_TRUE(fs::exists(dir.File("rec.skmr-hdr")));

    // The same for the program's own file, saved in place.
    const std::string native = dir.File("rec.skmr-dat");
    {
        CFloatDoc copy(*doc);
        CFile file(native, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        CArchive ar(file, CArchive::store);
        copy.WriteFloatHeader(ar);
        doc->WriteAllTraceSamples(ar);
        copy.WriteFloatTail(ar, "native", -1, -1);
        ar.Close();
        file.Close();
    }
    std::unique_ptr<CDataDoc> nativeDoc = OpenDataDocument(native);
    ASSERT_TRUE(nativeDoc);
    nativeDoc->SetFileComment("changed");
    const std::string before = TempDir::ReadAll(native);
    {
        CSaveLock other(native);
        EXPECT_FALSE(nativeDoc->OnFileSave());
        EXPECT_EQ(TempDir::ReadAll(native), before);
        EXPECT_NE(host.LastMessage().find("another instance of Skelmora is saving it"), std::string::npos)
            << host.LastMessage();
    }
    EXPECT_TRUE(nativeDoc->OnFileSave()) << host.LastMessage();
}

}   // namespace
