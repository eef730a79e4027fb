/*
 * Loads the sweeps around chosen events into one block of memory and derives averages, text, a
 * file, a drawing order and colour groups from it. The first functions work out event indices, a
 * sample count and an offset of the kind Gather takes. Gather has to succeed before the rest has
 * anything to read, and it replaces whatever was held. Sweeps are then named by their position in
 * the gathered list, not by event index, and the lists called which hold such positions.
 */
#include "scopes/ScopeSweeps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "doc/DataDoc.h"
#include "doc/DataDocNativeFile.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Document.h"
#include "platform/PageMemory.h"
#include "scopes/ScopeGeometry.h"

std::vector<int> SelectSequenceSweeps(int numEvents, int start, int count, int everyNth)
{
    // start counts from 1 while the result holds indices from 0. With 10 events, start 2 and
    // everyNth 4, a count of 3 gives 1, 5 and 9; a count of 4 gives the same, as the next number,
    // 14, ends the loop. A start below 1 selects nothing, and a count of -1 runs to the last
    // event.
    std::vector<int> out;
    const long long n = count == -1 ? numEvents : count;
    const long long step = std::max(1, everyNth);
    long long k = start;
    for (long long i = 0; i < n && k >= 1 && k <= numEvents; ++i, k += step) out.push_back(int(k - 1));
    return out;
}

int ScopeSweepSamples(double sweepDurMs, double sampleInterval)
{
    // The extra sample counts both ends: 100 ms at 0.5 ms gives 200 intervals and 201 samples. A
    // negative duration still gives one sample. The test below is written negated so that a NaN
    // quotient also takes the largest count.
    const double n = std::trunc(sweepDurMs / sampleInterval);
    // A duration beyond what an int counts is held to the largest count (the memory check refuses it).
    if (!(n < double(std::numeric_limits<int>::max() - 1))) return std::numeric_limits<int>::max();
    return std::max(0, int(n)) + 1;
}

int ScopeSweepOffset(double startReTrigMs, double sampleInterval)
{
    // Negative when the display starts before the event: -20 ms at 0.5 ms is -40 samples.
    return numerics::CountToInt(numerics::RoundToCount(startReTrigMs / sampleInterval));
}

int ScopeSequenceColourIndex(int k, int numSweeps)
{
    // Spreads the sweeps over 0 to 255 with both ends used: five sweeps get 0, 63, 127, 191 and
    // 255. The product is taken in long long, as k * 255 could overflow an int.
    return numSweeps <= 1 ? 0 : int((long long)k * 255 / (numSweeps - 1));
}

void CScopeSweeps::Clear()
{
    // Moves on with every Clear and therefore with every Gather, even one that fails;
    // LoadHighlight leaves it alone. m_nTraces and m_nSamples keep their old values here, so
    // m_nSweeps being 0 is what marks the store as empty.
    ++m_Generation;
    m_nSweeps = 0;
    m_bPreStart = false;
    m_Data = {};
    m_Highlight = {};
    m_Events.clear();
    m_Tags.clear();
    m_Colours.clear();
    m_EventColours.clear();
    m_SweepsByColour.clear();
}

void CScopeSweeps::ReadSweep(CDataDoc& doc, int start, int traces, int n, float* out)
{
    // A sweep is stored trace after trace, so trace t begins t * n values in. Every trace starts
    // reading from the same document position again.
    for (int t = 0; t < traces; ++t) ReadPaddedSweep(doc, t, start, n, out + std::size_t(t) * std::size_t(n));
}

bool CScopeSweeps::Gather(CDataDoc& doc, int chan, const std::vector<int>& events, int samples, int offset)
{
    Clear();
    m_nTraces = doc.GetNumTraces();
    m_nSamples = std::max(1, samples);
    const std::size_t perSweep = std::size_t(m_nTraces) * std::size_t(m_nSamples);
    // Nothing to gather counts as success and leaves the store empty; false is kept for sweeps
    // that do not fit in memory.
    if (events.empty() || perSweep == 0) return true;
    // The sizes are checked before they are multiplied: a sweep longer than memory is refused.
    if (perSweep > std::numeric_limits<std::size_t>::max() / sizeof(float) / (events.size() + 1)) return false;
    // The one sweep added to the count is the size of the buffer LoadHighlight may fill later. For
    // example, 16 traces of 10,001 samples and 100 events need 160,016 * 101 * 4 bytes, about 65
    // MB.
    if (ExceedsPhysicalMemory(double(perSweep) * double(events.size() + 1) * sizeof(float))) return false;
    try {
        m_Data.resize(perSweep * events.size());
        m_Highlight.clear();
        m_Events = events;
        m_Tags.resize(events.size());
        m_Colours.resize(events.size());
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    // Set only once the buffers exist, so a failed allocation leaves no sweeps counted.
    m_nSweeps = int(events.size());
    for (int s = 0; s < m_nSweeps; ++s) {
        // The event is used without a test, so every entry of events must be a valid index in
        // chan.
        const CEventSK* e = doc.GetEvent(chan, events[std::size_t(s)]);
        const COLORREF c = e->GetColour();
        m_Colours[std::size_t(s)] = c;
        m_Tags[std::size_t(s)] = e->GetTag();
        // m_EventColours and m_SweepsByColour run in parallel, in the order the colours first
        // appear: sweeps coloured red, blue, red give the lists 0, 2 and 1. The iterator is taken
        // again after push_back because growing the vector may invalidate it.
        auto it = std::find(m_EventColours.begin(), m_EventColours.end(), c);
        if (it == m_EventColours.end()) {
            m_EventColours.push_back(c);
            m_SweepsByColour.emplace_back();
            it = m_EventColours.end() - 1;
        }
        m_SweepsByColour[std::size_t(it - m_EventColours.begin())].push_back(s);
        const long long start = (long long)e->GetStart() + offset;
        // Only the first listed sweep decides this flag; later ones that begin before the
        // recording do not set it.
        if (s == 0) m_bPreStart = start < 0;
        const int start32 = int(std::clamp<long long>(start, std::numeric_limits<int>::min() / 2,
                                                       std::numeric_limits<int>::max() / 2));
        ReadSweep(doc, start32, m_nTraces, m_nSamples, m_Data.data() + Index(s, 0));
    }
    return true;
}

void CScopeSweeps::LoadHighlight(CDataDoc& doc, int chan, int idx, int offset)
{
    m_Highlight.clear();
    // Needs an earlier Gather, whose trace and sample counts give the buffer its size. idx is an
    // event index and need not be among the gathered events; an index outside the channel just
    // leaves no highlight.
    if (m_nSweeps == 0 || idx < 0 || idx >= doc.GetNumEvents(chan)) return;
    try {
        m_Highlight.resize(std::size_t(m_nTraces) * std::size_t(m_nSamples));
    } catch (const std::bad_alloc&) {
        m_Highlight = {};
        return;
    }
    const long long start = (long long)doc.GetEventStart(chan, idx) + offset;
    ReadSweep(doc, int(std::clamp<long long>(start, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2)),
              m_nTraces, m_nSamples, m_Highlight.data());
}

int AverageScopeSweeps(const CScopeSweeps& sweeps, int t, const std::vector<int>& which, std::vector<float>& mean,
                       std::vector<float>& sd)
{
    const int n = sweeps.NumSamples();
    mean.assign(std::size_t(n), 0.0f);
    // The -1 marks an s.d. that does not exist, and it stays when fewer than two sweeps are
    // listed.
    sd.assign(std::size_t(n), -1.0f);
    const int count = int(which.size());
    if (count == 0) return 0;
    // Sweep by sweep along its samples (the order the sweeps are held in), each sample's sums taken
    // over the sweeps in list order.
    std::vector<double> sum(std::size_t(n), 0.0), sumSq(std::size_t(n), 0.0);
    for (int s : which) {
        const float* v = sweeps.Sweep(s, t);
        for (int j = 0; j < n; ++j) {
            const double x = v[j];
            sum[std::size_t(j)] += x;
            sumSq[std::size_t(j)] += x * x;
        }
    }
    for (int j = 0; j < n; ++j) {
        const double s1 = sum[std::size_t(j)], s2 = sumSq[std::size_t(j)];
        mean[std::size_t(j)] = float(s1 / count);
        if (count >= 2) {
            // The sample variance from the sums alone: values 2, 4 and 6 give (3 * 56 - 12 * 12) /
            // 3 / 2 = 4, so an s.d. of 2. Rounding can push nearly equal values slightly below
            // zero, which is reported as -1 instead of taking a root.
            const double var = (count * s2 - s1 * s1) / count / (count - 1);
            // NaN samples (past the recording's end) leave the s.d. NaN, as the mean.
            sd[std::size_t(j)] = std::isnan(var) ? std::numeric_limits<float>::quiet_NaN()
                                 : var >= 0.0   ? float(std::sqrt(var))
                                                : -1.0f;
        }
    }
    return count;
}

int PlusMinusScopeAverage(const CScopeSweeps& sweeps, int t, const std::vector<int>& which, std::vector<float>& out)
{
    const int n = sweeps.NumSamples();
    out.assign(std::size_t(n), 0.0f);
    // An even number of sweeps is used so that whatever they share cancels: 7 listed sweeps use 6,
    // and the values 5, 3, 6 and 2 give (5 - 3 + 6 - 2) / 4 = 1.5. A single sweep has no partner,
    // so it is copied unchanged and the function returns 0 even though out is filled.
    const int even = int(which.size()) / 2 * 2;
    const int taken = even > 0 ? even : int(which.size());
    if (taken == 0) return 0;
    for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int k = 0; k < taken; ++k) {
            const double v = sweeps.Sweep(which[std::size_t(k)], t)[j];
            sum += (k % 2 == 0) ? v : -v;
        }
        out[std::size_t(j)] = float(sum / taken);
    }
    return even;
}

double ScopeInitialMean(const float* values, int n)
{
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += values[j];
    // No values give 0 rather than a division by zero.
    return n > 0 ? sum / n : 0.0;
}

namespace {

void ScopeTextAppend(std::string& out, const char* format, double v)
{
    // Callers pass float values, whose longest %f text is a sign, 39 digits, a point and 6
    // decimals, so 64 bytes hold it with its separator. A very large double would be cut short.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    out += buf;
}

}   // namespace

std::string ScopeSweepsText(const CScopeSweeps& sweeps, int t)
{
    std::string out;
    if (!sweeps.HasData() || t < 0 || t >= sweeps.NumTraces()) return out;
    // One column per sweep and one row per sample. The number is the sweep's place in the gathered
    // list, counted from 1, not its event number.
    for (int s = 0; s < sweeps.NumSweeps(); ++s) out += "sweep: " + std::to_string(s + 1) + "\t";
    out += "\n";
    for (int j = 0; j < sweeps.NumSamples(); ++j) {
        for (int s = 0; s < sweeps.NumSweeps(); ++s) ScopeTextAppend(out, "%f\t", sweeps.Sweep(s, t)[j]);
        out += "\n";
    }
    return out;
}

std::string ScopeAverageText(const std::vector<float>& mean, const std::vector<float>& sd, bool withSD,
                             const std::vector<float>* pm)
{
    // With pm but no s.d. the middle column stays, empty, in the header and in every row, so the
    // +/- average is always the third column. sd and pm must be at least as long as mean wherever
    // they are used.
    std::string out = std::string("average\t") + (withSD ? "s.d." : "") + (pm ? "\t+/-average\n" : "\n");
    for (std::size_t j = 0; j < mean.size(); ++j) {
        if (pm) {
            ScopeTextAppend(out, "%f\t", mean[j]);
            if (withSD)
                ScopeTextAppend(out, "%f\t", sd[j]);
            else
                out += "\t";
            ScopeTextAppend(out, "%f\n", (*pm)[j]);
        } else if (withSD) {
            ScopeTextAppend(out, "%f\t", mean[j]);
            ScopeTextAppend(out, "%f\n", sd[j]);
        } else {
            ScopeTextAppend(out, "%f\n", mean[j]);
        }
    }
    return out;
}

bool WriteScopeAverageFile(CDataDoc& doc, const CScopeSweeps& sweeps, double sweepDurMs, const std::string& path)
{
    if (!sweeps.HasData()) return false;
    const int n = sweeps.NumSamples(), traces = sweeps.NumTraces(), count = sweeps.NumSweeps();
    // Comes before the copy below, so that the copy is made from a document already holding the
    // view's current settings.
    doc.GetDisplaySettingsFromView();
    auto out = std::make_unique<CFloatDoc>(doc);
    for (int c = 0; c < kMaxEventChans; ++c) {
        out->GetEventChan(c)->SetLocked(false);
        out->GetEventChan(c)->DeleteAllEvents();
    }
    out->SetHasGaps(0);
    // Each trace becomes one unbroken segment of n samples, matching the sample count set next and
    // the number of values written per trace.
    for (int t = 0; t < traces; ++t) out->SetTraceSegments(t, CSegmentList{n});
    out->SetNumSamples(n);
    out->SetDisplayStartTime(0.0);
    out->SetDisplayEndTime(sweepDurMs);
    const bool written = WriteWholeFile(path, [&](CArchive& ar) {
        out->WriteFloatHeader(ar);
        // Trace after trace: the single-precision sum over every sweep, divided by their count.
        for (int t = 0; t < traces; ++t)
            for (int j = 0; j < n; ++j) {
                // Summed in single precision, whereas AverageScopeSweeps sums in double, so the
                // two means may differ in their last digits. A NaN in one sweep makes the average
                // NaN at that sample.
                float sum = 0.0f;
                for (int s = 0; s < count; ++s) sum += sweeps.Sweep(s, t)[j];
                ar << sum / float(count);
            }
        out->WriteFloatTail(ar, "Event average", -1, -1);
    });
    // The new file is opened only after it has been written successfully.
    if (!written) return false;
    DocShell().OpenDocumentFile(path);
    return true;
}

namespace {

bool ScopeLayersApply(int colourMode, int layering)
{
    return colourMode == 2 && (layering == 2 || layering == 3);
}

bool ScopeIsLayerColour(const std::vector<COLORREF>& layerColours, COLORREF c)
{
    return std::find(layerColours.begin(), layerColours.end(), c) != layerColours.end();
}

}   // namespace

std::vector<int> ScopeLayerOrder(const CScopeSweeps& sweeps, int colourMode, int layering,
                                 const std::vector<COLORREF>& layerColours)
{
    std::vector<int> order;
    const int n = sweeps.NumSweeps();
    order.reserve(std::size_t(n));
    if (!ScopeLayersApply(colourMode, layering)) {
        // Layering 1 reverses the sweeps, so three come out as 2, 1, 0; other values keep the
        // gathered order.
        for (int s = 0; s < n; ++s) order.push_back(layering == 1 ? n - 1 - s : s);
        return order;
    }
    if (layering == 2)
        for (int s = 0; s < n; ++s)
            if (!ScopeIsLayerColour(layerColours, sweeps.Colour(s))) order.push_back(s);
    // Layer colours follow in list order. For sweeps coloured A, B, A, C and layer colours C, A,
    // layering 2 gives 1, 3, 0, 2 and layering 3 gives 3, 0, 2. A colour listed twice would repeat
    // its sweeps; ScopeLayerColoursFromLists returns none twice.
    for (COLORREF c : layerColours)
        for (int s = 0; s < n; ++s)
            if (sweeps.Colour(s) == c) order.push_back(s);
    return order;
}

bool ScopeSweepInLayers(const CScopeSweeps& sweeps, int s, int colourMode, int layering,
                        const std::vector<COLORREF>& layerColours)
{
    // False for exactly the sweeps that ScopeLayerOrder leaves out, so the two conditions must be
    // changed together.
    return !(colourMode == 2 && layering == 3) || ScopeIsLayerColour(layerColours, sweeps.Colour(s));
}

std::vector<SScopeGroup> ScopeAverageGroups(const CScopeSweeps& sweeps, int colourMode, int layering,
                                            const std::vector<COLORREF>& layerColours)
{
    std::vector<SScopeGroup> groups;
    if (colourMode != 2) {
        SScopeGroup all;
        for (int s = 0; s < sweeps.NumSweeps(); ++s) all.sweeps.push_back(s);
        groups.push_back(std::move(all));
        return groups;
    }
    // Colours outside the layers come first and the layer colours last, the same sequence as in
    // ScopeLayerOrder: event colours A, B, C with A as the layer colour give the groups B, C, A.
    // Layering 3 starts from the layer colours alone.
    std::vector<COLORREF> colours;
    if (layering != 3)
        for (COLORREF c : sweeps.EventColours())
            if (!ScopeIsLayerColour(layerColours, c)) colours.push_back(c);
    colours.insert(colours.end(), layerColours.begin(), layerColours.end());
    const std::size_t count = layering == 3 ? layerColours.size() : sweeps.EventColours().size();
    colours.resize(std::min(colours.size(), count));
    for (COLORREF c : colours) {
        // A layer colour that no sweep has still makes a group, an empty one, for which
        // AverageScopeSweeps returns a count of 0.
        SScopeGroup g;
        g.colour = c;
        for (int s = 0; s < sweeps.NumSweeps(); ++s)
            if (sweeps.Colour(s) == c) g.sweeps.push_back(s);
        groups.push_back(std::move(g));
    }
    return groups;
}

std::vector<COLORREF> ScopeLayerColoursFromLists(const std::vector<COLORREF>& colours, const int (&choice)[5])
{
    std::vector<COLORREF> out;
    // Runs backwards so that the first choice ends up last in the list. With three colours and the
    // choices 2, 0, -1, 2, 5, the 5 and the -1 are skipped, and the result is colour 2, then
    // colour 0; the repeated 2 keeps the place it got from the later choice.
    for (int i = 4; i >= 0; --i) {
        const int k = choice[i];
        if (k < 0 || k >= int(colours.size())) continue;
        if (!ScopeIsLayerColour(out, colours[std::size_t(k)])) out.push_back(colours[std::size_t(k)]);
    }
    return out;
}
