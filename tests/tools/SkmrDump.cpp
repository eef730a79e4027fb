// skmr-dump: opens a data file through the document factory, quietly, and prints what the program
// reads from it as one JSON object on stdout: format, sample interval, episodes, every trace with its
// first samples and statistics (EDF traces also their signal at its own rate, under "signal"; Spike2
// traces their channel at its own rate, under "son"), the event channels that hold events, the
// markers, for WinDaq recordings the file's calibration and commented events (under "windaq"), and the
// problems the quiet open reported for a batch run's report (under "problems", for instance signals of
// an EDF file beyond the 128 traces a document holds). Messages the readers show go to stderr; every
// question is answered with its default. Exit status 1 when the file does not open.
//
//     skmr-dump [--neuroshare /full/path/library.so] <file>
//
// --neuroshare names the Neuroshare library that reads ".mcd" recordings (otherwise none is loaded).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "formats/DataQDoc.h"
#include "formats/EDFDoc.h"
#include "formats/FormatRegistry.h"
#include "formats/MultiChanDoc.h"
#include "formats/SonFile.h"
#include "formats/Spike2Doc.h"
#include "formats/WinDaqFile.h"
#include "numerics/ProcessErrors.h"
#include "registry/CoreRegistry.h"
#include "support/ScriptedHost.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Prints every message and notice to stderr; questions get their default buttons.
class CStderrHost final : public CScriptedHost {
public:
    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override
    {
        std::cerr << text << '\n';
        return CScriptedHost::MessageBox(text, type, caption);
    }
    bool ShowNotice(const std::string& id, const std::string& text) override
    {
        std::cerr << text << '\n';
        return CScriptedHost::ShowNotice(id, text);
    }
};

struct cTraceStats {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    std::int64_t count = 0;
    bool integral = true;   // every value so far a whole number, so sum holds their exact total
    void Add(float v)
    {
        if (std::isnan(v)) return;
        min = std::min(min, double(v));
        max = std::max(max, double(v));
        sum += v;
        ++count;
    }
    // As Add for each value in turn, with the running figures in registers (same order, same sums).
    void AddAll(const float* v, std::int64_t n)
    {
        double lo = min, hi = max, s = sum;
        std::int64_t k = count;
        for (std::int64_t i = 0; i < n; ++i) {
            if (std::isnan(v[i])) continue;
            lo = std::min(lo, double(v[i]));
            hi = std::max(hi, double(v[i]));
            s += v[i];
            ++k;
        }
        min = lo;
        max = hi;
        sum = s;
        count = k;
    }
};

// Minimum and maximum of n values, NaN skipped; +inf and -inf when there is none.
void RowMinMax(const float* v, int n, float& lo, float& hi)
{
    lo = std::numeric_limits<float>::infinity();
    hi = -lo;
    int i = 0;
#if defined(__SSE2__)
    // min(x, lo) keeps lo when x is NaN, as the comparison fails.
    __m128 lo0 = _mm_set1_ps(lo), lo1 = lo0, hi0 = _mm_set1_ps(hi), hi1 = hi0;
    for (; i + 8 <= n; i += 8) {
        const __m128 a = _mm_loadu_ps(v + i), b = _mm_loadu_ps(v + i + 4);
        lo0 = _mm_min_ps(a, lo0);
        lo1 = _mm_min_ps(b, lo1);
        hi0 = _mm_max_ps(a, hi0);
        hi1 = _mm_max_ps(b, hi1);
    }
    alignas(16) float l[8], h[8];
    _mm_store_ps(l, lo0);
    _mm_store_ps(l + 4, lo1);
    _mm_store_ps(h, hi0);
    _mm_store_ps(h + 4, hi1);
    for (int k = 0; k < 8; ++k) {
        lo = std::min(lo, l[k]);
        hi = std::max(hi, h[k]);
    }
#endif
    for (; i < n; ++i) {
        if (v[i] < lo) lo = v[i];
        if (v[i] > hi) hi = v[i];
    }
}

// Adds n values of each of eight rows to its sum, in the order of the values (the sums Add makes one
// value at a time). The eight chains of additions run side by side, two rows to a register, so that
// each waits less for the one before.
void SumEightRows(const float* const* r, int n, double* s)
{
    int i = 0;
#if defined(__SSE2__)
    __m128d acc[4];
    for (int k = 0; k < 4; ++k) acc[k] = _mm_set_pd(s[2 * k + 1], s[2 * k]);
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k) {
            const __m128 a = _mm_loadu_ps(r[2 * k] + i), b = _mm_loadu_ps(r[2 * k + 1] + i);
            const __m128d a01 = _mm_cvtps_pd(a), a23 = _mm_cvtps_pd(_mm_movehl_ps(a, a));
            const __m128d b01 = _mm_cvtps_pd(b), b23 = _mm_cvtps_pd(_mm_movehl_ps(b, b));
            acc[k] = _mm_add_pd(acc[k], _mm_unpacklo_pd(a01, b01));
            acc[k] = _mm_add_pd(acc[k], _mm_unpackhi_pd(a01, b01));
            acc[k] = _mm_add_pd(acc[k], _mm_unpacklo_pd(a23, b23));
            acc[k] = _mm_add_pd(acc[k], _mm_unpackhi_pd(a23, b23));
        }
    for (int k = 0; k < 4; ++k) {
        _mm_storel_pd(&s[2 * k], acc[k]);
        _mm_storeh_pd(&s[2 * k + 1], acc[k]);
    }
#endif
    for (; i < n; ++i)
        for (int k = 0; k < 8; ++k) s[k] += r[k][i];
}

// Minimum, maximum and total of n values when every one is a whole number below 2^31 in size (the
// raw counts of most recordings): false when one is not, or is NaN. The total is kept in several
// chains at once; with whole numbers whose running totals stay below 2^53 every partial total is
// exact, so any order of addition gives the one the values make in turn.
bool WholeRowStats(const float* v, int n, float& lo, float& hi, double& total)
{
    lo = std::numeric_limits<float>::infinity();
    hi = -lo;
    total = 0.0;
    int i = 0;
#if defined(__SSE2__)
    __m128 lo0 = _mm_set1_ps(lo), hi0 = _mm_set1_ps(hi), lo1 = lo0, hi1 = hi0, odd = _mm_setzero_ps();
    __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    for (; i + 8 <= n; i += 8) {
        const __m128 a = _mm_loadu_ps(v + i), b = _mm_loadu_ps(v + i + 4);
        lo0 = _mm_min_ps(a, lo0);
        lo1 = _mm_min_ps(b, lo1);
        hi0 = _mm_max_ps(a, hi0);
        hi1 = _mm_max_ps(b, hi1);
        // A value that does not survive the trip through a 32-bit integer (a fraction, NaN, too large).
        odd = _mm_or_ps(odd, _mm_cmpneq_ps(a, _mm_cvtepi32_ps(_mm_cvttps_epi32(a))));
        odd = _mm_or_ps(odd, _mm_cmpneq_ps(b, _mm_cvtepi32_ps(_mm_cvttps_epi32(b))));
        s0 = _mm_add_pd(s0, _mm_cvtps_pd(a));
        s1 = _mm_add_pd(s1, _mm_cvtps_pd(_mm_movehl_ps(a, a)));
        s2 = _mm_add_pd(s2, _mm_cvtps_pd(b));
        s3 = _mm_add_pd(s3, _mm_cvtps_pd(_mm_movehl_ps(b, b)));
    }
    if (_mm_movemask_ps(odd) != 0) return false;
    alignas(16) float l[8], h[8];
    _mm_store_ps(l, lo0);
    _mm_store_ps(l + 4, lo1);
    _mm_store_ps(h, hi0);
    _mm_store_ps(h + 4, hi1);
    for (int k = 0; k < 8; ++k) {
        lo = std::min(lo, l[k]);
        hi = std::max(hi, h[k]);
    }
    alignas(16) double t[2];
    _mm_store_pd(t, _mm_add_pd(_mm_add_pd(s0, s1), _mm_add_pd(s2, s3)));
    total = t[0] + t[1];
#endif
    for (; i < n; ++i) {
        const float x = v[i];
        if (!(std::fabs(x) < 2147483648.0f) || x != std::trunc(x)) return false;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        total += x;
    }
    return true;
}

// Adds n values of every row to its trace's figures, with the same result as AddAll row by row: the
// minimum and maximum are taken over the whole run (order does not matter, except between 0 and -0),
// the sums in value order. Rows of whole numbers take their exact total at once; for the others eight
// sums run side by side. A row whose run holds a NaN (its sum is then NaN) or whose extreme is 0 is
// added again value by value from where it was.
void AddRows(const std::vector<const float*>& rows, int n, std::vector<cTraceStats>& stats)
{
    static const std::vector<float> zeros(std::size_t(kCacheBlockSize), 0.0f);
    constexpr double kExact = 9007199254740992.0;   // 2^53
    std::vector<std::size_t> left;
    left.reserve(rows.size());
    for (std::size_t t = 0; t < rows.size(); ++t) {
        cTraceStats& st = stats[t];
        float lo, hi;
        double total;
        if (st.integral && WholeRowStats(rows[t], n, lo, hi, total) && lo != 0.0f && hi != 0.0f &&
            std::fabs(st.sum) + double(n) * std::max(std::fabs(double(lo)), std::fabs(double(hi))) < kExact) {
            st.min = std::min(st.min, double(lo));
            st.max = std::max(st.max, double(hi));
            st.sum += total;
            st.count += n;
            continue;
        }
        left.push_back(t);
    }
    for (std::size_t t0 = 0; t0 < left.size(); t0 += 8) {
        const float* r[8];
        double s[8];
        for (std::size_t k = 0; k < 8; ++k) {
            const bool used = t0 + k < left.size();
            r[k] = used ? rows[left[t0 + k]] : zeros.data();
            s[k] = used ? stats[left[t0 + k]].sum : 0.0;
        }
        SumEightRows(r, n, s);
        for (std::size_t k = 0; k < 8 && t0 + k < left.size(); ++k) {
            cTraceStats& st = stats[left[t0 + k]];
            float lo, hi;
            RowMinMax(r[k], n, lo, hi);
            // The total stays exact while whole numbers keep every running total below 2^53.
            st.integral =
                st.integral &&
                std::fabs(st.sum) + double(n) * std::max(std::fabs(double(lo)), std::fabs(double(hi))) < kExact &&
                std::all_of(r[k], r[k] + n, [](float x) { return std::fabs(x) < 2147483648.0f && x == std::trunc(x); });
            if (std::isnan(s[k]) || lo == 0.0f || hi == 0.0f) {
                st.AddAll(r[k], n);
                continue;
            }
            st.min = std::min(st.min, double(lo));
            st.max = std::max(st.max, double(hi));
            st.sum = s[k];
            st.count += n;
        }
    }
}

// Statistics of the valid samples of every trace, in one pass through the file.
std::vector<cTraceStats> TraceStatistics(CDataDoc& doc)
{
    const int traces = doc.GetNumTraces(), n = doc.GetNumSamples(0);
    std::vector<cTraceStats> stats(std::size_t(std::max(traces, 0)));
    if (traces <= 0 || doc.HasNoData()) return stats;
    if (doc.HasGaps()) {
        std::vector<float> values(static_cast<std::size_t>(traces));
        bool valid[kMaxTraces];
        doc.SetReadPosition(0);
        for (int p = 0; p < n; ++p) {
            doc.GetAllTracesAtPosition(values.data(), valid);
            for (int t = 0; t < traces; ++t)
                if (valid[t]) stats[std::size_t(t)].Add(values[std::size_t(t)]);   // the read stepped on
        }
        return stats;
    }
    // Every trace's samples straight from the cached block, all traces of a block together: a pass
    // that visits every trace once, so the document refills blocks it has passed.
    const bool oneVisit = doc.SetOneVisitPass(true);
    std::vector<const float*> rows(stats.size());
    int p = 0;
    for (int start; p < n && (start = doc.HoldBlockAt(p)) != INT_MIN;) {
        const int count = int(std::min<std::int64_t>(std::int64_t(start) + kCacheBlockSize, n) - p);
        for (int t = 0; t < traces; ++t) rows[std::size_t(t)] = doc.CachedRow(t) + (p - start);
        AddRows(rows, count, stats);
        p += count;
    }
    std::vector<float> block(kCacheBlockSize);
    for (int start = p; start < n; start += kCacheBlockSize) {
        const int count = std::min(kCacheBlockSize, n - start);
        for (int t = 0; t < traces; ++t) {
            doc.ReadSamples(t, start, count, block.data());
            stats[std::size_t(t)].AddAll(block.data(), count);
        }
    }
    doc.SetOneVisitPass(oneVisit);
    return stats;
}

nlohmann::json Number(double v)
{
    return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr);
}

// Whether trace t of an EDF document shows its signal unchanged: the signal at the document's rate
// (not stretched), every sample of the document, no gaps. Its document values are then the signal's
// own values (the same conversion), so their statistics are the signal's.
bool EdfTraceIsItsSignal(CEDFDoc& doc, int t)
{
    const CEDFDoc::cSignal& s = doc.GetTraceSignal(t);
    return !doc.HasGaps() && !doc.HasNoData() && s.m_StretchFactor == 1 && s.m_SamplesInFile == doc.GetNumSamples(0) &&
           doc.GetTraceGainD(t) == 1.0;
}

// Every EDF trace's signal at its own rate, before it is stretched to the document's common rate: one
// pass through the file, groups of data records in file order, every signal taken from each group.
// When every trace is its signal unchanged (see EdfTraceIsItsSignal), docStats holds the statistics
// of the document's pass, which are the signals' own, and the file is not read again.
std::vector<nlohmann::json> EdfSignals(CEDFDoc& doc, const std::vector<cTraceStats>* docStats)
{
    const int traces = doc.GetNumTraces();
    std::vector<cTraceStats> stats(std::size_t(std::max(traces, 0)));
    std::vector<nlohmann::json> first(stats.size(), nlohmann::json::array());
    if (docStats) {
        stats = *docStats;
        for (int t = 0; t < traces; ++t)
            for (int i = 0; i < std::min(5, doc.GetNumSamples(t)); ++i)
                first[std::size_t(t)].push_back(Number(doc.GetSampleValue(t, i)));
    }
    std::int64_t widest = 1, records = 0;
    for (int t = 0; t < traces; ++t) {
        const CEDFDoc::cSignal& s = doc.GetTraceSignal(t);
        widest = std::max<std::int64_t>(widest, s.m_SamplesPerRecord);
        if (s.m_SamplesPerRecord > 0) records = std::max<std::int64_t>(records, s.m_SamplesInFile / s.m_SamplesPerRecord);
    }
    if (docStats) records = 0;
    const std::int64_t perGroup = std::max<std::int64_t>(1, kCacheBlockSize / widest);
    std::vector<std::int16_t> raw;
    std::vector<float> values;
    for (std::int64_t r0 = 0; r0 < records; r0 += perGroup) {
        const std::int64_t groupRecords = std::min(perGroup, records - r0);
        for (int t = 0; t < traces; ++t) {
            const CEDFDoc::cSignal& s = doc.GetTraceSignal(t);
            const std::int64_t start = r0 * s.m_SamplesPerRecord;
            const std::int64_t count = std::min(groupRecords * s.m_SamplesPerRecord, s.m_SamplesInFile - start);
            if (count <= 0) continue;
            raw.resize(std::size_t(count));
            values.resize(std::size_t(count));
            doc.ReadSignalSamples(start, int(count), t, raw.data());
            for (std::int64_t i = 0; i < count; ++i) values[std::size_t(i)] = s.DigToPhys(raw[std::size_t(i)]);
            for (std::int64_t i = start; i < 5 && i < start + count; ++i) first[std::size_t(t)].push_back(Number(values[std::size_t(i - start)]));
            stats[std::size_t(t)].AddAll(values.data(), count);
        }
    }
    std::vector<nlohmann::json> out;
    for (int t = 0; t < traces; ++t) {
        const CEDFDoc::cSignal& s = doc.GetTraceSignal(t);
        const cTraceStats& st = stats[std::size_t(t)];
        nlohmann::json j;
        j["rate_hz"] = Number(1000.0 / s.m_SampleInterval);
        j["n_samples"] = s.m_SamplesInFile;
        j["first5"] = first[std::size_t(t)];
        j["min"] = st.count ? Number(st.min) : nlohmann::json(nullptr);
        j["max"] = st.count ? Number(st.max) : nlohmann::json(nullptr);
        j["mean"] = st.count ? Number(st.sum / double(st.count)) : nlohmann::json(nullptr);
        out.push_back(std::move(j));
    }
    return out;
}

// Each Spike2 trace at its own rate: the base samples on its own grid (every m-th from its first, m
// its interpolation factor) that the document shows as valid, read through the document in one pass,
// with the channel's number (from 1) and its count of samples in the file.
nlohmann::json SonSignals(CSpike2Doc& doc)
{
    const CSpike2Reader* r = doc.GetReader();
    const auto* file = dynamic_cast<const CSonFile*>(doc.GetSource());
    nlohmann::json out = nlohmann::json::array();
    if (!r || r->IsDummy()) return out;
    const int traces = doc.GetNumTraces(), n = doc.GetNumSamples(0), g = r->GetBaseDivide();
    const std::size_t count = static_cast<std::size_t>(traces);
    std::vector<std::int64_t> first(count), step(count);
    std::vector<cTraceStats> stats(count);
    std::vector<nlohmann::json> first5(count, nlohmann::json::array());
    for (int t = 0; t < traces; ++t) {
        const CSpike2Reader::cTrace& tr = r->GetTrace(t);
        first[std::size_t(t)] = std::max<std::int64_t>(0, (std::int64_t(tr.m_FirstTick) - r->GetOrigin(t)) / g);
        step[std::size_t(t)] = std::max(1, tr.m_Divide / g);
    }
    std::vector<float> values(count);
    bool valid[kMaxTraces];
    doc.SetReadPosition(0);
    for (int p = 0; p < n; ++p) {
        doc.GetAllTracesAtPosition(values.data(), valid);
        for (std::size_t t = 0; t < count; ++t) {
            if (!valid[t] || p < first[t] || (p - first[t]) % step[t] != 0) continue;
            if (first5[t].size() < 5) first5[t].push_back(Number(values[t]));
            stats[t].Add(values[t]);
        }
    }
    for (int t = 0; t < traces; ++t) {
        const CSpike2Reader::cTrace& tr = r->GetTrace(t);
        const cTraceStats& s = stats[std::size_t(t)];
        nlohmann::json j;
        j["channel"] = tr.m_Chan + 1;
        j["wavemark"] = tr.m_WaveMark;
        j["rate_hz"] = Number(1.0 / (double(r->GetUsPerTime()) * tr.m_Divide * r->GetTimeBase()));
        j["n_samples_file"] = file ? file->GetNumItems(tr.m_Chan) : -1;
        j["n_samples"] = s.count;
        j["first5"] = first5[std::size_t(t)];
        j["min"] = s.count ? Number(s.min) : nlohmann::json(nullptr);
        j["max"] = s.count ? Number(s.max) : nlohmann::json(nullptr);
        j["mean"] = s.count ? Number(s.sum / double(s.count)) : nlohmann::json(nullptr);
        out.push_back(j);
    }
    return out;
}

// What the WinDaq file gives beside the samples: each channel's calibration and the event markers.
nlohmann::json WinDaqDetails(const CWinDaqFile& file)
{
    nlohmann::json j, channels = nlohmann::json::array(), events = nlohmann::json::array();
    for (int c = 0; c < file.GetChannelCount(); ++c) {
        const CWinDaqFile::cChannel& ch = file.GetChannel(c);
        channels.push_back({{"annotation", ch.m_Annotation}, {"units", ch.m_Units}, {"slope", Number(ch.m_Slope)},
                            {"intercept", Number(ch.m_Intercept)}});
    }
    for (const CWinDaqFile::cEvent& e : file.GetEvents())
        events.push_back({{"sample", e.m_Sample}, {"label", e.m_Comment}});
    j["channels"] = channels;
    j["events"] = events;
    return j;
}

nlohmann::json Dump(CDataDoc& doc)
{
    nlohmann::json j;
    j["format"] = doc.GetRuntimeClassName();
    j["sample_interval_ms"] = Number(doc.GetSampleInterval());
    j["episodes"] = doc.IsEpisodic() ? doc.GetNumEvents(0) : 1;
    j["no_data"] = doc.HasNoData();

    // One pass through the file: the document's, which for an EDF whose traces are all their signals
    // unchanged also gives the signals' figures; other EDFs read their signals at their own rates.
    const std::vector<cTraceStats> stats = TraceStatistics(doc);
    std::vector<nlohmann::json> edfSignals;
    if (auto* edf = dynamic_cast<CEDFDoc*>(&doc)) {
        bool all = true;
        for (int t = 0; all && t < doc.GetNumTraces(); ++t) all = EdfTraceIsItsSignal(*edf, t);
        edfSignals = EdfSignals(*edf, all ? &stats : nullptr);
    }
    nlohmann::json traces = nlohmann::json::array();
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        const cTraceStats& s = stats[std::size_t(t)];
        nlohmann::json tr;
        tr["label"] = doc.GetTraceInfo(t);
        tr["units"] = doc.GetTraceName(t);
        tr["n_samples"] = doc.GetNumSamples(t);
        nlohmann::json first = nlohmann::json::array();
        for (int i = 0; i < std::min(5, doc.GetNumSamples(t)); ++i) first.push_back(Number(doc.GetSampleValue(t, i)));
        tr["first5"] = first;
        tr["min"] = s.count ? Number(s.min) : nlohmann::json(nullptr);
        tr["max"] = s.count ? Number(s.max) : nlohmann::json(nullptr);
        tr["mean"] = s.count ? Number(s.sum / double(s.count)) : nlohmann::json(nullptr);
        if (std::size_t(t) < edfSignals.size()) tr["signal"] = edfSignals[std::size_t(t)];
        traces.push_back(tr);
    }
    if (auto* son = dynamic_cast<CSpike2Doc*>(&doc)) {
        const nlohmann::json signals = SonSignals(*son);
        for (std::size_t t = 0; t < signals.size() && t < traces.size(); ++t) traces[t]["son"] = signals[t];
    }
    j["traces"] = traces;

    nlohmann::json chans = nlohmann::json::array();
    for (int c = 0; c < kMaxEventChans; ++c) {
        const int count = doc.GetNumEvents(c);
        if (count == 0) continue;
        nlohmann::json ch;
        ch["name"] = doc.GetEventChanName(c);
        ch["description"] = doc.GetEventChan(c)->GetDescription();
        ch["count"] = count;
        nlohmann::json first = nlohmann::json::array(), labels = nlohmann::json::array(),
                       samples = nlohmann::json::array();
        for (int i = 0; i < std::min(30, count); ++i) {
            first.push_back(Number(doc.GetEventStartTime(c, i)));
            labels.push_back(doc.GetEvent(c, i)->GetLabel());
            samples.push_back({doc.GetEventStart(c, i), doc.GetEventEnd(c, i)});
        }
        ch["chan"] = c;
        ch["first"] = first;
        ch["first_samples"] = samples;
        ch["labels"] = labels;
        chans.push_back(ch);
    }
    j["event_channels"] = chans;

    nlohmann::json markers = nlohmann::json::array();
    for (int i = 0; i < doc.GetNumMarkers(); ++i) {
        const CMarker* m = doc.GetMarker(i);
        markers.push_back({{"time_ms", Number(m->m_Time)}, {"label", m->m_Label}});
    }
    j["markers"] = markers;
    if (auto* dataq = dynamic_cast<CDataQDoc*>(&doc))
        if (const auto* file = dynamic_cast<const CWinDaqFile*>(dataq->GetSource())) j["windaq"] = WinDaqDetails(*file);
    return j;
}

} // namespace

int main(int argc, char** argv)
{
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--neuroshare" && i + 1 < argc)
            NeuroshareLibraryPath = argv[++i];
        else if (file.empty())
            file = arg;
        else
            file.clear(), i = argc;
    }
    if (file.empty()) {
        std::cerr << "usage: skmr-dump [--neuroshare /full/path/library.so] <file>\n";
        return 2;
    }
    RegisterCoreClasses();
    CStderrHost host;   // installed for its lifetime
    numerics::ProcessErrorText().clear();
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(file);
    if (!doc) return 1;
    nlohmann::json j = Dump(*doc);
    // What the quiet open reported as a batch run's problems, one entry per problem (each is the file's
    // name, then the text on a line starting with a tab).
    nlohmann::json problems = nlohmann::json::array();
    const std::string& text = numerics::ProcessErrorText();
    for (std::size_t at = 0; (at = text.find("\r\n\t", at)) != std::string::npos;) {
        at += 3;
        const std::size_t end = text.find("\r\n", at);
        problems.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    j["problems"] = problems;
    std::cout << j.dump(1) << '\n';
    return 0;
}
