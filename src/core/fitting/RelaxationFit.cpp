/*
 * Averages the stretches of a trace that follow a run of events, estimates start values and a fit
 * region from such an average, and fits one event's stretch after another into a tab-separated
 * table. The offset startRel links these steps: it is the time of a stretch's first sample
 * relative to the event, AverageAfterEvents may change it, and GuessRelaxation needs the value
 * that belongs to the same samples. ScanRelaxations passes one parameter set through its fits, so
 * the order of events matters.
 */
#include "fitting/RelaxationFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/NumberText.h"
#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

const char* const kRelaxationTooFewEventsText = "Insufficient events: reducing number to average";

std::vector<float> AverageAfterEvents(CDataDoc& doc, int trace, int chan, int first, int count, bool offTime,
                                      double& startRel, int p)
{
    std::vector<float> w(std::size_t(std::max(p, 0)), 0.0f);
    if (count < 1 || p < 1) return w;
    const double dt = doc.GetSampleInterval();
    const int total = doc.GetNumSamples(trace);
    std::vector<float> buf(w.size());
    for (int k = 0; k < count; ++k) {
        const int e = first + k;
        const int at = offTime ? doc.GetEventEnd(chan, e) : doc.GetEventStart(chan, e);
        // At 0.5 ms per sample an offset of -2 ms is -4 samples. An event at sample 3 would then
        // begin at -1, so it begins at 0 and startRel becomes -1.5 ms, which is also the offset
        // for the events after it in the loop.
        int s = numerics::CountToInt(at + numerics::TruncToCount(startRel / dt));
        if (s < 0) {
            s = 0;
            startRel = -(at * dt);
        }
        const int avail = std::clamp(total - s, 0, p);
        if (avail > 0) doc.ReadSamples(trace, s, avail, buf.data());
        // One missing sample makes that position of the whole average NaN, so a partial sum is not
        // divided by the full count.
        std::fill(buf.begin() + avail, buf.end(), std::numeric_limits<float>::quiet_NaN());
        for (std::size_t i = 0; i < w.size(); ++i) w[i] += buf[i];
    }
    for (float& v : w) v /= float(count);
    return w;
}

void GuessRelaxation(const std::vector<float>& w, double dt, double startRel, const SRelaxationGuess& g,
                     SExpParams& params, SExpFitSettings& s)
{
    const int n = int(w.size());
    if (n < 1) return;
    const int m = numerics::CountToInt(numerics::TruncToCount(g.avgTime / dt));
    const int e = std::clamp(-numerics::CountToInt(numerics::TruncToCount(startRel / dt)), 0, n - 1);
    double ss = 0.0;
    int ends = 0;
    // Besides returning the mean it adds the squared deviations to ss and counts the window in
    // ends, so sigma below pools the averaged windows: two of 10 samples give a divisor of 19.
    auto mean = [&](int from, int k) {
        double sum = 0.0;
        for (int i = from; i < from + k; ++i) sum += w[std::size_t(i)];
        const double mu = sum / k;
        for (int i = from; i < from + k; ++i) ss += (w[std::size_t(i)] - mu) * (w[std::size_t(i)] - mu);
        ++ends;
        return float(mu);
    };
    if (!params.fixV0) params.v0 = g.avgStart && m >= 1 && e + m <= n ? mean(e, m) : w[std::size_t(e)];
    if (!params.fixVinf) params.vinf = g.avgEnd && m >= 1 && m <= n ? mean(n - m, m) : w[std::size_t(n - 1)];
    if (ends > 0 && !g.fixSD && m * ends > 1) s.sigma = std::max(std::sqrt(ss / (m * ends - 1)), 1e-5);
    const double threshold = std::fabs(params.v0 - params.vinf) * (params.model == 2 ? 0.84 : 0.63);
    // From 0 to -100 a threshold of 63 stops the search at the first sample below -63. NaN samples
    // compare false and are passed over; without a crossing i ends at n.
    int i = e;
    const bool rise = params.vinf > params.v0;
    while (i < n && !(rise ? w[std::size_t(i)] > params.v0 + threshold : w[std::size_t(i)] < params.v0 - threshold))
        ++i;
    double tau = i * dt + startRel;
    if (!g.fixRegion) {
        // With dt 0.1 ms, a tau of 6 ms gives 2 to 12 ms and a tau of 0.1 ms gives 0.1 to 0.6 ms:
        // five intervals at least, unless the stretch ends sooner.
        double a = std::max(tau / 3.0, dt);
        double b = std::max(2.0 * tau, a + 5.0 * dt);
        b = std::min(b, n * dt + startRel);
        // Single-precision times, kept as the decimals they stand for (a third of tau shows 1.6533333).
        s.fitStart = FloatAsDecimal(float(a));
        s.fitEnd = FloatAsDecimal(float(b));
    }
    params.tau0 = float(std::max(tau, 2.0 * dt));
}

std::string RelaxationHeader(int model)
{
    return model == 1 ? "id\tstart V\tend V\ttau 0\twt 0\ttau 1\twt 1\trms\titer\r\n"
                      : "id\tstart V\tend V\ttau\trms\titer\r\n";
}

std::string RelaxationRow(int id, const SExpParams& p, double rms, int iterations)
{
    if (p.model == 1)
        return StrFormat("%d\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\r\n", id, p.v0, p.vinf, p.tau0, p.wt0,
                         p.tau1, 1.0f - p.wt0, rms, iterations);
    return StrFormat("%d\t%.3f\t%.3f\t%.3f\t%.3f\t%d\r\n", id, p.v0, p.vinf, p.tau0, rms, iterations);
}

std::string RelaxationFailedRow(int id)
{
    return StrFormat("%d failed to converge; skipping.\r\n", id);
}

std::string ScanRelaxations(int first, int last, SExpParams& params, const SExpFitSettings& s,
                            const std::function<void(int id, std::vector<float>& w, double& startRel)>& stretch,
                            double dt, const std::function<bool()>& stop)
{
    std::string table = RelaxationHeader(params.model);
    std::vector<float> w;
    for (int id = first; id <= last; ++id) {
        // Checked before each fit, so a stopped scan still returns the rows finished so far.
        if (stop && stop()) break;
        double startRel = 0.0;
        stretch(id, w, startRel);
        SFitState state;
        const SFitOutcome out = FitExponential(params, {w.data(), int(w.size()), startRel, dt}, s, state, {}, false);
        table += out.result == EFitResult::Failed ? RelaxationFailedRow(id)
                                                  : RelaxationRow(id, params, state.rms, state.iterDone);
    }
    return table;
}
