/*
 * Fits spikes to templates by the variance of what is left after subtracting the template,
 * measured in units of the noise variance. CTemplateFitter averages clusters into templates, or
 * takes loaded ones, fills the spike by template error matrix and then gives each spike to the
 * best template whose threshold accepts it. The errors must therefore be up to date before an
 * assignment, and the assignment before the Mixed flags. m_Home holds the cluster a spike came
 * from, m_Fit the template it was given to. HandOverTemplates reduces the outcome to the usable
 * templates, and the file functions save and load templates.
 */
#include "sorting/SortTemplates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "numerics/Distributions.h"
#include "platform/AtomicWriter.h"

// Subtracts the template from the spike over the template's span and returns the variance of the
// rest. The mean is removed, so a spike that lies a constant 5 above its template has error 0. NaN
// marks a span shorter than 2 samples or outside the template; spike must reach as far as the span
// does.
float cCluster::GetErrorVariance(const float* spike) const
{
    const int s = m_iTmplStartRelDisp, n = m_nTmplSamp;
    if (n < 2 || s < 0 || std::size_t(s + n) > m_vfFullTmpl.size()) return std::numeric_limits<float>::quiet_NaN();
    std::valarray<float> d(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) d[std::size_t(k)] = spike[s + k] - m_vfFullTmpl[std::size_t(s + k)];
    float mean = 0.0f, var = 0.0f;
    ValarrayMeanVariance(d, mean, var);
    return var;
}

void ValarrayMeanVariance(const std::valarray<float>& v, float& mean, float& variance)
{
    const std::size_t n = v.size();
    mean = 0.0f;
    variance = 0.0f;
    if (n == 0) return;
    double sum = 0.0;
    for (float x : v) sum += x;
    const double m = sum / double(n);
    mean = float(m);
    if (n == 1) return;
    // s would be exactly 0 without rounding; subtracting s * s / n corrects for the rounding of
    // the mean. The values 1, 2, 3 and 6 have mean 3 and ss = 4 + 1 + 0 + 9 = 14, so the variance
    // is 14 / 3 = 4.67.
    double ss = 0.0, s = 0.0;
    for (float x : v) {
        ss += (x - m) * (x - m);
        s += x - m;
    }
    variance = float((ss - s * s / double(n)) / double(n - 1));
}

float ThresholdForProbability(double p, int n)
{
    // n times an error ratio is treated as a chi-square value with n degrees of freedom, so the
    // quantile is divided by n to give a ratio. For p = 0.05 and n = 10 that is 18.31 / 10 = 1.83.
    // ProbabilityOfThreshold goes the other way.
    return n > 0 ? float(numerics::InverseChiSquareQ(p, n) / n) : 0.0f;
}

double ProbabilityOfThreshold(float ratio, int n)
{
    return numerics::ChiSquareQ(double(n) * double(ratio), n);
}

bool IsMixedTemplate(int fitCount, int homeCount)
{
    if (homeCount <= 0) return false;
    // A template is mixed when it keeps less than 60 % of its cluster's spike count. Of 10 home
    // spikes, 6 fitted is a loss of exactly 40 % and passes, while 5 does not. Fitting more than
    // the home count makes the loss negative, which passes too.
    return 100.0f - 100.0f * float(fitCount) / float(homeCount) > 40.0f;
}

void ClampSpanStart(int s, int end, int& start, int& count)
{
    // The end stays where it is and the start moves: with end 20, a wish of 19 becomes start 18
    // with count 2, and 0 becomes start 1 with count 19. end must be at least 3 for two samples to
    // remain.
    start = std::clamp(s, 1, std::max(1, end - 2));
    count = end - start;
}

int ClampSpanCount(int start, int n, int last)
{
    // With start 5 and last 30, a count of 40 is cut to 25 and a count of 1 raised to 2. start
    // must be at most last - 2, as the cut count is not raised again.
    if (start + n > last) return last - start;
    return std::max(n, 2);
}

// ---- Fitting ----

void CTemplateFitter::CalcSpikeErrors(int k)
{
    const std::uint32_t rows = m_Spikes.GetNumRows(), T = std::uint32_t(m_Clusters.size());
    // A negative k recomputes the whole matrix, otherwise just column k. A single column call
    // relies on the other columns having been computed for the present spikes and templates.
    if (k < 0 || m_Errors.GetNumRows() != rows || m_Errors.GetNumCols() != T) m_Errors = CSharedFloatMatrix(rows, T);
    for (std::uint32_t t = 0; t < T; ++t) {
        if (k >= 0 && t != std::uint32_t(k)) continue;
        std::valarray<float> col(rows);
        // Dividing by the noise variance makes the errors comparable with the thresholds: a spike
        // that differs from its template by noise alone comes out near 1.
        for (std::uint32_t i = 0; i < rows; ++i)
            col[i] = m_Clusters[t].GetErrorVariance(m_Spikes.GetElementPtr(i, 0)) / m_NoiseVar;
        m_Errors.Column(t) = col;
    }
}

int CTemplateFitter::AssignSpikesToTemplates()
{
    // The counts now become the number of fitted spikes, replacing whatever was counted before,
    // such as the cluster sizes.
    for (cCluster& c : m_Clusters) c.m_iCount = 0;
    const int rows = int(m_Spikes.GetNumRows()), T = int(m_Clusters.size());
    m_Fit.assign(static_cast<std::size_t>(rows), -1);
    m_SpikeError.assign(static_cast<std::size_t>(rows), -1.0f);
    m_Unalloc = 0;
    std::vector<std::pair<float, int>> order(static_cast<std::size_t>(T));
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < T; ++k) order[std::size_t(k)] = {Error(i, k), k};
        // Sorting pairs lets the template number break ties between equal errors.
        // ThresholdToAccept repeats this order, so the two must be changed together.
        std::sort(order.begin(), order.end());   // ascending error, then the lower template
        bool fitted = false;
        // The best template need not win: with errors 1.5 and 1.8 against thresholds 1.2 and 2.0,
        // the spike goes to the second. Templates flagged Ignore or Mixed take spikes like the
        // others; their flags count later, in BuildFinalAssignment.
        for (const auto& [e, k] : order)
            if (m_Clusters[std::size_t(k)].m_fErrThresh >= e) {
                m_Fit[std::size_t(i)] = k;
                m_SpikeError[std::size_t(i)] = e;
                ++m_Clusters[std::size_t(k)].m_iCount;
                fitted = true;
                break;
            }
        if (!fitted) ++m_Unalloc;
    }
    return m_Unalloc;
}

double CTemplateFitter::ApplyThreshold(int k, float ratio)
{
    cCluster& c = m_Clusters[std::size_t(k)];
    c.m_fErrThresh = ratio;
    // The whole assignment is redone, because a new threshold for k can take spikes from other
    // templates or release spikes to them. The Mixed flag is renewed for k alone.
    AssignSpikesToTemplates();
    UpdateMixed(k);
    return ProbabilityOfThreshold(ratio, c.m_nTmplSamp);
}

void CTemplateFitter::UpdateMixed(int k)
{
    cCluster& c = m_Clusters[std::size_t(k)];
    // m_iCount must hold the fitted count here, so an assignment has to come first.
    c.m_bMixedTmpl = IsMixedTemplate(c.m_iCount, CountHomeClusterSpikes(k));
}

// Finds the smallest threshold at which k would no longer count as mixed, with the other
// thresholds left as they are. Returns -1 when no threshold can do it; blocker then names a
// template that stands in the way, if one was determined.
float CTemplateFitter::ThresholdToAccept(int k, int* blocker) const
{
    const int rows = int(m_Errors.GetNumRows()), T = int(m_Clusters.size());
    if (blocker) *blocker = -1;
    if (k < 0 || k >= T || int(m_Errors.GetNumCols()) < T) return -1.0f;
    const int home = CountHomeClusterSpikes(k);
    // The least number of fitted spikes that clears the Mixed test: 6 for a home cluster of 10.
    // Asking IsMixedTemplate itself keeps this in step with its limit.
    int needed = 0;
    while (needed < rows && IsMixedTemplate(needed, home)) ++needed;
    if (IsMixedTemplate(needed, home)) return -1.0f;
    // A spike fits k at threshold t when its error against k is at most t and no template that comes
    // before k in its order (a smaller error, or an equal one of a lower template) accepts it.
    std::vector<float> open;
    std::vector<int> taken(static_cast<std::size_t>(T), 0);
    for (int i = 0; i < rows; ++i) {
        const float e = Error(i, k);
        int first = -1;
        // This stops at the lowest numbered template that would take the spike before k, not at
        // the one with the smallest error. One such template is enough to rule the spike out,
        // whatever threshold k has.
        for (int j = 0; j < T && first < 0; ++j) {
            const float ej = Error(i, j);
            if (j != k && (ej < e || (ej == e && j < k)) && m_Clusters[std::size_t(j)].m_fErrThresh >= ej) first = j;
        }
        if (first < 0) {
            if (std::isfinite(e)) open.push_back(e);
        } else if (i < int(m_Home.size()) && m_Home[std::size_t(i)] == k) {
            // Counts the spikes of k's own cluster lost to each other template; the largest count
            // picks the blocker below.
            ++taken[std::size_t(first)];
        }
    }
    if (needed == 0) return 0.0f;
    if (int(open.size()) < needed) {
        if (blocker) *blocker = int(std::max_element(taken.begin(), taken.end()) - taken.begin());
        return -1.0f;
    }
    // The needed-th smallest open error is itself the answer, since a threshold accepts errors
    // equal to it. With 6 needed and open errors 0.8, 1.0, 1.1, 1.3, 1.4, 1.9 and 2.2, the result
    // is 1.9. A full sort is not required.
    std::nth_element(open.begin(), open.begin() + (needed - 1), open.end());
    return open[std::size_t(needed - 1)];
}

int CTemplateFitter::CountHomeClusterSpikes(int k) const
{
    return int(std::count(m_Home.begin(), m_Home.end(), k));
}

int CTemplateFitter::CountAcceptableTemplates() const
{
    return int(std::count_if(m_Clusters.begin(), m_Clusters.end(),
                             [](const cCluster& c) { return !c.m_bMixedTmpl && !c.m_bIgnore; }));
}

// Starts from scratch: existing templates, thresholds and flags are replaced. home gives a cluster
// number per spike row, negative for none, and must not be longer than the spike matrix.
void CTemplateFitter::BuildTemplatesFromClusters(const std::vector<int>& home, int spanStart, int spanCount)
{
    m_Home = home;
    m_SpanStart = spanStart;
    m_SpanCount = spanCount;
    // The highest cluster number sets the number of templates, so unused numbers below it still
    // get one. If no spike has a cluster, T is 0.
    const int T = m_Home.empty() ? 0 : *std::max_element(m_Home.begin(), m_Home.end()) + 1;
    const std::uint32_t cols = m_Spikes.GetNumCols();
    m_Clusters.assign(static_cast<std::size_t>(std::max(T, 0)), cCluster{});
    // The sums are kept in double so that adding many float samples does not lose precision.
    std::vector<std::valarray<double>> sums(m_Clusters.size(), std::valarray<double>(0.0, cols));
    for (std::size_t i = 0; i < m_Home.size(); ++i) {
        const int h = m_Home[i];
        if (h < 0) continue;
        const float* row = m_Spikes.GetElementPtr(std::uint32_t(i), 0);
        for (std::uint32_t j = 0; j < cols; ++j) sums[std::size_t(h)][j] += row[j];
        // For now this is the cluster size, needed as the divisor of the mean;
        // AssignSpikesToTemplates later overwrites it with the fitted count.
        ++m_Clusters[std::size_t(h)].m_iCount;
    }
    for (std::size_t t = 0; t < m_Clusters.size(); ++t) {
        cCluster& c = m_Clusters[t];
        c.m_iTmplStartRelDisp = spanStart;
        c.m_nTmplSamp = spanCount;
        c.m_vfFullTmpl.resize(cols, 0.0f);
        // A cluster number no spike carries keeps an all-zero template.
        if (c.m_iCount > 0)
            for (std::uint32_t j = 0; j < cols; ++j) c.m_vfFullTmpl[j] = float(sums[t][j] / c.m_iCount);
    }
    CalcSpikeErrors(-1);
    // Default threshold from template 0: the largest error of its own spikes below the smallest
    // error of any other spike, at least 2.
    float eMin = std::numeric_limits<float>::max(), eMax = 0.0f;
    // Suppose the spikes of template 0 have errors 0.9, 1.4, 2.6 and 5.0 and the nearest other
    // spike 3.1. Then 5.0 is passed over and 2.6 becomes the threshold of every template. If the
    // own errors ended at 1.4, the floor of 2 would apply.
    if (T > 0) {
        for (std::size_t i = 0; i < m_Home.size(); ++i)
            if (m_Home[i] != 0) eMin = std::min(eMin, Error(int(i), 0));
        for (std::size_t i = 0; i < m_Home.size(); ++i)
            if (m_Home[i] == 0 && Error(int(i), 0) < eMin) eMax = std::max(eMax, Error(int(i), 0));
    }
    for (cCluster& c : m_Clusters) c.m_fErrThresh = std::max(eMax, 2.0f);
    AssignSpikesToTemplates();
    for (int k = 0; k < T; ++k)
        if (IsMixedTemplate(m_Clusters[std::size_t(k)].m_iCount, CountHomeClusterSpikes(k)))
            m_Clusters[std::size_t(k)].m_bMixedTmpl = true;
}

// Expects m_Clusters to hold the loaded templates with their thresholds. Spikes that none of them
// accepts are gathered in one more template at the end, which is added even when there are none.
void CTemplateFitter::InitFromLoadedTemplates(int spanStart, int spanCount)
{
    m_SpanStart = spanStart;
    m_SpanCount = spanCount;
    CalcSpikeErrors(-1);
    AssignSpikesToTemplates();
    const int T = int(m_Clusters.size());
    const std::uint32_t rows = m_Spikes.GetNumRows(), cols = m_Spikes.GetNumCols();
    std::valarray<double> sum(0.0, cols);
    int count = 0;
    // Loaded templates come without clusters, so the fit itself serves as the home cluster. With
    // three loaded templates, the spikes left over get number 3 in both lists.
    m_Home.assign(rows, 0);
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (m_Fit[i] >= 0) {
            m_Home[i] = m_Fit[i];
            continue;
        }
        const float* row = m_Spikes.GetElementPtr(i, 0);
        for (std::uint32_t j = 0; j < cols; ++j) sum[j] += row[j];
        ++count;
        m_Home[i] = T;
        m_Fit[i] = T;
    }
    cCluster extra;
    extra.m_iTmplStartRelDisp = spanStart;
    extra.m_nTmplSamp = spanCount;
    // Being flagged Mixed, the leftover template turns into -1 in BuildFinalAssignment, so its
    // spikes end up unassigned.
    extra.m_bMixedTmpl = true;
    extra.m_fErrThresh = 2.0f;
    extra.m_vfFullTmpl.resize(cols, 0.0f);
    if (count > 0)
        for (std::uint32_t j = 0; j < cols; ++j) extra.m_vfFullTmpl[j] = float(sum[j] / count);
    extra.m_iCount = count;
    m_Clusters.push_back(extra);
    // The matrix needs a column for the added template. The assignment is not repeated, so the
    // leftover spikes stay where they were just put.
    CalcSpikeErrors(-1);
}

// Joins two templates by renumbering the home clusters and rebuilding. Returns an empty text on
// success, or the reason for refusing, in which case nothing has changed. The order of p and k
// does not matter.
std::string CTemplateFitter::Merge(int p, int k)
{
    if (k < 0) return "You need a comparison template to merge with.";
    if (p == k) return "The primary and comparison templates must be different if you want to merge them.";
    const int lo = std::min(p, k), hi = std::max(p, k);
    const cCluster &a = m_Clusters[std::size_t(lo)], &b = m_Clusters[std::size_t(hi)];
    if (a.m_bIgnore || a.m_bMixedTmpl || b.m_bIgnore || b.m_bMixedTmpl)
        return "You can't merge templates flagged as Ignore or Mixed.";
    // The lower number survives and those above the higher one move down, so the numbering has no
    // new gap: merging 1 and 3 out of 0 to 4 turns 3 into 1 and 4 into 3.
    for (int& h : m_Home) {
        if (h == hi)
            h = lo;
        else if (h > hi)
            --h;
    }
    const std::vector<int> home = m_Home;
    // The rebuild makes new templates from the merged clusters, so thresholds and Ignore flags set
    // on the old ones are lost, and the references a and b are no longer valid.
    BuildTemplatesFromClusters(home, m_SpanStart, m_SpanCount);
    return "";
}

// Squared difference of the two templates over the samples their spans share, in percent of a's
// variation about its mean there. Samples 1, 2, 3 against 1, 2, 4 give 1 / 2, hence 50. Because a
// alone supplies the divisor, swapping the arguments can change the result.
float CTemplateFitter::TemplateDifference(int a, int b) const
{
    if (a == b) return 0.0f;
    const cCluster &A = m_Clusters[std::size_t(a)], &B = m_Clusters[std::size_t(b)];
    const int from = std::max(A.m_iTmplStartRelDisp, B.m_iTmplStartRelDisp);
    const int to = std::min(A.m_iTmplStartRelDisp + A.m_nTmplSamp, B.m_iTmplStartRelDisp + B.m_nTmplSamp);
    // Fewer than three shared samples give -1, meaning that the templates cannot be compared.
    if (to - from < 3) return -1.0f;
    double mean = 0.0;
    for (int j = from; j < to; ++j) mean += A.m_vfFullTmpl[std::size_t(j)];
    mean /= double(to - from);
    double d = 0.0, v = 0.0;
    for (int j = from; j < to; ++j) {
        const double x = A.m_vfFullTmpl[std::size_t(j)], y = B.m_vfFullTmpl[std::size_t(j)];
        d += (x - y) * (x - y);
        v += (x - mean) * (x - mean);
    }
    return float(100.0 * d / v);
}

std::vector<CTemplateFitter::cDifference> CTemplateFitter::DifferenceList() const
{
    std::vector<cDifference> out;
    const int T = int(m_Clusters.size());
    // Each pair appears once, numbered from 1 for display, with the lower template as the
    // reference. Pairs that could not be compared carry -1 and therefore sort to the front.
    for (int a = 0; a < T; ++a)
        for (int b = a + 1; b < T; ++b) out.push_back({a + 1, b + 1, TemplateDifference(a, b)});
    std::stable_sort(out.begin(), out.end(),
                     [](const cDifference& x, const cDifference& y) { return x.diff < y.diff; });
    return out;
}

std::vector<int> CTemplateFitter::BuildFinalAssignment() const
{
    std::vector<int> table(m_Clusters.size());
    // Usable templates are numbered without gaps: usable, Mixed, Ignore, usable becomes 0, -1, -2,
    // 1. Mixed takes precedence when both flags are set, and a spike that fits nothing also gets
    // -1.
    int next = 0;
    for (std::size_t t = 0; t < m_Clusters.size(); ++t)
        table[t] = m_Clusters[t].m_bMixedTmpl ? -1 : m_Clusters[t].m_bIgnore ? -2 : next++;
    std::vector<int> out(m_Fit.size());
    for (std::size_t i = 0; i < m_Fit.size(); ++i) out[i] = m_Fit[i] < 0 ? -1 : table[std::size_t(m_Fit[i])];
    return out;
}

namespace {

// Means of the rows per label (labels 0 .. count - 1; others left out), zeros where none.
std::vector<std::valarray<float>> MeansByLabel(const CSharedFloatMatrix& spikes, const std::vector<int>& label,
                                               std::size_t count, std::vector<int>* counts = nullptr)
{
    const std::uint32_t cols = spikes.GetNumCols();
    std::vector<std::valarray<double>> sums(count, std::valarray<double>(0.0, cols));
    std::vector<int> n(count, 0);
    for (std::size_t i = 0; i < label.size(); ++i) {
        const int l = label[i];
        // The negative labels of unassigned and ignored spikes are left out here.
        if (l < 0 || std::size_t(l) >= count) continue;
        const float* row = spikes.GetElementPtr(std::uint32_t(i), 0);
        for (std::uint32_t j = 0; j < cols; ++j) sums[std::size_t(l)][j] += row[j];
        ++n[std::size_t(l)];
    }
    std::vector<std::valarray<float>> out(count, std::valarray<float>(0.0f, cols));
    for (std::size_t t = 0; t < count; ++t)
        if (n[t] > 0)
            for (std::uint32_t j = 0; j < cols; ++j) out[t][j] = float(sums[t][j] / n[t]);
    if (counts) *counts = n;
    return out;
}

}   // namespace

std::vector<std::valarray<float>> CTemplateFitter::FittedMeans() const
{
    // These means follow the fit, not the home clusters, so they can differ from the templates the
    // spikes were fitted to. The flagged templates have their place too, which keeps the index
    // equal to the template number.
    return MeansByLabel(m_Spikes, m_Fit, m_Clusters.size());
}

// Removes the flagged templates from clusters and replaces the remaining waveforms and counts by
// those of the spikes finally assigned. clusters must be the fitter's templates in the same order.
cTemplateHandOver HandOverTemplates(const CTemplateFitter& fitter, const CSharedFloatMatrix& spikes,
                                    std::vector<cCluster>& clusters)
{
    cTemplateHandOver out;
    // Must come before the erasing below, while the numbers in the fit still match positions in
    // the list.
    out.templateOfSpike = fitter.BuildFinalAssignment();
    // Going from the back keeps the positions still to be visited valid. The survivors end up in
    // the order in which BuildFinalAssignment numbered them, so label r belongs to clusters[r].
    for (std::size_t t = clusters.size(); t-- > 0;)
        if (clusters[t].m_bMixedTmpl || clusters[t].m_bIgnore) clusters.erase(clusters.begin() + std::ptrdiff_t(t));
    std::vector<int> counts;
    const auto means = MeansByLabel(spikes, out.templateOfSpike, clusters.size(), &counts);
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (std::size_t r = 0; r < clusters.size(); ++r) {
        clusters[r].m_vfFullTmpl = means[r];
        clusters[r].m_iCount = counts[r];
        // The matching window covers the spans of the remaining templates: start 5 with 20 samples
        // and start 10 with 25 give lo 5 and hi 35, a length of 30.
        lo = std::min(lo, clusters[r].m_iTmplStartRelDisp);
        hi = std::max(hi, clusters[r].m_iTmplStartRelDisp + clusters[r].m_nTmplSamp);
    }
    if (!clusters.empty()) {
        out.matchStart = lo;
        out.matchLen = hi - lo;
    }
    return out;
}

// ---- The file ----

namespace {

constexpr int kTemplateFileFormat = 1;
constexpr std::int64_t kMaxTemplateSamples = 1 << 16;

std::int32_t GetI32(const unsigned char* p)
{
    // Puts the bytes together lowest first, so the result does not depend on the machine's byte
    // order. The shifts are done unsigned to keep the top byte out of the sign bit of an int.
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

float GetF32(const unsigned char* p)
{
    const std::uint32_t u = std::uint32_t(GetI32(p));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}   // namespace

void WriteTemplateFile(const std::string& path, int pcaStart, int pcaCount, int preTrig, int samples,
                       const std::vector<cCluster>& clusters, const std::vector<std::valarray<float>>& means)
{
    CAtomicWriter w(path);
    // The count in the header must equal the number of records written below, so both leave out
    // the Mixed templates. ReadTemplateFile checks the file's length against it.
    const int T =
        int(std::count_if(clusters.begin(), clusters.end(), [](const cCluster& c) { return !c.m_bMixedTmpl; }));
    for (int v : {kTemplateFileFormat, pcaStart, pcaCount, preTrig, T, samples}) w.WriteI32(v);
    for (std::size_t t = 0; t < clusters.size(); ++t) {
        const cCluster& c = clusters[t];
        if (c.m_bMixedTmpl) continue;
        for (int j = 0; j < samples; ++j) {
            // means is indexed by position in clusters, skipped templates included. A missing mean
            // or sample is written as 0, so the record keeps its fixed length.
            const float v = t < means.size() && std::size_t(j) < means[t].size() ? means[t][std::size_t(j)] : 0.0f;
            std::uint32_t u;
            std::memcpy(&u, &v, 4);
            w.WriteU32(u);
        }
        w.WriteI32(c.m_iTmplStartRelDisp);
        w.WriteI32(c.m_nTmplSamp);
        std::uint32_t u;
        std::memcpy(&u, &c.m_fErrThresh, 4);
        w.WriteU32(u);
        // The Mixed byte is 0 because such templates were skipped; the Ignore flag follows it.
        w.WriteU8(0);
        w.WriteU8(c.m_bIgnore ? 1 : 0);
    }
    w.Commit();
}

cTemplateFile ReadTemplateFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CTemplateFileError("Couldn't open file " + path);
    in.seekg(0, std::ios::end);
    const std::int64_t size = std::int64_t(in.tellg());
    in.seekg(0);
    const std::string bad = "This is not a spike-sorter template file: ";
    // The header is six 32-bit integers, 24 bytes.
    if (size < 24) throw CTemplateFileError(bad + "it is too short.");
    unsigned char head[24];
    in.read(reinterpret_cast<char*>(head), 24);
    // The first field (the format number) is not compared with anything.
    cTemplateFile f;
    f.m_PcaStart = GetI32(head + 4);
    f.m_PcaCount = GetI32(head + 8);
    f.m_PreTrig = GetI32(head + 12);
    const std::int64_t T = GetI32(head + 16), S = GetI32(head + 20);
    if (S < 3 || S > kMaxTemplateSamples || T < 0) throw CTemplateFileError(bad + "impossible template size.");
    // The window starts at most its own length before or after the spike: a start further out would
    // run sample positions past what an int holds.
    if (std::int64_t(f.m_PreTrig) < -S || std::int64_t(f.m_PreTrig) > S)
        throw CTemplateFileError(bad + "its pre-trigger (" + std::to_string(f.m_PreTrig) + " samples) lies outside -" +
                                 std::to_string(S) + " .. " + std::to_string(S) + ", the spike window's length.");
    // A record is S floats, then two integers, a float and two flag bytes. With 40 samples that is
    // 174 bytes, so three templates need a file of 24 + 522 = 546. Demanding the exact length
    // before reading also keeps a damaged count from driving the loop.
    const std::int64_t record = 4 * S + 14;
    if (size != 24 + T * record)
        throw CTemplateFileError(bad + "its length does not match its " + std::to_string(T) + " templates of " +
                                 std::to_string(S) + " samples (damaged or truncated).");
    // The window start turned into a column of the template: start -5 with a pre-trigger of -10 is
    // column 5, and 20 samples from there need S to be at least 25. The 64-bit sums cannot
    // overflow.
    const std::int64_t pcaCol = std::int64_t(f.m_PcaStart) - f.m_PreTrig;
    if (f.m_PcaCount < 2 || pcaCol < 0 || pcaCol + f.m_PcaCount > S)
        throw CTemplateFileError(bad + "its principal-component window lies outside the spike window.");
    f.m_Samples = int(S);
    std::vector<unsigned char> buf(static_cast<std::size_t>(record));
    for (std::int64_t t = 0; t < T; ++t) {
        if (!in.read(reinterpret_cast<char*>(buf.data()), record)) throw CTemplateFileError(bad + "it ends early.");
        cCluster c;
        c.m_vfFullTmpl.resize(static_cast<std::size_t>(S));
        for (std::int64_t j = 0; j < S; ++j) c.m_vfFullTmpl[std::size_t(j)] = GetF32(buf.data() + 4 * j);
        const unsigned char* r = buf.data() + 4 * S;
        c.m_iTmplStartRelDisp = GetI32(r);
        c.m_nTmplSamp = GetI32(r + 4);
        c.m_fErrThresh = GetF32(r + 8);
        if (r[12] > 1 || r[13] > 1) throw CTemplateFileError(bad + "a template's flags are damaged.");
        c.m_bMixedTmpl = r[12] != 0;
        c.m_bIgnore = r[13] != 0;
        // GetErrorVariance reads the span straight from the template, so it must lie inside the S
        // samples. The sum is formed in 64 bits because both numbers come from the file.
        if (c.m_iTmplStartRelDisp < 0 || c.m_nTmplSamp < 2 || std::int64_t(c.m_iTmplStartRelDisp) + c.m_nTmplSamp > S ||
            !std::isfinite(c.m_fErrThresh))
            throw CTemplateFileError(bad + "a template's span or threshold is damaged.");
        c.m_dHistMaxX = 8.0;
        // The file holds no spike counts; -1 stands until an assignment counts the fitted spikes.
        c.m_iCount = -1;
        f.m_Clusters.push_back(std::move(c));
    }
    return f;
}
