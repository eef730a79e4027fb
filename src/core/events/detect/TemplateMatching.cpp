#include "events/detect/TemplateMatching.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/detect/UpsampledTraceReader.h"
#include "numerics/Fft.h"
#include "platform/Host.h"
#include "platform/ProgressPoll.h"

const char* const kTemplateFewSamplesText = "Template contains fewer than 5 samples. Abandoned analysis.";

namespace {

// Templates at least this long take sum T y from an FFT correlation.
constexpr int kTplFftMinLength = 64;

typedef float v4tf __attribute__((vector_size(16)));
typedef int v4ti __attribute__((vector_size(16)));
typedef float v8tf __attribute__((vector_size(32)));
typedef int v8ti __attribute__((vector_size(32)));
typedef float v16tf __attribute__((vector_size(64)));
typedef int v16ti __attribute__((vector_size(64)));

// The match error of one window: eight partial sums of the absolute differences (of the terms i,
// i + 8, i + 16, ... for i < 8, over the first n - n mod 8 terms), added in order, then the last
// n mod 8 terms one by one; every difference and sum in float.
float TplWindowError(const float* w, const float* t, int n)
{
    const int n8 = n & ~7;
    float acc[8] = {};
    for (int i = 0; i < n8; i += 8)
        for (int k = 0; k < 8; ++k) acc[k] += std::fabs(w[i + k] - t[i + k]);
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k) sum += acc[k];
    for (int i = n8; i < n; ++i) sum += std::fabs(w[i] - t[i]);
    return sum;
}

// The errors of positions p .. in groups of G vectors of consecutive positions, one position per
// lane, each lane adding its terms as TplWindowError does (so that the value does not depend on the
// width); p is left at the first position no whole group covers.
template <typename VF, typename VI, int G>
inline __attribute__((always_inline)) void TplErrorGroups(const float* y, const float* t, int n, int count, float* out,
                                                          int& p)
{
    constexpr int W = int(sizeof(VF) / sizeof(float));
    const int n8 = n & ~7;
    VF v;
    for (; p + G * W <= count; p += G * W) {
        const float* yp = y + p;
        VF acc[8][G];
        for (int k = 0; k < 8; ++k)
            for (int g = 0; g < G; ++g) acc[k][g] = VF{};
        for (int i = 0; i < n8; i += 8)
            for (int k = 0; k < 8; ++k) {
                const float ti = t[i + k];
                for (int g = 0; g < G; ++g) {
                    std::memcpy(&v, yp + i + k + g * W, sizeof v);
                    acc[k][g] += (VF)((VI)(v - ti) & 0x7FFFFFFF);   // |v - ti|
                }
            }
        for (int g = 0; g < G; ++g) {
            VF sum = acc[0][g];
            for (int k = 1; k < 8; ++k) sum += acc[k][g];
            for (int i = n8; i < n; ++i) {
                std::memcpy(&v, yp + i + g * W, sizeof v);
                sum += (VF)((VI)(v - t[i]) & 0x7FFFFFFF);
            }
            std::memcpy(out + p + g * W, &sum, sizeof sum);
        }
    }
}

void TplErrorTail(const float* y, const float* t, int n, int count, float* out, int p)
{
    for (; p < count; ++p) out[p] = TplWindowError(y + p, t, n);
}

__attribute__((target("avx512f"))) void TplErrors16(const float* y, const float* t, int n, int count, float* out)
{
    int p = 0;
    TplErrorGroups<v16tf, v16ti, 2>(y, t, n, count, out, p);
    TplErrorGroups<v16tf, v16ti, 1>(y, t, n, count, out, p);
    TplErrorTail(y, t, n, count, out, p);
}

__attribute__((target("avx2"))) void TplErrors8(const float* y, const float* t, int n, int count, float* out)
{
    int p = 0;
    TplErrorGroups<v8tf, v8ti, 2>(y, t, n, count, out, p);
    TplErrorGroups<v8tf, v8ti, 1>(y, t, n, count, out, p);
    TplErrorTail(y, t, n, count, out, p);
}

void TplErrors4(const float* y, const float* t, int n, int count, float* out)
{
    int p = 0;
    TplErrorGroups<v4tf, v4ti, 2>(y, t, n, count, out, p);
    TplErrorGroups<v4tf, v4ti, 1>(y, t, n, count, out, p);
    TplErrorTail(y, t, n, count, out, p);
}

int TplWidestLanes()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return 16;
    if (__builtin_cpu_supports("avx2")) return 8;
    return 4;
}

}   // namespace

void TemplateMatchErrors(const float* y, const float* t, int n, int count, float* out, int lanes)
{
    if (count <= 0) return;
    static const int widest = TplWidestLanes();
    if (lanes <= 0 || lanes > widest) lanes = widest;
    if (lanes >= 16)
        TplErrors16(y, t, n, count, out);
    else if (lanes >= 8)
        TplErrors8(y, t, n, count, out);
    else if (lanes >= 4)
        TplErrors4(y, t, n, count, out);
    else
        TplErrorTail(y, t, n, count, out, 0);
}

float TemplateMatchError(const float* w, const float* t, int n)
{
    return TplWindowError(w, t, n);
}

int TemplateEventStart(int first, long long q, int m)
{
    return int(std::lround(double(first) + double(q) / m));
}

ETplOverlap TemplateOverlap(int lastEnd, float lastValue, int start, float value, bool scaled)
{
    if (start >= lastEnd) return ETplOverlap::Add;
    return (scaled ? value > lastValue : lastValue > value) ? ETplOverlap::Replace : ETplOverlap::Drop;
}

double ScaledGoodness(double sumT, double sumT2, double sumTy, double sumY, double sumY2, int n, double* pb, double* pa)
{
    const double b = (sumTy - sumT * sumY / n) / (sumT2 - sumT * sumT / n);
    const double a = (sumY - b * sumT) / n;
    double r = b * b * sumT2 + sumY2 + n * a * a - 2.0 * (b * sumTy + a * sumY - b * a * sumT);
    if (r < 1e-6) r = 1e-6;
    if (pb) *pb = b;
    if (pa) *pa = a;
    return b / std::sqrt(r / (n - 1));
}

namespace {

// The template over its range, with its fixed sums; range 0 leaves valid false.
struct cTplNormal {
    std::vector<double> t;
    double sumT = 0.0, sumT2 = 0.0;
    bool valid = false;
    explicit cTplNormal(const std::vector<float>& templ)
    {
        if (templ.empty()) return;
        const auto [lo, hi] = std::minmax_element(templ.begin(), templ.end());
        const double range = double(*hi) - double(*lo);
        if (!(range > 0.0) || !std::isfinite(range)) return;
        t.resize(templ.size());
        for (std::size_t i = 0; i < templ.size(); ++i) {
            t[i] = templ[i] / range;
            sumT += t[i];
            sumT2 += t[i] * t[i];
        }
        valid = true;
    }
};

// sum_i T_i y[p + i] for p in [0, count): directly, or by one FFT correlation per block.
class CTplCorrelator {
public:
    explicit CTplCorrelator(const std::vector<double>& t) : m_T(t)
    {
        const int n = int(t.size());
        if (n < kTplFftMinLength) return;
        m_Size = int(numerics::NextPowerOfTwo(unsigned(std::max(8 * n, 16384))));
        m_TSpec.assign(std::size_t(m_Size), 0.0);
        std::copy(t.begin(), t.end(), m_TSpec.begin());
        numerics::RealFFT(m_TSpec, 1);
    }
    // Positions one transform handles.
    int BlockPositions() const { return m_Size ? m_Size - int(m_T.size()) + 1 : 65536; }
    // sum T y of count positions of y (which holds count + n - 1 values): directly, or one
    // transform per BlockPositions() of them.
    void Correlate(const float* y, int count, std::vector<double>& out)
    {
        const int n = int(m_T.size());
        out.resize(std::size_t(std::max(0, count)));
        if (!m_Size) {
            for (int p = 0; p < count; ++p) {
                double s = 0.0;
                for (int i = 0; i < n; ++i) s += m_T[std::size_t(i)] * y[p + i];
                out[std::size_t(p)] = s;
            }
            return;
        }
        const int piece = BlockPositions();
        for (int p0 = 0; p0 < count; p0 += piece) CorrelatePiece(y + p0, std::min(piece, count - p0), out.data() + p0);
    }

private:
    const std::vector<double>& m_T;
    int m_Size = 0;
    std::vector<double> m_TSpec, m_Buf;

    // count <= BlockPositions(): the count + n - 1 values fill at most the whole transform.
    void CorrelatePiece(const float* y, int count, double* out)
    {
        const int n = int(m_T.size());
        m_Buf.assign(std::size_t(m_Size), 0.0);
        for (int i = 0; i < count + n - 1; ++i) m_Buf[std::size_t(i)] = y[i];
        numerics::RealFFT(m_Buf, 1);
        // Y conj(T), in the packed layout: [0] and [1] are the real values at 0 and N/2.
        m_Buf[0] *= m_TSpec[0];
        m_Buf[1] *= m_TSpec[1];
        for (int k = 2; k < m_Size; k += 2) {
            const double yr = m_Buf[std::size_t(k)], yi = m_Buf[std::size_t(k + 1)];
            const double tr = m_TSpec[std::size_t(k)], ti = m_TSpec[std::size_t(k + 1)];
            m_Buf[std::size_t(k)] = yr * tr + yi * ti;
            m_Buf[std::size_t(k + 1)] = yi * tr - yr * ti;
        }
        numerics::RealFFT(m_Buf, -1);
        const double scale = 2.0 / m_Size;
        for (int p = 0; p < count; ++p) out[p] = m_Buf[std::size_t(p)] * scale;
    }
};

// Helper threads that work out the fixed errors of a batch of positions with the calling thread,
// each taking pieces of the batch as it comes free; the error of a position does not depend on the
// thread. They touch nothing but the batch's input and output while a run lasts.
class CTplHelpers {
public:
    // As many helpers as the system gives, up to helpers.
    explicit CTplHelpers(int helpers)
    {
        try {
            for (int i = 0; i < helpers; ++i) m_Threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {}
    }
    CTplHelpers(const CTplHelpers&) = delete;
    CTplHelpers& operator=(const CTplHelpers&) = delete;
    ~CTplHelpers()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Start.notify_all();
        for (std::thread& t : m_Threads) t.join();
    }
    // fn(first, end) for the pieces of [0, count); returns when all are done.
    void Run(int count, int piece, const std::function<void(int, int)>& fn)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Fn = &fn;
            m_Count = count;
            m_Piece = piece;
            m_Next = 0;
            m_Busy = int(m_Threads.size());
            ++m_Generation;
        }
        m_Start.notify_all();
        TakePieces(fn, count, piece);
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [this] { return m_Busy == 0; });
        m_Fn = nullptr;
    }

private:
    void TakePieces(const std::function<void(int, int)>& fn, int count, int piece)
    {
        for (int first; (first = m_Next.fetch_add(piece)) < count;) fn(first, std::min(count, first + piece));
    }
    void Work()
    {
        std::uint64_t seen = 0;
        for (;;) {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Start.wait(lock, [&] { return m_Stop || m_Generation != seen; });
            if (m_Stop) return;
            seen = m_Generation;
            const std::function<void(int, int)>& fn = *m_Fn;
            const int count = m_Count, piece = m_Piece;
            lock.unlock();
            TakePieces(fn, count, piece);
            lock.lock();
            if (--m_Busy == 0) m_Done.notify_one();
        }
    }

    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Start, m_Done;
    const std::function<void(int, int)>* m_Fn = nullptr;
    int m_Count = 0, m_Piece = 0, m_Busy = 0;
    std::atomic<int> m_Next{0};
    std::uint64_t m_Generation = 0;
    bool m_Stop = false;
};

// Threads for the fixed errors of templates of n values: the processor's (or asked) count, one when
// the work of a position is too small to share.
int TplErrorThreads(int asked, int n)
{
    if (n < 256) return 1;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(asked > 0 ? asked : cores, 1, 64);
}

float TplErrorScale(const std::vector<float>& t)
{
    if (t.empty()) return 0.0f;
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    return float(t.size()) * (*hi - *lo) / 2.0f / 100.0f;
}

}   // namespace

std::vector<double> ScaledGoodnessSeries(const std::vector<float>& data, const std::vector<float>& templ)
{
    const cTplNormal tn(templ);
    const int n = int(templ.size());
    std::vector<double> g;
    if (!tn.valid || int(data.size()) < n) return g;
    const int count = int(data.size()) - n + 1;
    CTplCorrelator corr(tn.t);
    std::vector<double> ty;
    corr.Correlate(data.data(), count, ty);
    double sy = 0.0, sy2 = 0.0;
    for (int i = 0; i < n; ++i) {
        sy += data[std::size_t(i)];
        sy2 += double(data[std::size_t(i)]) * data[std::size_t(i)];
    }
    g.resize(std::size_t(count));
    for (int p = 0; p < count; ++p) {
        if (p > 0) {
            const double out = data[std::size_t(p - 1)], in = data[std::size_t(p + n - 1)];
            sy += in - out;
            sy2 += in * in - out * out;
        }
        g[std::size_t(p)] = ScaledGoodness(tn.sumT, tn.sumT2, ty[std::size_t(p)], sy, sy2, n);
    }
    return g;
}

cTemplateScanResult ScanTemplate(CDataDoc& doc, int trace, std::pair<int, int> region, std::vector<float> templ,
                                 const cTemplateScanSpec& spec, const cTemplateRunHooks* hooks,
                                 std::vector<float>* goodnessTrace, IProgress* progress)
{
    using S = CPatternRecognitionSettings;
    cTemplateScanResult res;
    if (spec.histogram) res.histogram.assign(S::kHistBins, 0);
    const int n = int(templ.size());
    const int m = std::max(1, spec.mult);
    const int s = region.first;
    const long long last = (long long)(region.second - region.first) * m - n;   // L
    const bool scaled = spec.type == S::kScaled;
    const bool adaptive = spec.type == S::kAdaptive;
    std::vector<float> gRing;
    if (goodnessTrace) goodnessTrace->assign(std::size_t(std::max(0, s)), 0.0f);
    if (n < 1 || last < 0) {
        res.finalTemplate = std::move(templ);
        return res;
    }
    CUpsampledTraceReader reader(doc, trace, m, s);
    std::optional<CUpsampledTraceReader> rangeReader;   // the matched windows, made at the first match
    const cTplNormal tn(scaled ? templ : std::vector<float>{});
    std::unique_ptr<CTplCorrelator> corr;
    if (scaled) corr = std::make_unique<CTplCorrelator>(tn.t);
    float scale = TplErrorScale(templ);
    std::deque<std::vector<float>> ring;   // adaptive
    const long long origin = (long long)s * m;

    bool open = false;
    float best = FLT_MAX;
    long long bestPos = 0;
    double bestB = 0.0, bestA = 0.0;
    bool retemplated = false;   // the adaptive template changed at the last accepted event
    const auto accept = [&](long long q, float v, double b, double a) {
        cTemplateScanEvent ev;
        ev.start = TemplateEventStart(s, q, m);
        ev.end = ev.start + spec.eventLength;
        ev.value = v;
        ev.position = int(q);
        if (!scaled) {
            if (ev.start == spec.templateStart) ev.templateLabel = true;
            if (spec.markWindow && std::fabs(doc.SampleToTime(ev.start) - spec.patWin0) < 0.1 &&
                std::fabs(doc.SampleToTime(ev.end) - spec.patWin1) < 0.1)
                ev.templateLabel = true;
        }
        ev.scale = b;
        ev.offset = a;
        const int before = int(res.events.size());
        bool replaced = false;
        if (before > 0) {
            const ETplOverlap o = TemplateOverlap(res.events.back().end, res.events.back().value, ev.start, v, scaled);
            if (o == ETplOverlap::Drop) {
                if (scaled && hooks && hooks->count) hooks->count(before);
                return;
            }
            replaced = o == ETplOverlap::Replace;
        }
        std::vector<float> wave;
        if (!scaled && (spec.records || adaptive)) {
            if (!rangeReader) rangeReader.emplace(doc, trace, m, s);
            wave = rangeReader->GetRange(origin + q, n);
        }
        if (!scaled && spec.records) {
            if (replaced) res.records.pop_back();
            res.records.push_back({int(q), v, wave});
        }
        if (adaptive) {
            if (replaced && !ring.empty()) ring.pop_back();
            ring.push_back(std::move(wave));
            while (int(ring.size()) > spec.adaptiveAvg) ring.pop_front();
            const int c = replaced ? before : before + 1;
            if (before >= 1 && c >= spec.adaptiveAvg) {
                std::vector<double> sum(std::size_t(n), 0.0);
                for (const auto& w : ring)
                    for (int i = 0; i < n; ++i) sum[std::size_t(i)] += w[std::size_t(i)];
                for (int i = 0; i < n; ++i) templ[std::size_t(i)] = float(sum[std::size_t(i)] / double(ring.size()));
                scale = TplErrorScale(templ);
                retemplated = true;
                if (hooks && hooks->templateChanged) hooks->templateChanged(templ);
            }
            ev.templ = templ;
        }
        if (replaced)
            res.events.back() = std::move(ev);
        else
            res.events.push_back(std::move(ev));
        if (hooks && hooks->count && (scaled || (!replaced && before > 0))) hooks->count(int(res.events.size()));
    };

    CProgressPoll poll(progress);
    if (progress) progress->SetRange(0, last + 1);
    const int block = corr ? corr->BlockPositions() : 65536;
    // y[1 + j] holds the value at position p0 + j of the block, for its count positions and the n - 1
    // values after them; y[0] the value before (which leaves the scaled running sums at j = 0).
    std::vector<float> y(std::size_t(block + n));
    std::vector<double> ty;
    // Fixed and adaptive: the errors of the block's positions up to errEnd, worked out a batch at a
    // time (a short one for the adaptive template, which may change at any accepted event).
    std::vector<float> err(scaled ? 0 : std::size_t(block));
    const int threads = adaptive || scaled ? 1 : TplErrorThreads(spec.threads, n);
    std::unique_ptr<CTplHelpers> helpers;
    if (threads > 1) helpers = std::make_unique<CTplHelpers>(threads - 1);
    // About 2^26 differences a thread between polls for Cancel (a few ms), and few hand-overs to the
    // helpers.
    const int batch =
        adaptive ? 128 : std::max(256, int(std::min<long long>(65536, (1LL << 26) * threads / n)) / 256 * 256);
    int errEnd = 0;
    double sy = 0.0, sy2 = 0.0;
    int have = 1;   // values in y
    for (long long p0 = 0; p0 <= last && !res.cancelled; p0 += block) {
        const int count = int(std::min<long long>(block, last + 1 - p0));
        if (p0 > 0) {
            std::memmove(y.data(), y.data() + block, sizeof(float) * std::size_t(n));
            have = n;
        }
        const int need = count + n;
        for (; have < need; ++have) y[std::size_t(have)] = reader.GetNext();
        const float* w0 = y.data() + 1;
        if (scaled && tn.valid) corr->Correlate(w0, count, ty);
        errEnd = 0;
        for (int j = 0; j < count; ++j) {
            const long long p = p0 + j;
            const float* w = w0 + j;
            float v;
            double b = 0.0, a = 0.0;
            if (scaled) {
                if (!tn.valid) {
                    v = -FLT_MAX;
                } else {
                    if (p == 0) {
                        for (int i = 0; i < n; ++i) {
                            sy += w[i];
                            sy2 += double(w[i]) * w[i];
                        }
                    } else {
                        const double out = w[-1], in = w[n - 1];
                        sy += in - out;
                        sy2 += in * in - out * out;
                    }
                    v = float(ScaledGoodness(tn.sumT, tn.sumT2, ty[std::size_t(j)], sy, sy2, n, &b, &a));
                }
            } else {
                if (j >= errEnd) {
                    if (poll.Poll(p)) {
                        res.cancelled = true;
                        break;
                    }
                    const int c = std::min(batch, count - j);
                    float* e = err.data() + j;
                    if (helpers && c >= 4 * 256)
                        helpers->Run(c, std::max(256, c / threads / 4 / 32 * 32), [&](int first, int end) {
                            TemplateMatchErrors(w + first, templ.data(), n, end - first, e + first);
                        });
                    else
                        TemplateMatchErrors(w, templ.data(), n, c, e);
                    errEnd = j + c;
                }
                v = err[std::size_t(j)] / scale;
            }
            if (goodnessTrace) {
                const float g = scaled ? v : (v == 0.0f ? 100.0f : 100.0f / v);
                if (p == 0) {
                    goodnessTrace->push_back(g);
                } else {
                    gRing.push_back(g);
                    if (p % m == 0) {
                        goodnessTrace->push_back(*std::max_element(gRing.begin(), gRing.end()));
                        gRing.clear();
                    }
                }
            }
            if (p >= 1 && !res.histogram.empty() && std::isfinite(v)) {
                const float k = std::trunc(v);
                if (k >= 0.0f && k < float(S::kHistBins)) ++res.histogram[std::size_t(k)];
            }
            const bool inside = scaled ? v > spec.goodness : v < spec.allowedError;
            if (inside) {
                if (!open) {
                    open = true;
                    best = v;
                    bestPos = p;
                    bestB = b;
                    bestA = a;
                } else if (scaled ? v > best : v < best) {
                    best = v;
                    bestPos = p;
                    bestB = b;
                    bestA = a;
                }
            } else if (open) {
                accept(bestPos, best, bestB, bestA);
                open = false;
                if (retemplated) {   // the errors after this position were of the old template
                    errEnd = std::min(errEnd, j + 1);
                    retemplated = false;
                }
            }
        }
        if (!res.cancelled && poll.Poll(p0 + count)) res.cancelled = true;
    }
    res.positions = last + 1;
    res.finalTemplate = std::move(templ);
    if (goodnessTrace) goodnessTrace->resize(std::size_t(std::max(0, doc.GetNumSamples(trace))), 0.0f);
    return res;
}

std::vector<int> MatchOnlySegments(const std::vector<CTemplateMatch>& records, int origin, int n, long long total)
{
    std::vector<int> seg;
    long long written = 0;   // samples of the trace so far (data and gaps)
    for (std::size_t k = 0; k < records.size(); ++k) {
        const long long start = (long long)records[k].m_Position + origin;
        if (k == 0) {
            if (start == 0) {
                seg.push_back(n);
            } else {
                seg.push_back(0);
                seg.push_back(int(start));
                seg.push_back(n);
            }
        } else if (start >= written) {
            seg.push_back(int(start - written));
            seg.push_back(n);
        } else {
            // Overlaps the previous match: its new samples continue that data stretch.
            seg.back() += int(start + n - written);
        }
        written = start + n;
    }
    if (!records.empty() && total - written > 0) seg.push_back(int(total - written));
    return seg;
}
