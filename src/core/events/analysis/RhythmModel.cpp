/*
 * Turns a channel's events into per-cycle start time, frequency and duration, fits robust trends
 * of frequency and duration against time, and judges cycles by a band around each trend. Retrieve
 * has to fill the arrays first; the classification, tagging and info text then read those shared
 * members. The frequency trend starts at event 1, so its entry i belongs to event i + 1, while the
 * duration trend lines up with the events. The misfit measure uses none of this state and scores a
 * bare list of sample pairs.
 */
#include "events/analysis/RhythmModel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <valarray>

#include "doc/DataDoc.h"
#include "numerics/KeyedSort.h"
#include "numerics/Lowess.h"
#include "platform/Host.h"

const char* const kRhythmHalfWindowText = "The half window must be fewer than half the event count. ";
const char* const kRhythmOutlierLabel = "outlier";

namespace {

// The robust fit of y against x by the chosen method (coefficients of a polynomial into coeffs).
std::vector<double> RhythmRobustFitFinite(const std::vector<double>& x, const std::vector<double>& y,
                                          const cRhythmSettings& s, std::vector<double>* coeffs)
{
    // The window is counted in points: a half window of 30 gives 61. This path leaves coeffs
    // alone, since local smoothing has no single polynomial.
    if (s.trendMethod == 1)
        return numerics::LowessSmooth(x, y, 2 * s.halfWindow + 1, s.polyDegree, s.iterations, double(s.fitOutlierMad));
    std::vector<double> fit;
    std::vector<double> c = numerics::RobustPolyFit(x, y, fit, s.polyDegree, s.iterations, double(s.fitOutlierMad));
    if (coeffs) *coeffs = std::move(c);
    return fit;
}

// The same over the points whose value is finite: a cycle that starts with the one before has an
// infinite frequency, which no trend can follow. Such a point takes the trend at its time (the
// polynomial there, or the smoothed line drawn straight between its neighbours).
std::vector<double> RhythmRobustFit(const std::vector<double>& x, const std::vector<double>& y,
                                    const cRhythmSettings& s, std::vector<double>* coeffs)
{
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < y.size(); ++i)
        if (std::isfinite(y[i])) kept.push_back(i);
    if (kept.size() == y.size()) return RhythmRobustFitFinite(x, y, s, coeffs);
    std::vector<double> fx, fy;
    for (std::size_t i : kept) fx.push_back(x[i]), fy.push_back(y[i]);
    std::vector<double> c;
    // With no finite value at all the fit is skipped, and every point keeps the NaN set below.
    const std::vector<double> f = kept.empty() ? std::vector<double>() : RhythmRobustFitFinite(fx, fy, s, &c);
    std::vector<double> fit(y.size(), std::nan(""));
    for (std::size_t k = 0; k < kept.size(); ++k) fit[kept[k]] = f[k];
    // k only moves forward as i grows, so filling the gaps takes one pass over both lists.
    for (std::size_t i = 0, k = 0; i < y.size() && !kept.empty(); ++i) {
        while (k < kept.size() && kept[k] < i) ++k;   // kept[k] is the first kept point at or after i
        if (k < kept.size() && kept[k] == i) continue;
        if (s.trendMethod != 1) {
            fit[i] = numerics::PolyEval(c, x[i]);
        } else if (k == 0 || k == kept.size()) {
            // Before the first kept point or after the last there is only one neighbour, so its
            // fitted value is held flat.
            fit[i] = f[k == 0 ? 0 : k - 1];
        } else {
            const std::size_t a = kept[k - 1], b = kept[k];
            // Neighbours at times 10 and 20 with fits 4 and 6 give 5 at time 15. Equal neighbour
            // times would divide by zero, so the left fit is taken.
            fit[i] = x[b] == x[a] ? f[k - 1] : f[k - 1] + (f[k] - f[k - 1]) * (x[i] - x[a]) / (x[b] - x[a]);
        }
    }
    if (coeffs && s.trendMethod != 1) *coeffs = std::move(c);
    return fit;
}

// Each residual is divided by its fitted value, which makes the result free of units. An empty v
// would give 0 / 0, so callers must pass at least one value.
double RhythmMeanRelResidual(const std::vector<double>& v, const std::vector<double>& fit)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) sum += std::fabs((v[i] - fit[i]) / fit[i]);
    return sum / double(v.size());
}

// A value equal to either limit counts as within. The limit arrays are empty until a trend was
// fitted, and the range check turns that into "no limit".
int RhythmClassify(const std::vector<float>& upper, const std::vector<float>& lower, int k, double v)
{
    if (k < 0 || k >= int(upper.size()) || k >= int(lower.size())) return kRhythmNoLimit;
    if (v > double(upper[std::size_t(k)])) return kRhythmAbove;
    return double(lower[std::size_t(k)]) <= v ? kRhythmWithin : kRhythmBelow;
}

}   // namespace

bool CRhythmModel::Retrieve(const CDataDoc& doc, int chan, const cRhythmSettings& s)
{
    for (auto* v :
         {&m_Times, &m_Freq, &m_Dur, &m_FreqFit, &m_FreqUpper, &m_FreqLower, &m_DurFit, &m_DurUpper, &m_DurLower})
        v->clear();
    const int n = doc.GetNumEvents(chan);
    // Too few events is not a refusal, so the result is true with empty arrays.
    if (n < 4) return true;
    m_Times.resize(std::size_t(n));
    m_Freq.resize(std::size_t(n));
    m_Dur.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        m_Times[std::size_t(i)] = float(doc.GetEventStartTime(chan, i));
        m_Dur[std::size_t(i)] = float(doc.SampleToTime(doc.GetEventEnd(chan, i) - doc.GetEventStart(chan, i)));
        // Start times are in ms, so a spacing of 250 ms gives 4 Hz. Two equal start times give
        // infinity, which the fit leaves out.
        if (i > 0)
            m_Freq[std::size_t(i)] =
                float(1000.0 / (doc.GetEventStartTime(chan, i) - doc.GetEventStartTime(chan, i - 1)));
    }
    // The first event has no predecessor and borrows the next frequency, just to keep the arrays
    // equally long. The trend and the classification skip this entry.
    m_Freq[0] = m_Freq[1];
    // Both fits run before the results are combined, because one can be refused alone: with
    // smoothing, a half window of 3 and 8 events, the window of 7 is too wide for 7 frequencies
    // but not for 8 durations.
    const bool freqOk = CalcFreqTrend(s);
    const bool durOk = CalcDurTrend(s);
    return freqOk && durOk;
}

bool CRhythmModel::FitTrend(const std::vector<double>& x, const std::vector<double>& y, const cRhythmSettings& s,
                            std::vector<float>& fit, std::vector<float>& upper, std::vector<float>& lower, double& mad,
                            std::vector<double>& coeffs)
{
    const std::size_t m = x.size();
    const auto finite = std::count_if(y.begin(), y.end(), [](double v) { return std::isfinite(v); });
    // Only finite points reach the smoother, so they are the ones counted. Returning here, before
    // any output is written, keeps the previous trend intact.
    if (s.trendMethod == 1 && 2 * s.halfWindow + 1 >= int(finite)) return false;
    std::vector<double> c;
    const std::vector<double> f = RhythmRobustFit(x, y, s, &c);
    if (s.trendMethod != 1) coeffs = std::move(c);
    // The spread of the points the trend follows.
    std::valarray<double> res(static_cast<std::size_t>(finite));
    // k advances on finite points only and so ends at the size of res.
    for (std::size_t i = 0, k = 0; i < m; ++i)
        if (std::isfinite(y[i])) res[k++] = std::fabs(y[i] - f[i]);
    mad = res.size() > 0 ? numerics::VectorMedian(res) : 0.0;
    // A median residual of 0.5 with a multiple of 6 gives a band of 3, so a fit of 10 has limits 7
    // and 13.
    const float band = float(s.outlierMad * mad);
    fit.resize(m);
    upper.resize(m);
    lower.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        fit[i] = float(f[i]);
        upper[i] = fit[i] + band;
        lower[i] = fit[i] - band;
    }
    return true;
}

bool CRhythmModel::CalcFreqTrend(const cRhythmSettings& s)
{
    // Also protects the begin() + 1 below, which is not valid on an empty vector.
    if (!HasData()) return false;
    std::vector<double> x(m_Times.begin() + 1, m_Times.end()), y(m_Freq.begin() + 1, m_Freq.end());
    return FitTrend(x, y, s, m_FreqFit, m_FreqUpper, m_FreqLower, m_dMadFreq, m_FreqCoeffs);
}

bool CRhythmModel::CalcDurTrend(const cRhythmSettings& s)
{
    if (!HasData()) return false;
    std::vector<double> x(m_Times.begin(), m_Times.end()), y(m_Dur.begin(), m_Dur.end());
    return FitTrend(x, y, s, m_DurFit, m_DurUpper, m_DurLower, m_dMadDur, m_DurCoeffs);
}

int CRhythmModel::ClassifyFreq(int i, double f) const
{
    // Event 0 is refused because its frequency is borrowed; the others shift down by one to reach
    // their limits.
    if (i < 1 || i >= Count()) return kRhythmNoLimit;
    return RhythmClassify(m_FreqUpper, m_FreqLower, i - 1, f);
}

int CRhythmModel::ClassifyDur(int i, double d) const
{
    if (i < 0 || i >= Count()) return kRhythmNoLimit;
    return RhythmClassify(m_DurUpper, m_DurLower, i, d);
}

std::vector<double> CRhythmModel::HistValues(int type, const CDataDoc& doc, int chan) const
{
    std::vector<double> v;
    // Off-durations and periods are read from the document, on-durations from the stored array, so
    // a channel whose event count has changed since Retrieve yields nothing.
    if (!HasData() || int(doc.GetNumEvents(chan)) != Count()) return v;
    const int n = Count();
    if (type == kRhythmOnDur) {
        v.assign(m_Dur.begin(), m_Dur.end());
    } else if (type == kRhythmOffDur) {
        for (int i = 1; i < n; ++i)
            v.push_back(doc.SampleToTime(doc.GetEventStart(chan, i) - doc.GetEventEnd(chan, i - 1)));
    } else if (type == kRhythmPeriod) {
        for (int i = 1; i < n; ++i)
            v.push_back(doc.SampleToTime(doc.GetEventStart(chan, i) - doc.GetEventStart(chan, i - 1)));
    }
    return v;
}

float CRhythmModel::CalcFitMeasure(const RhythmPairs& events, const cRhythmSettings& s)
{
    const std::size_t k = events.size();
    if (k < 3) return FLT_MAX;   // no period trend without two periods
    std::vector<double> x(k), d(k), xp(k - 1), p(k - 1);
    for (std::size_t j = 0; j < k; ++j) {
        x[j] = events[j].first;
        d[j] = double(events[j].second - events[j].first);
        if (j > 0) {
            // A period is placed at the start of the later of its two events, so k cycles give k -
            // 1 points.
            xp[j - 1] = events[j].first;
            p[j - 1] = double(events[j].first - events[j - 1].first);
        }
    }
    const std::vector<double> dfit = RhythmRobustFit(x, d, s, nullptr);
    const std::vector<double> pfit = RhythmRobustFit(xp, p, s, nullptr);
    // Relative residuals of 0.1 for duration and 0.2 for period give 0.02.
    return float(RhythmMeanRelResidual(d, dfit) * RhythmMeanRelResidual(p, pfit));
}

float CRhythmModel::FitMetric(const CDataDoc& doc, int chan, const cRhythmSettings& s)
{
    const int n = doc.GetNumEvents(chan);
    if (n < 6) return 0.0f;
    RhythmPairs events;
    for (int i = 0; i < n; ++i) events.emplace_back(doc.GetEventStart(chan, i), doc.GetEventEnd(chan, i));
    const float m = CalcFitMeasure(events, s);
    // A misfit of 0.02 becomes 50. Zero, NaN and infinity return 0, which keeps the result finite.
    return m > 0.0f && std::isfinite(m) ? 1.0f / m : 0.0f;
}

void CRhythmModel::TagOutliers(CDataDoc& doc, int chan) const
{
    // Stored entries are matched to events by index, so a changed count would put tags on the
    // wrong events.
    if (!HasTrends() || doc.GetNumEvents(chan) != Count()) return;
    CEventChan& ch = *doc.GetEventChan(chan);
    ch.ClearAllTags();
    for (int i = 0; i < Count(); ++i) {
        // The first event is judged by its duration alone.
        const int cf = i > 0 ? ClassifyFreq(i, m_Freq[std::size_t(i)]) : kRhythmWithin;
        if (IsWidthOutlier(i) || cf == kRhythmAbove || cf == kRhythmBelow)
            ch.SetEventLabelAndTag(i, kRhythmOutlierLabel, 1);
    }
}

std::string CRhythmModel::InfoText(const cRhythmSettings& s) const
{
    std::string text;
    if (s.trendMethod == 0) {
        text = "\tFreq\tDur\r\n" + StrFormat("MAD\t%lf\t%lf\r\n", m_dMadFreq, m_dMadDur);
        for (int k = 0; k <= s.polyDegree; ++k) {
            // The degree in s may be higher than that of the stored fit; missing coefficients
            // print as 0.
            const auto at = [k](const std::vector<double>& c) { return k < int(c.size()) ? c[std::size_t(k)] : 0.0; };
            text += StrFormat("CC%d\t%g\t%g\r\n", k, at(m_FreqCoeffs), at(m_DurCoeffs));
        }
        return text;
    }
    text = StrFormat("MAD freq\t%lf\tMAD dur\t%lf\r\n", m_dMadFreq, m_dMadDur) +
           "Time\tFreq raw\tFreq fit\tDur raw\tDur fit\r\n";
    if (!HasTrends()) return text;
    // The first event has no frequency of its own, so two empty columns keep the table aligned.
    text += StrFormat("%f\t\t\t%f\t%f\r\n", double(m_Times[0]), double(m_Dur[0]), double(m_DurFit[0]));
    for (std::size_t i = 1; i < m_Times.size(); ++i)
        text += StrFormat("%f\t%f\t%f\t%f\t%f\r\n", double(m_Times[i]), double(m_Freq[i]), double(m_FreqFit[i - 1]),
                          double(m_Dur[i]), double(m_DurFit[i]));
    return text;
}
