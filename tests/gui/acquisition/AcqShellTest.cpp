// Recordings in the program: a recording file opens through File > Open's template with its details
// and File > Info, a save asks for the comment and opens what it saved, and the overwrite warning
// lists the files the next automatic saves would overwrite.
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqOverwriteWarning.h"
#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "commands/CommandIds.h"
#include "formats/DtxDetails.h"
#include "kit/EditEnter.h"
#include "kit/FileComment.h"
#include "kit/NonSelEdit.h"

namespace {

// The golden recording of the core's file tests.
const std::string kGolden =
    (std::filesystem::path(__FILE__).parent_path() / "../../core/acquisition/data/golden.skmr-rec").string();

}   // namespace

class AcqShellTest : public ShellTest {
protected:
    AcqShellTest() { m_Register = nullptr; }
    std::string Path(const std::string& name) const
    {
        return (std::filesystem::path(m_Dir.path().toStdString()) / name).string();
    }
};

TEST_F(AcqShellTest, RecordingFileOpensWithItsDetailsAndFileInfo)
{
    QString title, device, gain2, resolution;
    WhenShown<CDtxDetails>([&](CDtxDetails* d) {
        title = d->windowTitle();
        gain2 = d->GainEdit(1)->text();
        resolution = d->ResolutionEdit()->text();
        d->OkButton()->click();
    });
    CDocument* doc = m_Shell.OpenDocumentFile(kGolden);
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    auto* rec = dynamic_cast<CAcqDoc*>(doc);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetNumTraces(), 2);
    EXPECT_EQ(rec->GetNumSamples(0), 6);
    EXPECT_EQ(title, QStringLiteral("Details of Skelmora Acquisition File"));
    EXPECT_EQ(gain2, QStringLiteral("10.000"));
    EXPECT_EQ(resolution, QStringLiteral("12"));

    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CDtxDetails*>(w);
        ASSERT_NE(d, nullptr);
        seen = true;
        d->OkButton()->click();
    });
    QAction* info = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Info")});
    ASSERT_NE(info, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(info->isEnabled());
    info->trigger();
    EXPECT_TRUE(seen);
}

// A save asks for the file, then for the comment, and opens the saved recording in a window.
TEST_F(AcqShellTest, SaveAsksForTheCommentAndOpensTheSavedRecording)
{
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_Dir.path().toLocal8Bit());
    {
        CAcqDoc doc;
        doc.SetADCConverter(10.0, -10.0, 16, 0, 16, 0);
        doc.SetNumTraces(1);
        doc.SetSampleInterval(0.1);
        ASSERT_TRUE(doc.StartRecordingFile(0));
        const std::uint16_t codes[] = {0, 32768, 65535};
        doc.RecordingFile().SeekToEnd();
        doc.RecordingFile().Write(codes, sizeof codes);
        doc.SetNumSamples(3);
        m_Host->fileChoices.push_back({Path("cell.skmr-rec")});
        bool asked = false;
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<CFileComment*>(w);
            ASSERT_NE(d, nullptr);
            asked = true;
            d->Edit()->SetWindowText(QStringLiteral("slice 3, cell 2"));
            d->accept();
        });
        EXPECT_EQ(doc.SaveRecording(kSaveAllCommand), 1) << m_Host->LastMessage();
        EXPECT_TRUE(asked);
    }
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    CDocument* opened = m_Shell.DocManager().FindDocumentExact(Path("cell.skmr-rec"));
    ASSERT_NE(opened, nullptr);
    auto* rec = dynamic_cast<CAcqDoc*>(opened);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetFileComment(), "slice 3, cell 2");
    EXPECT_FLOAT_EQ(rec->GetSampleValue(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(rec->GetSampleValue(0, 2), 9999.6948f);   // 65,535 x 20 / 65,536 - 10 V
}

TEST_F(AcqShellTest, OverwriteWarningListsTheFiles)
{
    QString files, title;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CAcqOverwriteWarning*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        files = d->FilesEdit()->toPlainText();
        d->OkButton()->click();
    });
    cAcqOverwriteWarning warning;
    warning.m_strFiles = "rat0009.skmr-rec\r\nrat0011.skmr-rec\r\n";
    EXPECT_TRUE(AskUser(warning));
    EXPECT_EQ(title, QStringLiteral("Overwrite Warning"));
    EXPECT_EQ(files, QStringLiteral("rat0009.skmr-rec\nrat0011.skmr-rec"));
}
