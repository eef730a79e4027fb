/*
 * Averages windowed segments of event samples into a power spectrum and finds its strongest band.
 * EventData fetches one event, AddEventSegments cuts it into a CPowerSpectrumSum, and Finish turns
 * that sum into powers, logs and frequencies. AnalyseEventSpectrum shares one sum among the chosen
 * events, while ScanEventCarriers uses a fresh sum for each event and writes to the document. Both
 * move the document's read position.
 */
#include "frequency/EventSpectrumAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventChans.h"
#include "doc/EventSK.h"
#include "frequency/PowerAccumulator.h"
#include "platform/Archive.h"
#include "platform/Host.h"

void CEventSpectrumSettings::Serialize(CArchive& ar)
{
    CBatchBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The leading 1 is read and discarded on loading. The fields have no tags, so the order
        // here and in the reads below must stay the same.
        ar << std::int32_t(1) << std::int32_t(m_nChan) << std::int32_t(m_nTrace) << std::uint32_t(m_nFreqBins)
           << std::int32_t(m_nWindowType) << std::int32_t(m_bPadFragments) << std::int32_t(m_bCarrierOnly)
           << std::int32_t(m_nOverlap) << std::int32_t(m_bStoreCarrier) << std::int32_t(m_nCount)
           << std::int32_t(m_nStartId);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_nChan = ar.GetInRange<std::int32_t>("the event channel", 0, CEventChanSet::kNumEventChans - 1, 1);
    m_nTrace = ar.GetInRange<std::int32_t>("the trace", 0, kMaxTraces - 1, 1);
    const unsigned bins = ar.Get<std::uint32_t>();
    // A power of two 8 .. 65536; anything else is rounded down into that range.
    unsigned b = 8;
    while (b < 65536 && b * 2 <= bins) b *= 2;
    m_nFreqBins = b;
    m_nWindowType = ar.GetInRange<std::int32_t>("the window type", 0, 7);
    m_bPadFragments = ar.Get<std::int32_t>();
    m_bCarrierOnly = ar.Get<std::int32_t>();
    m_nOverlap = ar.GetInRange<std::int32_t>("the overlap", 0, 3);   // the step is the segment >> overlap
    m_bStoreCarrier = ar.Get<std::int32_t>();
    m_nCount = ar.Get<std::int32_t>();   // any: 0 or less for all the events from the first
    m_nStartId = ar.GetInRange<std::int32_t>("the first event's number", 1, INT32_MAX);
}

std::pair<double, double> SEventSpectrum::GetCarrier() const
{
    if (power.empty()) return {-1.0, -1.0};
    // Ties go to the lowest band, and band 0 takes part. A spectrum of zeros therefore yields band
    // 0, not (-1, -1), so callers must check the segment count themselves.
    const auto it = std::max_element(power.begin(), power.end());
    const std::size_t k = std::size_t(it - power.begin());
    return {k < frequencies.size() ? frequencies[k] : 0.0, *it};
}

std::string SEventSpectrum::GetTableText() const
{
    std::string text = "Freq\tPower\tLog Power\r\n";
    for (std::size_t k = 0; k < power.size() && k < frequencies.size() && k < logPower.size(); ++k)
        text += StrFormat("%.3lf\t%e\t%lf\r\n", frequencies[k], power[k], logPower[k]);
    return text;
}

std::vector<double> EventSpectrumFrequencies(unsigned nFreqBins, double sampleInterval)
{
    std::vector<double> f(std::size_t(nFreqBins) + 1);
    // The interval is in ms, so 1000 / interval is the rate in Hz and the last band lies at half
    // of it. With 64 bins at 0.1 ms the bands are 78.125 Hz apart and end at 5000 Hz.
    for (std::size_t k = 0; k < f.size(); ++k) f[k] = double(k) * (1000.0 / sampleInterval) * 0.5 / nFreqBins;
    return f;
}

void AddEventSegments(CPowerSpectrumSum& sum, const std::vector<float>& data, int windowType, int overlap, bool pad)
{
    const int l = sum.GetSegmentLength();
    // At least 1, or the loop below would never advance.
    const int s = std::max(l >> overlap, 1);
    const CFFTWindow window(l, windowType);
    const int n = int(data.size());
    int pos = 0;
    // With l = 128, overlap 1 and 300 samples, segments start at 0, 64 and 128. The tail then
    // starts at 192 and has 108 samples, of which the first 64 were already in the last segment.
    // An event shorter than l adds nothing unless pad is set.
    while (n - pos >= l) {
        sum.Add(std::span<const float>(data.data() + pos, std::size_t(l)), window);
        pos += s;
    }
    const int r = n - pos;
    if (!pad || r <= 0) return;
    // The tail is tapered at its own length; a single sample has no taper to speak of and is kept.
    std::vector<double> segment(std::size_t(l), 0.0);
    if (r == 1) {
        segment[0] = data[std::size_t(pos)];
    } else {
        const CFFTWindow tail(r, windowType);
        for (int i = 0; i < r; ++i) segment[std::size_t(i)] = tail.Value(i, r) * double(data[std::size_t(pos + i)]);
    }
    // The tail already carries its taper, so a rectangular window keeps it from being tapered
    // twice.
    sum.Add(std::span<const double>(segment), CFFTWindow(l, CFFTWindow::kRectangle));
}

namespace {

std::vector<float> EventData(CDataDoc& doc, int chan, int e, int trace)
{
    const int start = doc.GetEventStart(chan, e);
    // The end sample is excluded, and an end before the start gives no samples.
    const int n = std::max(0, doc.GetEventEnd(chan, e) - start);
    std::vector<float> data(static_cast<std::size_t>(n));
    doc.SetReadPosition(start);
    doc.GetNextSamples(trace, n, data.data());
    // Gaps and the stretch past the end count as 0.
    for (float& v : data)
        if (!std::isfinite(v)) v = 0.0f;
    return data;
}

SEventSpectrum Finish(const CPowerSpectrumSum& sum, unsigned nFreqBins, double sampleInterval)
{
    SEventSpectrum r;
    r.segments = sum.GetCount();
    r.power = sum.Finish();
    r.frequencies = EventSpectrumFrequencies(nFreqBins, sampleInterval);
    r.logPower.assign(r.power.size(), 0.0);
    // Without a segment the powers are zeros, whose logarithm would be minus infinity; logPower
    // then stays at 0.
    if (r.segments > 0)
        for (std::size_t k = 0; k < r.power.size(); ++k) r.logPower[k] = std::log10(r.power[k]);
    return r;
}

bool ValidChannel(const CDataDoc& doc, const CEventSpectrumSettings& s)
{
    // The trace is checked against this document because loading only limits it to kMaxTraces. The
    // scan also relies on this check before it touches events.
    return s.m_nChan >= 0 && s.m_nChan < CEventChanSet::kNumEventChans && s.m_nTrace >= 0 &&
           s.m_nTrace < doc.GetNumTraces();
}

}   // namespace

SEventSpectrum AnalyseEventSpectrum(CDataDoc& doc, const CEventSpectrumSettings& s)
{
    CPowerSpectrumSum sum(int(s.m_nFreqBins));
    if (ValidChannel(doc, s)) {
        // In 64 bits: a first number and a count near the largest int add up beyond it.
        const std::int64_t e0 = std::max<std::int64_t>(std::int64_t(s.m_nStartId) - 1, 0);
        std::int64_t e1 = doc.GetNumEvents(s.m_nChan);
        if (s.m_nCount > 0) e1 = std::min(e0 + s.m_nCount, e1);
        // Start number 3 with a count of 2 covers indices 2 and 3. Taking the smaller of e0 and e1
        // keeps the cast within int when the first number lies past the last event; the loop is
        // then empty.
        for (int e = int(std::min(e0, e1)); e < e1; ++e)
            AddEventSegments(sum, EventData(doc, s.m_nChan, e, s.m_nTrace), s.m_nWindowType, s.m_nOverlap,
                             s.m_bPadFragments != 0);
    }
    return Finish(sum, s.m_nFreqBins, doc.GetSampleInterval());
}

SEventSpectrum ScanEventCarriers(CDataDoc& doc, const CEventSpectrumSettings& s)
{
    // An empty spectrum of the right size is ready for an invalid channel, which returns before
    // the document is changed, and for a channel where no event fills a segment.
    SEventSpectrum last = Finish(CPowerSpectrumSum(int(s.m_nFreqBins)), s.m_nFreqBins, doc.GetSampleInterval());
    if (!ValidChannel(doc, s)) return last;
    const int n = doc.GetNumEvents(s.m_nChan);
    // Covers the whole channel; m_nStartId and m_nCount play no part here.
    for (int e = 0; e < n; ++e) {
        CPowerSpectrumSum sum(int(s.m_nFreqBins));
        AddEventSegments(sum, EventData(doc, s.m_nChan, e, s.m_nTrace), s.m_nWindowType, s.m_nOverlap,
                         s.m_bPadFragments != 0);
        // Needed because GetCarrier would report 0 Hz for the all-zero spectrum; -1 marks the
        // event as having no carrier. last keeps the spectrum of an earlier event.
        if (sum.GetCount() == 0) {
            doc.GetEvent(s.m_nChan, e)->SetValue(-1.0f);
            continue;
        }
        last = Finish(sum, s.m_nFreqBins, doc.GetSampleInterval());
        doc.GetEvent(s.m_nChan, e)->SetValue(float(last.GetCarrier().first));
    }
    doc.GetEventChan(s.m_nChan)->SetType(15);
    doc.SetModifiedFlag();
    doc.AppendHistory(MakeLogStartText() + StrFormat("Event carrier frequencies stored in event values: channel %d, "
                                                     "trace %d, %u bins, window %d, overlap %d\r\n\r\n",
                                                     s.m_nChan + 1, s.m_nTrace + 1, s.m_nFreqBins, s.m_nWindowType,
                                                     s.m_nOverlap));
    return last;
}
