/*
 * Cancels periodic interference by subtracting an average of nearby cycles. DebuzzRun does the
 * arithmetic and reaches the data through callbacks, so the memory and stream routines differ in
 * where samples come from and go to, and in how they treat a run with too few cycles. It first
 * fills a CDebuzzTemplate, then alternates between writing one corrected cycle and moving the
 * template on. Averaging reads ahead of correcting, so fetch must serve positions out of order,
 * while write gets the samples strictly in order. CollectDebuzzSweeps stands apart and gathers
 * cycles with an acceptance test of its own.
 */
#include "filters/DebuzzBlock.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "doc/DataDoc.h"
#include "filters/DebuzzSettings.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"

// With a 20 ms period and 0.3 ms per sample, 66 whole samples leave 0.2 ms over, so the length is
// 67; at 0.5 ms it is exactly 40. A result of 0 means no usable cycle, and DebuzzRun then copies
// the run.
int DebuzzCycleLength(double period, double interval)
{
    // Written as negated tests so that NaN, for which both comparisons are false, is turned away
    // too.
    if (!(interval > 0.0) || !(period > 0.0)) return 0;
    const double whole = std::trunc(period / interval);
    // The bound keeps the cast within int and leaves room for the extra sample added below.
    if (!(whole < 2147483646.0)) return 0;
    return int(whole) + (std::fmod(period, interval) > 2.220446049250313e-16 ? 1 : 0);
}

namespace {

// The template: the sum of the accepted cycles in a ring, its average and mean.
class CDebuzzTemplate {
public:
    CDebuzzTemplate(int length, bool useLimits, float upper, float lower)
        : m_L(std::size_t(length)), m_Sum(m_L, 0.0f), m_Template(m_L, 0.0f), m_UseLimits(useLimits)
    {
        m_Range = upper - lower;
        // Two levels at the same height would otherwise exclude a cycle for the slightest
        // variation.
        if (m_Range == 0.0f) m_Range = 0.001f;
    }
    // Cycles whose peak-to-peak range exceeds the levels' distance stay out of the average.
    bool Excluded(const float* c) const
    {
        if (!m_UseLimits) return false;
        const auto [lo, hi] = std::minmax_element(c, c + m_L);
        return *hi - *lo > m_Range;
    }
    void Push(const float* c)
    {
        m_Ring.emplace_back(c, c + m_L);
        for (std::size_t j = 0; j < m_L; ++j) m_Sum[j] += c[j];
    }
    // The accepted cycle replaces the oldest.
    void Slide(const float* c)
    {
        const std::vector<float>& old = m_Ring.front();
        // The sum is updated in one pass however many cycles the ring holds. This must come before
        // pop_front, which destroys the vector that old refers to.
        for (std::size_t j = 0; j < m_L; ++j) m_Sum[j] = m_Sum[j] - old[j] + c[j];
        m_Ring.pop_front();
        m_Ring.emplace_back(c, c + m_L);
    }
    // count must be the number of cycles in the ring and above zero. Push and Slide change only
    // the sum, so Correct keeps using the previous template until this is called.
    void Average(int count)
    {
        float total = 0.0f;
        for (std::size_t j = 0; j < m_L; ++j) {
            m_Template[j] = m_Sum[j] / float(count);
            total += m_Template[j];
        }
        m_Mean = total / float(m_L);
    }
    // Adding the mean back keeps the baseline: with a template of 1 and 3 (mean 2), samples 11 and
    // 13 both become 12.
    float Correct(float x, std::size_t j) const { return x - m_Template[j] + m_Mean; }

private:
    // Must stay declared before the vectors: members are initialised in declaration order, and
    // both are sized from it.
    std::size_t m_L;
    std::vector<float> m_Sum, m_Template;
    std::deque<std::vector<float>> m_Ring;
    float m_Mean = 0.0f, m_Range = 0.0f;
    bool m_UseLimits;
};

}  // namespace

int DebuzzRun(int n, double interval, const CDebuzzSettings& s, bool requireAll,
              const std::function<void(int, int, float*)>& fetch, const std::function<void(const float*, int)>& write,
              const std::function<void(int)>& poll)
{
    const int L = DebuzzCycleLength(s.m_NoiseInterval, interval);
    const int N = std::max(1, s.m_CyclesInAverage);
    const auto start = [&](long long k) {
        // Each start is rounded from k whole periods instead of adding L repeatedly, so rounding
        // errors do not build up along the run. At 20 ms and 0.3 ms per sample the cycles start at
        // 0, 67, 133 and 200.
        const double x = std::round(double(k) * s.m_NoiseInterval / interval);
        return x < double(n) ? (long long)x : (long long)n;
    };
    const auto fits = [&](long long k) { return L > 0 && start(k) + L < n; };
    std::vector<float> cycle(std::size_t(std::max(L, 1)));
    CDebuzzTemplate tmpl(std::max(L, 1), s.UsesLimits(), s.m_UpperLimit, s.m_LowerLimit);

    // The first template: the first N accepted cycles that fit before the end of the run.
    long long k = 0;
    int M = 0;
    // k counts the cycles examined and M those accepted; they differ once a cycle is excluded, and
    // k goes on as the next cycle to read for sliding.
    while (M < N && fits(k)) {
        fetch(int(start(k)), L, cycle.data());
        ++k;
        if (tmpl.Excluded(cycle.data())) continue;
        tmpl.Push(cycle.data());
        ++M;
    }
    // Tested before the first write, so a refused run leaves the destination untouched.
    if (M < N && requireAll) return -1;
    std::vector<float> buffer;
    if (M == 0) {
        // Nothing to average: the run is left as it was.
        for (int at = 0; at < n;) {
            const int count = std::min(n - at, 16384);
            buffer.resize(std::size_t(count));
            fetch(at, count, buffer.data());
            write(buffer.data(), count);
            at += count;
            if (poll) poll(at);
        }
        return 0;
    }
    tmpl.Average(M);

    // Each sample is corrected by the template of the last cycle that starts at or before it.
    for (long long m = 0;; ++m) {
        const long long from = start(m);
        if (from >= n) break;
        // The cycle ends at the next start when the two overlap, so no sample is written twice
        // there. With L = 67, the cycle starting at 67 would reach 134, but the next starts at
        // 133, so 66 samples are written.
        const long long to = std::min<long long>({from + L, start(m + 1) > from ? start(m + 1) : from + L, n});
        const int count = int(to - from);
        buffer.resize(std::size_t(count));
        fetch(int(from), count, buffer.data());
        for (int j = 0; j < count; ++j) buffer[std::size_t(j)] = tmpl.Correct(buffer[std::size_t(j)], std::size_t(j));
        write(buffer.data(), count);
        // Cycles meet or overlap by one sample; should rounding ever leave a sample between two
        // cycles, it passes unchanged rather than shifting the rest of the run.
        const long long next = std::min<long long>(start(m + 1), n);
        if (next > to) {
            buffer.resize(std::size_t(next - to));
            fetch(int(to), int(next - to), buffer.data());
            write(buffer.data(), int(next - to));
        }
        if (std::max(to, next) >= n) break;
        if (poll) poll(int(to));
        // Slide on by one accepted cycle once the corrected cycle passes the template's middle.
        if (m + 1 >= k - M / 2) {
            // Once no further cycle fits, nothing slides and the last template serves the rest of
            // the run.
            while (fits(k)) {
                fetch(int(start(k)), L, cycle.data());
                ++k;
                if (tmpl.Excluded(cycle.data())) continue;
                tmpl.Slide(cycle.data());
                tmpl.Average(M);
                break;
            }
        }
    }
    return M;
}

bool DebuzzTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CDebuzzSettings& s,
                          std::valarray<float> input, std::valarray<float>& output)
{
    if (ar) return DebuzzStreamBlock(t, trace, *ar, n, s);
    return DebuzzMemoryBlock(t, trace, n, s, input, output);
}

// Too few cycles only bring up a message here; the result is still true and output holds n
// samples, copied unchanged if no cycle could be averaged.
bool DebuzzMemoryBlock(CDataTransform& t, int trace, int n, CDebuzzSettings& s, const std::valarray<float>& input,
                       std::valarray<float>& output)
{
    (void)trace;
    output.resize(std::size_t(std::max(0, n)));
    std::size_t at = 0;
    const int M = DebuzzRun(
        n, t.GetSampleInterval(), s, false,
        [&](int from, int count, float* out) { std::copy_n(&input[std::size_t(from)], count, out); },
        [&](const float* v, int count) {
            std::copy_n(v, count, &output[at]);
            at += std::size_t(count);
        },
        [&](int done) { t.PollProgress(done); });
    const int N = std::max(1, s.m_CyclesInAverage);
    if (M != N)
        Host().MessageBox(StrFormat("Only enough data to average %d of %d requested noise cycles.\nReduce number to "
                                    "average (or if in Preview, extend viewport).",
                                    M, N),
                          MB_ICONEXCLAMATION);
    return true;
}

bool DebuzzStreamBlock(CDataTransform& t, int trace, CArchive& ar, int n, CDebuzzSettings& s)
{
    CDataDoc& doc = t.GetDoc();
    const int runStart = doc.GetReadPosition();
    std::vector<float> out;
    out.reserve(16384);
    const auto flush = [&] {
        if (!out.empty()) ar.Write(out.data(), out.size() * sizeof(float));
        out.clear();
    };
    const int M = DebuzzRun(
        n, t.GetSampleInterval(), s, true,
        [&](int from, int count, float* v) {
            // The position is set for each fetch because the engine jumps between the cycle it
            // corrects and the later one it averages.
            doc.SetReadPosition(runStart + from);
            doc.GetNextSamples(trace, count, v);
        },
        [&](const float* v, int count) {
            out.insert(out.end(), v, v + count);
            if (out.size() >= 16384) flush();
        },
        [&](int done) { t.PollProgress(done); });
    // The run was read out of order: the read position ends past it, as after a sequential pass.
    doc.SetReadPosition(runStart + n);
    if (M < 0) {
        Host().MessageBox("File or episode too short to acquire requisite number of noise cycles in average noise "
                          "template. Reduce number to average.",
                          MB_ICONSTOP);
        return false;
    }
    // Writes the remainder that never reached the buffer's threshold; without it the end of the
    // run would be missing from the archive.
    flush();
    return true;
}

// Moves the document's read position without restoring it. When the cycle length or the trace is
// empty, the result holds no sweeps.
SDebuzzSweeps CollectDebuzzSweeps(CDataDoc& doc, int trace, const CDebuzzSettings& s, bool useLimits, float upper,
                                  float lower)
{
    SDebuzzSweeps r;
    const double P = s.m_NoiseInterval;
    r.length = DebuzzCycleLength(P, doc.GetSampleInterval());
    const int total = doc.GetNumSamples(trace);
    if (r.length <= 0 || total <= 0) return r;
    doc.SetReadPosition(0);
    r.first = doc.GetSample(trace);
    const int N = std::max(1, s.m_CyclesInAverage);
    const double duration = doc.GetDuration();
    std::vector<double> sum(std::size_t(r.length), 0.0);
    std::vector<float> sweep(std::size_t(r.length));
    // Stops at N accepted sweeps, when less than a full period remains, or after 4N tries, so
    // strict limits cannot make it scan a long file. With N = 50 at most 200 sweeps are read.
    for (int i = 0; r.numAccepted < N && double(i) * P < duration - P && i < 4 * N; ++i) {
        const int from = doc.TimeToSample(double(i) * P);
        const int count = std::min(r.length, total - from);
        if (count <= 0) break;
        doc.SetReadPosition(from);
        doc.GetNextSamples(trace, count, sweep.data());
        const float shift = r.first - sweep[0];
        std::vector<float> shifted(static_cast<std::size_t>(count));
        bool ok = true;
        for (int j = 0; j < count; ++j) {
            shifted[std::size_t(j)] = sweep[std::size_t(j)] + shift;
            // Tests the shifted values against the levels themselves, unlike
            // CDebuzzTemplate::Excluded. With levels of 5 and -5 and a first sample of 4, a sweep
            // that rises by 2 reaches 6 and is rejected, though its range may be well below 10.
            if (useLimits && (shifted[std::size_t(j)] > upper || shifted[std::size_t(j)] < lower)) ok = false;
        }
        if (ok) {
            ++r.numAccepted;
            // Has to run before shifted is moved into the result below.
            for (int j = 0; j < count; ++j) sum[std::size_t(j)] += shifted[std::size_t(j)];
        }
        r.sweeps.push_back(std::move(shifted));
        r.accepted.push_back(ok ? 1 : 0);
    }
    if (r.numAccepted > 0) {
        r.average.resize(std::size_t(r.length));
        for (int j = 0; j < r.length; ++j) r.average[std::size_t(j)] = float(sum[std::size_t(j)] / r.numAccepted);
    }
    return r;
}
