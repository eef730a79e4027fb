/*
 * Lists the open or closed times of a channel, prepares them for a histogram, and fits, scores and
 * draws an exponential mixture over its bins. The fit, the curve and the figures take the same
 * view of the bins, whose edges are log10 values when its log flag is set.
 */
#include "events/analysis/SojournCalc.h"

#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventFunctions.h"
#include "numerics/Allocators.h"

std::vector<float> SojournTimes(const CDataDoc& doc, int chan, bool closed)
{
    const CEventChan& ch = *doc.GetEventChan(chan);
    const int n = ch.GetNumEvents();
    std::vector<float> out;
    if (!closed) {
        out.resize(std::size_t(n));
        if (n > 0) GetEventDurArray(doc, ch, out.data());
        return out;
    }
    // Closed times lie between events, so n events give n - 1 of them.
    for (int i = 1; i < n; ++i) out.push_back(float(doc.SampleToTime(ch.GetEventStart(i) - ch.GetEventEnd(i - 1))));
    return out;
}

float MeanSojourn(const std::vector<float>& times)
{
    if (times.empty()) return 0.0f;
    float sum = 0.0f;
    for (float t : times) sum += t;
    return sum / float(times.size());
}

std::vector<float> SojournHistValues(const std::vector<float>& times, bool logX)
{
    if (!logX) return times;
    std::vector<float> out;
    out.reserve(times.size());
    // Times of zero or below have no logarithm and are left out, so the result can be shorter.
    for (float t : times)
        if (t > 0.0f) out.push_back(std::log10(t));
    return out;
}

namespace {
double SojournExpCdf(double x, double mean)
{
    // expm1 keeps its precision when x is tiny beside the mean.
    return x <= 0.0 ? 0.0 : -std::expm1(-x / mean);
}
}   // namespace

void SojournMixtureCurve(const SHistMixture& mix, const SHistBinsView& bins, int total, std::valarray<float>& x,
                         std::valarray<float>& y)
{
    const std::size_t nb = bins.m_Edges.size();
    x.resize(nb);
    y.resize(nb);
    y = 0.0f;
    for (std::size_t b = 0; b < nb; ++b) {
        double lo = bins.m_Edges[b].first, hi = bins.m_Edges[b].second;
        // The centre is taken before the edges are converted, so log edges 1 and 2 plot at 1.5
        // while the counts use times 10 to 100.
        x[b] = float((lo + hi) / 2.0);
        if (bins.m_bLog) {
            lo = std::pow(10.0, lo);
            hi = std::pow(10.0, hi);
        }
        double sum = 0.0;
        // Skipping components without a positive mean also avoids dividing by zero.
        for (int i = 0; i < mix.m_n; ++i)
            if (mix.m_p[i] > 0.0 && mix.m_m[i] > 0.0)
                sum += total * mix.m_p[i] * (SojournExpCdf(hi, mix.m_m[i]) - SojournExpCdf(lo, mix.m_m[i]));
        y[b] = float(sum);
    }
}

SSojournFigures SojournFigures(const SHistMixture& mix, const SHistBinsView& bins)
{
    const SHistMixtureFigures f = HistMixtureFigures(mix, bins);
    return {-f.m_NegLL, -f.m_NegRelLL, f.m_BIC};
}

std::string FitSojournMixture(SHistMixture& mix, const SHistBinsView& bins)
{
    // Fitting a copy protects mix if the fit throws partway.
    SHistMixture trial = mix;
    try {
        FitHistMixture(trial, bins);
    } catch (const CNumericError& e) {
        return std::string("The fit did not converge (") + e.what() + "); the parameters are unchanged.";
    }
    mix = trial;
    return {};
}
