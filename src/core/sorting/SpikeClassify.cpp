/*
 * Sorts spikes into per-template match lists, first from the template numbers the sorter already
 * holds, then by searching a library of template mixtures. Spikes closer together than the maximum
 * frequency allows are taken out again and offered their next library results. A second class then
 * works on the same lists and adds spikes still unassigned, judging shape error and frequency
 * against a fitted trend. The frequency code relies on the lists being in time order. In the
 * assignment arrays 0 means unassigned, -2 a library match, and a positive number a pure match to
 * that template, counted from 1.
 */
#include "sorting/SpikeClassify.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "numerics/KeyedSort.h"
#include "numerics/Lowess.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

const char* const kAboveMaxFreqText =
    "Allocating this spike to this template would produce a frequency greater than the maximum allowed.";
const char* const kAboveTrendQuestion =
    "Assigning this spike to template %d will introduce frequencies greater than the trendline limit. Continue?";

// h matters to the LOWESS branch alone, where h = 30 gives a window of 61 points. A false return
// can leave trend overwritten while mad is untouched, so a caller that wants to keep its old
// values passes temporaries, as CalcTrendline does.
bool ComputeFreqTrend(const cFreqSeries& f, int type, int h, int degree, int iterations, int outlierThresh,
                      std::vector<double>& trend, double& mad)
{
    if (f.freqs.empty()) return false;
    if (type == 1) {
        trend = numerics::LowessSmooth(f.times, f.freqs, 2 * h + 1, degree, iterations, outlierThresh);
    } else {
        trend.clear();
        numerics::RobustPolyFit(f.times, f.freqs, trend, degree, iterations, outlierThresh);
    }
    // The residual loop indexes both series together, so a fit without one value per point cannot
    // be used.
    if (trend.size() != f.freqs.size()) return false;
    std::valarray<double> r(f.freqs.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = std::fabs(f.freqs[i] - trend[i]);
    mad = numerics::VectorMedian(r);
    return true;
}

// ---- Classification ----

std::array<int, 3> CSpikeClassifier::Components(const cSpikeMatch& m, int t) const
{
    // A pure match has no library entry, so its single component is the template in whose list it
    // stands. For a library match t is ignored, which is why callers that build a fresh library
    // match can pass -1.
    if (m.library < 0) return {t, -1, -1};
    const cMixtureEntry& e = m_S.m_Library.Entries(m.library)[std::size_t(m.entry)];
    return {e.f[1], e.f[2], e.f[3]};
}

std::array<int, 2> CSpikeClassifier::Extras(const cSpikeMatch& m) const
{
    // Slots 4 and 5 of the entry feed the fit list here, whereas slots 1 to 3 decide which
    // template lists hold the spike.
    if (m.library < 0) return {-1, -1};
    const cMixtureEntry& e = m_S.m_Library.Entries(m.library)[std::size_t(m.entry)];
    return {e.f[4], e.f[5]};
}

bool CSpikeClassifier::ClassifySpikes(IProgress* progress)
{
    m_S.m_bBusy = true;
    // One empty list per template, so that a second run does not add to the results of the first.
    m_S.m_Matches.assign(m_S.m_Clusters.size(), {});
    AllocatePureMatches();
    // The search reads the assignments made by the step before and resets the counters that the
    // outlier step then adjusts, so these calls cannot change places. After a cancel the matches
    // found so far are still thinned and ranked.
    const bool done = SearchMixtureLibrary(progress);
    RemoveFreqOutliers();
    for (int t = 0; t < NumTemplates(); ++t) RankByError(t);
    m_S.m_bBusy = false;
    return done;
}

// Template numbers from 0 become assignments from 1, so a stored -1 turns into 0, the mark the
// library search looks for. A number above the template count is kept in m_Assignment but enters
// no list.
void CSpikeClassifier::AllocatePureMatches()
{
    m_Assignment.resize(m_S.m_TemplateOfSpike.size());
    for (std::size_t i = 0; i < m_Assignment.size(); ++i) {
        const int k = m_S.m_TemplateOfSpike[i] + 1;
        m_Assignment[i] = k;
        if (k >= 1 && k <= NumTemplates())
            m_S.m_Matches[std::size_t(k - 1)].push_back({m_S.m_SpikeError[i], -1, int(i), -1, -1});
    }
}

// The d2 reported by Nearest is dropped: results carry and are ordered by the residual variance
// ratio, the figure callers compare with the error thresholds. The returned reference is m_Results
// itself, which the next call overwrites.
const std::vector<cLibSearchResult>& CSpikeClassifier::SearchLibrary(int spike, bool keepBest)
{
    (void)keepBest;   // a full ordering also puts the two best first
    m_Results.clear();
    const int L = m_S.m_MatchLen, W = m_S.m_MatchStart;
    std::valarray<float> window(static_cast<std::size_t>(std::max(L, 0)));
    const float* row = m_S.m_Spikes.GetElementPtr(std::uint32_t(spike), 0);
    const int cols = int(m_S.m_Spikes.GetNumCols());
    // The window may run past the end of the stored waveform, and missing samples count as 0. With
    // 32 columns, a start of 30 and a length of 4 it holds samples 30 and 31, then two zeros.
    for (int j = 0; j < L; ++j) window[std::size_t(j)] = W + j < cols ? row[W + j] : 0.0f;
    for (int l = 0; l < m_S.m_Library.NumLibraries(); ++l) {
        if (m_S.m_Library.NumPoints(l) == 0) continue;
        double d2 = 0.0;
        const int e = m_S.m_Library.Nearest(l, std::begin(window), d2);
        if (e < 0) continue;
        const float dist = m_S.ResidualVarianceRatio(window, m_S.m_Library.GetLibraryPoint(l, e));
        m_Results.push_back({dist, e, l});
    }
    // Equal distances stay in library order, so the lower library number wins a tie.
    std::stable_sort(m_Results.begin(), m_Results.end(),
                     [](const cLibSearchResult& a, const cLibSearchResult& b) { return a.distance < b.distance; });
    return m_Results;
}

bool CSpikeClassifier::SearchMixtureLibrary(IProgress* progress)
{
    m_MixedCount.assign(m_S.m_Clusters.size(), 0);
    m_TotalMix = 0;
    m_Unassigned = 0;
    const int n = int(m_Assignment.size());
    if (progress) {
        progress->SetText("Searching mixture library");
        progress->SetRange(1, std::max(n, 1));
    }
    for (int i = 0; i < n; ++i) {
        if (progress && i % 200 == 0) {
            progress->SetPos(i);
            if (progress->Cancelled()) {
                // Keep every list in time order for the steps that follow.
                for (auto& list : m_S.m_Matches)
                    std::stable_sort(list.begin(), list.end(), [this](const cSpikeMatch& a, const cSpikeMatch& b) {
                        return SpikePos(a.spike) < SpikePos(b.spike);
                    });
                return false;
            }
        }
        if (m_Assignment[std::size_t(i)] != 0) continue;
        SearchLibrary(i, true);
        bool accepted = !m_Results.empty();
        cSpikeMatch m;
        // Just the nearest entry is tried, and its error must be within the scaled threshold of
        // each template in it. With thresholds 0.20 and 0.30 and a multiplier of 1, an error of
        // 0.25 is refused because of the first template.
        if (accepted) {
            m = {m_Results[0].distance, -1, i, m_Results[0].library, m_Results[0].entry};
            for (int c : Components(m, -1))
                if (c >= 0 && m_S.m_Clusters[std::size_t(c)].m_fErrThresh * m_ThreshMult < m.error) accepted = false;
        }
        if (!accepted) {
            ++m_Unassigned;
            continue;
        }
        // The same match goes into the list of each component, so a mixture of two templates
        // raises two m_MixedCount entries but m_TotalMix by one.
        for (int c : Components(m, -1)) {
            if (c < 0) continue;
            m_S.m_Matches[std::size_t(c)].push_back(m);
            ++m_MixedCount[std::size_t(c)];
        }
        m_Assignment[std::size_t(i)] = -2;
        ++m_TotalMix;
    }
    // Library matches were appended behind the pure ones. The interval code compares list
    // neighbours, so the lists must be back in time order first.
    for (auto& list : m_S.m_Matches)
        std::stable_sort(list.begin(), list.end(), [this](const cSpikeMatch& a, const cSpikeMatch& b) {
            return SpikePos(a.spike) < SpikePos(b.spike);
        });
    return true;
}

int CSpikeClassifier::MinInterval() const
{
    // The sampling rate is rounded to whole samples per ms. An interval of 0.04 ms gives 25, and
    // at 350 Hz 25000 / 350 = 71.4 becomes 71 samples. Callers test for less than this, so a
    // spacing of exactly 71 is accepted.
    const int perMs = numerics::RoundToInt(1.0 / m_SampleInterval);
    return numerics::RoundFloatToInt(float(perMs) * 1000.0f / m_MaxFreq);
}

int CSpikeClassifier::GetMinNeighbourInterval(int pos, int t) const
{
    const auto& list = m_S.m_Matches[std::size_t(t)];
    const int p = SpikePos(list[std::size_t(pos)].spike);
    if (pos == 0) return p;
    const int before = p - SpikePos(list[std::size_t(pos - 1)].spike);
    if (pos == int(list.size()) - 1) return before;
    return std::min(before, SpikePos(list[std::size_t(pos + 1)].spike) - p);
}

// The spike need not be in the list. A listed spike at the same position counts as lying before
// it, with interval 0. With listed positions 100 and 250, a spike at 180 gives 80 and 70.
std::pair<int, int> CSpikeClassifier::GetNeighbourIntervals(int spike, int t) const
{
    const auto& list = m_S.m_Matches[std::size_t(t)];
    const int p = SpikePos(spike);
    std::size_t i = 0;
    while (i < list.size() && SpikePos(list[i].spike) <= p) ++i;
    return {i > 0 ? p - SpikePos(list[i - 1].spike) : -1, i < list.size() ? SpikePos(list[i].spike) - p : -1};
}

// Works in two stages: one spike of each pair closer than MinInterval is taken out, then the
// removed spikes are offered other library results. A removal takes the spike out of its other
// components too, so later templates are judged on lists already thinned by earlier ones.
void CSpikeClassifier::RemoveFreqOutliers()
{
    const int m = MinInterval();
    std::vector<int> outliers;
    for (int t = 0; t < NumTemplates(); ++t) {
        const auto& list = m_S.m_Matches[std::size_t(t)];
        const int n = int(list.size());
        if (n < 2) continue;
        auto compound = [&](int k) { return Components(list[std::size_t(k)], t)[1] >= 0; };
        // The compound match at k counts in another template where it is too close to a neighbour.
        auto conflictsElsewhere = [&](int k) {
            for (int c : Components(list[std::size_t(k)], t)) {
                if (c < 0 || c == t) continue;
                const int at = FindSpikeInTemplate(c, list[std::size_t(k)].spike);
                if (at >= 0 && GetMinNeighbourInterval(at, c) < m) return true;
            }
            return false;
        };
        auto worse = [&](int a, int b) { return list[std::size_t(a)].error > list[std::size_t(b)].error ? a : b; };
        std::vector<int> marked;
        int previous = SpikePos(list[0].spike);
        for (int k = 1; k < n; ++k) {
            const int p = SpikePos(list[std::size_t(k)].spike);
            if (p - previous < m) {
                int pick = 0;
                const bool ca = compound(k - 1), cb = compound(k);
                // Of two single matches the larger error goes, the later spike on a tie. Of two
                // mixtures the one that also conflicts in another template goes, or the larger
                // error if both or neither do. Of one each, the mixture goes if it conflicts
                // elsewhere, otherwise the single match.
                if (!ca && !cb) {
                    pick = worse(k - 1, k);
                } else if (ca && cb) {
                    const bool ea = conflictsElsewhere(k - 1), eb = conflictsElsewhere(k);
                    pick = ea == eb ? worse(k - 1, k) : (ea ? k - 1 : k);
                } else {
                    const int c = ca ? k - 1 : k, s = ca ? k : k - 1;
                    pick = conflictsElsewhere(c) ? c : s;
                }
                // A spike too close on both sides can be picked by two successive pairs but must
                // be removed once.
                if (std::find(marked.begin(), marked.end(), pick) == marked.end()) {
                    marked.push_back(pick);
                    outliers.push_back(list[std::size_t(pick)].spike);
                }
            }
            previous = p;
        }
        // Removing from the back keeps the lower positions valid: erasing position 3 before 7
        // would move the latter to 6. Nothing is erased during the scan because k and n refer to
        // the unchanged list.
        std::sort(marked.rbegin(), marked.rend());
        for (int pos : marked) RemoveFromTemplate(pos, t);
    }
    for (int s : outliers) {
        if (m_Assignment[std::size_t(s)] != 0) continue;
        SearchLibrary(s, false);
        const std::vector<cLibSearchResult> results = m_Results;
        // Starts at the second result; for a spike the library search had matched, result 0 is the
        // entry it was just taken out with.
        for (std::size_t r = 1; r < results.size(); ++r) {
            const cSpikeMatch probe{results[r].distance, -1, s, results[r].library, results[r].entry};
            const auto comps = Components(probe, -1);
            bool beyond = false, fits = true;
            for (int c : comps) {
                if (c < 0) continue;
                if (results[r].distance > m_S.m_Clusters[std::size_t(c)].m_fErrThresh * m_ThreshMult) beyond = true;
                const auto [before, after] = GetNeighbourIntervals(s, c);
                if (before < m || after < m) fits = false;   // a missing side (-1) fails too
            }
            // An error beyond the threshold of one component ends the tries for this spike, while
            // a mere interval conflict moves on to the next result.
            if (beyond) break;
            if (fits) {
                AssignFromLibraryResult(s, results[r]);
                --m_Unassigned;
                break;
            }
        }
    }
}

// An index array is sorted and the list itself keeps its time order. Rank 1 is the largest error,
// and on a tie the later spike gets the lower rank: errors 0.2, 0.5, 0.5 receive ranks 3, 2, 1.
void CSpikeClassifier::RankByError(int t)
{
    auto& list = m_S.m_Matches[std::size_t(t)];
    std::vector<int> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (list[std::size_t(a)].error != list[std::size_t(b)].error)
            return list[std::size_t(a)].error > list[std::size_t(b)].error;
        return a > b;
    });
    for (std::size_t k = 0; k < order.size(); ++k) list[std::size_t(order[k])].rank = int(k) + 1;
}

int CSpikeClassifier::FindSpikeInTemplate(int t, int spike) const
{
    const auto& list = m_S.m_Matches[std::size_t(t)];
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k].spike == spike) return int(k);
    return -1;
}

void CSpikeClassifier::InsertInTemplate(const cSpikeMatch& m, int t)
{
    auto& list = m_S.m_Matches[std::size_t(t)];
    const int p = SpikePos(m.spike);
    // The place before the first later spike keeps the time order that CalcFreq and the interval
    // methods need.
    auto at = std::find_if(list.begin(), list.end(), [&](const cSpikeMatch& x) { return SpikePos(x.spike) > p; });
    list.insert(at, m);
}

void CSpikeClassifier::RemoveFromTemplate(int pos, int t)
{
    // Taken as a copy, because the erase below would leave a reference into the list showing
    // another match or none.
    const cSpikeMatch m = m_S.m_Matches[std::size_t(t)][std::size_t(pos)];
    const bool library = m_Assignment[std::size_t(m.spike)] == -2;
    for (int c : Components(m, t)) {
        if (c < 0) continue;
        // The spike's position differs from list to list, so it is looked up afresh in each.
        const int at = FindSpikeInTemplate(c, m.spike);
        if (at >= 0) m_S.m_Matches[std::size_t(c)].erase(m_S.m_Matches[std::size_t(c)].begin() + at);
        if (library) --m_MixedCount[std::size_t(c)];
    }
    if (library) --m_TotalMix;
    ++m_Unassigned;
    m_Assignment[std::size_t(m.spike)] = 0;
}

void CSpikeClassifier::AssignFromLibraryResult(int spike, const cLibSearchResult& r)
{
    const cSpikeMatch m{r.distance, -1, spike, r.library, r.entry};
    // m_Unassigned is left to the caller; RemoveFreqOutliers lowers it after this call.
    m_Assignment[std::size_t(spike)] = -2;
    ++m_TotalMix;
    for (int c : Components(m, -1)) {
        if (c < 0) continue;
        InsertInTemplate(m, c);
        ++m_MixedCount[std::size_t(c)];
    }
}

cFreqSeries CSpikeClassifier::CalcFreq(int t) const
{
    cFreqSeries f;
    const auto& list = m_S.m_Matches[std::size_t(t)];
    // Each interval is dated by the spike that ends it. Spikes at samples 1000 and 1250 with 0.04
    // ms per sample are 10 ms apart, which gives 100 Hz at 50 ms.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const int a = SpikePos(list[i - 1].spike), b = SpikePos(list[i].spike);
        f.times.push_back(SampleToTime(b));
        f.freqs.push_back(1000.0 / SampleToTime(b - a));
    }
    return f;
}

int CSpikeClassifier::CandidateOfPoint(int t, int p) const
{
    const auto& list = m_S.m_Matches[std::size_t(t)];
    // Point p joins spikes p and p + 1, so p may run up to the list size minus 2. Equal errors
    // choose the earlier spike.
    return list[std::size_t(p + 1)].error > list[std::size_t(p)].error ? p + 1 : p;
}

std::vector<std::pair<double, double>> CSpikeClassifier::UnassignEffect(int t, int pos) const
{
    const cFreqSeries f = CalcFreq(t);
    const int n = int(f.freqs.size()) + 1;
    if (n < 2 || pos < 0 || pos >= n) return {};
    auto point = [&](int i) { return std::make_pair(f.times[std::size_t(i)], f.freqs[std::size_t(i)]); };
    if (pos == 0) return {point(0), point(0), point(0)};
    if (pos == n - 1) return {point(n - 2), point(n - 2), point(n - 2)};
    // Without the spike its two intervals become one, so their lengths add: 100 Hz and 50 Hz are
    // 10 ms and 20 ms, together 30 ms or 33.3 Hz. The merged point is dated by the next spike,
    // where that interval ends.
    const double merged = 1.0 / (1.0 / f.freqs[std::size_t(pos)] + 1.0 / f.freqs[std::size_t(pos - 1)]);
    return {{f.times[std::size_t(pos)], merged}, point(pos), point(pos - 1)};
}

int CSpikeClassifier::ProposeHiFreqUnassign(int t) const
{
    if (m_S.m_Matches[std::size_t(t)].size() < 2) return -1;
    const cFreqSeries f = CalcFreq(t);
    int p = 0;
    double best = 0.0;
    for (std::size_t i = 0; i < f.freqs.size(); ++i)
        if (f.freqs[i] > best) {
            best = f.freqs[i];
            p = int(i);
        }
    return CandidateOfPoint(t, p);
}

int CSpikeClassifier::UnassignPoints(int t, const std::vector<int>& points)
{
    std::vector<int> spikes;   // candidates by spike index, so that positions may shift
    int last = -1;
    // Neighbouring points can name the same spike: if spike 4 fits worse than 3 and 5, points 3
    // and 4 both choose it. With ascending points the choice cannot move backwards, so comparing
    // with the last one is enough. The choices are complete before the first removal, which would
    // renumber the points.
    for (int p : points) {
        const int c = CandidateOfPoint(t, p);
        if (c == last) continue;
        last = c;
        spikes.push_back(m_S.m_Matches[std::size_t(t)][std::size_t(c)].spike);
    }
    for (auto s = spikes.rbegin(); s != spikes.rend(); ++s) {
        const int at = FindSpikeInTemplate(t, *s);
        if (at >= 0) RemoveFromTemplate(at, t);
    }
    return int(spikes.size());
}

std::vector<std::string> CSpikeClassifier::FitListLines(int t, int pos, int& select) const
{
    std::vector<std::string> lines;
    select = -1;
    const cSpikeMatch& m = m_S.m_Matches[std::size_t(t)][std::size_t(pos)];
    const auto extras = Extras(m);
    int line = 0;
    // line counts the lines written, not the component slots, so select stays an index into lines.
    // For a pure match nothing is selected.
    for (int c : Components(m, t)) {
        if (c < 0) continue;
        std::string s =
            StrFormat("%d\t%.3f\t%.3f", c + 1, double(m.error), double(m_S.m_Clusters[std::size_t(c)].m_fErrThresh));
        if (m.library >= 0) {
            if (extras[0] >= 0 && extras[1] < 0) s += StrFormat("\t%d", extras[0] + 1);
            if (extras[0] >= 0 && extras[1] >= 0) s += StrFormat("\t%d+%d", extras[0] + 1, extras[1] + 1);
            if (c == t) select = line;
        }
        lines.push_back(s);
        ++line;
    }
    return lines;
}

// ---- Assignment ----

void CSpikeAssigner::Activate()
{
    // These are copies, so later assignments leave the classifier's own counts alone. The
    // unassigned spikes are recounted from the assignment handed over, so the count agrees with
    // what NthUnassignedSpike can find.
    m_MixedCount = m_U.m_MixedCount;
    m_TotalMix = m_U.m_TotalMix;
    m_MaxFreq = m_U.m_MaxFreq;
    m_Assignment = m_U.m_S.m_Assignment;
    m_Unassigned = int(std::count(m_Assignment.begin(), m_Assignment.end(), 0));
    // The templates get their copies of the page settings before the first fit, so a half width
    // shortened for one of them in this loop does not reach the others.
    m_Trends.assign(m_U.m_S.m_Clusters.size(), m_Settings);
    for (int t = 0; t < int(m_Trends.size()); ++t)
        if (m_U.m_S.m_Matches[std::size_t(t)].size() >= 2) CalcTrendline(t);
}

int CSpikeAssigner::NthUnassignedSpike(int n) const
{
    // The first test guards the decrement, so n counts down at unassigned entries alone. For
    // assignments 0, 3, 0, -2 and n = 1 the result is spike 2.
    for (std::size_t i = 0; i < m_Assignment.size(); ++i)
        if (m_Assignment[i] == 0 && n-- == 0) return int(i);
    return -1;
}

// A spike after the last one sets just fB, the frequency from that last spike to it, and a spike
// before the first sets just fA. In between, fA belongs to the interval before the spike and fB to
// the one after.
CSpikeAssigner::cFreqsIfAssigned CSpikeAssigner::FreqsIfAssigned(int spike, int t) const
{
    cFreqsIfAssigned r;
    const auto& list = m_U.m_S.m_Matches[std::size_t(t)];
    const int n = int(list.size()), p = m_U.SpikePos(spike);
    int i = 0;
    while (i < n && m_U.SpikePos(list[std::size_t(i)].spike) <= p) ++i;
    r.index = i;
    if (n == 0) return r;
    auto freq = [&](int a, int b) { return 1000.0 / m_U.SampleToTime(b - a); };
    if (i == n) {
        r.fB = freq(m_U.SpikePos(list[std::size_t(n - 1)].spike), p);
    } else if (i == 0) {
        r.fA = freq(p, m_U.SpikePos(list[0].spike));
    } else {
        r.fA = freq(m_U.SpikePos(list[std::size_t(i - 1)].spike), p);
        r.fB = freq(p, m_U.SpikePos(list[std::size_t(i)].spike));
    }
    return r;
}

int CSpikeAssigner::AssignHighlight(int spike, int t, std::array<std::pair<double, double>, 3>& points) const
{
    const auto& list = m_U.m_S.m_Matches[std::size_t(t)];
    const int n = int(list.size());
    if (n < 2) return 0;
    const int i = FreqsIfAssigned(spike, t).index, p = m_U.SpikePos(spike);
    auto at = [&](int k) { return m_U.SpikePos(list[std::size_t(k)].spike); };
    // Points are dated by the end of their interval, as in CalcFreq, so they agree with the times
    // of the template's series.
    auto point = [&](int from, int to, int x) {
        return std::make_pair(m_U.SampleToTime(x), 1000.0 / m_U.SampleToTime(to - from));
    };
    if (i == n) {
        points[2] = point(at(n - 1), p, p);
        return 1;
    }
    if (i == 0) {
        points[2] = point(p, at(0), at(0));
        return 1;
    }
    points[0] = point(at(i - 1), at(i), at(i));
    points[1] = point(at(i - 1), p, p);
    points[2] = point(p, at(i), at(i));
    return 2;
}

bool CSpikeAssigner::CheckTemplateFreq(int spike, int t, bool interactive) const
{
    const cFreqsIfAssigned f = FreqsIfAssigned(spike, t);
    // A missing interval is -1 and cannot exceed the maximum. This limit is final even in
    // interactive use, whereas the user may overrule the trendline limit below.
    if (f.fA > m_MaxFreq || f.fB > m_MaxFreq) {
        if (interactive) Host().MessageBox(kAboveMaxFreqText, MB_ICONSTOP);
        return false;
    }
    const cTemplateTrend& tr = m_Trends[std::size_t(t)];
    if (tr.trend.empty()) return true;   // no trendline for this template: only the maximum applies
    const int n = int(m_U.m_S.m_Matches[std::size_t(t)].size());
    // trend[j] belongs to the interval from spike j to j + 1, so a full trend has one value fewer
    // than the list. With 5 spikes, an index of 5 is cut to 4 and then to 3, the last value. The
    // second cut also covers a list that has grown since the fit, as happens in AutoAssign.
    const int j = std::min(f.index == n ? n - 1 : f.index, int(tr.trend.size()) - 1);
    // With a band of 3, a mad of 4 and a trend value of 50 the limit is 62 Hz. Frequencies below
    // the trend are not refused.
    const double limit = tr.band * tr.mad + tr.trend[std::size_t(std::max(j, 0))];
    if (f.fA > limit || f.fB > limit) {
        if (!interactive) return false;
        return Host().MessageBox(StrFormat(kAboveTrendQuestion, t + 1), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    return true;
}

bool CSpikeAssigner::CheckCandidateFreq(int spike, const cLibSearchResult& r, bool interactive) const
{
    const cSpikeMatch probe{r.distance, -1, spike, r.library, r.entry};
    // One refusing template is enough, since the spike would be listed in each component. Nothing
    // has been changed yet when this returns false.
    for (int c : m_U.Components(probe, -1))
        if (c >= 0 && !CheckTemplateFreq(spike, c, interactive)) return false;
    return true;
}

void CSpikeAssigner::AssignCandidate(int spike, const cLibSearchResult& r)
{
    const cSpikeMatch m{r.distance, -1, spike, r.library, r.entry};
    for (int c : m_U.Components(m, -1)) {
        if (c < 0) continue;
        // The lists are shared with the classifier, while the counts and assignment changed here
        // are this class's own. m_Unassigned and the trendlines are left to the caller.
        m_U.InsertInTemplate(m, c);
        ++m_MixedCount[std::size_t(c)];
    }
    m_Assignment[std::size_t(spike)] = -2;
    ++m_TotalMix;
}

bool CSpikeAssigner::Assign(int spike, const cLibSearchResult& r)
{
    // The test for a negative spike comes first because NthUnassignedSpike gives -1 when none is
    // left, which must not index m_Assignment.
    if (spike < 0 || m_Assignment[std::size_t(spike)] != 0 || !CheckCandidateFreq(spike, r, true)) return false;
    AssignCandidate(spike, r);
    const cSpikeMatch m{r.distance, -1, spike, r.library, r.entry};
    for (int c : m_U.Components(m, -1))
        if (c >= 0) CalcTrendline(c);
    --m_Unassigned;
    return true;
}

bool CSpikeAssigner::AutoAssign(IProgress* progress)
{
    const int n = int(m_Assignment.size());
    if (progress) {
        progress->SetText("Searching mixture library");
        progress->SetRange(1, std::max(n, 1));
    }
    for (int s = 0; s < n; ++s) {
        if (progress && s % 200 == 0) {
            progress->SetPos(s);
            if (progress->Cancelled()) return false;
        }
        if (m_Assignment[std::size_t(s)] != 0) continue;
        const std::vector<cLibSearchResult> rows = m_U.SearchLibrary(s, false);
        for (const cLibSearchResult& r : rows) {
            bool shape = true;
            for (int c : m_U.Components({r.distance, -1, s, r.library, r.entry}, -1))
                if (c >= 0 && r.distance > m_U.m_S.m_Clusters[std::size_t(c)].m_fErrThresh * m_ThreshMult)
                    shape = false;
            if (!shape) break;   // the nearest rows come first: no later row is looked at
            // Without the user a trendline excess counts as a refusal, and the next row is tried.
            if (CheckCandidateFreq(s, r, false)) {
                AssignCandidate(s, r);
                --m_Unassigned;
                break;
            }
        }
    }
    // The fits are redone once at the end. During the loop spikes are tested against the
    // trendlines from before it, although the lists are growing.
    for (int t = 0; t < int(m_Trends.size()); ++t) CalcTrendline(t);
    return true;
}

bool CSpikeAssigner::CalcTrendline(int t)
{
    cTemplateTrend& tr = m_Trends[std::size_t(t)];
    const cFreqSeries f = m_U.CalcFreq(t);
    const int m = int(f.freqs.size());
    if (m < 1) return false;
    // The smoothing window must be smaller than the number of points. With 20 points and a half
    // width of 30, the window of 61 is cut to h = 9, or 19 points. With fewer than 6 points h
    // falls below 2 and the earlier trend is kept.
    if (tr.type == 1 && 2 * tr.halfWindow + 1 >= m) {
        const int h = m / 2 - 1;
        if (h < 2) return false;
        tr.halfWindow = h;
        m_Settings.halfWindow = h;
    }
    std::vector<double> trend;
    double mad = 0.0;
    // The fit goes into locals, so a failure leaves the earlier trend and mad in place.
    if (!ComputeFreqTrend(f, tr.type, tr.halfWindow, m_Degree, tr.iterations, tr.outlierThresh, trend, mad))
        return false;
    tr.trend = std::move(trend);
    tr.mad = mad;
    return true;
}
