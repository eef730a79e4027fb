// CSkelmora's film: the display scrolled through the recording frame by frame into an AVI file,
// with an optional sound track made from one or two traces.
#include <QApplication>
#include <QImage>
#include <memory>

#include "doc/DataDoc.h"
#include "export/ConstructVideo.h"
#include "platform/Host.h"
#include "view/export/MakeVideo.h"
#include "view/Skelmora.h"
#include "view/export/SkelmoraExport.h"
#include "view/SoundExport.h"

void OnWriteVideo(CSkelmora& view)
{
    CMakeVideo dlg(&view);
    CMakeVideoSettings& s = dlg.m_Settings;
    s.m_Audio = 1;
    s.m_SampleDepth = 0;
    s.m_Ch1 = s.m_Ch2 = 1;
    s.m_FrameRate = 30;
    // An integer division, so the default step is 33 ms.
    s.m_ScrollStep = float(1000 / 30);
    s.m_TapeSpeed = 1.0f;
    s.m_Duration = 2.0f;
    s.m_StartCleared = false;
    if (dlg.DoModal() != IDOK) return;
    if (s.m_SampleDepth == 1) Host().MessageBox("Only do 8 bit audio at the moment");

    CDataDoc& doc = *view.GetDocument();
    // The loop moves the view itself, so its start time is kept here to be put back afterwards.
    const double start = view.GetStartTime(), span = view.GetEndTime() - view.GetStartTime();
    const std::vector<CVideoFrame> frames = PlanVideoFrames(s, span);
    const int channels = s.m_Audio;
    // The dialog counts traces from 1, the document from 0.
    const int left = s.m_Ch1 - 1, right = s.m_Ch2 - 1;
    // One frame's sound covers the step; at least one sample, so that the stream has a rate.
    const int samplesPerFrame = channels > 0 ? std::max(1, view.TimeToSample(s.GetStep())) : 0;
    float min = 0.0f, max = 0.0f;
    // The range is found once, before the loop, so that all frames' sound is scaled alike.
    if (channels > 0) FindTracesRange(doc, channels == 2 ? std::vector<int>{left, right} : std::vector<int>{left}, min, max);

    CConstructVideo video;
    // The sound rate is tied to the frame rate so that one frame's samples last one frame: 660
    // samples at 30 frames a second give 19,800 a second. The view is still unchanged, so a
    // failure can return without restoring it.
    if (!video.Create(view.width(), view.height(), s.m_FrameRate, channels, s.m_FrameRate * samplesPerFrame, 8)) return;

    const auto progress = Host().BeginProgress("Writing video file", true);
    progress->SetRange(0, std::max<std::int64_t>(1, std::int64_t(frames.size())));
    std::vector<std::uint8_t> sound;
    bool cancelled = false;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const CVideoFrame& f = frames[k];
        view.SetVideoLeadTime(f.leadTime);
        view.SetStartTime(f.startTime);
        if (channels > 0) {
            // 128 is the middle of unsigned 8-bit sound, hence silence; the buffer holds one byte
            // per sample and channel.
            if (f.silent) sound.assign(std::size_t(samplesPerFrame * channels), 128);
            else FillVideoAudio(doc, channels, left, right, min, max, f.soundStart, samplesPerFrame, sound);
        }
        const QImage picture = ViewPictureImage(view);
        if (!video.WriteFrame(picture, int(k), channels > 0 ? sound.data() : nullptr)) {
            Host().MessageBox("Error writing video frame.");
            break;
        }
        progress->SetPos(std::int64_t(k + 1));
        if (progress->Cancelled()) {
            cancelled = true;
            break;
        }
    }
    // Completion, a failed frame and cancelling all come through here, so the view gets its lead
    // time and start back before the file is closed or abandoned.
    view.SetVideoLeadTime(0.0);
    view.SetStartTime(start);
    view.InvalidateView();
    if (cancelled) {
        video.Abandon();
        return;
    }
    QString error;
    if (!video.Close(&error)) Host().MessageBox(error.toStdString(), MB_OK | MB_ICONSTOP);
}
