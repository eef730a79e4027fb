// The document's File and Edit commands through their menu items, offscreen, in a temporary folder:
// File > Save of a recording of another system (its side-car header) and of a native file, Save As
// (native and text), the legacy save, Comment and History, Save all, Batch convert to txt, event
// channel files, and event channels copied between two documents through the system clipboard. A
// save that cannot be written says why and leaves the files as they were; a recording whose open
// could not read it all does not open.
#include "support/Fixtures.h"
#include "support/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPlainTextEdit>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/ChildFrame.h"
#include "app/History.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "app/RetainSettings.h"
#include "app/Skelmora32App.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "events/edit/EventSelList.h"
#include "events/edit/SetEvChan.h"
#include "formats/EDFDoc.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/FileComment.h"
#include "kit/NonSelEdit.h"
#include "kit/NotifyNoShowAgain.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "support/FileFaults.h"
#include "support/KitTestSupport.h"
#include "view/Skelmora.h"

namespace fs = std::filesystem;

namespace {

// A scripted host that opens code-driven documents through the shell's own factory.
class CFactoryScriptedHost : public CScriptedHost {
public:
    explicit CFactoryScriptedHost(CShell& shell) : m_Shell(shell) {}
    CDataDoc* FindOpenDocument(const std::string& path) override { return m_Shell.QtHost()->FindOpenDocument(path); }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        return m_Shell.QtHost()->FindOrCreateDocument(path, opened);
    }
    void CloseTempDocument(CDataDoc* doc) override { m_Shell.QtHost()->CloseTempDocument(doc); }

private:
    CShell& m_Shell;
};

// Sample i of trace t of the native recordings written here.
float Value(int t, int i) { return float(std::sin(i / 50.0 + t) * 100.0); }

// A native file of 2 traces x 3,000 samples at 0.1 ms with events in channel a at 10, 20 and 30 ms.
void WriteNative(const std::string& path, const std::string& comment = "original")
{
    class CSource : public CDataDoc {
    public:
        CSource()
        {
            SetNumTraces(2);
            SetSampleInterval(0.1);
            SetNumSamples(3000);
            for (int t = 0; t < 2; ++t) {
                SetTraceFlag(t, 1);
                SetTraceNumber(t, t);
                SetTraceMax(t, 150.0);
                SetTraceMin(t, -150.0);
            }
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = Value(t, r.start + k);
            EndCacheBlock();
        }
    } doc;
    doc.SetFileComment(comment);
    for (int s : {100, 200, 300}) doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(s, s + 5, 0.0f, 0, 0));
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

// A mono 16-bit WAV file of n samples at 10 kHz, a recording of another system.
void WriteWav(const std::string& path, int n)
{
    std::string b = "RIFF";
    const auto u32 = [&b](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
    const auto u16 = [&b](std::uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
    u32(36 + 2 * std::uint32_t(n));
    b += "WAVEfmt ";
    u32(16);
    u16(1);         // PCM
    u16(1);         // mono
    u32(10000);     // samples per second
    u32(20000);     // bytes per second
    u16(2);         // block align
    u16(16);        // bits
    b += "data";
    u32(2 * std::uint32_t(n));
    for (int i = 0; i < n; ++i) u16(std::uint16_t(std::int16_t(i % 200 - 100)));
    std::ofstream(path, std::ios::binary) << b;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileCommandsTest : public ShellTest {
protected:
    FileCommandsTest() { m_Register = nullptr; }   // the program's own document classes
    void SetUp() override
    {
        ShellTest::SetUp();
        m_Host.reset();
        m_Host = std::make_unique<CFactoryScriptedHost>(m_Shell);
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        SuppressedNotices.clear();
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (fs::path(m_Dir.path().toStdString()) / name).string(); }

    CDataDoc* Open(const std::string& path)
    {
        CDocument* doc = m_Shell.OpenDocumentFile(path);
        QApplication::processEvents();
        return doc ? doc->AsDataDoc() : nullptr;
    }

    // File > Open of path, chosen in the file dialog; the document it opened, if any.
    CDataDoc* OpenByMenu(const std::string& path)
    {
        CModalSequence dialogs({[&path](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
            // The whole path typed into the file name box, as a user does (selectFile() leaves the box
            // as it is once it has the focus, and the dialog would stay open on an empty name).
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(path));
            QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);   // as the Open button
        }});
        EXPECT_TRUE(Menu(QStringLiteral("File/Open...")));
        EXPECT_TRUE(dialogs.Done());
        CDocument* doc = m_Shell.DocManager().FindDocumentExact(path);
        return doc ? doc->AsDataDoc() : nullptr;
    }

    // Runs the command of a menu item as a click on it does; false when the item is missing or disabled.
    bool Menu(const QString& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path.split(QLatin1Char('/')));
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    void Activate(CDataDoc* doc)
    {
        m_Shell.MainFrame()->MdiArea()->setActiveSubWindow(m_Shell.MainFrame()->GetChildFrames(doc).front());
        QApplication::processEvents();
    }
    bool Enabled(const QString& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path.split(QLatin1Char('/')));
        return a && a->isEnabled();
    }

    static std::function<void(QWidget*)> Comment(const QString& text)
    {
        return [text](QWidget* w) {
            auto* dlg = qobject_cast<CFileComment*>(w);
            ASSERT_NE(dlg, nullptr) << w->windowTitle().toStdString();
            dlg->Edit()->setPlainText(text);
            dlg->accept();
        };
    }
    static std::function<void(QWidget*)> Reject()
    {
        return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
    }
    static std::function<void(QWidget*)> Channel(int chan)
    {
        return [chan](QWidget* w) {
            auto* dlg = qobject_cast<CSetEvChan*>(w);
            ASSERT_NE(dlg, nullptr) << w->windowTitle().toStdString();
            dlg->ChanEdit()->SetChan(chan, false);
            dlg->accept();
        };
    }
};

// ---------------------------------------------------------------------------------------------------
// File > Save

TEST_F(FileCommandsTest, SaveOfARecordingWritesItsSideCarHeaderAndTheReopenedFileKeepsTheMarker)
{
    SKM_REQUIRE_FIXTURES();
    const std::string path = Path("psg.edf");
    fs::copy_file(fs::path(skmtest::FixturesDir()) / "edf" / "short_psg.edf", path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const std::string before = ReadAll(path);
    CDataDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(Enabled(QStringLiteral("File/Save")));

    // The user's marker at 1,234.5 ms, then File > Save.
    doc->AddMarker(new CMarker(1234.5, "here"));
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(Menu(QStringLiteral("File/Save")));
    EXPECT_TRUE(fs::exists(Path("psg.skmr-hdr")));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadAll(path), before);   // the recording itself is never written
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();

    m_Shell.CloseDocument(doc);
    doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(doc->GetMarker(0)->m_Time, 1234.5);
    EXPECT_EQ(doc->GetMarker(0)->m_Label, "here");
}

TEST_F(FileCommandsTest, SaveOfANativeFileKeepsValuesAndSettingsAndTheToolbarAndKeySaveToo)
{
    const std::string path = Path("rec.skmr-dat");
    WriteNative(path);
    CDataDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // The toolbar button and Ctrl+S are the same command, enabled with the document.
    m_Shell.Commands().UpdateAll();
    for (QAction* a : m_Shell.Commands().Actions(ID_FILE_SAVE)) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    doc->SetTraceInfo(1, "renamed");
    doc->SetTraceColour(0, 0x00FF00);
    doc->AddMarker(new CMarker(42.0, "m"));
    {
        CModalSequence dialogs({Comment(QStringLiteral("new comment"))});
        ASSERT_TRUE(Menu(QStringLiteral("File/Comment")));
        EXPECT_TRUE(dialogs.Done());
    }
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(Menu(QStringLiteral("File/Save")));
    EXPECT_FALSE(doc->IsModified());
    m_Shell.CloseDocument(doc);

    doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetFileComment(), "new comment");
    EXPECT_EQ(doc->GetTraceInfo(1), "renamed");
    EXPECT_EQ(doc->GetTraceColour(0), 0x00FF00u);
    ASSERT_EQ(doc->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(doc->GetMarker(0)->m_Time, 42.0);
    EXPECT_EQ(doc->GetNumEvents(0), 3);
    for (int i : {0, 1234, 2999}) EXPECT_FLOAT_EQ(doc->GetSampleValue(1, i), Value(1, i)) << i;
}

TEST_F(FileCommandsTest, ASaveThatCannotBeWrittenSaysWhyAndLeavesEverythingAsItWas)
{
    // The folder of a recording is gone by the time of the save: a file now stands at its name, so
    // that nobody, not even root, can write there.
    fs::create_directory(Path("sub"));
    const std::string wav = Path("sub/rec.wav");
    WriteWav(wav, 4000);
    CDataDoc* doc = Open(wav);
    ASSERT_NE(doc, nullptr);
    fs::rename(Path("sub"), Path("moved"));
    std::ofstream(Path("sub")) << "not a folder";
    doc->AddMarker(new CMarker(5.0, "lost?"));
    doc->SetModifiedFlag(true);

    m_Host->messages.clear();
    ASSERT_TRUE(Menu(QStringLiteral("File/Save")));
    ASSERT_EQ(m_Host->messages.size(), 1u);
    // The recording is no longer where it was opened: its side-car header is not written beside
    // whatever stands there now.
    EXPECT_EQ(m_Host->LastMessage().rfind("Couldn't save " + Path("sub/rec.skmr-hdr"), 0), 0u) << m_Host->LastMessage();
    EXPECT_NE(m_Host->LastMessage().find("was deleted since it was opened here"), std::string::npos)
        << m_Host->LastMessage();
    EXPECT_TRUE(doc->IsModified());   // still to be saved: the close question will ask
    EXPECT_EQ(ReadAll(Path("sub")), "not a folder");
    EXPECT_EQ(fs::file_size(Path("moved/rec.wav")), 44u + 8000u);

    // Save As into the lost folder: the message says why and no file appears anywhere.
    m_Host->messages.clear();
    m_Host->fileChoices.push_back({Path("sub/copy.skmr-dat")});
    {
        CModalSequence dialogs({Comment(QStringLiteral("c"))});
        ASSERT_TRUE(Menu(QStringLiteral("File/Save As...")));
    }
    ASSERT_EQ(m_Host->messages.size(), 1u);
    EXPECT_NE(m_Host->LastMessage().find("Not a directory"), std::string::npos) << m_Host->LastMessage();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 1u);

    // Closing asks, and Cancel keeps the document with its changes.
    m_Host->answers.push_back(IDCANCEL);
    ASSERT_TRUE(Menu(QStringLiteral("File/Close")));
    EXPECT_EQ(m_Host->LastMessage(), "You have made changes to \"rec.wav\" which have not been saved.");
    EXPECT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 1u);
    EXPECT_EQ(doc->GetNumMarkers(), 1);
}

TEST_F(FileCommandsTest, ASaveOntoAFullDiskSaysWhyAndKeepsTheHeaderSavedBefore)
{
    const std::string wav = Path("rec.wav");
    WriteWav(wav, 4000);
    CDataDoc* doc = Open(wav);
    ASSERT_NE(doc, nullptr);
    doc->AddMarker(new CMarker(5.0, "kept"));
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(Menu(QStringLiteral("File/Save")));
    const std::string header = ReadAll(Path("rec.skmr-hdr"));
    ASSERT_FALSE(header.empty());

    // The disk is full: every write is refused.
    doc->AddMarker(new CMarker(9.0, "lost"));
    doc->SetModifiedFlag(true);
    m_Host->messages.clear();
    SetFileFaultHook([](std::size_t) -> std::size_t { return 0; });
    const bool ran = Menu(QStringLiteral("File/Save"));
    SetFileFaultHook(nullptr);
    ASSERT_TRUE(ran);
    ASSERT_EQ(m_Host->messages.size(), 1u);
    EXPECT_NE(m_Host->LastMessage().find("No space left on device"), std::string::npos) << m_Host->LastMessage();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadAll(Path("rec.skmr-hdr")), header);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_Dir.path().toStdString()))
        if (e.path().filename().string().find("rec") != std::string::npos)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"rec.skmr-hdr", "rec.wav"}));   // no temporary left
}

// File > Open of an EDF+ recording while a read of its annotation signal fails (an I/O error): it
// does not open, and one message gives the system's reason, so that no document lacking those events
// can be saved as complete; an older file where Save As would have written stays as it was.
TEST_F(FileCommandsTest, AnEdfPlusRecordingWhoseAnnotationsCannotBeReadDoesNotOpen)
{
    SKM_REQUIRE_FIXTURES();
    const std::string edf = Path("generator.edf");
    fs::copy_file(fs::path(skmtest::FixturesDir()) / "edf/test_generator.edf", edf);
    SuppressedNotices.insert(kEDFAnnotLayoutKey);   // no layout question: each signal's TALs in one channel
    const auto openByMenu = [&] { return OpenByMenu(edf); };
    const auto events = [](const CDataDoc& doc) {
        int n = 0;
        for (int c = 0; c < kMaxEventChans; ++c) n += doc.GetNumEvents(c);
        return n;
    };
    const auto onRecording = [edf](const std::string& p) { return p == edf; };

    // Without a fault: the calls the open makes on the recording, and the events it reads.
    int calls = 0, all = 0;
    {
        CFileFaults count(-1, 0, true, onRecording);
        CDataDoc* doc = openByMenu();
        ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
        calls = CFileFaults::Calls();
        all = events(*doc);
    }
    ASSERT_GT(all, 2);
    m_Shell.CloseAllDocuments();

    // The open reads the annotation signal record by record twice, first to count the annotations,
    // then to make the events: a read three quarters through, one of the second pass, fails.
    const std::string older = Path("copy.skmr-dat");
    std::ofstream(older) << "an older file";
    m_Host->messages.clear();
    CDataDoc* doc = nullptr;
    {
        CFileFaults fault(calls * 3 / 4, EIO, true, onRecording);
        doc = openByMenu();
        ASSERT_TRUE(CFileFaults::Injected());
        EXPECT_EQ(CFileFaults::Failed(), "read " + edf);
    }
    if (doc) {
        // What the user does next: File > Save As over the older file.
        EXPECT_EQ(events(*doc), all) << "the open lost events";
        m_Host->fileChoices.push_back({older});
        m_Host->filterChoices.push_back(1);
        CModalSequence dialogs({Comment(QStringLiteral("copy"))});
        ASSERT_TRUE(Menu(QStringLiteral("File/Save As...")));
    }
    EXPECT_EQ(doc, nullptr) << "the recording opened without part of its annotations";
    EXPECT_TRUE(ReadAll(older) == "an older file") << "the older file was replaced";
    std::string said;
    for (const auto& m : m_Host->messages) said += "[" + m.text + "] ";
    EXPECT_EQ(m_Host->messages.size(), 1u) << said;
    EXPECT_NE(said.find(edf), std::string::npos) << said;
    EXPECT_NE(said.find("Input/output error"), std::string::npos) << said;
}

// File > Open of a CFS recording whose 7th read, one of its first block of samples, fails (an I/O
// error): it opens after one message giving the system's reason, and the view shows the recording's
// samples, read again, not the zeros the failed read left, also after a page right and back.
TEST_F(FileCommandsTest, ARecordingWhoseFirstBlockCouldNotBeReadShowsItsSamples)
{
    SKM_REQUIRE_FIXTURES();
    const std::string cfs = Path("test_file.cfs");
    fs::copy_file(fs::path(skmtest::FixturesDir()) / "cfs/test_file.cfs", cfs);
    const auto onRecording = [cfs](const std::string& p) { return p == cfs; };
    // What the view shows: every trace's envelope maxima and minima.
    const auto shown = [](const CSkelmora* view) {
        std::vector<float> points;
        for (int t = 0; t < view->GetNumTraces(); ++t) {
            points.insert(points.end(), view->GetEnvMax(t), view->GetEnvMax(t) + 4000);
            points.insert(points.end(), view->GetEnvMin(t), view->GetEnvMin(t) + 4000);
        }
        return points;
    };
    const auto pageRightAndBack = [this] {
        EXPECT_TRUE(Menu(QStringLiteral("Navigation/Right page")));
        EXPECT_TRUE(Menu(QStringLiteral("Navigation/Left page")));
    };
    // The same view, compared point by point (NaN past the end equal to NaN).
    const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        int differ = a.size() == b.size() ? 0 : -1;
        for (std::size_t i = 0; differ >= 0 && i < a.size(); ++i)
            differ += !(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])));
        return differ;
    };

    // The file's own notices (variables it lacks) come at every open.
    ASSERT_NE(OpenByMenu(cfs), nullptr) << m_Host->LastMessage();
    ASSERT_NE(GetActiveSkelmora(), nullptr);
    const std::vector<float> whole = shown(GetActiveSkelmora());
    const std::size_t notices = m_Host->messages.size();
    m_Shell.CloseAllDocuments();
    m_Host->messages.clear();
    CDataDoc* doc = nullptr;
    {
        CFileFaults fault(6, EIO, CFileFaults::ECalls::kOnlyReads, onRecording);
        doc = OpenByMenu(cfs);
        ASSERT_TRUE(CFileFaults::Injected());
    }
    ASSERT_NE(doc, nullptr);
    std::string said;
    for (const auto& m : m_Host->messages) said += "[" + m.text + "] ";
    EXPECT_EQ(m_Host->messages.size(), notices + 1) << said;
    EXPECT_NE(m_Host->LastMessage().find("Input/output error"), std::string::npos) << said;
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(same(shown(view), whole), 0) << "points of the view differ from the recording";
    pageRightAndBack();
    EXPECT_EQ(same(shown(view), whole), 0) << "after a page right and back";
}

// The WAV recording, opened from the File menu, cut to half its size by another program; the user
// presses End. The second half's samples are no longer in the file: the view shows none of them as a
// value (each point is unread or what the file held there), one message says so, and while it is up
// the page already shows its new times over no trace, as it does after OK (not the first page's
// trace under the new times).
TEST_F(FileCommandsTest, ARecordingCutShortWhileOpenShowsItsLostPartAsUnread)
{
    SKM_REQUIRE_FIXTURES();
    class CGrabbingHost : public CFactoryScriptedHost {
    public:
        using CFactoryScriptedHost::CFactoryScriptedHost;
        int MessageBox(const std::string& text, unsigned type, const std::string& caption) override
        {
            if (grab) grabbed.push_back(grab());
            return CFactoryScriptedHost::MessageBox(text, type, caption);
        }
        std::function<QImage()> grab;
        std::vector<QImage> grabbed;
    };
    m_Host.reset();
    auto host = std::make_unique<CGrabbingHost>(m_Shell);
    CGrabbingHost& said = *host;
    m_Host = std::move(host);

    const std::string wav = Path("byb.wav");
    fs::copy_file(fs::path(skmtest::FixturesDir()) / "wav/BYB_Recording_2022-01-13_13.18.29.wav", wav);
    const auto shown = [](const CSkelmora* view) {
        std::vector<float> points;
        for (int t = 0; t < view->GetNumTraces(); ++t) {
            points.insert(points.end(), view->GetEnvMax(t), view->GetEnvMax(t) + 4000);
            points.insert(points.end(), view->GetEnvMin(t), view->GetEnvMin(t) + 4000);
        }
        return points;
    };
    // The last page as the whole file shows it.
    ASSERT_NE(OpenByMenu(wav), nullptr) << m_Host->LastMessage();
    ASSERT_TRUE(Menu(QStringLiteral("Navigation/End")));
    const std::vector<float> whole = shown(GetActiveSkelmora());
    m_Shell.CloseAllDocuments();

    CDataDoc* doc = OpenByMenu(wav);
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    fs::resize_file(wav, fs::file_size(wav) / 2);
    m_Host->messages.clear();
    said.grab = [view] { return view->grab().toImage(); };
    ASSERT_TRUE(Menu(QStringLiteral("Navigation/End")));
    said.grab = nullptr;

    const std::vector<float> cut = shown(view);
    ASSERT_EQ(cut.size(), whole.size());
    int unread = 0, wrong = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        if (std::isnan(cut[i])) {
            unread += !std::isnan(whole[i]);
            continue;
        }
        if (cut[i] != whole[i] && wrong++ == 0) first = i;
    }
    EXPECT_GT(unread, 0);
    EXPECT_EQ(wrong, 0) << "point " << first % 4000 << " shown as " << cut[first] << ", the file held " << whole[first];
    ASSERT_EQ(m_Host->messages.size(), 1u) << m_Host->LastMessage();
    EXPECT_NE(m_Host->LastMessage().find(wav), std::string::npos) << m_Host->LastMessage();
    EXPECT_NE(m_Host->LastMessage().find("shorter"), std::string::npos) << m_Host->LastMessage();
    ASSERT_EQ(said.grabbed.size(), 1u);
    EXPECT_TRUE(said.grabbed[0] == view->grab().toImage()) << "while the message was up the page showed another trace";

    // Paging back and forth again says nothing more.
    ASSERT_TRUE(Menu(QStringLiteral("Navigation/Start")));
    ASSERT_TRUE(Menu(QStringLiteral("Navigation/End")));
    EXPECT_EQ(m_Host->messages.size(), 1u) << m_Host->LastMessage();
}

// ---------------------------------------------------------------------------------------------------
// Save As, legacy save

TEST_F(FileCommandsTest, SaveAsWritesANativeFileOrTextUnderTheChosenNameAndOpensTheNativeOne)
{
    const std::string path = Path("rec.skmr-dat");
    WriteNative(path);
    CDataDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);

    // Native, the name typed without extension. The information text of a trace goes with it.
    doc->SetTraceText(1, "Units: mV\r\nelectrode 2");
    m_Host->fileChoices.push_back({Path("copy")});
    m_Host->filterChoices.push_back(1);
    {
        CModalSequence dialogs({Comment(QStringLiteral("for the copy"))});
        ASSERT_TRUE(Menu(QStringLiteral("File/Save As...")));
        EXPECT_TRUE(dialogs.Done());
    }
    ASSERT_EQ(m_Host->fileDialogs.size(), 1u);
    EXPECT_EQ(m_Host->fileDialogs[0].filter, "Skelmora (*.skmr-dat)|*.skmr-dat|text (.txt)|*.txt||");
    CDocument* copy = m_Shell.DocManager().FindDocumentExact(Path("copy.skmr-dat"));
    ASSERT_NE(copy, nullptr);
    CDataDoc* c = copy->AsDataDoc();
    EXPECT_EQ(c->GetFileComment(), "for the copy");
    EXPECT_EQ(doc->GetFileComment(), "original");   // the open document keeps its own
    EXPECT_NE(c->GetHistoryText().find(": File: Save As\r\n"), std::string::npos);
    EXPECT_EQ(c->GetNumTraces(), 2);
    EXPECT_EQ(c->GetTraceText(1), "Units: mV\r\nelectrode 2");
    for (int i : {0, 2999}) EXPECT_FLOAT_EQ(c->GetSampleValue(0, i), Value(0, i));

    // Text, with the text filter.
    m_Host->fileChoices.push_back({Path("table")});
    m_Host->filterChoices.push_back(2);
    {
        CModalSequence dialogs({Comment(QStringLiteral("as text"))});
        Activate(doc);   // the copy's window is active now
        ASSERT_TRUE(Menu(QStringLiteral("File/Save As...")));
        EXPECT_TRUE(dialogs.Done());
    }
    const std::string text = ReadAll(Path("table.txt"));
    EXPECT_EQ(text.rfind("as text\r\nSample interval:\t0.100000\r\nNumber of data channels:\t2\r\n", 0), 0u) << text.substr(0, 80);

    // Cancel in the comment dialog writes nothing.
    m_Host->fileChoices.push_back({Path("never")});
    {
        CModalSequence dialogs({Reject()});
        ASSERT_TRUE(Menu(QStringLiteral("File/Save As...")));
    }
    EXPECT_FALSE(fs::exists(Path("never.skmr-dat")));
}

TEST_F(FileCommandsTest, LegacySaveWritesAFltFileThatReadsBackAndTheNoticeCanBeSilenced)
{
    const std::string path = Path("rec.skmr-dat");
    WriteNative(path, "kept comment");
    CDataDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);

    m_Host->fileChoices.push_back({Path("old")});
    {
        // The notice, ticked so that it stays away for the rest of the run; Cancel in the comment keeps
        // the document's comment.
        CModalSequence dialogs({[](QWidget* w) {
                                    auto* n = qobject_cast<CNotifyNoShowAgain*>(w);
                                    ASSERT_NE(n, nullptr);
                                    n->CheckBox()->setChecked(true);
                                    n->accept();
                                },
                                Reject()});
        ASSERT_TRUE(Menu(QStringLiteral("File/Save As Legacy (v10.0)")));
        EXPECT_TRUE(dialogs.Done());
    }
    CDocument* legacy = m_Shell.DocManager().FindDocumentExact(Path("old.flt"));
    ASSERT_NE(legacy, nullptr);
    CDataDoc* l = legacy->AsDataDoc();
    EXPECT_EQ(l->GetFileVersion(), 36);
    EXPECT_EQ(l->GetFileComment(), "kept comment");
    EXPECT_EQ(l->GetNumEvents(0), 3);
    for (int i : {0, 1500, 2999}) EXPECT_FLOAT_EQ(l->GetSampleValue(1, i), Value(1, i));

    // The second legacy save of the run shows no notice; Cancel in the file dialog ends it.
    Activate(doc);
    CModalSequence none({});
    ASSERT_TRUE(Menu(QStringLiteral("File/Save As Legacy (v10.0)")));
    EXPECT_EQ(m_Host->fileDialogs.size(), 2u);
}

// ---------------------------------------------------------------------------------------------------
// History, Save all, Batch convert

TEST_F(FileCommandsTest, HistoryShowsWhatWasDoneAndTakesTheEditedText)
{
    const std::string path = Path("rec.skmr-dat");
    WriteNative(path);
    CDataDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    QString shown;
    {
        CModalSequence dialogs({[&shown](QWidget* w) {
            auto* h = qobject_cast<CHistory*>(w);
            ASSERT_NE(h, nullptr);
            shown = h->Edit()->toPlainText();
            h->accept();
        }});
        ASSERT_TRUE(Menu(QStringLiteral("File/History")));
    }
    EXPECT_EQ(shown, QStringLiteral("No history recorded so far.\n"));
    EXPECT_EQ(doc->GetHistoryText(), "");   // that text is not stored

    doc->AppendHistory("START\r\nline one\r\n");
    {
        CModalSequence dialogs({[](QWidget* w) {
            auto* h = qobject_cast<CHistory*>(w);
            ASSERT_NE(h, nullptr);
            h->Edit()->appendPlainText(QStringLiteral("my note"));
            h->accept();
        }});
        ASSERT_TRUE(Menu(QStringLiteral("File/History")));
    }
    EXPECT_EQ(doc->GetHistoryText(), "START\r\nline one\r\n\r\nmy note");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(FileCommandsTest, SaveAllWritesEveryOpenDocument)
{
    SKM_REQUIRE_FIXTURES();
    const std::string native = Path("rec.skmr-dat");
    WriteNative(native);
    const std::string wdq = Path("auto.wdq");
    fs::copy_file(fs::path(skmtest::FixturesDir()) / "wdq" / "AUTO.WDQ", wdq);
    fs::permissions(wdq, fs::perms::owner_read | fs::perms::owner_write);
    CDataDoc* a = Open(native);
    CDataDoc* b = Open(wdq);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->SetFileComment("saved by save all");
    ASSERT_TRUE(Menu(QStringLiteral("File/Save all")));
    EXPECT_FALSE(a->IsModified());
    EXPECT_TRUE(fs::exists(Path("auto.skmr-hdr")));
    m_Shell.CloseAllDocuments();
    EXPECT_EQ(Open(native)->GetFileComment(), "saved by save all");
}

TEST_F(FileCommandsTest, BatchConvertWritesTextBesideEveryFileAndClosesWhatItOpened)
{
    const std::string a = Path("a.skmr-dat"), b = Path("b.skmr-dat");
    WriteNative(a, "first");
    WriteNative(b, "second");
    CDataDoc* open = Open(b);   // already open: used and left open
    ASSERT_NE(open, nullptr);
    m_Host->fileChoices.push_back({a, b});
    ASSERT_TRUE(Menu(QStringLiteral("File/Batch convert to txt")));
    ASSERT_FALSE(m_Host->fileDialogs.empty());
    EXPECT_EQ(m_Host->fileDialogs.back().title, "Select ALL Files to Process");
    EXPECT_EQ(ReadAll(Path("a.txt")).rfind("first\r\nSample interval:\t0.100000\r\n", 0), 0u);
    EXPECT_EQ(ReadAll(Path("b.txt")).rfind("second\r\n", 0), 0u);
    EXPECT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 1u);
    EXPECT_EQ(m_Shell.Factory().FindOpenDocument(b), open);
}

// ---------------------------------------------------------------------------------------------------
// Event channel files and the event clipboard

TEST_F(FileCommandsTest, EventChannelSavedToAFileLoadsIntoAnotherChannel)
{
    const std::string path = Path("rec.skmr-dat");
    WriteNative(path);
    CDataDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    doc->GetEventChan(0)->SetName("stim");
    doc->GetEvent(0, 1)->SetLabel("second");

    m_Host->fileChoices.push_back({Path("a.skmr-evt")});   // the dialog adds the default extension
    {
        CModalSequence dialogs({Channel(0)});
        ASSERT_TRUE(Menu(QStringLiteral("Event edit/File/Save")));
        EXPECT_TRUE(dialogs.Done());
    }
    ASSERT_TRUE(fs::exists(Path("a.skmr-evt"))) << m_Host->LastMessage();
    ASSERT_FALSE(m_Host->fileDialogs.empty());
    EXPECT_EQ(m_Host->fileDialogs.back().defaultExt, "skmr-evt");
    EXPECT_FALSE(doc->IsModified());   // saving a channel changes nothing in the document

    // Load into channel c (the proposal is b, the first empty channel; the count is the file's).
    m_Host->fileChoices.push_back({Path("a.skmr-evt")});
    QString proposed, count;
    {
        CModalSequence dialogs({[&](QWidget* w) {
            auto* dlg = qobject_cast<CSetEvChan*>(w);
            ASSERT_NE(dlg, nullptr);
            proposed = dlg->ChanEdit()->text();
            count = dlg->CountEdit()->text();
            dlg->ChanEdit()->SetChan(2, false);
            dlg->accept();
        }});
        ASSERT_TRUE(Menu(QStringLiteral("Event edit/File/Load")));
        EXPECT_TRUE(dialogs.Done());
    }
    EXPECT_EQ(proposed, QStringLiteral("b"));
    EXPECT_EQ(count, QStringLiteral("3"));
    ASSERT_EQ(doc->GetNumEvents(2), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc->GetEventStart(2, i), doc->GetEventStart(0, i));
        EXPECT_EQ(doc->GetEventEnd(2, i), doc->GetEventEnd(0, i));
    }
    EXPECT_EQ(doc->GetEvent(2, 1)->GetLabel(), "second");
    EXPECT_EQ(doc->GetEventChanName(2), "stim");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(doc->GetHistoryText().find("Load event channel c (3) from file: " + Path("a.skmr-evt")), std::string::npos)
        << doc->GetHistoryText();
}

TEST_F(FileCommandsTest, EventChannelsCopiedInOneDocumentPasteIntoAnotherThroughTheClipboard)
{
    const std::string a = Path("a.skmr-dat"), b = Path("b.skmr-dat");
    WriteNative(a);
    WriteNative(b);
    CDataDoc* source = Open(a);
    ASSERT_NE(source, nullptr);
    source->EventChans().AddEvent(3, std::make_unique<CEventSK>(7, 9, 2.5f, 1, 0x123456));
    source->SetEventChanName(3, "d");
    {
        CModalSequence dialogs({[](QWidget* w) {
            auto* dlg = qobject_cast<CEventSelList*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_FALSE(dlg->m_pBatchCheck->isEnabled());
            dlg->ListEdit()->SetChanList({0, 3}, false);
            dlg->accept();
        }});
        ASSERT_TRUE(Menu(QStringLiteral("Edit/Copy/Copy event channel(s) as binary")));
        EXPECT_TRUE(dialogs.Done());
    }
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(CSkelmora32App::kEventChansFormat)));

    CDataDoc* target = Open(b);   // its last channel with events is a: the paste fills b and c
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(Menu(QStringLiteral("Edit/Paste/Paste event channel(s) binary")));
    ASSERT_EQ(target->GetNumEvents(1), 3);
    ASSERT_EQ(target->GetNumEvents(2), 1);
    EXPECT_EQ(target->GetEventStart(2, 0), 7);
    EXPECT_EQ(target->GetEventEnd(2, 0), 9);
    EXPECT_FLOAT_EQ(target->GetEventValue(2, 0), 2.5f);
    EXPECT_EQ(target->GetEventTag(2, 0), 1);
    EXPECT_EQ(target->GetEventChanName(2), "d");
    EXPECT_EQ(source->GetNumEvents(1), 0);   // the source is as it was
    EXPECT_NE(target->GetHistoryText().find("Paste 2 event channels, starting at b (2)"), std::string::npos);

    // A channel as text, pasted back as events into the first empty channel.
    {
        CModalSequence dialogs({Channel(2)});
        ASSERT_TRUE(Menu(QStringLiteral("Edit/Copy/Copy event channel as text")));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0.700000\t0.900000\t\n"));
    ASSERT_TRUE(Menu(QStringLiteral("Edit/Paste/Paste event channel(s) binary")));
    ASSERT_EQ(target->GetNumEvents(3), 1);
    EXPECT_EQ(target->GetEventStart(3, 0), 7);
    EXPECT_EQ(target->GetEventEnd(3, 0), 9);
}

// Save As through the program's own file dialog: the file type the user picks decides the writer.
TEST_F(FileCommandsTest, SaveAsWithTheTextTypeChosenInTheFileDialogWritesText)
{
    class CDialogHost : public CFactoryScriptedHost {
    public:
        explicit CDialogHost(CShell& shell) : CFactoryScriptedHost(shell), m_Qt(*shell.QtHost()) {}
        std::optional<std::pair<std::string, int>> ChooseSaveFileAndFilter(const FileDialogSpec& spec) override
        {
            return m_Qt.ChooseSaveFileAndFilter(spec);
        }

    private:
        CQtHost& m_Qt;
    };
    m_Host.reset();
    m_Host = std::make_unique<CDialogHost>(m_Shell);
    const std::string path = Path("rec.skmr-dat");
    WriteNative(path);
    CDataDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // An information text of several lines (as Traces > Information takes it) stays one cell of the
    // title line, so that the table keeps one title line and its columns.
    doc->SetTraceText(0, "Units: mV\r\nGain 10\tx\r\n");
    const QString table = QString::fromStdString(Path("table"));
    {
        CModalSequence dialogs({[table](QWidget* w) {
                                    auto* dlg = qobject_cast<QFileDialog*>(w);
                                    ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
                                    auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                                    ASSERT_NE(types, nullptr);
                                    ASSERT_EQ(types->count(), 2);
                                    types->setCurrentIndex(1);   // "text (.txt)", as a click on it
                                    types->activated(1);
                                    dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(table);
                                    QMetaObject::invokeMethod(dlg, "accept");
                                },
                                Comment(QStringLiteral("as text"))});
        ASSERT_TRUE(Menu(QStringLiteral("File/Save As...")));
        EXPECT_TRUE(dialogs.Done());
    }
    EXPECT_FALSE(fs::exists(Path("table.skmr-dat")));
    const std::string text = ReadAll(Path("table.txt"));
    EXPECT_EQ(text.rfind("as text\r\nSample interval:\t0.100000\r\n", 0), 0u);
    std::vector<std::string> lines;
    for (std::size_t p = 0, q; lines.size() < 7 && (q = text.find("\r\n", p)) != std::string::npos; p = q + 2)
        lines.push_back(text.substr(p, q - p));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "Units: mV Gain 10 x\t\ton time\tduration\t");   // channel a holds events
    EXPECT_EQ(lines[6].rfind("0.000000\t", 0), 0u) << lines[6];
}

// The document menu's "Retain current settings" is the Template command: it asks which settings to
// carry over and turns the template open mode on.
TEST_F(FileCommandsTest, RetainCurrentSettingsAsksWhatToRetainAndTurnsTheTemplateModeOn)
{
    const std::string path = Path("rec.skmr-dat");
    WriteNative(path);
    ASSERT_NE(Open(path), nullptr);
    TemplateOpenMode = 0;
    bool asked = false;
    {
        CModalSequence dialogs({[&asked](QWidget* w) {
            auto* dlg = qobject_cast<CRetainSettings*>(w);
            ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
            asked = true;
            dlg->accept();
        }});
        ASSERT_TRUE(Menu(QStringLiteral("File/Open options/Initial view/Retain current settings")));
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(TemplateOpenMode, 1);
    m_Shell.Commands().UpdateAll();
    EXPECT_TRUE(
        FindMenuItem(m_Shell.MainFrame(),
                     QStringLiteral("File/Open options/Initial view/Retain current settings").split(QLatin1Char('/')))
            ->isChecked());
    TemplateOpenMode = 0;
}

} // namespace
