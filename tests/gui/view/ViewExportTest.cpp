// The trace view's export commands on a view: the hi-def graphics, metafile, PNG and text files, the
// clipboard, the display size, the film and the sound, each through its dialogs (answered here) and
// the file chooser of a scripted host; the files checked by independent programs where installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "ViewTestSupport.h"
#include "export/AudioOutput.h"
#include "export/PictureExport.h"
#include "kit/EditEnter.h"
#include "support/ExternalTools.h"
#include "support/KitTestSupport.h"
#include "support/TempDir.h"
#include "view/export/GraphicsFileFormat.h"
#include "view/export/MakeVideo.h"
#include "view/export/MakeWav.h"
#include "view/export/SkelmoraExport.h"
#include "view/export/ViewSize.h"

namespace {

// Three traces of 4,000 samples at 0.5 ms: a sine, a ramp and a square wave.
std::unique_ptr<CViewTestDoc> MakeDoc()
{
    // The ramp repeats every 400 samples (200 ms) and runs from -1 at i = 0 to 399 / 200 - 1 =
    // 0.995. The square wave changes sign every 100 samples (50 ms) and starts at -0.8.
    auto doc = std::make_unique<CViewTestDoc>(3, 4000, 0.5, [](int t, int i) {
        if (t == 0) return float(std::sin(i * 0.01));
        if (t == 1) return float(i % 400) / 200.0f - 1.0f;
        return (i / 100) % 2 ? 0.8f : -0.8f;
    });
    // Limits of -1 and 1 hold all three signals, so none is cut off at its axis.
    for (int t = 0; t < 3; ++t) {
        doc->SetTraceMax(t, 1.0);
        doc->SetTraceMin(t, -1.0);
        doc->SetTraceLineMode(t, 1);
    }
    return doc;
}

// Members are destroyed in reverse order, so the view goes before the document it shows, and the
// host outlives both. Keep view declared after doc.
struct ViewExportTest : ::testing::Test {
    CScriptedHost host;
    TempDir dir;
    std::unique_ptr<CViewTestDoc> doc = MakeDoc();
    std::unique_ptr<CSkelmora> view;
    void SetUp() override
    {
        view = MakeView(*doc, 800, 460);
        // Shows the first half of the 2,000 ms recording, so an export of the window can be told
        // from one of the whole recording.
        view->SetTimeWindow({0.0, 1000.0});
        ProcessQueued();
    }
    QString Q(const std::string& s) const { return QString::fromStdString(s); }
};

// Counts pixels of any colour but white. RGB32 gives every image the same pixel layout, and the
// mask drops the top byte. An image that failed to load has no rows and counts 0, so the callers'
// lower limits fail on it.
int NonWhitePixels(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++n;
    return n;
}

TEST_F(ViewExportTest, TheExportStateIsTheViewsLayout)
{
    // The axis is hidden both as a widget and in the view's own record, and the layout is then
    // worked out again so that the state is read from settled values.
    view->GetAxis(1)->hide();
    view->SetAxisVisible(1, false);
    view->UpdateAxisLayout();
    const CViewExportState s = MakeViewExportState(*view);
    EXPECT_EQ(s.startTime, 0.0);
    EXPECT_EQ(s.endTime, 1000.0);
    EXPECT_EQ(s.drawArea, view->GetDrawArea());
    // The hidden trace is still counted: numTraces stays 3 and axisVisible holds a 0 in its place,
    // so trace indices keep their meaning. Only ShownTraces leaves it out.
    EXPECT_EQ(s.numTraces, 3);
    EXPECT_EQ(s.axisVisible, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(s.numVisibleAxes, view->GetNumVisibleAxes());
    EXPECT_EQ(s.axisMax[0], view->GetAxis(0)->m_Max);
    EXPECT_EQ(ShownTraces(*view), (std::vector<int>{0, 2}));
}

TEST_F(ViewExportTest, HiDefGraphicsAsSvgAndEpsThroughTheDialog)
{
    // Format 1 is SVG and 0 is EPS, the same numbers as the dialog's buttons.
    for (int format : {1, 0}) {
        const std::string path = dir.File(format ? "v.svg" : "v.eps");
        host.fileChoices.push_back({path});
        WhenShown<CGraphicsFileFormat>([format](CGraphicsFileFormat* d) {
            d->FormatButton(format)->setChecked(true);
            d->ResolutionList()->setCurrentIndex(1);   // 96 dpi
            d->accept();
        });
        OnWriteEpsOrSvg(*view);
        const std::string text = TempDir::ReadAll(path);
        // 4 inches at 96 dpi: W = 384; H follows the data area's shape.
        const CRect& r = view->GetDrawArea();
        // A data area of 720 by 398 would give 384 * 398 / 720 = 212.3, so h = 212 and a viewBox
        // ending in 383 211: the last pixel's coordinates, not the size.
        const int h = int(std::lround(384.0f * float(r.Height()) / float(r.Width())));
        // EPS counts in points of 1/72 inch, so 4 inches are 288 whatever the resolution. Only the
        // width of the box is compared.
        if (format)
            EXPECT_NE(text.find("viewBox=\"0 0 383 " + std::to_string(h - 1) + "\""), std::string::npos);
        else
            EXPECT_NE(text.find("%%BoundingBox: 0 0 288 "), std::string::npos);
    }
    EXPECT_TRUE(host.messages.empty());
    // The checks above have already run by now; a skip leaves out only the rendering by the other
    // program.
    if (!skmtest::HaveTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
    const auto r = skmtest::RunTool("rsvg-convert -o " + skmtest::Quote(dir.File("v.png")) + " " + skmtest::Quote(dir.File("v.svg")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GT(NonWhitePixels(QImage(Q(dir.File("v.png")))), 500);
}

TEST_F(ViewExportTest, CancelledDialogsWriteNothing)
{
    // No file choice is queued here: rejecting the dialog has to end the command before it asks
    // for a path.
    WhenShown<CGraphicsFileFormat>([](CGraphicsFileFormat* d) { d->reject(); });
    OnWriteEpsOrSvg(*view);
    // An empty path is how the scripted chooser answers a cancel.
    host.fileChoices.push_back({""});
    OnWriteHpgl(*view);
    host.fileChoices.push_back({""});
    OnWriteMetafile(*view);
    // Looks at the whole directory, so even an empty or half-written file would be noticed.
    EXPECT_TRUE(dir.Entries().empty());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ViewExportTest, MetafileAndPngOfTheViewsPicture)
{
    host.fileChoices.push_back({dir.File("v.emf")});
    OnWriteMetafile(*view);
    const std::string emf = TempDir::ReadAll(dir.File("v.emf"));
    // substr throws when its start lies past the end of the string, so the size is settled first.
    ASSERT_GT(emf.size(), 1000u);
    // An EMF header has two 4-byte fields and two 16-byte rectangles before its signature: 8 + 32
    // = 40.
    EXPECT_EQ(emf.substr(40, 4), " EMF");

    host.fileChoices.push_back({dir.File("image.png")});
    OnSaveViewPng(*view);
    const QImage png(Q(dir.File("image.png")));
    EXPECT_EQ(png.size(), view->size());
    EXPECT_GT(NonWhitePixels(png), 2000) << "traces, axes and texts";
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ViewExportTest, ClipboardCopiesOfThePictureAndTheTraces)
{
    OnCopyViewBitmap(*view);
    EXPECT_EQ(QApplication::clipboard()->image().size(), view->size());
    OnCopyViewMetafile(*view);
    // Fetched after the copy, because the clipboard owns this object and replaces it when new
    // content is set. One copy offers both formats, and the receiving program picks.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(kMimeEmf)));
    EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(kMimeSvg)));

    view->SetTimeWindow({10.0, 12.0});
    OnEditCopyText(*view);
    // SkipEmptyParts drops the empty piece behind the last line end, which would otherwise count
    // as a sixth row.
    const QStringList rows = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5);   // 10.0 to 12.0 ms at 0.5 ms, both ends included
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("10.000000\t")));
    EXPECT_EQ(rows[0].count(QLatin1Char('\t')), 4);   // time and three traces, each with its tab
}

TEST_F(ViewExportTest, TextFileOfTheShownTraces)
{
    view->SetTimeWindow({10.0, 12.0});
    host.fileChoices.push_back({dir.File("v.txt")});
    OnSaveViewText(*view);
    const std::string text = TempDir::ReadAll(dir.File("v.txt"));
    // Unlike the clipboard text, which begins with the first time, the file opens with a header
    // line, and that line is part of the count below.
    EXPECT_EQ(text.rfind("time (ms)\t", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << "the header and four rows";
}

TEST_F(ViewExportTest, SetSizeGivesTheClientAreaAndRefusesOutOfRange)
{
    WhenShown<CViewSize>([](CViewSize* d) {
        EXPECT_EQ(d->HorzEdit()->text(), QStringLiteral("800"));
        d->HorzEdit()->setText(QStringLiteral("640"));
        d->VertEdit()->setText(QStringLiteral("480"));
        d->accept();
    });
    OnViewSetSize(*view);
    // The new size is read only after queued events have been handled.
    ProcessQueued();
    EXPECT_EQ(view->size(), QSize(640, 480));

    // The second half opens the dialog itself, without the command, to test its range check alone.
    CMessageCatcher messages;
    CViewSize dlg;
    // Each value is just one outside the range: 19 below 20 and 2001 above 2000.
    dlg.m_HorzPixels = 19;
    dlg.m_VertPixels = 2001;
    dlg.show();
    // accept runs from the event loop while WaitFor is waiting, not before the wait has begun.
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.accept(); });
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Last(), QStringLiteral("Please enter an integer between 20 and 2000."));
    EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
    dlg.reject();
}

TEST_F(ViewExportTest, GraphicsDialogKeepsInchesAndMillimetresAsAPair)
{
    CGraphicsFileFormat dlg;
    dlg.show();
    ASSERT_TRUE(ShowActive(&dlg));
    // Tab leaves the field, and that is when the other one is worked out: 2 * 25.4 = 50.8, and
    // back again 127 / 25.4 = 5.
    TypeAndPress(dlg.InchEdit(), QStringLiteral("2"), Qt::Key_Tab);
    EXPECT_EQ(dlg.MmEdit()->text(), QStringLiteral("50.8"));
    TypeAndPress(dlg.MmEdit(), QStringLiteral("127"), Qt::Key_Tab);
    EXPECT_EQ(dlg.InchEdit()->text(), QStringLiteral("5"));
    // These are the dialog's starting choices, which is why the SVG and EPS test sets its
    // resolution itself.
    EXPECT_EQ(dlg.ResolutionList()->currentText(), QStringLiteral("1200"));
    EXPECT_TRUE(dlg.FormatButton(0)->isChecked());
    dlg.reject();
}

TEST_F(ViewExportTest, FilmOfTheScrollingViewWithSound)
{
    const std::string path = dir.File("film.avi");
    host.fileChoices.push_back({path});
    WhenShown<CMakeVideo>([](CMakeVideo* d) {
        d->DurationEdit()->setText(QStringLiteral("0.5"));
        d->accept();
    });
    // Kept for comparison, because making the film scrolls this very view.
    const double start = view->GetStartTime();
    OnWriteVideo(*view);
    EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
    EXPECT_EQ(view->GetStartTime(), start) << "the display goes back where it was";
    EXPECT_EQ(view->GetVideoLeadTime(), 0.0);
    ASSERT_TRUE(std::filesystem::exists(path));
    if (!skmtest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    // 0.5 s at 30 frames a second: 15 frames of the view's size; sound of one step's samples.
    const auto r = skmtest::RunTool("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=width,height,nb_read_frames -of csv=p=0 " + skmtest::Quote(path));
    EXPECT_EQ(r.output, "800,460,15\n");
    const auto a = skmtest::RunTool("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of csv=p=0 " +
                                    skmtest::Quote(path));
    // Each frame gets a whole number of samples: 33.3 / 0.5 = 66.7 becomes 67. The rate follows
    // from that, so it is 2010 and not the data's own 2000.
    EXPECT_EQ(a.output, "2010,1\n");   // 30 x 67 samples (the samples nearest 33.3 ms at 0.5 ms)
}

TEST_F(ViewExportTest, FilmThatStartsClearedAndSixteenBitSoundIsRefusedToEight)
{
    const std::string path = dir.File("cleared.avi");
    host.fileChoices.push_back({path});
    view->SetTimeWindow({0.0, 990.0});
    WhenShown<CMakeVideo>([](CMakeVideo* d) {
        d->DurationEdit()->setText(QStringLiteral("1.25"));
        // Asks for 16-bit sound. The refusal costs one message but not the film, which is still
        // written.
        d->DepthButton(1)->setChecked(true);
        d->StartClearedBox()->setChecked(true);
        d->accept();
    });
    OnWriteVideo(*view);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Only do 8 bit audio at the moment");
    ASSERT_TRUE(std::filesystem::exists(path));
    if (!skmtest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    // A 990 ms window scrolls in over 30 frames (lead -990 .. -23.3 ms), then starts 10 .. 243.3 ms
    // (8 frames) while the right edge is below 1.25 s.
    const auto r = skmtest::RunTool("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames -of csv=p=0 " + skmtest::Quote(path));
    // 30 + 8 frames. The step carries on across zero, so the first start is -23.3 + 33.3 = 10 ms
    // and not 0. The next one after 243.3 ms would put the right edge at 1,266.7 ms, past the end.
    EXPECT_EQ(r.output, "38\n");
}

TEST_F(ViewExportTest, WavFileThroughTheDialog)
{
    const std::string path = dir.File("v.wav");
    host.fileChoices.push_back({path});
    WhenShown<CMakeWav>([](CMakeWav* d) {
        EXPECT_EQ(d->m_Settings.m_Ch2, 2) << "a second trace is offered for the right channel";
        EXPECT_FALSE(d->Ch2Edit()->isEnabled()) << "mono";
        // click() sends the clicked signal as a user's press does; setChecked() would not.
        d->ChannelsButton(1)->click();
        EXPECT_TRUE(d->Ch2Edit()->isEnabled());
        d->accept();
    });
    OnWriteWav(*view);
    const std::string b = TempDir::ReadAll(path);
    // 44 bytes of header and 4,000 samples of 2 channels at 2 bytes, 16,044 in all. The view shows
    // only half of the recording, yet all of it is written.
    ASSERT_EQ(b.size(), 44u + 4000u * 4u);   // 16-bit stereo of every sample at the native 2 kHz
    if (!skmtest::HaveTool("soxi")) GTEST_SKIP() << "soxi is not installed";
    EXPECT_EQ(skmtest::RunTool("soxi -r " + skmtest::Quote(path)).output, "2000\n");
    EXPECT_EQ(skmtest::RunTool("soxi -c " + skmtest::Quote(path)).output, "2\n");
    EXPECT_EQ(skmtest::RunTool("soxi -s " + skmtest::Quote(path)).output, "4000\n");
}

TEST_F(ViewExportTest, PlaybackRunsTheCursorAndEnds)
{
    CMemoryAudioOutput* out = nullptr;
    const auto previous = SetAudioOutputFactory([&out] {
        auto o = std::make_unique<CMemoryAudioOutput>();
        out = o.get();
        return o;
    });
    // Clears every selection first, so that the later selection of axis 1 alone decides what is
    // played.
    for (int t = 0; t < 3; ++t) view->SelectTraceAxis(t, false);
    EXPECT_FALSE(CanPlaySound(*view)) << "no axis selected";
    view->SelectTraceAxis(1, true);
    ASSERT_TRUE(CanPlaySound(*view));
    // 0.5 ms data plays at 2,000 samples a second: 4,000 samples, 2 s (long enough for the cursor's
    // timer to be seen past half way on a loaded machine).
    view->SetTimeWindow({0.0, 2000.0});
    OnSoundPlay(*view);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->m_Format.nSamplesPerSec, 2000u);
    // One value per sample: a single channel. The ramp on axis 1 fills the 8-bit range from 0 to
    // 255.
    EXPECT_EQ(out->m_Data.size(), 4000u);
    EXPECT_EQ(*std::min_element(out->m_Data.begin(), out->m_Data.end()), 0);
    EXPECT_EQ(*std::max_element(out->m_Data.begin(), out->m_Data.end()), 255);
    EXPECT_TRUE(IsSoundPlaying(*view));
    EXPECT_FALSE(CanPlaySound(*view));
    // The event loop has not run since the start, so the cursor still stands at its first place, 2
    // pixels inside the data area.
    EXPECT_EQ(SoundCursorX(*view), view->GetDrawArea().left + 2);
    int furthest = 0;
    // The wait runs the event loop, which moves the cursor and notices the end. The furthest place
    // is recorded at each poll, since the cursor is gone once the sound is over; 5 s leaves room
    // for 2 s of sound.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            furthest = std::max(furthest, SoundCursorX(*view));
            return !IsSoundPlaying(*view);
        },
        5000))
        << "the end of the sound is noticed";
    EXPECT_GT(furthest, view->GetDrawArea().left + view->GetDrawArea().Width() / 2) << "the cursor ran across";
    // -1 stands for no cursor.
    EXPECT_EQ(SoundCursorX(*view), -1);

    OnSoundPlay5k(*view);
    EXPECT_EQ(out->m_Format.nSamplesPerSec, 5000u);
    OnSoundStop(*view);
    EXPECT_FALSE(IsSoundPlaying(*view));
    OnSoundPlay11k(*view);
    EXPECT_EQ(out->m_Format.nSamplesPerSec, 11025u);
    OnSoundStop(*view);
    SetAudioOutputFactory(previous);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ViewExportTest, PlaybackWithoutASoundDeviceEndsWithAMessage)
{
    const auto previous = SetAudioOutputFactory([] {
        // This output refuses with the given text, which has to reach the user unchanged and leave
        // nothing playing.
        auto o = std::make_unique<CMemoryAudioOutput>();
        o->m_FailWith = QStringLiteral("No sound output device is available: the sound cannot be played.");
        return o;
    });
    view->SelectTraceAxis(0, true);
    OnSoundPlay(*view);
    EXPECT_FALSE(IsSoundPlaying(*view));
    EXPECT_EQ(host.LastMessage(), "No sound output device is available: the sound cannot be played.");
    SetAudioOutputFactory(previous);

    // The program's own device on this machine: it plays and ends, or says why; it never hangs.
    host.messages.clear();
    OnSoundPlay(*view);
    // Both outcomes pass: a device that plays has 10 s for a 2 s recording, and one that cannot
    // play has already stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !IsSoundPlaying(*view); }, 10000));
    if (!host.messages.empty()) {
        EXPECT_FALSE(host.LastMessage().empty());
    }
    // Ends a sound that outlasted the wait before the view is destroyed.
    OnSoundStop(*view);
}

}   // namespace
