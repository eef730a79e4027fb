// Sound out through the audio-output interface (the in-memory device, and QAudioSink on a machine
// that may have no sound device: it must end with a message, never hang), and films written by
// CConstructVideo read back by ffprobe where installed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include "export/AudioOutput.h"
#include "export/ConstructVideo.h"
#include "support/ScriptedHost.h"
#include "support/ExternalTools.h"
#include "support/TempDir.h"

TEST(AudioOutput, MemoryDevicePlaysOnceAndEnds)
{
    CMemoryAudioOutput out;
    QString error;
    // At 1000 mono 8-bit samples a second one byte lasts one millisecond. The value 128 used below
    // is the middle of the unsigned range, which is silence.
    const WAVEFORMATEX f = MakePcmFormat(1, 1000, 8);
    ASSERT_TRUE(out.Start(f, std::vector<std::uint8_t>(50, 128), error));   // 50 ms
    EXPECT_TRUE(out.IsPlaying());
    EXPECT_LT(out.GetPositionFraction(), 1.0f);
    // The loop only sleeps and polls, so the sound must end without an event loop. The 5 s limit
    // turns a hang into a failed check.
    QElapsedTimer t;
    t.start();
    while (out.IsPlaying() && t.elapsed() < 5000) QThread::msleep(5);
    EXPECT_FALSE(out.IsPlaying());
    EXPECT_FLOAT_EQ(out.GetPositionFraction(), 1.0f);
    out.m_FailWith = QStringLiteral("busy");
    EXPECT_FALSE(out.Start(f, {1, 2, 3}, error));
    EXPECT_EQ(error, QStringLiteral("busy"));
}

TEST(AudioOutput, TheSoundCardEitherPlaysOrSaysWhyWithoutHanging)
{
    CQtAudioOutput out;
    QString error;
    QElapsedTimer t;
    // The clock starts before Start, so time spent opening the device counts towards the limit as
    // well.
    t.start();
    const bool started = out.Start(MakePcmFormat(1, 8000, 8), std::vector<std::uint8_t>(800, 128), error);   // 0.1 s
    // Both outcomes pass: a refusal must come with a message and leave nothing playing, and a
    // started sound must end. The waiting loop processes events because QAudioSink needs them to
    // report its state.
    if (!started) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(out.IsPlaying());
    } else {
        while (out.IsPlaying() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(out.IsPlaying()) << "a 0.1 s sound ends";
    }
    EXPECT_LT(t.elapsed(), 10000);
    // Reached after a failed start as well as after a finished sound, so Stop has to accept both.
    out.Stop();
}

TEST(AudioOutput, CSoundPlaysThroughTheInstalledDevice)
{
    CMemoryAudioOutput* made = nullptr;
    const auto previous = SetAudioOutputFactory([&made] {
        auto out = std::make_unique<CMemoryAudioOutput>();
        // The returned pointer owns the device and made only observes it, so the checks on made
        // stay inside the block where sound is alive.
        made = out.get();
        return out;
    });
    {
        CSound sound;
        QString error;
        const std::uint8_t data[4] = {0, 64, 128, 255};
        ASSERT_TRUE(sound.CreateBuffer(MakePcmFormat(1, 4000, 8), 4, data, error));
        ASSERT_TRUE(sound.Play(0, error));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_Data, std::vector<std::uint8_t>(data, data + 4));
        EXPECT_EQ(made->m_Format.nSamplesPerSec, 4000u);
    }
    // The test's factory writes to the local variable made, so it must not stay installed once
    // that variable is gone.
    SetAudioOutputFactory(previous);
}

namespace {

QImage Frame(int k, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 3));
    // The line moves 4 pixels per frame, so the frames differ; frame 11 has it at x = 44.
    p.drawLine(k * 4, 0, k * 4, size.height());
    return img;
}

} // namespace

TEST(ConstructVideo, FramesAndSoundReadBackByFfprobe)
{
    CScriptedHost host;
    TempDir dir;
    const QString path = QString::fromStdString(dir.File("film.avi"));
    {
        // The film appears under its name only when this object is destroyed, so the block must
        // close before the file is looked for or read.
        CConstructVideo video;
        // The rate of 30 * 100 = 3000 samples a second divides evenly by 30 frames, giving 100
        // samples per frame.
        ASSERT_TRUE(video.Create(160, 90, 30, 1, 30 * 100, 8, path));
        EXPECT_EQ(video.GetSamplesPerFrame(), 100);
        std::vector<std::uint8_t> sound(std::size_t(video.GetAudioBytesPerFrame()), 200);
        // Frame 0 passes no sound, so WriteFrame has to take a null pointer even in a film with an
        // audio track.
        for (int k = 0; k < 12; ++k) ASSERT_TRUE(video.WriteFrame(Frame(k, QSize(160, 90)), k, k ? sound.data() : nullptr));
        EXPECT_FALSE(std::filesystem::exists(dir.File("film.avi"))) << "nothing until the film is complete";
    }
    ASSERT_TRUE(std::filesystem::exists(dir.File("film.avi")));
    EXPECT_TRUE(host.messages.empty());
    // The skip comes this late so that the checks above also run without ffprobe.
    if (!skmtest::HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe is not installed (scripts/install-deps installs it)";
    // With count_frames, ffprobe reads the stream and counts its frames, so the 12 below does not
    // rest on a number in the file's header.
    const auto r = skmtest::RunTool("ffprobe -v error -count_frames -show_entries stream=codec_type,width,height,nb_read_frames,sample_rate "
                                    "-of csv=p=0 " + skmtest::Quote(dir.File("film.avi")));
    EXPECT_NE(r.output.find("video,160,90,12"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("audio,3000"), std::string::npos) << r.output;
}

TEST(ConstructVideo, CancelIsSilentAndABadPathIsReported)
{
    CScriptedHost host;
    host.fileChoices.push_back({""});
    CConstructVideo cancelled;
    // Without a path, Create asks for one and gets the empty answer, which counts as a cancel and
    // not as an error.
    EXPECT_FALSE(cancelled.Create(10, 10, 25, 0, 0, 8));
    EXPECT_TRUE(host.messages.empty());
    CConstructVideo bad;
    EXPECT_FALSE(bad.Create(10, 10, 25, 0, 0, 8, QStringLiteral("/nonexistent-folder/x.avi")));
    EXPECT_EQ(host.LastMessage(), "Got an error in ConstructVideo::Create");
}
