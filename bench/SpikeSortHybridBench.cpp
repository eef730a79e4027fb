// The spike sorter measured on a hybrid recording with known spikes: real noise (the quiet stretches of
// the cockroach nerve recording wav/BYB_Recording_2022-01-13_13.18.29.wav, 10 kHz) with real spike
// shapes (the mean waveforms of the units of smr/motor_units.smr, 25 kHz, resampled) planted at known
// times, each unit firing irregularly with a refractory period, and a share of the spikes overlapping
// a spike of another unit by 0.2 to 1.5 ms. It reports, in one run:
// - detection by the threshold engine (both directions, 4.5 robust SDs of the recording): recall and
//   precision against the planted spikes;
// - the sorter's engine (the wizard's pages without their windows: spikes read and aligned, principal
//   components, Gaussian-mixture clustering, templates, mixture library, classification and the
//   automatic assignment) with the wizard's default settings, and with the best of a grid of the
//   settings a user chooses (target cluster count, PCA window, template threshold, spike window);
// - a baseline on the same detected events: bench/spike_sort_baseline.py (numpy PCA of the same spike
//   windows, 3 components, then k-means with k = 3);
// as the mean unit accuracy: for each planted unit and the sorted cluster matched to it (the one-to-
// one matching of greatest total), matches / (planted + sorted - matches), a detected spike matching a
// planted one when its sorted position lies within 1 ms of the planted peak.
// Set SKM_FIXTURES to the fixture folder when it is not ../shared/fixtures beside the checkout.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

#include "BenchMemoryDoc.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/detect/ThresholdDetection.h"
#include "formats/FormatRegistry.h"
#include "numerics/GaussMixtureModel.h"
#include "registry/CoreRegistry.h"
#include "sorting/SpikeClassify.h"
#include "sorting/SpikeSorter.h"
#include "support/ScriptedHost.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 10000.0;   // Hz of the hybrid (the noise's own rate)
constexpr double kDt = 1000.0 / kRate;

std::string FixturesDir()
{
    if (const char* env = std::getenv("SKM_FIXTURES")) return env;
    return (fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "fixtures").lexically_normal().string();
}

std::vector<float> ReadTrace(CDataDoc& doc, int trace)
{
    std::vector<float> x(static_cast<std::size_t>(doc.GetNumSamples(trace)));
    doc.ReadSamples(trace, 0, int(x.size()), x.data());
    return x;
}

// Linear interpolation of x at fractional index t (0 outside).
double At(const std::vector<double>& x, double t)
{
    if (t < 0 || t > double(x.size() - 1)) return 0.0;
    const auto i = std::size_t(t);
    const double f = t - double(i);
    return i + 1 < x.size() ? x[i] * (1 - f) + x[i + 1] * f : x[i];
}

struct cShape {
    std::string name;
    std::vector<double> wave;   // at the hybrid's rate, peak (largest magnitude) at index peak
    int peak = 0;
    int events = 0;
};

// A mean waveform of trace 0 of motor_units.smr: the mean of the windows from 1 ms before to 12 ms
// after each given position (a WaveMark event marks the start of the unit's stored waveform, its
// peak some ms later), cut to 2 ms before and 2.5 ms after the mean's largest magnitude, its edges'
// mean taken off and resampled from 25 kHz to the hybrid's rate.
cShape MeanShape(const std::string& name, const std::vector<int>& at, double dt, const std::vector<float>& trace)
{
    const int pre = int(std::lround(1.0 / dt)), len = int(std::lround(13.0 / dt));
    std::vector<double> mean(static_cast<std::size_t>(len), 0.0);
    int n = 0;
    for (int p : at) {
        const int s = p - pre;
        if (s < 0 || s + len > int(trace.size())) continue;
        for (int j = 0; j < len; ++j) mean[std::size_t(j)] += trace[std::size_t(s + j)];
        ++n;
    }
    for (double& v : mean) v /= std::max(n, 1);
    int peak = 0;
    for (int j = 0; j < len; ++j)
        if (std::fabs(mean[std::size_t(j)] - mean[0]) > std::fabs(mean[std::size_t(peak)] - mean[0])) peak = j;
    const int a = std::max(0, peak - int(std::lround(2.0 / dt))), b = std::min(len, peak + int(std::lround(2.5 / dt)));
    std::vector<double> cut(mean.begin() + a, mean.begin() + b);
    const int edge = int(std::lround(0.3 / dt));
    double base = 0;
    for (int j = 0; j < edge; ++j) base += cut[std::size_t(j)] + cut[cut.size() - 1 - std::size_t(j)];
    base /= 2 * edge;
    for (double& v : cut) v -= base;
    cShape s;
    s.name = name;
    s.events = n;
    const double step = kDt / dt;   // source samples per hybrid sample
    for (double t = 0; t <= double(cut.size() - 1); t += step) s.wave.push_back(At(cut, t));
    for (std::size_t j = 0; j < s.wave.size(); ++j)
        if (std::fabs(s.wave[j]) > std::fabs(s.wave[std::size_t(s.peak)])) s.peak = int(j);
    return s;
}

struct cSpikeTruth {
    double time;   // sample (fractional) of the peak
    int unit;
};

struct cHybrid {
    std::vector<float> samples;
    std::vector<cSpikeTruth> spikes;   // by time
    std::vector<cShape> shapes;
    double noiseSd = 0;
    double overlapShare = 0;   // spikes with another unit's spike within 1.5 ms
    std::string problem;
};

double RobustSd(std::vector<float> x)
{
    const auto mid = x.begin() + std::ptrdiff_t(x.size() / 2);
    std::nth_element(x.begin(), mid, x.end());
    const float median = *mid;
    for (float& v : x) v = std::fabs(v - median);
    std::nth_element(x.begin(), mid, x.end());
    return *mid / 0.6745;
}

cHybrid MakeHybrid()
{
    cHybrid h;
    const std::string dir = FixturesDir();
    std::unique_ptr<CDataDoc> noiseDoc = OpenDataDocumentQuietly(dir + "/wav/BYB_Recording_2022-01-13_13.18.29.wav");
    std::unique_ptr<CDataDoc> unitDoc = OpenDataDocumentQuietly(dir + "/smr/motor_units.smr");
    if (!noiseDoc || !unitDoc) {
        h.problem = "the fixture recordings did not open (set SKM_FIXTURES)";
        return h;
    }
    // The quiet stretches of the nerve recording (few crossings of 5 robust SDs), end to end.
    const std::vector<float> nerve = ReadTrace(*noiseDoc, 0);
    const double stretches[4][2] = {{0.2, 4.5}, {17.0, 18.9}, {28.0, 30.9}, {41.0, 47.0}};
    for (const auto& s : stretches) {
        const auto a = std::size_t(s[0] * kRate), b = std::min(nerve.size(), std::size_t(s[1] * kRate));
        h.samples.insert(h.samples.end(), nerve.begin() + std::ptrdiff_t(a), nerve.begin() + std::ptrdiff_t(b));
    }
    h.noiseSd = RobustSd(h.samples);
    // The units: the two WaveMark channels of the spike recording, and a third: the spikes of the
    // same trace beyond 8 robust SDs more than 5 ms from every marked one (the recording's other unit).
    const std::vector<float> unitTrace = ReadTrace(*unitDoc, 0);
    const double udt = unitDoc->GetSampleInterval();
    std::vector<int> marked;
    for (int c = 0; c < kMaxEventChans; ++c)
        if (unitDoc->GetNumEvents(c) > 20) {
            std::vector<int> at;
            for (int e = 0; e < unitDoc->GetNumEvents(c); ++e) at.push_back(unitDoc->GetEventStart(c, e));
            marked.insert(marked.end(), at.begin(), at.end());
            h.shapes.push_back(MeanShape("WaveMark channel " + std::to_string(c + 1), at, udt, unitTrace));
        }
    if (h.shapes.size() < 2) {
        h.problem = "the spike recording has fewer than two units";
        return h;
    }
    std::sort(marked.begin(), marked.end());
    {
        std::vector<float> sorted = unitTrace;
        const double sd = RobustSd(sorted);
        std::vector<float> centred = unitTrace;
        const auto mid = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
        std::nth_element(sorted.begin(), mid, sorted.end());
        for (float& v : centred) v -= *mid;
        std::vector<int> other;
        const int dead = int(std::lround(3.0 / udt)), away = int(std::lround(5.0 / udt));
        for (int i = 0; i < int(centred.size()); ++i) {
            if (std::fabs(centred[std::size_t(i)]) <= 8 * sd) continue;
            // The largest magnitude within the next 3 ms is the spike's peak; then skip past it.
            int p = i;
            for (int j = i; j < std::min(i + dead, int(centred.size())); ++j)
                if (std::fabs(centred[std::size_t(j)]) > std::fabs(centred[std::size_t(p)])) p = j;
            const auto it = std::lower_bound(marked.begin(), marked.end(), p - away - int(std::lround(12.0 / udt)));
            bool near = false;
            for (auto m = it; m != marked.end() && *m <= p + away; ++m) near = true;
            if (!near) other.push_back(p - int(std::lround(1.0 / udt)));
            i = p + dead;
        }
        if (other.size() >= 20) h.shapes.push_back(MeanShape("unmarked spikes", other, udt, unitTrace));
    }
    if (h.shapes.size() < 3) {
        // Too few unmarked spikes: the first unit's waveform in reverse sign stands in.
        cShape third = h.shapes[0];
        third.name += " inverted";
        for (double& v : third.wave) v = -v;
        h.shapes.push_back(third);
    }
    // Peaks at 9, 13 and 7 robust SDs of the noise.
    const double peaks[3] = {9.0, 13.0, 7.0};
    for (std::size_t u = 0; u < 3; ++u) {
        const double f = peaks[u] * h.noiseSd / std::fabs(h.shapes[u].wave[std::size_t(h.shapes[u].peak)]);
        for (double& v : h.shapes[u].wave) v *= f;
    }
    // Irregular firing at about 15 Hz per unit with a 4 ms refractory period; 12 % of the spikes of
    // each unit get a spike of the next unit 0.2 to 1.5 ms later.
    std::mt19937 rng(2024);
    const double total = double(h.samples.size()) - 100;
    for (int u = 0; u < 3; ++u) {
        std::exponential_distribution<double> gap(15.0 / kRate);
        for (double t = 50 + gap(rng); t < total; t += 40 + gap(rng)) {
            h.spikes.push_back({t, u});
            if (std::uniform_real_distribution<double>(0, 1)(rng) < 0.12) {
                const double lag = std::uniform_real_distribution<double>(2, 15)(rng);
                if (t + lag < total) h.spikes.push_back({t + lag, (u + 1) % 3});
            }
        }
    }
    std::sort(h.spikes.begin(), h.spikes.end(), [](auto& a, auto& b) { return a.time < b.time; });
    int overlapping = 0;
    for (std::size_t i = 0; i < h.spikes.size(); ++i) {
        const bool before = i > 0 && h.spikes[i].time - h.spikes[i - 1].time < 15;
        const bool after = i + 1 < h.spikes.size() && h.spikes[i + 1].time - h.spikes[i].time < 15;
        overlapping += before || after;
    }
    h.overlapShare = double(overlapping) / double(h.spikes.size());
    for (const cSpikeTruth& s : h.spikes) {
        const cShape& sh = h.shapes[std::size_t(s.unit)];
        const double start = s.time - sh.peak;
        for (int j = int(std::floor(start)); j <= int(std::ceil(start)) + int(sh.wave.size()); ++j)
            if (j >= 0 && j < int(h.samples.size())) h.samples[std::size_t(j)] += float(At(sh.wave, j - start));
    }
    return h;
}

// Threshold detection on the hybrid, events in channel 0: the direction of the units' largest peaks
// (both when they differ), 5 robust SDs, crossings less than 1.5 ms apart one event.
void Detect(CDataDoc& doc, double sd, const std::vector<cShape>& shapes)
{
    int up = 0;
    for (const cShape& sh : shapes) up += sh.wave[std::size_t(sh.peak)] > 0;
    CEventThresholdSettings s;
    s.m_DestChan = 0;
    s.m_ParentTrace = 0;
    s.m_nDirection = up == int(shapes.size()) ? CEventThresholdSettings::kPositive
                     : up == 0                ? CEventThresholdSettings::kNegative
                                              : CEventThresholdSettings::kBoth;
    s.m_fOnPos = s.m_fOffPos = float(5.0 * sd);
    s.m_fOnNeg = s.m_fOffNeg = float(-5.0 * sd);
    s.m_fLimitPos = 1e30f;
    s.m_fLimitNeg = -1e30f;
    s.m_fMinOff = 1.5f;   // ms
    AnalyseThreshold(doc, s);
}

// For each detected position, the planted spike it stands for (-1 none): the nearest within 1 ms.
std::vector<int> MatchPlanted(const std::vector<int>& positions, const std::vector<cSpikeTruth>& truth)
{
    std::vector<int> match(positions.size(), -1);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        double best = 1.0 / kDt + 1e-9;
        auto it = std::lower_bound(truth.begin(), truth.end(), positions[i] - 20.0,
                                   [](const cSpikeTruth& s, double t) { return s.time < t; });
        for (; it != truth.end() && it->time < positions[i] + 20.0; ++it) {
            const double d = std::fabs(it->time - positions[i]);
            if (d <= best) best = d, match[i] = int(it - truth.begin());
        }
    }
    return match;
}

// Mean unit accuracy: labels per detected event (-1 unsorted; an event may carry several labels, for
// a compound), each unit matched one-to-one to the label that serves it best.
double MeanUnitAccuracy(const std::vector<std::vector<int>>& labels, const std::vector<int>& planted,
                        const std::vector<cSpikeTruth>& truth)
{
    int maxLabel = -1;
    for (const auto& l : labels)
        for (int v : l) maxLabel = std::max(maxLabel, v);
    const int L = maxLabel + 1;
    std::vector<int> unitCount(3, 0);
    for (const cSpikeTruth& s : truth) ++unitCount[std::size_t(s.unit)];
    std::vector<int> labelCount(std::size_t(std::max(L, 0)), 0);
    std::vector<std::vector<int>> both(3, std::vector<int>(std::size_t(std::max(L, 0)), 0));
    // A planted spike counts once per label, however many events carry it.
    std::vector<std::set<int>> seen(truth.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (int l : labels[i]) {
            ++labelCount[std::size_t(l)];
            if (planted[i] >= 0 && seen[std::size_t(planted[i])].insert(l).second)
                ++both[std::size_t(truth[std::size_t(planted[i])].unit)][std::size_t(l)];
        }
    auto acc = [&](int u, int l) {
        if (l < 0) return 0.0;
        const double m = both[std::size_t(u)][std::size_t(l)];
        return m / (unitCount[std::size_t(u)] + labelCount[std::size_t(l)] - m);
    };
    double best = 0.0;
    for (int a = -1; a < L; ++a)
        for (int b = -1; b < L; ++b)
            for (int c = -1; c < L; ++c) {
                if ((a >= 0 && (a == b || a == c)) || (b >= 0 && b == c)) continue;
                best = std::max(best, (acc(0, a) + acc(1, b) + acc(2, c)) / 3.0);
            }
    return best;
}

// The settings a user sets in the wizard.
struct cSortSettings {
    double windowMs = 3.0, preMs = -1.5;   // source page: spike window
    int target = 0;                        // PCA page: target cluster count (0 automatic)
    bool wholeWindow = false;              // PCA window: the middle third (default) or all of it
    float threshold = 0;                   // template page: 0 keeps the default threshold
    std::string Name() const
    {
        std::ostringstream o;
        o << "window " << windowMs << " ms from " << preMs << ", target " << target << ", PCA "
          << (wholeWindow ? "whole" : "middle third") << ", threshold "
          << (threshold > 0 ? std::to_string(threshold) : "default");
        return o.str();
    }
};

struct cSortResult {
    std::vector<std::vector<int>> labels;   // per detected event
    int clusters = 0, templates = 0;
    std::string stopped;   // where the wizard would refuse to go on
};

// The wizard's pages on the detected events, as a user pressing Next and "Auto assign" runs them.
cSortResult RunSorter(CDataDoc& doc, const cSortSettings& set, CSharedFloatMatrix* spikesOut = nullptr)
{
    cSortResult out;
    const int events = doc.GetNumEvents(0);
    out.labels.assign(std::size_t(events), {});
    CSpikeSorter s;
    s.m_DestChan = 1;
    s.m_Trace = 0;
    cSpikeReadSettings rs;
    rs.trace = 0;
    rs.duration = doc.TimeToSample(set.windowMs) + 1;
    rs.preTrig = doc.TimeToSample(set.preMs);
    std::vector<int> peaks;
    float minPeak = 0;
    cSpikeReadResult r = ReadSpikes(doc, *doc.GetEventChan(0), rs, peaks, minPeak);
    if (spikesOut) *spikesOut = r.spikes;
    s.m_Spikes = r.spikes;
    s.m_SpikePos = r.positions;
    s.m_PreTrig = rs.preTrig;
    s.m_PeakThresh = minPeak;
    s.m_AnalEndMs = doc.GetDuration();
    // Rows follow the events except for dropped duplicates: map each row to its event by position.
    std::vector<int> rowEvent(s.m_SpikePos.size(), -1);
    {
        std::map<int, int> near;
        for (int e = 0; e < events; ++e) near[doc.GetEventStart(0, e)] = e;
        for (std::size_t i = 0; i < rowEvent.size(); ++i) {
            auto it = near.lower_bound(s.m_SpikePos[i] - 20);
            int best = -1, dist = 1 << 30;
            for (; it != near.end() && it->first <= s.m_SpikePos[i] + 20; ++it)
                if (std::abs(it->first - s.m_SpikePos[i]) < dist)
                    dist = std::abs(it->first - s.m_SpikePos[i]), best = it->second;
            rowEvent[i] = best;
        }
    }
    // PCA page.
    const int last = int(s.m_Spikes.GetNumCols()) - 1;
    const int count = set.wholeWindow ? last : last / 3 + 1;
    const int start = set.wholeWindow ? 1 + s.m_PreTrig : last / 3 + s.m_PreTrig;
    const CSharedFloatMatrix scores = SpikeScores(s.m_Spikes, start - s.m_PreTrig, count);
    CDoubleMatrix table(scores.GetNumRows(), 3);
    for (std::uint32_t i = 0; i < scores.GetNumRows(); ++i)
        for (std::uint32_t k = 0; k < 3; ++k) table[i][k] = scores.At(i, k);
    CGaussMixtureModel model(table, true);
    const auto [K, labels] = model.Run(set.target);
    out.clusters = K;
    if (K < 2) {
        out.stopped = "PCA page: fewer than 2 clusters";
        return out;
    }
    s.m_PcScores = scores;
    s.m_ClusterOfSpike = labels;
    s.m_PcaStart = start;
    s.m_PcaCount = count;
    // Template page.
    s.CalcNoiseVariance(doc);
    if (!(s.m_NoiseVar > 0)) {
        out.stopped = "template page: no noise estimate";
        return out;
    }
    CTemplateFitter fitter(s.m_Spikes, s.m_Clusters, s.m_NoiseVar);
    fitter.BuildTemplatesFromClusters(std::vector<int>(std::begin(labels), std::end(labels)), start - s.m_PreTrig,
                                      count);
    if (set.threshold > 0)
        for (int k = 0; k < int(s.m_Clusters.size()); ++k) fitter.ApplyThreshold(k, set.threshold);
    out.templates = fitter.CountAcceptableTemplates();
    if (out.templates < 2) {
        // The wizard refuses Next here; its Finish writes the template fit: the result counted.
        const std::vector<int> fin = fitter.BuildFinalAssignment();
        for (std::size_t i = 0; i < fin.size(); ++i)
            if (fin[i] >= 0 && rowEvent[i] >= 0) out.labels[std::size_t(rowEvent[i])].push_back(fin[i]);
        out.stopped = "template page: fewer than 2 acceptable templates (its Finish result)";
        return out;
    }
    s.m_SpikeError = fitter.SpikeError();
    const cTemplateHandOver hand = HandOverTemplates(fitter, s.m_Spikes, s.m_Clusters);
    s.m_TemplateOfSpike = hand.templateOfSpike;
    s.m_MatchStart = hand.matchStart;
    s.m_MatchLen = hand.matchLen;
    s.BuildMixtureLibrary(nullptr);
    // Unassign page, then the assign page's "Auto assign".
    CSpikeClassifier classifier(s, doc.GetSampleInterval());
    classifier.ClassifySpikes(nullptr);
    s.m_Assignment = classifier.m_Assignment;
    if (classifier.m_Unassigned > 0) {
        CSpikeAssigner assigner(classifier);
        assigner.Activate();
        assigner.AutoAssign(nullptr);
    }
    for (std::size_t t = 0; t < s.m_Matches.size(); ++t)
        for (const cSpikeMatch& m : s.m_Matches[t])
            if (rowEvent[std::size_t(m.spike)] >= 0)
                out.labels[std::size_t(rowEvent[std::size_t(m.spike)])].push_back(int(t));
    return out;
}

void BM_HybridSort(benchmark::State& state)
{
    CScriptedHost host;
    RegisterCoreClasses();
    cHybrid h = MakeHybrid();
    if (!h.problem.empty()) {
        state.SkipWithError(h.problem.c_str());
        return;
    }
    CMemoryDoc doc(h.samples, kDt);
    for (auto _ : state) {
        Detect(doc, RobustSd(h.samples), h.shapes);
        const int events = doc.GetNumEvents(0);
        std::vector<int> positions;
        for (int e = 0; e < events; ++e) positions.push_back(doc.GetEventStart(0, e));
        // Detection: an event stands for a planted spike when it starts within 1 ms before its peak.
        std::vector<int> found(h.spikes.size(), 0);
        int matchedEvents = 0;
        for (const int p : positions) {
            bool any = false;
            for (std::size_t i = 0; i < h.spikes.size(); ++i)
                if (h.spikes[i].time >= p - 2 && h.spikes[i].time <= p + 1.0 / kDt) found[i] = 1, any = true;
            matchedEvents += any;
        }
        const double recall = double(std::accumulate(found.begin(), found.end(), 0)) / double(h.spikes.size());
        const double precision = events ? double(matchedEvents) / events : 0.0;

        // The sorter with the wizard's defaults; the spike rows (default window) for the baseline.
        CSharedFloatMatrix rows;
        const auto t0 = std::chrono::steady_clock::now();
        const cSortResult def = RunSorter(doc, cSortSettings{}, &rows);
        const double sortSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Positions the sorter gives each event: its aligned row position; matched to the planted.
        std::vector<int> sortedPos(static_cast<std::size_t>(events));
        {
            std::vector<int> peaks;
            float minPeak = 0;
            cSpikeReadSettings rs;
            rs.duration = doc.TimeToSample(3.0) + 1;
            rs.preTrig = doc.TimeToSample(-1.5);
            const cSpikeReadResult r = ReadSpikes(doc, *doc.GetEventChan(0), rs, peaks, minPeak);
            for (int e = 0; e < events; ++e)
                sortedPos[std::size_t(e)] = e < int(peaks.size()) ? peaks[std::size_t(e)] : positions[std::size_t(e)];
        }
        const std::vector<int> planted = MatchPlanted(sortedPos, h.spikes);
        const double accDefault = MeanUnitAccuracy(def.labels, planted, h.spikes);

        // The best of a grid of the user's settings.
        cSortSettings bestSet;
        double accBest = accDefault;
        cSortResult best = def;
        for (double win : {3.0, 2.0})
            for (int target : {0, 3, 4})
                for (bool whole : {false, true})
                    for (float thr : {0.0f, 3.0f, 5.0f}) {
                        cSortSettings set;
                        set.windowMs = win;
                        set.preMs = -win / 2;
                        set.target = target;
                        set.wholeWindow = whole;
                        set.threshold = thr;
                        const cSortResult r = RunSorter(doc, set);
                        const double a = MeanUnitAccuracy(r.labels, planted, h.spikes);
                        if (a > accBest) accBest = a, bestSet = set, best = r;
                    }

        // The baseline: numpy PCA + k-means on the same spike rows.
        const fs::path dir = fs::temp_directory_path() / ("skm-hybrid-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        {
            std::ofstream f(dir / "spikes.txt");
            for (std::uint32_t i = 0; i < rows.GetNumRows(); ++i) {
                for (std::uint32_t j = 0; j < rows.GetNumCols(); ++j)
                    f << rows.At(i, j) << (j + 1 < rows.GetNumCols() ? ' ' : '\n');
            }
        }
        const std::string script = (fs::path(__FILE__).parent_path() / "spike_sort_baseline.py").string();
        const std::string cmd = "/usr/bin/python3 '" + script + "' '" + (dir / "spikes.txt").string() + "' '" +
                                (dir / "labels.txt").string() + "' > '" + (dir / "baseline.log").string() + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        double accBaseline = -1, baselineSeconds = -1;
        if (rc == 0) {
            std::ifstream f(dir / "labels.txt");
            f >> baselineSeconds;
            std::vector<std::vector<int>> base(static_cast<std::size_t>(events));
            for (std::size_t i = 0; i < base.size(); ++i) {
                int l = -1;
                if (f >> l) base[i].push_back(l);
            }
            accBaseline = MeanUnitAccuracy(base, planted, h.spikes);
        }
        fs::remove_all(dir);

        std::printf("\nHybrid recording: %.1f s at %.0f kHz, noise SD %.1f (robust), %zu planted spikes of 3 units "
                    "(%s, %d spikes averaged; %s, %d; %s, %d; peaks %+.0f, %+.0f, %+.0f), %.1f %% within 1.5 ms of "
                    "another\n",
                    double(h.samples.size()) / kRate, kRate / 1000, h.noiseSd, h.spikes.size(),
                    h.shapes[0].name.c_str(), h.shapes[0].events, h.shapes[1].name.c_str(), h.shapes[1].events,
                    h.shapes[2].name.c_str(), h.shapes[2].events, h.shapes[0].wave[std::size_t(h.shapes[0].peak)],
                    h.shapes[1].wave[std::size_t(h.shapes[1].peak)], h.shapes[2].wave[std::size_t(h.shapes[2].peak)],
                    100 * h.overlapShare);
        std::printf("Detection (threshold engine, 5 robust SDs in the units' direction): %d events, recall %.3f, "
                    "precision %.3f\n",
                    events, recall, precision);
        std::printf("Sorter, default settings: mean unit accuracy %.3f (%d clusters, %d acceptable templates%s%s), "
                    "%.2f s\n",
                    accDefault, def.clusters, def.templates, def.stopped.empty() ? "" : "; stops at ",
                    def.stopped.c_str(), sortSeconds);
        std::printf("Sorter, best settings (%s): mean unit accuracy %.3f (%d clusters, %d templates%s%s)\n",
                    bestSet.Name().c_str(), accBest, best.clusters, best.templates, best.stopped.empty() ? "" : "; ",
                    best.stopped.c_str());
        if (accBaseline >= 0)
            std::printf("Baseline numpy PCA (3) + k-means (k = 3) on the same spike windows: mean unit accuracy "
                        "%.3f, %.2f s\n",
                        accBaseline, baselineSeconds);
        else
            std::printf("Baseline: python3 with numpy did not run (%s)\n", script.c_str());
        state.counters["recall"] = recall;
        state.counters["precision"] = precision;
        state.counters["acc_default"] = accDefault;
        state.counters["acc_best"] = accBest;
        state.counters["acc_baseline"] = accBaseline;
        if (accBaseline > 0) state.counters["x_baseline_best"] = accBest / accBaseline;
    }
}
BENCHMARK(BM_HybridSort)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}   // namespace
