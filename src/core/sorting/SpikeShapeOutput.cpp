/*
 * Turns spike-shape measurements into three kinds of output: events in the document's channels, a
 * tab-separated results table, and a text dump of the current spike with chosen derivatives. The
 * event writer and the unaveraged table share one path: refresh the RoI length, size the raw
 * window, then for each spike extract, skip on a negative position, measure and read. Both
 * overwrite the working series of the analysis object they are given, so afterwards it holds the
 * last spike they processed. The text dump computes nothing and prints whatever that object
 * currently holds.
 */
#include "sorting/SpikeShapeOutput.h"

#include <memory>

#include "app/NumberText.h"
#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "sorting/SpikeShape.h"

namespace {

using SS = CSpikeShapeAnalSettings;

// The order in which events are written and channels described.
constexpr int kSpikeWriteOrder[] = {SS::kPeak,       SS::kThreshold, SS::kHalfHeight, SS::kRise1090,
                                    SS::kPeakTrough, SS::kMaxRise,   SS::kMaxFall};

// Only the two user-set methods carry a number. A slope of 10 gives "Volt deriv thresh:
// 10.000000".
std::string SpikeThresholdDescription(const SS& s)
{
    switch (s.m_Method) {
    case SS::kUserVoltage: return FormatCLocale("Volt thresh: %f", double(s.m_UserVoltage));
    case SS::kUserSlope: return FormatCLocale("Volt deriv thresh: %f", double(s.m_UserSlope));
    case SS::kMaxD2: return "Volt max second deriv thresh";
    case SS::kMaxD3: return "Volt max third deriv thresh";
    case SS::kRiseInflection: return "Rising inflection thresh";
    default: return "Rising phase-plane inflection thresh";
    }
}

// Indexed by m_Method, so the order must follow EMethod.
const char* const kSpikeThresholdTitles[] = {"Thresh (mV)",       "Thresh (dV/dt)",    "Thresh (d2V/dt2)",
                                             "Thresh (d3V/dt3)",  "Thresh (rise infl)", "Thresh (phase-plane infl)"};

}  // namespace

// True when each enabled measure has an output channel of its own, apart from the source channel.
// Disabled measures are ignored, so their channel numbers may repeat. WriteSpikeShapeEvents
// doesn't make this test itself.
bool SpikeShapeOutputChannelsDiffer(const CSpikeShapeAnalysis& a)
{
    const SS& s = a.m_Settings;
    for (int i = 0; i < SS::kNumMeasures; ++i) {
        if (!s.m_Measure[i]) continue;
        // Events written into the source channel would mix with the spikes that are being walked
        // through.
        if (s.m_OutChan[i] == s.m_SourceChan) return false;
        for (int j = i + 1; j < SS::kNumMeasures; ++j)
            if (s.m_Measure[j] && s.m_OutChan[j] == s.m_OutChan[i]) return false;
    }
    return true;
}

// Returns the number of events added, not of spikes: one spike can add up to seven, one per
// enabled measure. The output channels must already exist in doc, since they are used directly.
int WriteSpikeShapeEvents(CSpikeShapeAnalysis& a, CDataDoc& doc)
{
    const SS& s = a.m_Settings;
    const int m = s.m_Multiplier;
    int written = 0;
    a.UpdateRoISamples();
    // Resizing a valarray discards its contents, so it is done only when the length is not already
    // 2 R + 1.
    if (a.m_Raw.size() != std::size_t(2 * a.GetRoISamples() + 1)) a.m_Raw.resize(std::size_t(2 * a.GetRoISamples() + 1));
    for (int i = 0; i < a.SpikeCount(); ++i) {
        const float pos = a.ExtractSpike(i);
        if (pos < 0.0f) continue;
        // File position of spike index 0. Centre() / m is R, so with R = 100, m = 4 and a peak at
        // 5000 the base is 4900.
        const float base = pos - float(a.Centre()) / float(m);
        a.MeasureSpike();
        // Converts a spike index to a file sample: with that base and m = 4, index 408 becomes 408
        // / 4 + 4900 = 5002.
        auto F = [&](float x) { return numerics::RoundFloatToInt(x / float(m) + base); };
        for (int k : kSpikeWriteOrder) {
            if (!s.m_Measure[k]) continue;
            // Half-height and 10-90% rise count only while the threshold measure is on; the
            // labelling loop below and the results table follow the same rule.
            if ((k == SS::kHalfHeight || k == SS::kRise1090) && !s.m_Measure[SS::kThreshold]) continue;
            const CSpikeShapeAnalysis::SReading r = a.ReadMeasure(k);
            if (!r.found) continue;
            int start, end;
            // The peak is marked from the extracted file position itself, as an event one sample
            // long.
            if (k == SS::kPeak) {
                start = numerics::RoundFloatToInt(pos);
                end = start + 1;
            } else if (k == SS::kPeakTrough) {
                // Runs from the peak to the trough, without the extra end sample that the other
                // spans get.
                start = numerics::RoundFloatToInt(pos);
                end = F(r.end);
            } else {
                start = F(r.start);
                // The added sample keeps a reading whose start and end round to the same place
                // from having zero length.
                end = F(r.end) + 1;
            }
            if (doc.GetEventChan(s.m_OutChan[k])->AddEvent(std::make_unique<CEventSK>(start, end, r.level, 0, 0))) ++written;
        }
    }
    // Labels the channels of all measures in use, even if no event was added to them. The
    // conditions match the writing loop, so a skipped measure leaves its channel's parent and
    // description alone.
    for (int k : kSpikeWriteOrder) {
        if (!s.m_Measure[k]) continue;
        if ((k == SS::kHalfHeight || k == SS::kRise1090) && !s.m_Measure[SS::kThreshold]) continue;
        const int chan = s.m_OutChan[k];
        doc.SetEventChanParent(chan, s.m_SpikeTrace);
        std::string text;
        switch (k) {
        case SS::kPeak: text = "Pk"; break;
        case SS::kThreshold: text = SpikeThresholdDescription(s); break;
        case SS::kHalfHeight: text = "Half-ht width"; break;
        case SS::kRise1090: text = "10%-90% rise"; break;
        case SS::kPeakTrough: text = "Pk-trough"; break;
        case SS::kMaxRise: text = "Max rise rate"; break;
        default: text = "Max fall rate"; break;
        }
        doc.SetEventChanDescription(chan, text);
    }
    return written;
}

// Builds two header lines, then one row per spike, or a single row for the average. Each group of
// columns ends in "||", and the headers and the row lambda must test the same switches in the same
// order to stay lined up.
std::string SpikeShapeResultsTable(CSpikeShapeAnalysis& a)
{
    const SS& s = a.m_Settings;
    const bool* on = s.m_Measure;
    std::string t = "Spike\t\t\t||\t";
    if (on[SS::kThreshold]) {
        t += kSpikeThresholdTitles[s.m_Method < 0 || s.m_Method > 5 ? 0 : s.m_Method];
        t += "\t\t\t\t\t\t\t||\t";
        if (on[SS::kHalfHeight]) t += "Half-ht\t\t\t||\t";
        if (on[SS::kRise1090]) t += "10%-90% rise time\t||\t";
    }
    if (on[SS::kPeakTrough]) t += "Trough\t\t||\t";
    if (on[SS::kMaxRise]) t += "Max rise rate\t\t\t\t\t\t||\t";
    if (on[SS::kMaxFall]) t += "Max fall rate\t\t\t\t\t\t||\t";
    t += "\r\n";
    t += s.m_Average ? "pk amp (mV)\t\t\t||\t" : "#\tpk amp (mV)\tabs time\t||\t";
    if (on[SS::kThreshold]) {
        t += "level (mV)\tdV/dt\td2V/dt2\td3V/dt3\ttime re pk\twidth\tthresh:pk (mV)\t||\t";
        if (on[SS::kHalfHeight]) t += "level (mV)\tstart t re pk\twidth\t||\t";
        if (on[SS::kRise1090]) t += "ms\t||\t";
    }
    if (on[SS::kPeakTrough]) t += "level (mV)\ttime re pk\t||\t";
    if (on[SS::kMaxRise]) t += "level (mV)\tdV/dt\td2V/dt2\td3V/dt3\ttime re pk\twidth\t||\t";
    if (on[SS::kMaxFall]) t += "level (mV)\tdV/dt\td2V/dt2\td3V/dt3\ttime re pk\twidth\t||\t";
    t += "\r\n";

    const float P = float(a.Centre());
    // Appends the measure cells to a head holding the peak columns. It reads the analysis object's
    // present state, so the spike must be measured first.
    auto row = [&](std::string head) {
        std::string r = std::move(head);
        auto at = [&](const std::valarray<float>& d, float x) { return double(CSpikeShapeAnalysis::ValueAt(d, x)); };
        const double pk = a.GetPeakValue();
        if (on[SS::kThreshold]) {
            const auto th = a.ReadMeasure(SS::kThreshold);
            // A reading that was not found still fills its cells, with -999, so later columns keep
            // their place.
            if (th.found)
                r += FormatCLocale("%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t||\t", double(th.level), at(a.m_D1, th.start),
                                   at(a.m_D2, th.start), at(a.m_D3, th.start), double(a.SpanToMs(th.start - P)),
                                   double(a.SpanToMs(th.end - th.start)), pk - double(th.level));
            else
                r += FormatCLocale("%.0f\t%.2f\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t||\t", -999.0, -999.0, -999.0, -999.0, -999.0,
                                   -999.0, -999.0);
            if (on[SS::kHalfHeight]) {
                const auto h = a.ReadMeasure(SS::kHalfHeight);
                if (h.found)
                    r += FormatCLocale("%.2f\t%.2f\t%.2f\t||\t", double(h.level), double(a.SpanToMs(h.start - P)),
                                       double(a.SpanToMs(h.end - h.start)));
                else
                    r += FormatCLocale("%.0f\t%.0f\t%.0f\t||\t", -999.0, -999.0, -999.0);
            }
            if (on[SS::kRise1090]) {
                const auto q = a.ReadMeasure(SS::kRise1090);
                r += q.found ? FormatCLocale("%.2f\t||\t", double(a.SpanToMs(q.end - q.start)))
                             : FormatCLocale("%.0f\t||\t", -999.0);
            }
        }
        if (on[SS::kPeakTrough]) {
            // Takes the trough index directly, where -1 means none, and gives its time relative to
            // the peak at index P.
            if (a.m_Trough >= 0)
                r += FormatCLocale("%.2f\t%.2f\t||\t", double(a.m_Spike[std::size_t(a.m_Trough)]),
                                   double(a.SpanToMs(float(a.m_Trough) - P)));
            else
                r += FormatCLocale("%.0f\t%.0f\t||\t", -999.0, -999.0);
        }
        for (int k : {int(SS::kMaxRise), int(SS::kMaxFall)}) {
            if (!on[k]) continue;
            const auto q = a.ReadMeasure(k);
            // The derivatives and time are taken at the extremum's own index, while the level and
            // width come from the reading.
            const float x = k == SS::kMaxRise ? float(a.m_MaxRise) : float(a.m_MaxFall);
            r += FormatCLocale("%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t||\t", double(q.level), at(a.m_D1, x), at(a.m_D2, x),
                               at(a.m_D3, x), double(a.SpanToMs(x - P)), double(a.SpanToMs(q.end - q.start)));
        }
        return r + "\r\n";
    };

    // A failed average returns an empty string, dropping the headers already built.
    if (s.m_Average) {
        if (!a.RunAnalysis()) return {};
        t += row(FormatCLocale("%.2f\t\t\t||\t", double(a.GetPeakValue())));
        return t;
    }
    a.UpdateRoISamples();
    a.m_Raw.resize(std::size_t(2 * a.GetRoISamples() + 1));
    // m interpolated samples make one file sample, so dt is the file's sample interval in ms and
    // pos * dt the peak's absolute time.
    const double dt = a.SpanToMs(float(s.m_Multiplier));
    for (int i = 0; i < a.SpikeCount(); ++i) {
        const float pos = a.ExtractSpike(i);
        // Skipped spikes get no row, but numbering follows the channel: if the second of three
        // fails, the rows read 1 and 3.
        if (pos < 0.0f) continue;
        a.MeasureSpike();
        t += row(FormatCLocale("%d\t%.2f\t%.2f\t||\t", i + 1, double(a.GetPeakValue()), double(pos) * dt));
    }
    return t;
}

// Gives one line per interpolated sample, with optional columns in the order of the header; empty
// text when there is no measured spike.
std::string SpikeShapeGraphDataText(const CSpikeShapeAnalysis& a, const SSpikeShapeShow& show)
{
    if (!a.HasSpike()) return {};
    std::string t = "t (ms)\tspike\t";
    if (show.raw) t += "raw spike\t";
    if (show.d1) t += "dV/dt\t";
    if (show.d2) t += "d2V/dt2\t";
    if (show.d3) t += "d3V/dt2\t";
    t += "\n";
    const double step = a.SpanToMs(1.0f);
    const int m = a.m_Settings.m_Multiplier;
    for (std::size_t i = 0; i < a.m_Spike.size(); ++i) {
        // Time runs from minus the RoI half-width. With 8 ms, R = 200 and m = 2, the step is 0.02
        // ms and the peak at index 400 falls at 0.
        t += FormatCLocale("%lf\t%f\t", -double(a.m_Settings.m_RoIms) + double(i) * step, double(a.m_Spike[i]));
        if (show.raw) {
            // The raw window holds the file's samples: sample k at spike index k m, empty between.
            const std::size_t k = i / std::size_t(m);
            t += i % std::size_t(m) == 0 && k < a.m_Raw.size() ? FormatCLocale("%f\t", double(a.m_Raw[k])) : "\t";
        }
        if (show.d1) t += FormatCLocale("%f\t", double(a.m_D1[i]));
        if (show.d2) t += FormatCLocale("%f\t", double(a.m_D2[i]));
        if (show.d3) t += FormatCLocale("%f\t", double(a.m_D3[i]));
        t += "\n";
    }
    return t;
}
