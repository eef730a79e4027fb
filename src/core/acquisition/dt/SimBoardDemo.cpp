// CSimBoardLib: the demonstration the board chooser offers: each output wired to the input of the
// same number, a nerve driven by output 1 and read on input 1, sines on the other inputs, noise on
// all, and an external trigger that pulses on a fixed grid of the wall clock.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "acquisition/dt/SimBoardLib.h"

namespace {

// splitmix64's finaliser: noise that is a function of the run, the frame and the channel.
std::uint64_t Mix(std::uint64_t x)
{
    // Each shift-and-xor and each odd multiplication can be undone, so different inputs never give
    // the same result.
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

}   // namespace

// Runs under m_Lock when the demonstration's D/A starts. It works out the nerve's firings in
// advance from the output already queued, and DemoInputCode later reads them frame by frame.
void CSimBoardLib::WireOutputsLocked()
{
    const cSubsys& ad = m_Subs[0];
    const cSubsys& da = m_Subs[1];
    // A slot of -1 means not wired, and DemoInputCode gives such an input its sine. A channel
    // listed twice keeps its last slot.
    m_LoopSlot.fill(-1);
    for (std::size_t slot = 0; slot < da.m_List.size() && slot < m_SpanCodes.size(); ++slot)
        if (da.m_List[slot] < m_LoopSlot.size()) m_LoopSlot[da.m_List[slot]] = int(slot);
    // The A/D frame at which the output begins: 1200 samples taken over 4 channels make it frame
    // 300.
    m_nDAStartFrame = ad.m_nSamples / std::max<std::size_t>(1, ad.m_List.size());
    m_NerveFrames.clear();
    // The nerve hangs on output 1: each of its pulses that reaches the threshold fires it.
    const auto out1 = std::find(da.m_List.begin(), da.m_List.end(), 0u);
    const double adHz = FrameRate(ad), daHz = da.m_dActualHz;
    // The negated comparisons also turn away a rate that is not a number.
    if (out1 == da.m_List.end() || !(adHz > 0.0) || !(daHz > 0.0)) return;
    const auto onsets = PulseOnsets(QueuedOutputVolts(unsigned(out1 - da.m_List.begin())));
    const cSimRefractory& nerve = m_Demo.m_Nerve;
    cSimStimulusSeen seen;
    seen.m_nPulses = int(onsets.size());
    bool fired = false;
    double lastMs = 0.0;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const double ms = double(onsets[i].first) * 1000.0 / daHz;
        // Recovery counts from the last firing, not the last pulse, so a pulse that failed does
        // not restart it. With a threshold of 3 V, a 5 V pulse at recovery 0.5 counts as 2.5 V and
        // does not fire.
        const double recovery = fired ? nerve.Recovery(ms - lastMs) : 1.0;
        const bool fires = onsets[i].second * recovery > nerve.m_dThresholdVolts;
        // Just the second pulse is recorded as the trial, with its interval from the first pulse
        // whether or not that one fired.
        if (i == 1) {
            seen.m_dIntervalMs = ms - double(onsets[0].first) * 1000.0 / daHz;
            seen.m_dTrialVolts = onsets[i].second;
            seen.m_bSpike = fires;
        }
        if (!fires) continue;
        fired = true;
        lastMs = ms;
        // A pulse at 20 ms with 5 ms latency falls 250 frames after the output's start at 10000
        // frames a second. DemoNerveVolts searches this list by halving, so it must stay in
        // ascending order.
        m_NerveFrames.push_back(m_nDAStartFrame +
                                std::uint64_t(std::llround((ms + nerve.m_dLatencyMs) * adHz / 1000.0)));
    }
    // The record of what the nerve saw stays small however long the board runs.
    if (m_Seen.size() >= 10000) m_Seen.erase(m_Seen.begin(), m_Seen.begin() + 5000);
    m_Seen.push_back(seen);
}

// The sine swings by an eighth of the range either side of its middle: on a range of -10 to 10 V
// that is 2.5 V, and channel 2 runs at 15 Hz. Without a rate the time stays 0.
double CSimBoardLib::DemoSineVolts(int channel, std::uint64_t frame) const
{
    const cSimSubsysCaps& caps = m_Spec.m_AD;
    const double rate = FrameRate(m_Subs[0]);
    const double t = rate > 0.0 ? double(frame) / rate : 0.0;
    return (caps.m_dMaxVolts + caps.m_dMinVolts) / 2.0 +
           (caps.m_dMaxVolts - caps.m_dMinVolts) / 8.0 *
               std::sin(2.0 * std::numbers::pi * 5.0 * double(channel + 1) * t);
}

std::int32_t CSimBoardLib::DemoNoise(int channel, std::uint64_t frame, std::uint64_t run) const
{
    const std::int32_t a = m_Demo.m_nNoiseCodes;
    if (a <= 0) return 0;
    const std::uint64_t x =
        Mix(run * 0x9E3779B97F4A7C15ull + frame * 0xBF58476D1CE4E5B9ull + std::uint64_t(channel) * 0x632BE5ABull);
    // Maps the mixed value to -a to a: with a = 3 the remainder of 7 is 0 to 6, which becomes -3
    // to 3. The same run, frame and channel always give the same noise.
    return std::int32_t(x % std::uint64_t(2 * a + 1)) - a;
}

double CSimBoardLib::DemoNerveVolts(std::uint64_t frame) const
{
    const double rate = FrameRate(m_Subs[0]);
    // The spike's width in frames: 2 ms at 10000 frames a second is 20, with the peak 10 frames
    // after the firing.
    const double width = m_Demo.m_dSpikeMs * rate / 1000.0;
    double v = 0.0;
    // The firings that began less than a spike's width before this frame.
    auto it = std::upper_bound(m_NerveFrames.begin(), m_NerveFrames.end(), frame);
    // Walks back from the latest firing and stops at the first one too old, as those before it are
    // older still. Spikes that overlap add up.
    while (it != m_NerveFrames.begin()) {
        --it;
        const double since = double(frame - *it);
        if (since >= width) break;
        v += m_Demo.m_dSpikeVolts * std::sin(std::numbers::pi * since / width);
    }
    return v;
}

// Noise is added after rounding and before the clamp, so the result stays a valid code. On 16 bits
// from -10 to 10 V, 5 V becomes 49152 in offset binary and 16384 in two's complement, while 10 V
// is held at 65535 or 32767.
std::int32_t CSimBoardLib::VoltsToADCode(double volts, std::int32_t noise) const
{
    const cSimSubsysCaps& caps = m_Spec.m_AD;
    const double codes = std::ldexp(1.0, int(caps.m_nBits));
    const double span = caps.m_dMaxVolts - caps.m_dMinVolts;
    if (caps.m_Caps.count(kCapTwosComplement) != 0 && caps.m_Caps.count(kCapOffsetBinary) == 0) {
        const double c = std::round((volts - (caps.m_dMaxVolts + caps.m_dMinVolts) / 2.0) * codes / span) + noise;
        return std::int32_t(std::clamp(c, -codes / 2.0, codes / 2.0 - 1.0));
    }
    const double c = std::round((volts - caps.m_dMinVolts) * codes / span) + noise;
    return std::int32_t(std::clamp(c, 0.0, codes - 1.0));
}

// Needs m_Lock held and the D/A's part of the same span already played, because it reads the
// span's codes.
std::int32_t CSimBoardLib::DemoInputCode(int channel, std::size_t slot, std::uint64_t frame) const
{
    const cSubsys& ad = m_Subs[0];
    const cSubsys& da = m_Subs[1];
    double volts = 0.0;
    const int loop = channel >= 0 && std::size_t(channel) < m_LoopSlot.size() ? m_LoopSlot[std::size_t(channel)] : -1;
    if (loop >= 0 && frame >= m_nDAStartFrame) {
        // The output's code at the same moment: in the span just played, before it, or its level now.
        const std::size_t s = std::size_t(loop);
        const double daHz = da.m_dActualHz, adHz = FrameRate(ad);
        // Converts A/D frames to output frames: 30 frames at 1000 Hz are 15 at 500 Hz. The small
        // addition keeps a quotient a hair below a whole number from being floored to the one
        // before.
        const auto g = std::uint64_t(std::floor(double(frame - m_nDAStartFrame) * daHz / adHz + 1e-9));
        const std::vector<std::int32_t>& span = m_SpanCodes[s];
        // The present level is the default. It stands when the span played nothing on this output
        // or ended before this moment.
        std::int32_t code = da.m_List.size() > s && da.m_List[s] < m_DALevel.size() ? m_DALevel[da.m_List[s]] : 0;
        if (!span.empty() && g < m_SpanFirst[s])
            code = m_SpanBefore[s];
        else if (!span.empty() && g - m_SpanFirst[s] < span.size())
            code = span[std::size_t(g - m_SpanFirst[s])];
        volts = DACodeToVolts(code);
    } else {
        volts = DemoSineVolts(channel, frame);
    }
    if (unsigned(channel) == m_Demo.m_Nerve.m_nChannel && !m_NerveFrames.empty()) volts += DemoNerveVolts(frame);
    // Gain acts before the conversion, so an amplified input clips at the ends of the range.
    const double gain = slot < ad.m_Gains.size() ? ad.m_Gains[slot] : 1.0;
    return VoltsToADCode(volts * gain, DemoNoise(channel, frame, m_nADStarts));
}

std::int32_t CSimBoardLib::DemoSineCode(int channel, std::uint64_t frame) const
{
    // GetADStarts has released m_Lock before the next call takes it; the mutex cannot be taken
    // twice by one thread.
    return DemoSineCodeOfRun(channel, frame, GetADStarts());
}

std::int32_t CSimBoardLib::DemoSineCodeOfRun(int channel, std::uint64_t frame, std::uint64_t run) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys& ad = m_Subs[0];
    const auto at = std::find(ad.m_List.begin(), ad.m_List.end(), unsigned(channel));
    // A channel not in the list gets a slot past the end, and so a gain of 1.
    const std::size_t slot = at == ad.m_List.end() ? ad.m_List.size() : std::size_t(at - ad.m_List.begin());
    const double gain = slot < ad.m_Gains.size() ? ad.m_Gains[slot] : 1.0;
    return VoltsToADCode(DemoSineVolts(channel, frame) * gain, DemoNoise(channel, frame, run));
}

std::chrono::steady_clock::time_point CSimBoardLib::NextTriggerEdge(std::chrono::steady_clock::time_point now) const
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(m_Demo.m_dTriggerPeriodS, 1e-3)));
    if (now <= m_OpenTime) return m_OpenTime;
    // Rounds up to the next pulse in whole clock ticks. With a period of 1000 ticks, 2500 after
    // the opening gives pulse 3, while exactly 2000 gives pulse 2, the present moment.
    const auto k = (now - m_OpenTime + period - Clock::duration(1)) / period;
    return m_OpenTime + k * period;
}
