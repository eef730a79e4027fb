/*
 * Opens a 64-bit Spike2 file as a document whose traces share one sample grid. OnOpenDocument
 * drives it: a source is obtained, ReadLayout picks the traces and works out base divide, origins
 * and gap runs, and only then are event channels read, because they turn ticks into samples with
 * the base divide. Header and template follow, and the sample cache starts after them. The steps
 * hand their results on through m_Traces, m_BaseDivide and m_BaseOffset, so their order matters. A
 * failure once the source has been asked for goes through FailSpike64Open, which drops what was
 * gathered.
 */
#include "formats/Spike64Doc.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "app/Globals.h"
#include "formats/ReaderQuestions.h"
#include "formats/Spike2Doc.h"
#include "platform/Host.h"

namespace {

// Run lengths and sample counts are kept as int, so 64-bit values are compared with or capped to
// this before they are narrowed.
constexpr std::int64_t kS64MaxSample = 2147483647;

// Least common multiple of the divides, or 0 when it passes limit.
std::int64_t S64DivideLcm(const std::vector<CSpike64Doc::cTrace>& traces, std::int64_t limit)
{
    std::int64_t l = 1;
    for (const CSpike64Doc::cTrace& tr : traces) {
        const std::int64_t q = l / std::gcd(l, tr.m_Divide);
        // Tested by division before the multiplication, so l never passes limit and cannot
        // overflow. Divides 4 and 6: l is 4, q becomes 4 / 2 = 2, and l ends as 12.
        if (q > limit / tr.m_Divide) return 0;
        l = q * tr.m_Divide;
    }
    return l;
}

} // namespace

CSpike64Doc::~CSpike64Doc() = default;

// The -1 leads OnOpenDocument to its "Is this really a 64-bit Spike2 file?" message. An override
// must both fill source and return a positive handle, as a positive handle with an empty source is
// refused too.
int CSpike64Doc::OpenSource(const std::string& path, std::unique_ptr<ISon64Source>& source)
{
    (void)path;
    source.reset();
    return -1;
}

void CSpike64Doc::ShowTooLong()
{
    Host().MessageBox("Skelmora can only handle Spike2 'smrx' files which are shorter than 2147483647 clock ticks in "
                      "length.",
                      MB_ICONERROR);
}

// Wavemark and event reading may already have filled event channels and markers when a later step
// fails, so these are emptied along with the traces before the base class ends the open.
bool CSpike64Doc::FailSpike64Open()
{
    m_Source.reset();
    m_Traces.clear();
    ResetAllEventChans();
    DeleteAllMarkers();
    SetMarkersLocked(false);
    SetNoData(false);
    SetHasGaps(0);
    return FailOpen();
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool CSpike64Doc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    const int handle = OpenSource(path, m_Source);
    if (handle == 0) {
        Host().MessageBox("You can only have 8 64-bit Spike2 files open at a time (CED limit).", MB_ICONERROR);
        return FailSpike64Open();
    }
    if (handle < 0 || !m_Source) {
        Host().MessageBox("Error opening file. Is this really a 64-bit Spike2 file?", MB_ICONERROR);
        return FailSpike64Open();
    }
    // The last tick of the file. Most reads pass m_FileEnd + 1 as their upper bound so that an
    // item on this very tick is included.
    m_FileEnd = m_Source->MaxTime();
    if (m_FileEnd < 0) {
        Host().MessageBox("This file is empty.", MB_ICONERROR);
        return FailSpike64Open();
    }
    m_Source->TimeDate(m_TimeDate.data());
    std::string comment;
    for (int c = 1; c <= 5; ++c) comment += skm::Latin1ToUtf8(m_Source->GetFileComment(c)) + "\r\n";
    SetFileComment(comment);
    m_TimeBase = m_Source->GetTimeBase();
    // Written as a negated comparison so that NaN is refused as well as zero and negative values;
    // isfinite then catches infinity. Every interval in the document is a multiple of this number.
    if (!(m_TimeBase > 0.0) || !std::isfinite(m_TimeBase)) {
        Host().MessageBox("Error opening file. Is this really a 64-bit Spike2 file?", MB_ICONERROR);
        return FailSpike64Open();
    }
    // Must come before the event channels: it sets m_BaseDivide, and its wavemark traces claim
    // free event channels first.
    if (!ReadLayout()) return FailSpike64Open();
    if (!ReadEventChannels()) return FailSpike64Open();
    if (!RunDetailsUnlessQuiet()) return FailSpike64Open();
    ShowUnsupportedChannels();
    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    if (!m_Dummy) StartCache();   // after the header's gains, which the cached samples are divided by
    SetModifiedFlag(false);
    return EndOpen();
}

// Each step needs the one before: the choice of traces fixes the divides, the offsets are taken
// modulo the divides, and the common length is measured from the offsets. The gap scan needs all
// three.
bool CSpike64Doc::ReadLayout()
{
    ScanChannels();
    if (!ChooseTraces()) return false;
    FindChannelOffsets();
    if (!CheckRateSpread()) {
        Host().MessageBox("Skelmora seems to have detected a huge difference in channel sample rates, which it cannot "
                          "handle. Reduce this difference and/or contact the author for advice.");
        return false;
    }
    const std::int64_t n = GetSamplesPerChannel();
    // Checked while n is still 64-bit; the int(n) casts below rely on it.
    if (n >= kS64MaxSample) {
        ShowTooLong();
        return false;
    }
    m_HasGaps = false;
    for (int t = 0; t < int(m_Traces.size()); ++t) {
        if (m_Traces[std::size_t(t)].m_WaveMark) {
            if (!ReadWavemarkTrace(t, n)) return false;
            // A wavemark trace has data only where marks lie, so it counts as having gaps even if
            // the marks happen to cover everything.
            m_HasGaps = true;
        } else if (ScanWaveGaps(t, n)) {
            m_HasGaps = true;
        }
    }
    // Reached when the file has no waveform channels, and also when the user kept none of them in
    // ChooseTraces.
    if (m_Traces.empty()) {
        MakeDummyTrace();
        return true;
    }
    SetNumTraces(int(m_Traces.size()));
    // Ticks per grid step times seconds per tick, in milliseconds: a base divide of 50 at 1
    // microsecond per tick gives 0.05 ms.
    SetSampleInterval(double(m_BaseDivide) * m_TimeBase * 1000.0);
    for (int t = 0; t < int(m_Traces.size()); ++t) SetTraceSegments(t, FitRuns(m_Traces[std::size_t(t)].m_Segments, int(n)));
    SetHasGaps(m_HasGaps ? 1 : 0);
    SetNoData(false);
    ShowGapsNoticeUnlessQuiet();
    return true;
}

// Records just the channel number and kind; scale, divide and offsets are filled in by later
// steps. Channels beyond kMaxTraces are skipped while the scan goes on.
void CSpike64Doc::ScanChannels()
{
    m_Traces.clear();
    const int chans = m_Source->MaxChans();
    for (int c = 1; c <= chans; ++c) {
        const int kind = m_Source->ChanType(c);
        if (kind == kS64Adc || kind == kS64AdcMark) {
            if (int(m_Traces.size()) == kMaxTraces) {
                Host().MessageBox("There are more than 128 data channels in this file. Skelmora can only handle 128",
                                  MB_ICONWARNING);
                continue;
            }
            cTrace tr;
            tr.m_Chan = c;
            tr.m_WaveMark = kind == kS64AdcMark;
            m_Traces.push_back(tr);
        } else if (kind == kS64RealWave) {
            Host().MessageBox("Skelmora has detected a RealWave channel type. At the moment this is not suppported. "
                              "Please contact the author to discuss possibilities.",
                              MB_ICONWARNING);
        }
    }
}

// Runs again on each pass of ChooseTraces, because dropping a trace shifts the indexes of those
// after it and the document's labels and limits are stored by index.
void CSpike64Doc::ReadChannelSettings()
{
    for (int t = 0; t < int(m_Traces.size()); ++t) {
        cTrace& tr = m_Traces[std::size_t(t)];
        SetTraceMax(t, 1000.0);
        SetTraceMin(t, -1000.0);
        tr.m_Scale = m_Source->GetChanScale(tr.m_Chan);
        tr.m_Offset = m_Source->GetChanOffset(tr.m_Chan);
        std::string label = skm::Latin1ToUtf8(m_Source->GetChanTitle(tr.m_Chan));
        const std::string comment = m_Source->GetChanComment(tr.m_Chan);
        // The text "No comment" is treated as if the comment were absent. Title "ECG" with comment
        // "lead II" gives "ECG lead II"; an empty comment leaves the title as it is.
        if (comment != "No comment") {
            if (!comment.empty()) label += ' ';
            label += skm::Latin1ToUtf8(comment);
        }
        SetTraceInfo(t, label);
        SetTraceFlag(t, 1);
        SetTraceNumber(t, t);
    }
}

void CSpike64Doc::ReadChannelDivides()
{
    // A divide below 1 cannot place samples; such a channel is read as one sample per tick.
    for (cTrace& tr : m_Traces) tr.m_Divide = std::max<std::int64_t>(1, m_Source->ChanDivide(tr.m_Chan));
    m_DividesDiffer = false;
    m_SmallestDivideTrace = m_LargestDivideTrace = 0;
    for (int t = 1; t < int(m_Traces.size()); ++t) {
        const std::int64_t d = m_Traces[std::size_t(t)].m_Divide;
        // Comparing with trace 0 is enough: if any two divides differ, at least one differs from
        // trace 0's. Trace 0 starts as both smallest and largest, so equal divides need no further
        // look.
        if (d == m_Traces[0].m_Divide) continue;
        m_DividesDiffer = true;
        if (d < m_Traces[std::size_t(m_SmallestDivideTrace)].m_Divide) m_SmallestDivideTrace = t;
        if (d > m_Traces[std::size_t(m_LargestDivideTrace)].m_Divide) m_LargestDivideTrace = t;
    }
    m_BaseDivide = 1;
    if (!m_Traces.empty()) {
        m_BaseDivide = m_Traces[0].m_Divide;
        // The base can be finer than every trace: divides 20 and 30 give 10, so the traces take a
        // sample every 2 and 3 grid steps and both are interpolated.
        for (const cTrace& tr : m_Traces) m_BaseDivide = std::gcd(m_BaseDivide, tr.m_Divide);
    }
}

// Repeats until the divides agree or the user keeps every trace that was offered. False means the
// question was cancelled, which ends the open.
bool CSpike64Doc::ChooseTraces()
{
    for (;;) {
        ReadChannelSettings();
        ReadChannelDivides();
        if (m_DividesDiffer)
            for (const cTrace& tr : m_Traces)
                if (tr.m_WaveMark && tr.m_Divide != m_BaseDivide)
                    Host().MessageBox("Skelmora cannot read CED Spike wavemark channels recorded at a reduced sample "
                                      "rate. Please contact the author if this is a problem.",
                                      MB_ICONWARNING);
        const double interval = double(m_BaseDivide) * m_TimeBase * 1000.0;
        SetSampleInterval(interval);
        if (!m_DividesDiffer) return true;

        CSONTraceTBInconsistencySettings rates;
        rates.m_BasalInterval = interval;
        rates.m_NumTraces = int(m_Traces.size());
        for (const cTrace& tr : m_Traces) {
            rates.m_Keep.push_back(1);
            rates.m_Divide.push_back(int(std::int32_t(std::uint32_t(std::uint64_t(tr.m_Divide)))));
            // How many grid steps one sample of the trace spans, for example 30 / 10 = 3.
            rates.m_Interpolation.push_back(int(std::min<std::int64_t>(tr.m_Divide / m_BaseDivide, 2147483647)));
        }
        // A refused answer is thrown away and the question starts again from these untouched
        // values.
        const CSONTraceTBInconsistencySettings offered = rates;
        for (;;) {
            if (!AskUser(rates)) return false;
            const std::string refusal = rates.CheckOnOK();
            if (refusal.empty()) break;
            Host().MessageBox(refusal);
            rates = offered;
        }
        std::vector<cTrace> kept;
        for (std::size_t t = 0; t < m_Traces.size(); ++t)
            if (t < rates.m_Keep.size() && rates.m_Keep[t] != 0) kept.push_back(m_Traces[t]);
        if (kept.size() == m_Traces.size()) return true;
        // Fewer traces may have a coarser base, so everything is worked out again. With divides
        // 10, 10 and 15 the base is 5; without the third it is 10, nothing differs, and no second
        // question is asked.
        m_Traces = std::move(kept);
    }
}

void CSpike64Doc::FindChannelOffsets()
{
    for (cTrace& tr : m_Traces) {
        std::int64_t first = 0;
        if (tr.m_WaveMark) {
            int rows = 0;
            tr.m_PreTrig = m_Source->GetExtMarkInfo(tr.m_Chan, &rows);
            tr.m_Points = std::clamp(rows, 0, 65536);
            // Rounded up to a multiple of 4, so 30 points become 32. Buffers passed to
            // Read1WaveMark are sized by this, not by m_Points.
            tr.m_PaddedPoints = (tr.m_Points + 3) / 4 * 4;
            std::vector<std::int16_t> buffer(std::size_t(std::max(tr.m_PaddedPoints, 4)));
            std::int64_t tick = 0;
            if (m_Source->Read1WaveMark(tr.m_Chan, &tick, buffer.data(), 0, m_FileEnd + 1) >= 1) first = tick;
        } else {
            std::int16_t sample = 0;
            // A channel without samples counts as starting at tick 0.
            if (m_Source->ReadWaveS(tr.m_Chan, &sample, 1, 0, m_FileEnd + 1, &first) <= 0) first = 0;
        }
        tr.m_FirstTick = std::max<std::int64_t>(0, first);
    }
    if (m_Traces.empty()) {
        m_BaseOffset = 0;
        return;
    }
    const std::int64_t first0 = m_Traces[0].m_FirstTick;
    for (cTrace& tr : m_Traces) {
        const std::int64_t diff = tr.m_FirstTick - first0;
        std::int64_t phase = diff % tr.m_Divide;
        // The remainder takes the sign of diff in C++, so a negative one is lifted into 0 to
        // m_Divide - 1. First ticks 103 and 98 with divides 10 and 20: diff is -5 and the phase
        // 15.
        if (diff < 0) phase += tr.m_Divide;
        tr.m_PhaseOffset = phase;
    }
    // GetOrigin adds this to the phase. Continuing that example, the base offset is 3 and the
    // origins are 3 and 18; 98 - 18 = 80 is a whole number of base steps of 10, as it must be for
    // samples to land on the grid.
    m_BaseOffset = first0 % m_Traces[0].m_Divide;
}

bool CSpike64Doc::CheckRateSpread() const
{
    if (m_Traces.empty()) return true;
    const std::int64_t smallest = m_Traces[std::size_t(m_SmallestDivideTrace)].m_Divide;
    // The limit is on the least common multiple. Divides 3 and 50000 allow 16384 x 3 = 49152,
    // which is passed, so the file is refused.
    return S64DivideLcm(m_Traces, std::int64_t(kMaxRateSpread) * smallest) != 0;
}

std::int64_t CSpike64Doc::GetSamplesPerChannel() const
{
    if (m_Traces.empty()) return 0;
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max(), latest = 0;
    for (int t = 0; t < int(m_Traces.size()); ++t) {
        const std::int64_t end = m_Source->ChanMaxTime(m_Traces[std::size_t(t)].m_Chan) - GetOrigin(t);
        earliest = std::min(earliest, end);
        latest = std::max(latest, end);
    }
    const std::int64_t largest = m_Traces[std::size_t(m_LargestDivideTrace)].m_Divide;
    // Ends within one largest divide of each other are cut to the earliest; otherwise the latest
    // counts and shorter traces end in a gap. With largest divide 20 and base 5, ends 1000 and 985
    // give 985 / 5 = 197 samples, but 1000 and 900 give 200.
    const std::int64_t end = earliest < latest - largest ? latest : earliest;
    return std::max<std::int64_t>(0, end) / m_BaseDivide;
}

// Each call overwrites m_Buffer, so callers must use the samples before reading again. They take
// the result as an unbroken stretch starting at tick first.
int CSpike64Doc::ReadWave(int chan, std::int64_t start, std::int64_t end, std::int64_t& first)
{
    m_Buffer.resize(kCacheBlockSize);
    const int n = m_Source->ReadWaveS(chan, m_Buffer.data(), kCacheBlockSize, start, end, &first);
    // A read never delivers more than asked, nor samples before the start.
    if (n <= 0 || first < start) return 0;
    return std::min(n, kCacheBlockSize);
}

// Builds m_Segments as alternating data and gap lengths, data first, in grid positions, and tells
// whether there is any gap. A gap at the very start is preceded by a data length of 0.
bool CSpike64Doc::ScanWaveGaps(int t, std::int64_t n)
{
    cTrace& tr = m_Traces[std::size_t(t)];
    CSegmentList& segs = tr.m_Segments;
    segs.clear();
    const std::int64_t g = m_BaseDivide, d = tr.m_Divide, m = d / g, origin = GetOrigin(t);
    // One tick past grid position n - 1. With n = 5, g = 10 and origin 3, the last position is
    // tick 43 and the limit 44.
    const std::int64_t limit = (n - 1) * g + origin + 1;
    std::int64_t s = origin, run = 0, used = 0;
    bool gaps = false;
    // Positions covered by a run of a slower trace, from its first to its last sample: 4 samples
    // with m = 3 cover 3 x 3 + 1 = 10.
    auto span = [m](std::int64_t own) { return own > 0 ? (own - 1) * m + 1 : 0; };
    while (n > 0 && s < limit) {
        std::int64_t first = 0;
        const int got = ReadWave(tr.m_Chan, s, limit, first);
        if (got <= 0) break;
        std::int64_t gap = (first - s) / g;
        // At full speed s is the tick expected next, so a gap of 0 just joins two reads. Reads of
        // 4 samples at position 0 and 4 at position 6 give 4, 2, 4.
        if (m == 1) {
            if (gap > 0) {
                segs.push_back(int(std::min(run, kS64MaxSample)));
                segs.push_back(int(std::min(gap, kS64MaxSample)));
                run = got;
                gaps = true;
            } else {
                run += got;
            }
            used += gap + got;
        } else {
            // Here s lies m positions after the last sample, and the m - 1 between belong to the
            // pause. With m = 3, a last sample at 9 and the next at 20, s is 12 and the gap 8 + 2
            // = 10.
            if (s != origin) gap += m - 1;
            if (gap > 0) {
                const std::int64_t b = span(run);
                segs.push_back(int(std::min(b, kS64MaxSample)));
                segs.push_back(int(std::min(gap, kS64MaxSample)));
                used += gap + b;
                run = got;
                gaps = true;
            } else {
                run += got;
            }
        }
        s = first + std::int64_t(got) * d;
    }
    if (run > 0) {
        const std::int64_t b = m == 1 ? run : span(run);
        segs.push_back(int(std::min(b, kS64MaxSample)));
        // The full-speed branch counted its samples as they were read; a slower run is counted
        // only when it is closed.
        if (m > 1) used += b;
    }
    if (n - used > 0) {
        // Nothing was read at all: an empty data run keeps the data-first order.
        if (segs.empty()) segs.push_back(0);
        segs.push_back(int(n - used));
        gaps = true;
    }
    return gaps;
}

void CSpike64Doc::MakeDummyTrace()
{
    // One trace at one tick per sample, all gap.
    m_BaseDivide = 1;
    const std::int64_t length = std::min<std::int64_t>(m_FileEnd + 1, kS64MaxSample);
    SetNumTraces(1);
    SetSampleInterval(m_TimeBase * 1000.0);
    // No data, then one gap over the whole length, which counts ticks 0 to m_FileEnd.
    SetTraceSegments(0, CSegmentList{0, int(length)});
    SetTraceFlag(0, 1);
    SetTraceNumber(0, 0);
    SetTraceMax(0, 1.0);
    SetTraceMin(0, -1.0);
    Host().MessageBox("There are no waveform data channels in this file. Creating a read-only 0-filled dummy.");
    // FillCacheBlock returns at once when this is set, and the details report zero traces.
    m_Dummy = true;
    SetNoData(true);
    SetHasGaps(1);
}

// Relies on flags set by ReadEventChannels, so it must run after it.
void CSpike64Doc::ShowUnsupportedChannels()
{
    if (!m_Unsupported || QuietUnsupportedChans) return;
    CSONUnsupportedChanSettings notice;
    notice.m_RealMarker = m_RealMarkers;
    notice.m_AdcMarker = false;
    AskUser(notice);
    QuietUnsupportedChans = notice.m_NoShowAgain ? 1 : 0;
}

std::string CSpike64Doc::FormatRecordingTime() const
{
    // The year is stored low byte first: 208 and 7 give 208 + 7 x 256 = 2000.
    const int year = m_TimeDate[6] | (m_TimeDate[7] << 8);
    return StrFormat("%d:%d:%d on %d-%d-%d", m_TimeDate[3], m_TimeDate[2], m_TimeDate[1], m_TimeDate[4], m_TimeDate[5],
                     year);
}

std::unique_ptr<cFileDetails> CSpike64Doc::MakeFileDetails()
{
    auto d = std::make_unique<cSONDetails>();
    FillFileDetails(*d);
    d->m_Duration = GetDuration();
    if (m_Dummy) {
        d->m_NumTraces = 0;
    } else {
        // Each trace's own recorded interval in milliseconds, not the finer grid interval it is
        // shown at.
        for (const cTrace& tr : m_Traces) d->m_TraceIntervals.push_back(float(double(tr.m_Divide) * m_TimeBase * 1000.0));
    }
    d->m_UsPerTime = int(m_TimeBase * 1000000.0);
    d->m_TimePerAdc = 0;
    d->m_RecordingTime = FormatRecordingTime();
    return d;
}
