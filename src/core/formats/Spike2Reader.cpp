#include "formats/Spike2Reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/Gcd.h"
#include "platform/Host.h"

namespace {

constexpr char kNoComment[] = "No comment";

}  // namespace

// The least common multiple of the traces' divides, or 0 when it exceeds limit.
static std::int64_t DivideLcm(const std::vector<CSpike2Reader::cTrace>& traces, std::int64_t limit)
{
    std::int64_t l = 1;
    for (const CSpike2Reader::cTrace& tr : traces) {
        const std::int64_t d = tr.m_Divide;
        std::int64_t a = l, b = d;
        while (b != 0) {
            const std::int64_t r = a % b;
            a = b;
            b = r;
        }
        const std::int64_t q = l / a;
        if (q > limit / d)
            return 0;
        l = q * d;
        if (l > limit)
            return 0;
    }
    return l;
}

void CSpike2Reader::ReadFileInfo()
{
    m_Source.GetTimeDate(m_TimeDate.data());
    m_FileComment.clear();
    for (int line = 0; line < 5; ++line)
        m_FileComment += skm::Latin1ToUtf8(m_Source.GetFileComment(line));
    m_UsPerTime = m_Source.GetUsPerTime();
    m_TimePerAdc = m_Source.GetTimePerAdc();
    m_TimeBase = m_Source.GetTimeBase();
}

void CSpike2Reader::ScanChannels()
{
    m_Traces.clear();
    const int chans = m_Source.MaxChannels();
    for (int c = 0; c < chans; ++c) {
        const int kind = m_Source.ChanKind(c);
        if (kind == kSonAdc || kind == kSonAdcMark) {
            if (int(m_Traces.size()) == kMaxTraces) {
                Host().MessageBox("There are more than 128 data channels in this file. Skelmora can only handle 128",
                                  MB_ICONWARNING);
                continue;
            }
            cTrace tr;
            tr.m_Chan = c;
            tr.m_WaveMark = kind == kSonAdcMark;
            m_Traces.push_back(tr);
        } else if (kind == kSonRealWave) {
            Host().MessageBox("Skelmora has detected a RealWave channel type. At the moment this is not suppported. "
                              "Please contact the author to discuss possibilities.",
                              MB_ICONWARNING);
        }
    }
}

void CSpike2Reader::ReadChannelSettings()
{
    for (cTrace& tr : m_Traces) {
        float rate = 0.0f, low = 0.0f, high = 0.0f;
        m_Source.GetIdealLimits(tr.m_Chan, rate, low, high);
        tr.m_DisplayMax = high;
        tr.m_DisplayMin = low;
        std::string units;
        m_Source.GetAdcInfo(tr.m_Chan, tr.m_Scale, tr.m_Offset, units);
        tr.m_Units = skm::Latin1ToUtf8(units);
        tr.m_Label = skm::Latin1ToUtf8(m_Source.GetChanTitle(tr.m_Chan));
        const std::string comment = m_Source.GetChanComment(tr.m_Chan);
        if (comment != kNoComment) {
            if (!tr.m_Label.empty())
                tr.m_Label += ' ';
            tr.m_Label += skm::Latin1ToUtf8(comment);
        }
    }
    m_FileEnd = m_Source.MaxTime();
}

void CSpike2Reader::ReadChannelDivides()
{
    for (cTrace& tr : m_Traces)
        tr.m_Divide = std::max<std::int32_t>(1, m_Source.ChanDivide(tr.m_Chan));
    m_DividesDiffer = false;
    m_SmallestDivideTrace = m_LargestDivideTrace = 0;
    for (int t = 1; t < GetNumTraces(); ++t) {
        const int d = m_Traces[std::size_t(t)].m_Divide;
        if (d == m_Traces[0].m_Divide)
            continue;
        m_DividesDiffer = true;
        if (d < m_Traces[std::size_t(m_SmallestDivideTrace)].m_Divide)
            m_SmallestDivideTrace = t;
        if (d > m_Traces[std::size_t(m_LargestDivideTrace)].m_Divide)
            m_LargestDivideTrace = t;
    }
}

int CSpike2Reader::ComputeBaseDivide()
{
    std::vector<int> divides;
    for (const cTrace& tr : m_Traces)
        divides.push_back(tr.m_Divide);
    m_BaseDivide = divides.empty() ? 1 : std::max(1, numerics::ArrayGcd(divides.data(), int(divides.size())));
    m_SampleInterval = ComputeSampleInterval();
    return m_BaseDivide;
}

double CSpike2Reader::ComputeSampleInterval() const
{
    const double ticks = double(m_UsPerTime) * double(m_BaseDivide);
    if (std::fabs(m_TimeBase - 0.000001) < 1e-9)
        return ticks / 1000.0;
    return ticks * m_TimeBase * 1000.0;
}

bool CSpike2Reader::KeepTraces(const std::vector<bool>& keep)
{
    std::vector<cTrace> kept;
    for (std::size_t t = 0; t < m_Traces.size(); ++t)
        if (t < keep.size() && keep[t])
            kept.push_back(m_Traces[t]);
    const bool dropped = kept.size() != m_Traces.size();
    m_Traces = std::move(kept);
    return dropped;
}

void CSpike2Reader::FindChannelOffsets()
{
    std::int16_t sample = 0;
    for (cTrace& tr : m_Traces) {
        std::int32_t first = 0;
        // A channel without samples keeps the first tick 0.
        if (m_Source.GetAdcData(tr.m_Chan, &sample, 1, 0, m_FileEnd, &first) <= 0)
            first = 0;
        tr.m_FirstTick = first;
    }
    if (m_Traces.empty()) {
        m_BaseOffset = 0;
        return;
    }
    const std::int64_t first0 = m_Traces[0].m_FirstTick;
    for (cTrace& tr : m_Traces) {
        const std::int64_t diff = std::int64_t(tr.m_FirstTick) - first0;
        std::int64_t phase = diff % tr.m_Divide;
        if (diff < 0)
            phase += tr.m_Divide;
        tr.m_PhaseOffset = std::int32_t(phase);
    }
    m_BaseOffset = std::int32_t(first0 % m_Traces[0].m_Divide);
}

bool CSpike2Reader::CheckRateSpread() const
{
    if (m_Traces.empty())
        return true;
    const std::int64_t smallest = m_Traces[std::size_t(m_SmallestDivideTrace)].m_Divide;
    return DivideLcm(m_Traces, std::int64_t(kMaxRateSpread) * smallest) != 0;
}

int CSpike2Reader::GetSamplesPerChannel() const
{
    if (m_Traces.empty())
        return 0;
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    std::int64_t latest = 0;
    for (int t = 0; t < GetNumTraces(); ++t) {
        const std::int64_t end = std::int64_t(m_Source.ChanMaxTime(m_Traces[std::size_t(t)].m_Chan)) - GetOrigin(t);
        earliest = std::min(earliest, end);
        latest = std::max(latest, end);
    }
    // A channel whose last sample lies at tick end (from its grid's origin) holds end / g + 1 base
    // samples; channels ending within one largest divide of each other are cut to the earliest.
    const std::int64_t largest = m_Traces[std::size_t(m_LargestDivideTrace)].m_Divide;
    const std::int64_t end = earliest + largest < latest ? latest : earliest;
    if (end < 0)
        return 0;
    return int(std::min<std::int64_t>(end / m_BaseDivide + 1, std::numeric_limits<int>::max()));
}

bool CSpike2Reader::ScanWaveGaps(int t, int numSamples)
{
    cTrace& tr = m_Traces[std::size_t(t)];
    std::vector<int>& segs = tr.m_Segments;
    segs.clear();
    const std::int64_t g = m_BaseDivide;
    const std::int64_t d = tr.m_Divide;
    const std::int64_t m = d / g;
    const std::int64_t origin = GetOrigin(t);
    const std::int64_t endTick = std::min<std::int64_t>((std::int64_t(numSamples) - 1) * g + origin,
                                                        std::numeric_limits<std::int32_t>::max());
    std::int64_t s = origin;
    std::int64_t run = 0;   // the current data run: base samples (full speed) or own samples (slower)
    std::int64_t used = 0;
    bool gaps = false;
    auto span = [m](std::int64_t own) { return own > 0 ? (own - 1) * m + 1 : 0; };
    while (numSamples > 0 && s <= endTick) {
        std::int32_t first = 0;
        const int n = ReadSamples(tr.m_Chan, s, endTick, first);
        if (n <= 0)
            break;
        std::int64_t gap = (std::int64_t(first) - s) / g;
        if (m == 1) {
            if (gap >= 1) {
                segs.push_back(int(run));
                segs.push_back(int(gap));
                run = n;
                gaps = true;
            } else {
                run += n;
            }
            used += gap + n;
        } else {
            // After a pause the m - 1 positions that follow the last sample before it are gap too.
            if (gap > 0 && s != origin)
                gap += m - 1;
            if (gap >= 1) {
                const std::int64_t b = span(run);
                segs.push_back(int(b));
                segs.push_back(int(gap));
                used += gap + b;
                run = n;
                gaps = true;
            } else {
                run += n;
            }
        }
        s = std::int64_t(first) + std::int64_t(n) * d;
    }
    if (run > 0) {
        const std::int64_t b = m == 1 ? run : span(run);
        segs.push_back(int(b));
        if (m > 1)
            used += b;
    }
    if (numSamples - used > 0) {
        if (segs.empty())
            segs.push_back(0);
        segs.push_back(int(numSamples - used));
        gaps = true;
    }
    if (segs.empty())
        segs.push_back(0);
    return gaps;
}

bool CSpike2Reader::ScanAllWaveGaps(int numSamples)
{
    m_HasGaps = false;
    m_NumSamples = std::max(0, numSamples);
    for (int t = 0; t < GetNumTraces(); ++t)
        if (ScanWaveGaps(t, numSamples))
            m_HasGaps = true;
    return m_HasGaps;
}

void CSpike2Reader::LayOutAllTraces()
{
    ReadFileInfo();
    ScanChannels();
    ReadChannelSettings();
    ReadChannelDivides();
    ComputeBaseDivide();
    FindChannelOffsets();
    if (GetNumTraces() > 0)
        ScanAllWaveGaps(GetSamplesPerChannel());
    else
        MakeDummyTrace();
}

void CSpike2Reader::MakeDummyTrace()
{
    cTrace tr;
    tr.m_Chan = -1;
    tr.m_DisplayMax = 1.0;
    tr.m_DisplayMin = -1.0;
    const std::int64_t length = std::clamp<std::int64_t>(std::int64_t(m_FileEnd) + 1, 0, std::numeric_limits<int>::max());
    tr.m_Segments = {0, int(length)};
    m_NumSamples = int(length);
    m_Traces.assign(1, tr);
    m_BaseDivide = 1;
    m_SampleInterval = ComputeSampleInterval();
    Host().MessageBox("There are no waveform data channels in this file. Creating a read-only 0-filled dummy.");
    m_Dummy = true;
    m_HasGaps = true;
}

float CSpike2Reader::GetTraceSampleInterval(int t) const
{
    const double ticks = double(m_UsPerTime) * double(m_Traces[std::size_t(t)].m_Divide);
    return float(ticks * m_TimeBase * 1000.0);
}

std::string CSpike2Reader::FormatRecordingTime() const
{
    const int year = m_TimeDate[6] | (m_TimeDate[7] << 8);
    return StrFormat("%d:%d:%d on %d-%d-%d", m_TimeDate[3], m_TimeDate[2], m_TimeDate[1], m_TimeDate[4],
                     m_TimeDate[5], year);
}

int CSpike2Reader::GetBlockStart(int position) const
{
    if (m_Traces.empty() || position < 0)
        return position;
    const std::int64_t l = DivideLcm(m_Traces, std::int64_t(kBlockSize) * m_BaseDivide);
    const std::int64_t r = l / m_BaseDivide;
    if (l == 0 || r < 1 || r > kBlockSize)
        return position;   // no block on common grid points would hold the position
    return int(position - position % r);
}
