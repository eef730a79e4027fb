// CSimBoardLib: the refractory answer (a spike when the trial pulse comes late enough and strong
// enough after the first pulse), for the refractory protocol's tests and demonstrations.
#include <cmath>
#include <cstring>

#include "acquisition/dt/SimBoardLib.h"

// Keeps a copy of r. The spike frame of a sweep already under way is not recomputed here; it stays
// as ReadStimulusLocked last set it.
void CSimBoardLib::SetRefractoryResponse(const cSimRefractory& r)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Refr = r;
    m_bRefractory = true;
}

std::vector<cSimStimulusSeen> CSimBoardLib::GetStimuliSeen() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Seen;
}

// In two's complement code 0 is the middle of the range; otherwise code 0 is m_dMinVolts. With 16
// bits over +-10 V, code 16384 in two's complement gives 16384 x 20 / 65536 = 5 V, and the same 5
// V is code 49152 in the other coding.
double CSimBoardLib::DACodeToVolts(std::int32_t code) const
{
    const cSimSubsysCaps& caps = m_Spec.m_DA;
    const double codes = std::ldexp(1.0, int(caps.m_nBits));
    const double span = caps.m_dMaxVolts - caps.m_dMinVolts;
    // The presence of the key decides, not its value: an entry holding 0 still means two's
    // complement.
    return caps.m_Caps.count(kCapTwosComplement) != 0
               ? double(code) * span / codes + (caps.m_dMaxVolts + caps.m_dMinVolts) / 2.0
               : caps.m_dMinVolts + double(code) * span / codes;
}

std::vector<double> CSimBoardLib::QueuedOutputVolts(unsigned slot) const
{
    const cSubsys& da = m_Subs[1];
    const bool twos = m_Spec.m_DA.m_Caps.count(kCapTwosComplement) != 0;
    const std::size_t n = std::max<std::size_t>(da.m_List.size(), 1);
    std::vector<double> volts;
    std::size_t at = 0;
    for (const cDTBuffer* b : da.m_Ready)
        for (unsigned i = 0; i < b->m_nValid; ++i, ++at) {
            // The position runs on across buffers, so the interleaving need not start afresh in
            // each one. With two channels listed, slot 1 takes positions 1, 3, 5 and so on.
            if (at % n != slot) continue;
            std::int32_t code = 0;
            if (b->m_nBytes == 2) {
                std::uint16_t v = 0;
                std::memcpy(&v, b->m_Data.data() + std::size_t(i) * 2, 2);
                // The step through int16 restores the sign: 0xC000 becomes -16384, not 49152.
                code = twos ? std::int32_t(std::int16_t(v)) : std::int32_t(v);
            } else {
                std::memcpy(&code, b->m_Data.data() + std::size_t(i) * 4, 4);
            }
            volts.push_back(DACodeToVolts(code));
        }
    return volts;
}

std::vector<std::pair<std::size_t, double>> CSimBoardLib::PulseOnsets(const std::vector<double>& volts)
{
    // The pulses: runs away from 0 V.
    std::vector<std::pair<std::size_t, double>> onsets;
    bool on = false;
    for (std::size_t i = 0; i < volts.size(); ++i) {
        // Within 0.05 V of 0 counts as rest. Two pulses with no such sample between them count as
        // one, with the volts of the first sample.
        const bool now = std::fabs(volts[i]) > 0.05;
        if (now && !on) onsets.emplace_back(i, volts[i]);
        on = now;
    }
    return onsets;
}

// Call with the lock held and the stimulus still queued. Onsets at samples 20 and 320 of a 20 kHz
// D/A are 15 ms apart; with the default nerve Recovery is 1 - exp(-14 / 4) = 0.97, so a 3 V trial
// pulse gives 2.9, above 2.0, and evokes a spike.
void CSimBoardLib::ReadStimulusLocked()
{
    const cSubsys& ad = m_Subs[0];
    const cSubsys& da = m_Subs[1];
    const std::vector<std::pair<std::size_t, double>> onsets = PulseOnsets(QueuedOutputVolts(0));
    cSimStimulusSeen seen;
    seen.m_nPulses = int(onsets.size());
    m_nSpikeFrame = -1;
    ++m_nSweepNo;
    if (onsets.size() >= 2 && da.m_dActualHz > 0.0) {
        seen.m_dIntervalMs = double(onsets[1].first - onsets[0].first) * 1000.0 / da.m_dActualHz;
        seen.m_dTrialVolts = onsets[1].second;
        seen.m_bSpike = seen.m_dTrialVolts * m_Refr.Recovery(seen.m_dIntervalMs) > m_Refr.m_dThresholdVolts;
        if (seen.m_bSpike) {
            // The onset is counted in D/A samples and the answer in A/D frames, so it goes through
            // seconds: 320 / 20000 + 0.002 = 0.018 s, frame 360 of a 20 kHz A/D.
            const double secs = double(onsets[1].first) / da.m_dActualHz + m_Refr.m_dLatencyMs / 1000.0;
            m_nSpikeFrame = std::int64_t(std::llround(secs * FrameRate(ad)));
        }
    }
    // A stimulus with fewer than two pulses is recorded too, with interval and volts 0 and no
    // spike.
    m_Seen.push_back(seen);
}

// The code depends on the sweep number, frame and channel alone, so asking twice for a frame of
// one sweep gives the same noise.
std::int32_t CSimBoardLib::RefractoryCode(int channel, std::uint64_t frame) const
{
    const cSimSubsysCaps& caps = m_Spec.m_AD;
    const bool twos = caps.m_Caps.count(kCapTwosComplement) != 0;
    const std::int32_t zero = twos ? 0 : std::int32_t(1) << (caps.m_nBits - 1);
    // Noise from a mix of sweep, frame and channel (splitmix64).
    std::uint64_t x = m_nSweepNo * 0x9E3779B97F4A7C15ull + frame * 0xBF58476D1CE4E5B9ull + std::uint64_t(channel);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // 20 noise codes give 41 values, -20 to 20. With 0 the span is 1 and no noise is added.
    const std::int32_t span = 2 * m_Refr.m_nNoiseCodes + 1;
    std::int32_t code = zero + (span > 1 ? std::int32_t(x % std::uint64_t(span)) - m_Refr.m_nNoiseCodes : 0);
    if (unsigned(channel) == m_Refr.m_nChannel && m_nSpikeFrame >= 0 && std::int64_t(frame) >= m_nSpikeFrame)
        code += m_Refr.m_nStepCodes;
    return code;
}
