// Recordings in the program: a recording file opens through File > Open's template with its details
// and File > Info, a save asks for the comment and opens what it saved, and the overwrite warning
// lists the files the next automatic saves would overwrite.
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqOverwriteWarning.h"
#include "acquisition/AcqTestSource.h"
#include "acquisition/AcqView.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "commands/CommandIds.h"
#include "formats/DtxDetails.h"
#include "kit/EditEnter.h"
#include "kit/FileComment.h"
#include "kit/NonSelEdit.h"
#include "view/VertAxis.h"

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

namespace {

// A recording view on the test source: 16-bit codes read as they are.
class CShellAcqView : public CAcqView {
public:
    CShellAcqView(CAcqDoc& doc, const CAcqTestSource::cSettings& s) : CAcqView(doc), m_Source(s) {}
    IAcqDevice* GetDevice() override { return &m_Source; }
    float GetSampleValue(const std::uint8_t* block, int ch, int frame) const override
    {
        std::uint16_t code = 0;
        std::memcpy(&code,
                    block + (std::size_t(frame) * std::size_t(GetAcqDocument().GetNumTraces()) + std::size_t(ch)) * 2,
                    2);
        return float(code);
    }
    CAcqTestSource m_Source;
};

}   // namespace

// A recording window in the program: the bar's Start records, the menus' view commands follow the
// recording (Navigation > Compress doubles the live timebase, Navigation > Start waits for a pause,
// Traces > Increase gain rescales the live drawing), the bar's Pause browses and Stop ends it.
TEST_F(AcqShellTest, RecordingWindowRunsFromItsBarAndTheMenus)
{
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_Dir.path().toLocal8Bit());
    g_eAcqState = eAcqIdle;
    CShellAcqView* view = nullptr;
    m_Shell.DocManager().RegisterViewClass("CShellAcqView", [&view](CDocument& doc, QWidget* parent) -> QWidget* {
        CAcqTestSource::cSettings s;
        s.m_nChannels = 1;
        s.m_nFramesPerBlock = 200;
        s.m_dBlocksPerSecond = 50.0;
        view = new CShellAcqView(static_cast<CAcqDoc&>(doc), s);
        return CAcqView::MakeWindow(view, parent);
    });
    CDocTemplate* tmpl =
        m_Shell.DocManager().AddDocTemplate({854, "CAcqDoc", "CShellAcqView", "", "", "", "", "Acquisition"});
    auto doc = std::make_shared<CAcqDoc>();
    doc->SetADCConverter(10.0, -10.0, 16, 0, 16, 0);
    doc->SetNumTraces(1);
    doc->SetSampleInterval(0.1);
    doc->m_nSweepMode = 1;
    tmpl->AddDocument(doc);
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    m_Shell.MainFrame()->CreateChildFrame(doc, tmpl);
    QApplication::processEvents();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(GetActiveSkelmora(), view);
    CAcqGenDlgBar* bar = view->GetDlgBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());

    const auto item = [&](const char* menu, const char* name) {
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QString::fromUtf8(menu), QString::fromUtf8(name)});
        EXPECT_NE(a, nullptr) << menu << "/" << name;
        m_Shell.Commands().UpdateAll();
        return a;
    };
    static_cast<QPushButton*>(bar->Control(CAcqGenDlgBar::IDC_START))->click();
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    QAction* start = item("Navigation", "Start");
    EXPECT_FALSE(start->isEnabled());
    const double perDiv = view->GetTimePerDiv();
    QAction* compress = item("Navigation", "Compress");
    ASSERT_TRUE(compress->isEnabled());
    compress->trigger();
    EXPECT_DOUBLE_EQ(view->GetTimePerDiv(), 2.0 * perDiv);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);

    QPushButton* btnStop = static_cast<QPushButton*>(bar->Control(CAcqGenDlgBar::IDC_STOP));
    auto* pause = static_cast<QCheckBox*>(bar->Control(CAcqGenDlgBar::IDC_PAUSE));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (view->GetBlocksShown() < 2 && std::chrono::steady_clock::now() < end) QApplication::processEvents();
    ASSERT_TRUE(pause->isEnabled());   // the view keeps the bar's box in step while recording
    pause->click();
    EXPECT_EQ(g_eAcqState, eAcqPaused);
    EXPECT_TRUE(pause->isChecked());
    EXPECT_TRUE(item("Navigation", "Start")->isEnabled());

    // Increase gain narrows the axis range; the live scale follows it.
    CVertAxis* axis = view->GetAxis(view->GetTraceAxis(0));
    ASSERT_NE(axis, nullptr);
    view->SelectTraceAxis(0, true);
    const double range = axis->m_Max - axis->m_Min;
    QAction* gain = item("Traces", "Increase gain");
    ASSERT_TRUE(gain->isEnabled());
    gain->trigger();
    EXPECT_LT(axis->m_Max - axis->m_Min, range);
    EXPECT_DOUBLE_EQ(doc->GetTraceMax(0), axis->m_Max);

    btnStop->click();
    EXPECT_EQ(g_eAcqState, eAcqIdle);
    EXPECT_GT(doc->GetNumSamples(0), 0);
    doc->SetModifiedFlag(false);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
}
