/*
 * Builds the overlap waveforms of template pairs and triples and answers nearest-neighbour queries
 * on them. Build walks the pairs; BuildPair slides one template over the other, finds the peaks of
 * the sum and files each cut waveform under the library that its merged or separate peaks call
 * for, and MakeTree turns the collected points into a kd-tree. Point p of a tree and entry p of
 * the same library describe the same waveform, so the two are appended together. The trees and
 * their point arrays belong to the object and are released by Free.
 */
#include "sorting/MixtureLibrary.h"

#include <ANN/ANN.h>

#include <algorithm>
#include <cstdio>

#include "platform/Host.h"

const char* const kMixtureMemoryText =
    "Unable to allocate sufficient memory for mixture library.\nTry to reduce memory requirements by reducing "
    "sample rate or template size.";

// Looks for the run of samples above th that holds start, or the nearest such run, and returns its
// highest sample. start may lie outside w, as it is clamped first; an empty w gives false and
// leaves out untouched.
bool FindPeak(const std::valarray<float>& w, int start, float th, int& out)
{
    const int n = int(w.size());
    if (n == 0) return false;
    start = std::clamp(start, 0, n - 1);
    if (w[std::size_t(start)] < th) {
        int left = -1, right = -1;
        for (int k = start - 1; k >= 0; --k)
            if (w[std::size_t(k)] > th) {
                left = k;
                break;
            }
        for (int k = start + 1; k < n; ++k)
            if (w[std::size_t(k)] > th) {
                right = k;
                break;
            }
        if (left < 0 && right < 0) return false;   // no peak in the waveform
        // The nearer side wins and a tie goes right: from start 10, candidates 7 and 13 give 13.
        if (left < 0)
            start = right;
        else if (right < 0)
            start = left;
        else
            start = (right - start <= start - left) ? right : left;
    }
    // The search stays within this one run, so a higher peak beyond a dip to th or below is not
    // taken. Among equal maxima the earliest is kept, because the comparison below is strict.
    int lo = start, hi = start;
    while (lo > 0 && w[std::size_t(lo - 1)] > th) --lo;
    while (hi < n - 1 && w[std::size_t(hi + 1)] > th) ++hi;
    out = lo;
    for (int k = lo + 1; k <= hi; ++k)
        if (w[std::size_t(k)] > w[std::size_t(out)]) out = k;
    return true;
}

CMixtureLibrary::CMixtureLibrary() = default;

CMixtureLibrary::~CMixtureLibrary()
{
    Free();
}

void CMixtureLibrary::Free()
{
    for (ANNkd_tree*& t : m_Trees) {
        if (!t) continue;
        // An ANN tree refers to its point array without owning it, so the pointer must be fetched
        // before the tree is deleted and the array freed afterwards.
        ANNpointArray pts = t->thePoints();
        delete t;
        annDeallocPts(pts);
        t = nullptr;
    }
    m_Trees.clear();
    m_Entries.clear();
}

int CMixtureLibrary::NumPoints(int lib) const
{
    return int(m_Entries[std::size_t(lib)].size());
}

std::valarray<float> CMixtureLibrary::GetLibraryPoint(int lib, int p) const
{
    std::valarray<float> out(static_cast<std::size_t>(m_Dim));
    const ANNkd_tree* t = m_Trees[std::size_t(lib)];
    // A library without points gives a waveform of zeros.
    if (!t) return out;
    const ANNpoint pt = const_cast<ANNkd_tree*>(t)->thePoints()[p];
    for (int d = 0; d < m_Dim; ++d) out[std::size_t(d)] = float(pt[d]);
    return out;
}

int CMixtureLibrary::Nearest(int lib, const float* q, double& dist2) const
{
    ANNkd_tree* t = m_Trees[std::size_t(lib)];
    if (!t) return -1;
    std::vector<ANNcoord> query(q, q + m_Dim);
    ANNidx idx = -1;
    ANNdist dist = 0.0;
    // The error bound 0 makes the search exact. ANN returns the point's index in the array the
    // tree was built on, which is also its index in m_Entries. dist2 is left unset when there is
    // no tree.
    t->annkSearch(query.data(), 1, &idx, &dist, 0.0);
    dist2 = dist;
    return idx;
}

void CMixtureLibrary::MakeTree(int lib, const std::vector<float>& points)
{
    const int c = int(points.size() / std::size_t(m_Dim));
    if (c == 0) return;   // an empty library has no tree; searches skip it
    ANNpointArray pa = annAllocPts(c, m_Dim);
    for (int p = 0; p < c; ++p)
        for (int d = 0; d < m_Dim; ++d) pa[p][d] = points[std::size_t(p) * std::size_t(m_Dim) + std::size_t(d)];
    try {
        // On success the tree keeps using pa, which Free releases later; if the constructor
        // throws, nothing else holds pa and it is freed here.
        m_Trees[std::size_t(lib)] = new ANNkd_tree(pa, c, m_Dim, 1, ANN_KD_SUGGEST);
    } catch (...) {
        annDeallocPts(pa);
        throw;
    }
}

namespace {

// Appends the L samples of w from cut (when they lie inside w) with their entry; false when not.
bool Store(std::vector<cMixtureEntry>& entries, std::vector<float>& points, const std::valarray<float>& w, int cut,
           int L, const cMixtureEntry& e)
{
    // A window that would run over either end is dropped without an entry: with L = 30 and a
    // buffer of 90, cuts 0 to 60 are kept.
    if (cut < 0 || cut + L > int(w.size())) return false;
    points.insert(points.end(), std::begin(w) + cut, std::begin(w) + cut + L);
    entries.push_back(e);
    entries.back().f[0] = cut;
    return true;
}

// Fills the fixed slots of an entry: matched templates from 1, extra ones from 4, the shifts in 6
// and 7, the composing templates from 8. Unused slots keep -1, and Store sets slot 0 to the cut.
// The lists must not exceed 3, 2 and 3 items, or they would run into the next slots.
cMixtureEntry Entry(std::initializer_list<int> matched, std::initializer_list<int> extra, int s1, int s2,
                    std::initializer_list<int> composing)
{
    cMixtureEntry e;
    int k = 1;
    for (int v : matched) e.f[std::size_t(k++)] = v;
    k = 4;
    for (int v : extra) e.f[std::size_t(k++)] = v;
    e.f[6] = s1;
    e.f[7] = s2;
    k = 8;
    for (int v : composing) e.f[std::size_t(k++)] = v;
    return e;
}

// The template of length L placed at offset in a buffer of 3L, plus mu everywhere.
std::valarray<float> Placed(const std::valarray<float>& t, int L, int offset, float mu)
{
    std::valarray<float> out(mu, std::size_t(3 * L));
    for (int k = 0; k < L; ++k) out[std::size_t(offset + k)] += t[std::size_t(k)];
    return out;
}

// a + b shifted right by s (b[k - s] from k = s on).
std::valarray<float> AddShifted(const std::valarray<float>& a, const std::valarray<float>& b, int s)
{
    std::valarray<float> out = a;
    for (std::size_t k = std::size_t(s); k < out.size(); ++k) out[k] += b[k - std::size_t(s)];
    return out;
}

}   // namespace

void CMixtureLibrary::BuildPair(const cMixtureInput& in, int i, int j, int lib, std::vector<std::vector<float>>& points)
{
    const int L = m_Dim, n = int(in.zeroed.size());
    const float th = in.peakThresh;
    const std::valarray<float> A = Placed(in.zeroed[std::size_t(i)], L, L, in.noiseMean);
    const std::valarray<float> B = Placed(in.zeroed[std::size_t(j)], L, 0, in.noiseMean);
    // ei and ej + s are where the two spikes are expected in the buffer, and base leads from a
    // peak to its window's start. With L = 30, matchStart 4 and preTrig -12, base is -8 and ei 38;
    // a peak at 38 is cut at 30, where template i begins.
    const int ei = L - in.preTrig - in.matchStart, ej = -in.preTrig - in.matchStart, base = in.matchStart + in.preTrig;
    // Template i stays at L while j slides. For L = 30 the lags run from 10 to 49, so about a
    // third of the template still overlaps at both ends.
    const int s0 = 2 * L / 6;
    for (int s = s0; s <= 2 * L - s0 - 1; ++s) {
        const std::valarray<float> Q = AddShifted(A, B, s);
        int p1 = 0, p2 = 0;
        // With no sample above the threshold the whole pair ends here; what earlier lags stored
        // stays.
        if (!FindPeak(Q, ei, th, p1) || !FindPeak(Q, ej + s, th, p2)) return;
        if (p1 != p2) {
            // Each spike keeps its own peak.
            Store(m_Entries[std::size_t(i)], points[std::size_t(i)], Q, p1 + base, L, Entry({i}, {j}, s, -1, {i, j}));
            Store(m_Entries[std::size_t(j)], points[std::size_t(j)], Q, p2 + base, L, Entry({j}, {i}, s, -1, {i, j}));
            continue;
        }
        // Both searches ended on the same peak, so this waveform stands for the two spikes
        // together and goes to the pair's library.
        Store(m_Entries[std::size_t(lib)], points[std::size_t(lib)], Q, p1 + base, L, Entry({i, j}, {}, s, -1, {i, j}));
        if (in.maxComponents != 3) continue;
        // A third template is added just to pairs that have merged, over the same range of lags.
        // The first search starts from the merged peak p1, the second from where the third spike
        // is expected.
        for (int m = 0; m < n; ++m) {
            if (m == i || m == j) continue;
            const std::valarray<float> T = Placed(in.zeroed[std::size_t(m)], L, 0, in.noiseMean);
            for (int s2 = s0; s2 <= 2 * L - s0 - 1; ++s2) {
                const std::valarray<float> R = AddShifted(Q, T, s2);
                int q1 = 0, q2 = 0;
                if (!FindPeak(R, p1, th, q1) || !FindPeak(R, ej + s2, th, q2)) return;
                // One common peak goes to the triple library n. Otherwise the pair's peak and the
                // third template's own peak are stored separately, each naming the other side as
                // extra.
                if (q1 == q2) {
                    Store(m_Entries[std::size_t(n)], points[std::size_t(n)], R, q1 + base, L,
                          Entry({i, j, m}, {}, s, s2, {i, j, m}));
                } else {
                    Store(m_Entries[std::size_t(lib)], points[std::size_t(lib)], R, q1 + base, L,
                          Entry({i, j}, {m}, s, s2, {i, j, m}));
                    Store(m_Entries[std::size_t(m)], points[std::size_t(m)], R, q2 + base, L,
                          Entry({m}, {i, j}, s, s2, {i, j, m}));
                }
            }
        }
    }
}

void CMixtureLibrary::Build(const cMixtureInput& in, IProgress* progress)
{
    Free();
    // Libraries 0 to n - 1 belong to single templates, n to triples and n + 1 onwards to pairs.
    // Four templates give P = 6 pairs and N = 11 libraries, the pairs being 5 to 10.
    const int n = int(in.zeroed.size()), P = n * (n - 1) / 2, N = n + 1 + P;
    m_Dim = in.zeroed.empty() ? 0 : int(in.zeroed[0].size());
    try {
        m_Entries.assign(static_cast<std::size_t>(N), {});
        m_Trees.assign(static_cast<std::size_t>(N), nullptr);
        std::vector<std::vector<float>> points(static_cast<std::size_t>(N));
        for (int l = 0; l < N; ++l)
            if (l != n || in.maxComponents != 2) points[std::size_t(l)].reserve(1000000);
        if (progress) {
            progress->SetText("Building mixture library");
            progress->SetRange(0, N);
        }
        char text[96];
        // The caller formats text before each call, since the lambda shows whatever the shared
        // buffer holds.
        auto step = [&](int pos) {
            if (!progress) return;
            progress->SetText(text);
            progress->SetPos(pos);
            if (progress->Cancelled()) throw CMixtureCancelled();
        };
        int k = 0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j, ++k) {
                std::snprintf(text, sizeof text, "Library %d of %d.", k + 1, P);
                step(k);
                BuildPair(in, i, j, n + 1 + k, points);
                // A pair's library is complete once its own BuildPair returns, so its tree is made
                // at once. The swap then really gives back the reserved memory, which clear would
                // keep.
                MakeTree(n + 1 + k, points[std::size_t(n + 1 + k)]);
                std::vector<float>().swap(points[std::size_t(n + 1 + k)]);
            }
        // The single and triple libraries gather points from many pairs, so their trees can be
        // built only after the last pair.
        for (int t = 0; t <= n; ++t) {
            std::snprintf(text, sizeof text, "Storing mixture library.\nStoring mixture library %d of %d.", t + 1,
                          n + 1);
            step(P + t + 1);
            MakeTree(t, points[std::size_t(t)]);
            std::vector<float>().swap(points[std::size_t(t)]);
        }
    } catch (...) {
        // Cancel and failed allocations both end here; freeing first means that no half-built
        // library can be searched.
        Free();
        throw;
    }
}
