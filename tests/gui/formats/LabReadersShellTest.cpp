// The laboratory and Neuroshare readers in the shell: their details dialogs during a real open and
// through File > Info, the board recording (.dtb) through the document factory with its own details,
// and a Neuroshare recording whose library the user names in a file dialog.
#include "support/ShellFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "support/KitTestSupport.h"
#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "commands/CommandIds.h"
#include "formats/DtxDetails.h"
#include "formats/Info.h"
#include "formats/MultiChanDoc.h"
#include "formats/MultiChanInfo.h"
#include "formats/SKMDetails.h"
#include "formats/SKMDoc.h"
#include "kit/EditEnter.h"
#include "platform/Archive.h"
#include "platform/File.h"

namespace {

namespace lfs = std::filesystem;

// Appends the bytes exactly as they lie in memory, so a recording built by a run of calls has no
// padding between its fields.
void LabPut(std::string& out, const void* v, std::size_t n) { out.append(static_cast<const char*>(v), n); }
// The argument's type sets the width in the file, which is why callers cast: std::uint16_t(2) adds
// two bytes where a plain 2 would add the size of an int.
template <class T> void LabPutValue(std::string& out, T v) { LabPut(out, &v, sizeof v); }

// The shell with the program's own classes only.
class LabShellTest : public ShellTest {
protected:
    LabShellTest() { m_Register = nullptr; }
    // Both settings are globals that outlive the fixture, and tests here change them: one ticks
    // the box that leaves QuietBoardFileDetails at 1, another stores a library path. Left as they
    // are, they would carry over into the next test in the same process.
    void TearDown() override
    {
        QuietBoardFileDetails = 0;
        NeuroshareLibraryPath.clear();
        ShellTest::TearDown();
    }
    std::string Path(const std::string& name) const { return (lfs::path(m_Dir.path().toStdString()) / name).string(); }
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before a test opens the file. Binary mode keeps zero bytes and line ends as given.
    void WriteText(const std::string& name, const std::string& bytes) { std::ofstream(Path(name), std::ios::binary) << bytes; }
    // File > Info through its menu item.
    void TriggerFileInfo()
    {
        m_Shell.Commands().UpdateAll();
        QMenu* file = m_Shell.MainFrame()->Actions().FindSubMenu(QStringLiteral("File"));
        ASSERT_NE(file, nullptr);
        // The item is found by its command number, so a change of its label does not matter. A
        // failed assertion here leaves only this helper and the calling test runs on.
        for (QAction* a : file->actions())
            if (a->data().toInt() == ID_FILE_INFO) {
                ASSERT_TRUE(a->isEnabled());
                a->trigger();
                return;
            }
        FAIL() << "no File > Info";
    }
};

TEST_F(LabShellTest, DtxDetailsShowTheBoardGainsOfItsTracesAndFileInfoShowsThemAgain)
{
    // A two-trace .dtx written through the program's archive.
    {
        CFile f;
        ASSERT_TRUE(f.Open(Path("rec.dtx"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        CArchive ar(f, CArchive::store);
        // The reader takes the fields by position and width, so the casts and the order are part
        // of the format. The 12 comes back as the resolution in the dialog.
        ar << std::uint16_t(48) << std::int32_t(0) << std::int64_t(0) << 10.0f << -10.0f << std::int32_t(0)
           << std::uint32_t(12) << 10.0 << std::int32_t(2) << 0.1;
        // Sixteen gains are written although the recording has two traces. The first, 2.5, is the
        // one the dialog must show as 2.500.
        for (int k = 0; k < 16; ++k) ar << (k == 0 ? 2.5 : 1.0);
        ar << std::int32_t(3);
        // Three samples for each of two traces make these six values.
        for (std::uint16_t v : {2048, 2048, 0, 0, 4095, 4095}) ar << v;
        ar << std::string("comment");
        CEventChan chan;
        chan.Store(ar, 48);
        ar << 0.0 << 1.0;
        for (int t = 0; t < 16; ++t)
            ar << std::int32_t(1) << 10.0 << -10.0 << std::int32_t(t) << std::string("l") << std::string("n")
               << std::uint32_t(0) << std::int32_t(1) << 1.0f;
        ar << std::int32_t(0) << false;
        for (int t = 0; t < 128; ++t) ar << std::int32_t(0);
        ar << false << std::string("end");
        ar.Close();
    }
    QString title, gain1, gain3, resolution;
    bool cancel = false;
    // Set up before the open, because the dialog runs inside OpenDocumentFile. The texts are
    // copied out for checking after the dialog has closed.
    WhenShown<CDtxDetails>([&](CDtxDetails* d) {
        title = d->windowTitle();
        gain1 = d->GainEdit(0)->text();
        gain3 = d->GainEdit(2)->text();
        resolution = d->ResolutionEdit()->text();
        cancel = d->CancelButton()->isVisibleTo(d);
        d->OkButton()->click();
    });
    CDocument* doc = m_Shell.OpenDocumentFile(Path("rec.dtx"));
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(title, QStringLiteral("Details of Skelmora Acquisition File"));
    EXPECT_EQ(gain1, QStringLiteral("2.500"));
    EXPECT_EQ(gain3, QString());   // no third trace
    EXPECT_EQ(resolution, QStringLiteral("12"));
    EXPECT_TRUE(cancel);

    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    // Without this flag the test would pass even if File > Info showed no dialog, as the checks
    // inside the handler would never run.
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CDtxDetails*>(w);
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_FALSE(d->CancelButton()->isVisible());   // not offered from File > Info
        d->OkButton()->click();
    });
    TriggerFileInfo();
    EXPECT_TRUE(seen);
}

TEST_F(LabShellTest, EcrInformationShowsTheBufferAndTheMode)
{
    std::string prm(1024, '\0');
    const std::uint16_t rate = 100, channels = 2, code = 4;
    // Copied bytewise because offsets such as 549 and 577 are odd, where a 16-bit value cannot be
    // stored through an aligned pointer.
    std::memcpy(&prm[368], &rate, 2);
    prm[370] = 1;
    std::memcpy(&prm[549], &channels, 2);
    std::memcpy(&prm[577], &code, 2);
    prm[579] = 1;
    // Fills bytes 957 to 988, sixteen 16-bit entries with all bits set; k = 15 writes 987 and 988.
    for (int k = 0; k < 16; ++k) prm[std::size_t(957 + 2 * k)] = prm[std::size_t(958 + 2 * k)] = char(0xFF);
    WriteText("run.prm", prm);
    // Only run.prm is named in the open; the data file lies beside it under the same stem.
    WriteText("run.dat", std::string(4 * 100, '\0'));
    QString buffer, mode;
    WhenShown<CInfo>([&](CInfo* d) {
        buffer = d->BufferEdit()->text();
        mode = d->ModeText()->text();
        d->OkButton()->click();
    });
    ASSERT_NE(m_Shell.OpenDocumentFile(Path("run.prm")), nullptr) << m_Host->LastMessage();
    EXPECT_EQ(buffer, QStringLiteral("4096"));
    EXPECT_EQ(mode, QStringLiteral("mode = Triggered"));
}

TEST_F(LabShellTest, BoardRecordingOpensThroughTheFactoryWithItsOwnDetails)
{
    std::string dtb;
    LabPutValue(dtb, 1.0);
    LabPutValue(dtb, std::uint16_t(2));
    // The second of 128 four-byte gains is 4, which the dialog shows in box index 1. The whole
    // file is 8 + 2 + 512 + 4 + 8 = 534 bytes.
    for (int t = 0; t < 128; ++t) LabPutValue(dtb, t == 1 ? 4.0f : 1.0f);
    LabPutValue(dtb, std::int32_t(2));
    for (std::int16_t v : {1, 2, 3, 4}) LabPutValue(dtb, v);
    WriteText("board.dtb", dtb);
    QString gain2;
    WhenShown<CSKMDetails>([&](CSKMDetails* d) {
        gain2 = d->GainEdit(1)->text();
        // The tick must take effect even though the dialog is then cancelled:
        // QuietBoardFileDetails is expected to be 1 afterwards.
        d->NoShowAgainCheck()->setChecked(true);
        d->CancelButton()->click();   // does not stop the open
    });
    bool opened = false;
    CDocument* doc = m_Shell.Factory().FindOrCreateDocument(Path("board.dtb"), &opened);
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    EXPECT_TRUE(opened);
    EXPECT_EQ(gain2, QStringLiteral("4"));
    EXPECT_EQ(QuietBoardFileDetails, 1);
    EXPECT_EQ(doc->AsDataDoc()->GetNumTraces(), 2);
    // This document was obtained straight from the factory, not through the shell's open, so the
    // test gives it back itself.
    m_Shell.Factory().CloseTempDocument(doc);
}

TEST_F(LabShellTest, NeuroshareRecordingAsksForItsLibraryAndChecksForGaps)
{
    WriteText("rec.mcd", "NSTEST\nresolution 0.001\nanalog El_01 50 -1 1 V 0 0.01\ncontiguous 20\n");
    // Queued before the open, as the answer to the file dialog that asks for the library. The
    // chosen path must then be kept in NeuroshareLibraryPath.
    m_Host->fileChoices.push_back({SKM_NS_TEST_LIBRARY});
    QString log, trigger;
    WhenShown<CMultiChanInfo>([&](CMultiChanInfo* d) {
        log = d->LoadLogEdit()->toPlainText();
        trigger = d->TriggerText()->text();
        // Asks for the gap check before OK. The recording's contiguous length of 20 is below its
        // 50 samples, and the gaps notice must be the last message.
        d->CheckGapsBox()->setChecked(true);
        d->OkButton()->click();
    });
    CDocument* doc = m_Shell.OpenDocumentFile(Path("rec.mcd"));
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(NeuroshareLibraryPath, SKM_NS_TEST_LIBRARY);
    EXPECT_TRUE(log.startsWith(QStringLiteral("MultiChannel Systems - Neuroshare file information")));
    EXPECT_EQ(trigger, QStringLiteral("Data are continuous"));
    EXPECT_EQ(m_Host->LastMessage(), "Some data traces have gaps in the recording. All gaps in mcd files are concatenated "
                                     "in this version of Skelmora.");
}

} // namespace
