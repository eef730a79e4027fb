#include "events/detect/TemplateMatching.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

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

typedef float v8tf __attribute__((vector_size(32)));

}   // namespace

#ifndef __SANITIZE_THREAD__
__attribute__((target_clones("avx2", "default")))
#endif
float TemplateMatchError(const float* w, const float* t, int n)
{
    v8tf acc = {0, 0, 0, 0, 0, 0, 0, 0};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        v8tf a, b;
        std::memcpy(&a, w + i, sizeof a);
        std::memcpy(&b, t + i, sizeof b);
        const v8tf d = a - b;
        acc += d < 0 ? -d : d;
    }
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k) sum += acc[k];
    for (; i < n; ++i) sum += std::fabs(w[i] - t[i]);
    return sum;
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
    // Positions one block handles.
    int BlockPositions() const { return m_Size ? m_Size - int(m_T.size()) + 1 : 65536; }
    void Correlate(const float* y, int count, std::vector<double>& out)
    {
        const int n = int(m_T.size());
        out.resize(std::size_t(count));
        if (!m_Size) {
            for (int p = 0; p < count; ++p) {
                double s = 0.0;
                for (int i = 0; i < n; ++i) s += m_T[std::size_t(i)] * y[p + i];
                out[std::size_t(p)] = s;
            }
            return;
        }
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
        for (int p = 0; p < count; ++p) out[std::size_t(p)] = m_Buf[std::size_t(p)] * scale;
    }

private:
    const std::vector<double>& m_T;
    int m_Size = 0;
    std::vector<double> m_TSpec, m_Buf;
};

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
    CUpsampledTraceReader rangeReader(doc, trace, m, s);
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
        if (!scaled && (spec.records || adaptive)) wave = rangeReader.GetRange(origin + q, n);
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
    std::vector<float> y(std::size_t(block + n - 1));
    std::vector<double> ty;
    double sy = 0.0, sy2 = 0.0;
    int have = 0;   // values in y
    for (long long p0 = 0; p0 <= last; p0 += block) {
        const int count = int(std::min<long long>(block, last + 1 - p0));
        // y holds the values of positions p0 ... p0 + count - 1 and the n - 1 after.
        if (p0 > 0) {
            std::memmove(y.data(), y.data() + block, sizeof(float) * std::size_t(n - 1));
            have = n - 1;
        }
        const int need = count + n - 1;
        for (; have < need; ++have) y[std::size_t(have)] = reader.GetNext();
        if (scaled && tn.valid) corr->Correlate(y.data(), count, ty);
        for (int j = 0; j < count; ++j) {
            const long long p = p0 + j;
            const float* w = y.data() + j;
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
                v = TemplateMatchError(w, templ.data(), n) / scale;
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
            }
        }
        if (poll.Poll(p0 + count)) {
            res.cancelled = true;
            break;
        }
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
