/*
 * Turns the film settings and the window length into a list of frames with their start times and
 * sound positions. Plain films step evenly from zero; films that start cleared run a lead-in loop
 * first and a scrolling loop after it, both driven by one frame counter.
 */
#include "view/VideoPlan.h"

#include <cmath>

std::vector<CVideoFrame> PlanVideoFrames(const CMakeVideoSettings& s, double span)
{
    std::vector<CVideoFrame> frames;
    const double step = s.GetStep();
    const double duration = double(s.m_Duration) * 1000.0;
    if (!(step > 0.0) || !(duration > 0.0)) return frames;
    if (!s.m_StartCleared) {
        // duration / step in one step (2 s at 30 fps is 60 frames, not 59.999...).
        const long long count = (long long)std::trunc(duration * s.m_FrameRate / (double(s.m_TapeSpeed) * 1000.0) + 1e-9);
        for (long long k = 0; k < count; ++k) {
            CVideoFrame f;
            f.startTime = double(k) * step;
            f.silent = k == 0;
            f.soundStart = double(k - 1) * step + span;
            frames.push_back(f);
        }
        return frames;
    }
    // With a span of 100 ms and a step of 40 ms the leads are -100, -60 and -20; the next value,
    // 20, becomes the first start time of the second loop.
    double lead = -span;
    long long made = 0;
    while (lead < 0.0) {
        CVideoFrame f;
        f.startTime = 0.0;
        f.leadTime = lead;
        f.soundStart = lead + span;
        frames.push_back(f);
        lead = -span + double(++made) * step;
    }
    while (lead < duration - span) {
        CVideoFrame f;
        f.startTime = lead;
        f.soundStart = lead + span;
        frames.push_back(f);
        lead = -span + double(++made) * step;
    }
    return frames;
}
