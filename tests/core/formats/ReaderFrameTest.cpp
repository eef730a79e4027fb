// The reader frame: the registry and factory, the quiet flags, the details dialog during an open and
// from File > Info, the gaps notice, and saving a reader document.
#include <set>
#include <stdexcept>

#include "FormatTestUtil.h"
#include "doc/Marker.h"
#include "formats/ReaderDoc.h"
#include "formats/WavDoc.h"

namespace {

class ReaderFrameTest : public ReaderTest {
protected:
    std::string MonoWav(const std::string& name)
    {
        CLeBytes b;
        for (int i = 0; i < 10; ++i) b.put<std::int16_t>(std::int16_t(i));
        return Write(name, MakeWav(1, 1000, 16, b.b));
    }
};

TEST_F(ReaderFrameTest, RegistryFindsReadersByExtensionIgnoringCase)
{
    struct cCase {
        const char* path;
        const char* docClass;   // null: none
    };
    const cCase cases[] = {
        {"/d/a.wav", "CWavDoc"},       {"/d/A.WAV", "CWavDoc"},        {"/D/Run.Bin", "CBinaryDoc"},
        {"/d/x.MAT", "CPicoMatDoc"},   {"/d/x.skmr-dat", "CFloatDoc"}, {"/d/x.FLT", "CFloatDoc"},
        {"/d/x.mat.bak", nullptr},     {"/d/wav", nullptr},            {"/d.wav/file", nullptr},
        {"/d/x.xyz", nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.path);
        const CFormatReader* r = FindFormatReader(c.path);
        if (!c.docClass) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->m_DocClass, c.docClass);
    }

    // Every row makes a document of its own class and file-type code; class names are unique.
    std::set<std::string> names;
    for (const CFormatReader& r : FormatReaders()) {
        SCOPED_TRACE(r.m_DocClass);
        EXPECT_TRUE(names.insert(r.m_DocClass).second);
        EXPECT_EQ(FindFormatReaderByClass(r.m_DocClass), &r);
        auto doc = r.m_Create();
        EXPECT_STREQ(doc->GetRuntimeClassName(), r.m_DocClass);
        EXPECT_EQ(doc->GetFileType(), r.m_FileType);
        ASSERT_FALSE(r.m_Types.empty());
        for (const auto& t : r.m_Types) EXPECT_TRUE(r.Matches(std::string("/x/file") + t.m_Extension));
    }
    EXPECT_EQ(FindFormatReaderByClass("CNoSuchDoc"), nullptr);
}

TEST_F(ReaderFrameTest, UnknownExtensionIsRefused)
{
    EXPECT_FALSE(CreateDocumentForPath(dir.File("a.xyz")));
    EXPECT_EQ(host.LastMessage(), "Unrecognised file type: abandoning");
}

TEST_F(ReaderFrameTest, PathIsKeptAsGiven)
{
    const std::string path = MonoWav("Upper Case.WAV");
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetDataFilePath(), path);
}

TEST_F(ReaderFrameTest, QuietOpenShowsNoDetails)
{
    QuietOpen = 1;
    ASSERT_TRUE(Open(MonoWav("q.wav")));
    EXPECT_TRUE(dialogs.details.empty());
}

TEST_F(ReaderFrameTest, TickingTheBoxSuppressesLaterDetails)
{
    const std::string path = MonoWav("t.wav");
    dialogs.detailsAnswers.push_back({false, true});
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(QuietOpen, 1);
    ASSERT_TRUE(Open(path));
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(dialogs.details.size(), 1u);
}

TEST_F(ReaderFrameTest, CodeDrivenOpensAreQuietAndLeaveTheUsersChoice)
{
    const std::string path = MonoWav("c.wav");
    ASSERT_TRUE(OpenDataDocumentQuietly(path));
    EXPECT_TRUE(dialogs.details.empty());
    EXPECT_EQ(QuietOpen, 0);
    EXPECT_EQ(GapsNoticeSuppressed, 0);

    // The flags come back on every way out, an exception included.
    GapsNoticeSuppressed = 1;
    try {
        CQuietOpenFlags quiet(false);
        EXPECT_EQ(QuietOpen, 1);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QuietOpen, 0);
    EXPECT_EQ(GapsNoticeSuppressed, 1);
}

TEST_F(ReaderFrameTest, FileInfoAfterTheOpenOffersNoCancel)
{
    const std::string path = MonoWav("i.wav");
    QuietOpen = 1;
    auto opened = Open(path);
    ASSERT_TRUE(opened);
    auto* doc = dynamic_cast<CReaderDoc*>(opened.get());
    ASSERT_NE(doc, nullptr);

    // Cancel is not offered: pressing it does not abort; clearing the box lets dialogs show again.
    dialogs.detailsAnswers.push_back({true, false});
    doc->OnFileInfo();
    ASSERT_EQ(dialogs.details.size(), 1u);
    EXPECT_FALSE(dialogs.details[0].m_ShowCancel);
    EXPECT_TRUE(dialogs.details[0].m_NoShowAgain);
    EXPECT_EQ(dialogs.details[0].m_NumSamples, 10);
    EXPECT_DOUBLE_EQ(dialogs.details[0].m_SampleInterval, 1.0);
    EXPECT_DOUBLE_EQ(dialogs.details[0].m_Duration, 10.0);
    EXPECT_FALSE(doc->IsOpenAborted());
    EXPECT_EQ(QuietOpen, 0);
}

// A reader with gaps, to show the gaps notice.
class CGapsDoc : public CReaderDoc {
public:
    void ShowNotice()
    {
        SetNumTraces(1);
        AddTraceSegment(0, 5);
        AddTraceSegment(0, 5);
        SetHasGaps(1);
        ShowGapsNoticeUnlessQuiet();
    }
};

TEST_F(ReaderFrameTest, GapsNoticeUnlessSuppressed)
{
    CGapsDoc doc;
    doc.ShowNotice();
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].rfind("This file contains gaps in the data", 0), 0u);
    EXPECT_EQ(GapsNoticeSuppressed, 0);   // the box was not ticked

    // Once the user ticks its box the notice stays away, and the flag says so.
    SuppressedNotices.insert("QuietGapsNotice");
    doc.ShowNotice();
    EXPECT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(GapsNoticeSuppressed, 1);

    SuppressedNotices.clear();
    doc.ShowNotice();   // suppressed by the flag (as in a code-driven open)
    EXPECT_EQ(host.notices.size(), 1u);
}

TEST_F(ReaderFrameTest, SavingWritesTheHeaderAndLeavesTheFileAlone)
{
    const std::string path = MonoWav("s.wav");
    const std::string before = TempDir::ReadAll(path);
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    doc->SetFileComment("a comment");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(TempDir::ReadAll(path), before);
    EXPECT_TRUE(std::filesystem::exists(dir.File("s.skmr-hdr")));

    // The header is read back on the next open.
    auto again = Open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetFileComment(), "a comment");
    LoadHeaderIfAvailable = 0;
    EXPECT_EQ(Open(path)->GetFileComment(), "");
}

// A damaged side-car header never blocks the recording: it opens with the reader's own settings and
// the user is told which file was ignored. A header cut short after some of its sections applies none
// of them.
TEST_F(ReaderFrameTest, DamagedSideCarHeaderIsIgnoredAndTheRecordingOpens)
{
    const std::string wav = MonoWav("rec.wav");
    std::string good;
    {
        auto doc = Open(wav);
        ASSERT_TRUE(doc);
        doc->SetFileComment("from the header");
        doc->AddMarker(new CMarker(3.0, "m"));
        ASSERT_TRUE(doc->OnSaveDocument(wav));
        good = TempDir::ReadAll(dir.File("rec.skmr-hdr"));
        ASSERT_GT(good.size(), 4000u);
    }
    struct cCase {
        const char* what;
        std::string bytes;
    };
    const cCase cases[] = {
        {"comment cut short", std::string("\x30\x00\xFF\xFE\xFF\x40", 6)},
        {"unknown version", std::string("\x63\x00", 2)},
        {"empty", std::string()},
        {"trace matrix of 0 x 0 cells", std::string("\x30\x00\xFF\xFE\xFF\x00\xFF\xFE\xFF\x00", 10) + std::string(16, '\0')},
        {"cut after the comment and the view", good.substr(0, good.size() / 2)},
        {"cut before the guard string", good.substr(0, good.size() - 5)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        Write("rec.skmr-hdr", c.bytes);
        host.messages.clear();
        auto doc = OpenDataDocumentQuietly(wav);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.LastMessage().find("\"" + dir.File("rec.skmr-hdr") + "\" is damaged and was ignored"),
                  std::string::npos) << host.LastMessage();
        EXPECT_EQ(doc->GetFileComment(), "");
        EXPECT_EQ(doc->GetNumMarkers(), 0);
        ASSERT_EQ(doc->GetNumSamples(0), 10);
        EXPECT_FLOAT_EQ(doc->GetSampleValue(0, 7) / doc->GetSampleValue(0, 1), 7.0f);
    }

    Write("rec.skmr-hdr", good);   // the same header whole is read
    host.messages.clear();
    auto doc = OpenDataDocumentQuietly(wav);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
    EXPECT_EQ(doc->GetFileComment(), "from the header");
    EXPECT_EQ(doc->GetNumMarkers(), 1);
}

}   // namespace
