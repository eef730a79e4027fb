// The trace view's exports through the program's own menus: every item stands where the menus
// place it, is disabled without a document and reaches its command with one: files written,
// clipboard filled, the display sized, sound played and stopped.
#include "support/ShellFixture.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <cmath>

#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "export/AudioOutput.h"
#include "export/PictureExport.h"
#include "kit/EditEnter.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/KitTestSupport.h"
#include "support/TempDir.h"
#include "view/Skelmora.h"
#include "view/export/GraphicsFileFormat.h"
#include "view/export/MakeVideo.h"
#include "view/export/MakeWav.h"
#include "view/export/SkelmoraExport.h"
#include "view/export/ViewSize.h"

namespace {

// Two traces of 4,000 samples at 0.5 ms; the stored window 0 to 500 ms.
void WriteExportRecording(const std::string& path)
{
    // Samples are computed on demand: each trace is a sine shifted by t radians, so the two traces
    // differ. 4,000 samples at 0.5 ms make 2,000 ms, four times the stored window.
    class CWaveDoc : public CDataDoc {
    public:
        CWaveDoc()
        {
            SetNumTraces(2);
            SetSampleInterval(0.5);
            SetNumSamples(4000);
            for (int t = 0; t < 2; ++t) {
                SetTraceMax(t, 1.5);
                SetTraceMin(t, -1.5);
                SetTraceFlag(t, 1);
                SetTraceNumber(t, t);
            }
        }
        void FillCacheBlock() override
        {
            // EndCacheBlock is called only when BeginCacheBlock has given a range. The sine takes
            // r.start + k, the sample's place in the recording, so the wave runs on unbroken from
            // one block to the next.
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = float(std::sin((r.start + k) / 40.0 + t));
            EndCacheBlock();
        }
    } doc;
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(500.0);
    // Header, samples and tail go through the archive in this order. The archive is closed before
    // the commit, so nothing is written through it after the file is committed.
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

// Looks only at the direct entries of the named submenu and wants both text and command id to
// match, so an item with the right words but another command is not found. A missing submenu and a
// missing item both give null.
QAction* FindMenuItem(CMainFrameActions& actions, const QString& path, const QString& text, int id)
{
    QMenu* menu = actions.FindSubMenu(path);
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (MenuText(a->text()) == text && a->data().toInt() == id) return a;
    return nullptr;
}

class ViewExportMenusTest : public ShellTest {
protected:
    // Set in the constructor, which gtest runs before SetUp, so ShellTest::SetUp already sees the
    // null.
    ViewExportMenusTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
    }
    std::string File(const char* name) const { return (std::filesystem::path(m_Dir.path().toStdString()) / name).string(); }
};

TEST_F(ViewExportMenusTest, EveryExportItemStandsInItsMenuAndReachesTheView)
{
    CMainFrame* frame = m_Shell.MainFrame();
    // The enabled states are refreshed first, so the checks below see the state without a
    // document.
    m_Shell.Commands().UpdateAll();
    for (int id : {ID_WRITE_EPS_OR_SVG, ID_SAVE_VIEW_PNG, ID_EDIT_COPY_TEXT, ID_SOUND_PLAY, ID_VIEW_SET_SIZE})
        EXPECT_FALSE(m_Shell.Commands().IsEnabled(id)) << CommandIdName(id) << " needs a document";

    const std::string rec = File("rec.skmr-dat");
    WriteExportRecording(rec);
    ASSERT_NE(m_Shell.OpenDocumentFile(rec), nullptr);
    ASSERT_TRUE(ShowActive(frame));
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);

    // Points at the output made last: the factory sets it anew on each call, while ownership goes
    // to the caller through the returned unique_ptr.
    CMemoryAudioOutput* out = nullptr;
    const auto previousAudio = SetAudioOutputFactory([&out] {
        auto o = std::make_unique<CMemoryAudioOutput>();
        out = o.get();
        return o;
    });

    using Step = std::function<void()>;
    using Check = std::function<bool()>;
    // Builds a check to be run later. rfind(start, 0) == 0 can match only at position 0, so it
    // asks whether the file begins with the given text.
    const auto fileWritten = [this](const char* name, const char* start) {
        return [this, name, start] { return TempDir::ReadAll(File(name)).rfind(start, 0) == 0; };
    };
    const auto chooseFile = [this](const char* name) { return [this, name] { m_Host->fileChoices.push_back({File(name)}); }; };
    // prepare runs before the item is triggered, reached after it. Both are stored as closures,
    // because the view and the output change from row to row.
    struct Row {
        const char* menu;
        const char* text;
        int id;
        Step prepare;
        Check reached;
    };
    // The order of the sound rows matters: Stop ends what Play began, which leaves 5 KHz free to
    // start, and the 11.025 KHz row stops that sound in its own prepare step.
    const Row rows[] = {
        {"File/Write hi-def graphics", "EPS or SVG", ID_WRITE_EPS_OR_SVG,
         [&] {
             chooseFile("v.svg")();
             // Armed before the command runs, since the dialog opens during the command and has to
             // be answered there.
             WhenShown<CGraphicsFileFormat>([](CGraphicsFileFormat* d) {
                 d->FormatButton(1)->setChecked(true);
                 d->accept();
             });
         },
         fileWritten("v.svg", "<?xml")},
        {"File/Write hi-def graphics", "HPGL", ID_WRITE_HPGL, chooseFile("v.plt"), fileWritten("v.plt", "IN;SP1;")},
        {"File/Write hi-def graphics", "Metafile", ID_WRITE_METAFILE, chooseFile("a.emf"),
         [&] { return TempDir::ReadAll(File("a.emf")).substr(40, 4) == " EMF"; }},
        {"File", "Write video file (avi)", ID_WRITE_VIDEO,
         [&] {
             chooseFile("v.avi")();
             WhenShown<CMakeVideo>([](CMakeVideo* d) {
                 // 0.1 s at 30 frames a second is about three frames, which keeps the film short.
                 d->DurationEdit()->setText(QStringLiteral("0.1"));
                 d->accept();
             });
         },
         fileWritten("v.avi", "RIFF")},
        {"File", "Write audio file (wav)", ID_WRITE_WAV,
         [&] {
             chooseFile("v.wav")();
             WhenShown<CMakeWav>([](CMakeWav* d) { d->accept(); });
         },
         fileWritten("v.wav", "RIFF")},
        {"Edit/Save", "View (bitmap: png)", ID_SAVE_VIEW_PNG, chooseFile("v.png"), fileWritten("v.png", "\x89PNG")},
        {"Edit/Save", "View (vector: emf)", ID_SAVE_VIEW_EMF, chooseFile("b.emf"),
         [&] { return TempDir::ReadAll(File("b.emf")).substr(40, 4) == " EMF"; }},
        {"Edit/Save", "View (text: txt)", ID_SAVE_VIEW_TEXT, chooseFile("v.txt"), fileWritten("v.txt", "time (ms)\t")},
        {"Edit/Copy", "Copy view as bitmap", ID_EDIT_COPY_VIEW, [] { QApplication::clipboard()->clear(); },
         [&] { return QApplication::clipboard()->image().size() == view->size(); }},
        {"Edit/Copy", "Copy view as metafile", ID_COPY_VIEW_METAFILE, [] { QApplication::clipboard()->clear(); },
         [] { return QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kMimeEmf)); }},
        {"Edit/Copy", "Copy traces as text", ID_EDIT_COPY_TEXT, [] { QApplication::clipboard()->clear(); },
         [] { return QApplication::clipboard()->text().startsWith(QStringLiteral("0.000000\t")); }},
        {"View", "Set size", ID_VIEW_SET_SIZE,
         [] {
             WhenShown<CViewSize>([](CViewSize* d) {
                 d->HorzEdit()->setText(QStringLiteral("640"));
                 d->VertEdit()->setText(QStringLiteral("400"));
                 d->accept();
             });
         },
         [&] { return view->size() == QSize(640, 400); }},
        {"Sound", "Play", ID_SOUND_PLAY, [&] { view->SelectTraceAxis(0, true); },
         [&] { return out && out->m_Format.nSamplesPerSec == 2000u && IsSoundPlaying(*view); }},
        {"Sound", "Stop", ID_SOUND_STOP, [] {}, [&] { return !IsSoundPlaying(*view); }},
        {"Sound", "Play 5 KHz", ID_SOUND_PLAY_5K, [] {}, [&] { return out->m_Format.nSamplesPerSec == 5000u; }},
        {"Sound", "Play 11.025 KHz", ID_SOUND_PLAY_11K, [&] { OnSoundStop(*view); },
         [&] { return out->m_Format.nSamplesPerSec == 11025u; }},
    };
    for (const Row& r : rows) {
        QAction* item = FindMenuItem(frame->Actions(), QString::fromLatin1(r.menu), QString::fromLatin1(r.text), r.id);
        ASSERT_NE(item, nullptr) << r.menu << " > " << r.text;
        // prepare comes before UpdateAll because it can change what is enabled: Play needs a
        // selected axis, and no sound can start while another plays.
        r.prepare();
        m_Shell.Commands().UpdateAll();
        // A disabled action ignores trigger(), so going on would only report a missing result
        // instead of the real cause.
        ASSERT_TRUE(item->isEnabled()) << r.text;
        item->trigger();
        // Gives the event loop time for work the command left queued before the result is read.
        QTest::qWait(20);
        EXPECT_TRUE(r.reached()) << r.menu << " > " << r.text;
    }
    // The 11.025 KHz sound may still be playing here. It is stopped before the earlier factory
    // returns, and that factory must be back before the local out goes, since the lambda refers to
    // it.
    OnSoundStop(*view);
    SetAudioOutputFactory(previousAudio);
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();
}

} // namespace
