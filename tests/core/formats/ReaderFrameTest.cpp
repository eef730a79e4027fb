// The reader frame: the registry and factory, the quiet flags, the details dialog during an open and
// from File > Info, the gaps notice, and saving a reader document.
#include <set>
#include <stdexcept>

#include "FormatTestUtil.h"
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

} // namespace

// A side-car header cut short makes the open fail with the archive's message; the caller gets nothing.
TEST_F(ReaderFrameTest, DamagedSideCarHeaderFailsTheOpenCleanly)
{
    const std::string wav = MonoWav("rec.wav");
    Write("rec.skmr-hdr", std::string("\x30\x00\xFF\xFE\xFF\x40", 6));   // version 48, comment cut short
    host.messages.clear();
    EXPECT_EQ(OpenDataDocumentQuietly(wav), nullptr);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.LastMessage().find("rec.skmr-hdr"), std::string::npos) << host.LastMessage();

    LoadHeaderIfAvailable = 0;   // without the header the same recording opens
    EXPECT_NE(OpenDataDocumentQuietly(wav), nullptr);
}
