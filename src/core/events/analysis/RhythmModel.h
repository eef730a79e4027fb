#pragma once
// The data side of the rhythm helper: one value per cycle of the rhythm channel (start time,
// instantaneous frequency, duration), robust trend lines of frequency and duration against time with
// outlier limits (trend +/- a multiple of the median absolute residual), the histograms, the fit
// metric of a list of cycles, and the tagging of outlier cycles.
#include <string>
#include <utility>
#include <vector>

class CDataDoc;

// Where the rhythm channel comes from (the helper's source-mode radio buttons).
enum ERhythmSource : int { kRhythmMergeDrop = 0, kRhythmPoisson = 1, kRhythmHillValley = 2, kRhythmDirect = 3 };
// The histogram types of the helper.
enum ERhythmHist : int { kRhythmOffDur = 0, kRhythmOnDur, kRhythmPeriod, kRhythmHillValleyHt, kRhythmAbsHillHt };
// Class of a value against its limits.
enum ERhythmClass : int { kRhythmNoLimit = 0, kRhythmAbove = 1, kRhythmBelow = 2, kRhythmWithin = 3 };

struct cRhythmSettings {
    int trendMethod = 0;     // 0 robust polynomial, 1 robust local smoothing
    int iterations = 2;      // 0 .. 9999
    int halfWindow = 30;     // 3 .. 9999 points
    int fitOutlierMad = 6;   // 2 .. 20: points beyond this many spreads are ignored by the fit
    int polyDegree = 2;      // 0 .. 5
    int outlierMad = 6;      // 2 .. 20: the outlier limits
    int tag = 1;             // tag outliers in the rhythm channel
};

extern const char* const kRhythmHalfWindowText;   // string 772
extern const char* const kRhythmOutlierLabel;     // "outlier"

// (start sample, end sample) of each cycle, in time order.
using RhythmPairs = std::vector<std::pair<int, int>>;

class CRhythmModel {
public:
    // Rebuilds the per-cycle arrays from chan and refits both trend lines. With fewer than 4 events
    // every array is empty. False when a trend line was refused (half-window too wide): its arrays
    // then stay empty and no event of it is judged an outlier.
    bool Retrieve(const CDataDoc& doc, int chan, const cRhythmSettings& s);
    // Refit one trend line with its limits; false (arrays, coefficients and spread unchanged) when the
    // smoothing window 2 x half-window + 1 is not below the number of points.
    bool CalcFreqTrend(const cRhythmSettings& s);
    bool CalcDurTrend(const cRhythmSettings& s);

    int Count() const { return int(m_Times.size()); }
    bool HasData() const { return Count() >= 4; }
    // Both trend lines exist (the outlier operations need them).
    bool HasTrends() const { return HasData() && !m_FreqFit.empty() && !m_DurFit.empty(); }

    // 1 above the upper limit, 2 below the lower, 3 within; 0 for an index without limits
    // (frequency: 1 <= i < n against entry i - 1; duration: 0 <= i < n against entry i).
    int ClassifyFreq(int i, double f) const;
    int ClassifyDur(int i, double d) const;
    bool IsFreqHigh(int i) const { return i >= 0 && i < Count() && ClassifyFreq(i, m_Freq[std::size_t(i)]) == 1; }
    bool IsFreqLow(int i) const { return i >= 0 && i < Count() && ClassifyFreq(i, m_Freq[std::size_t(i)]) == 2; }
    bool IsDurHigh(int i) const { return i >= 0 && i < Count() && ClassifyDur(i, m_Dur[std::size_t(i)]) == 1; }
    bool IsWidthOutlier(int i) const
    {
        const int c = i >= 0 && i < Count() ? ClassifyDur(i, m_Dur[std::size_t(i)]) : 0;
        return c == 1 || c == 2;
    }

    // The values of a histogram type (ms): on-durations, off-durations or periods; empty for the hill
    // types and with fewer than 4 cycles.
    std::vector<double> HistValues(int type, const CDataDoc& doc, int chan) const;
    // The misfit of a list of cycles (samples) to robust trend lines of duration and period with the
    // settings: mean relative duration residual x mean relative period residual; lower is better.
    static float CalcFitMeasure(const RhythmPairs& events, const cRhythmSettings& s);
    // 1 / the misfit of the rhythm channel; 0 below 6 cycles.
    static float FitMetric(const CDataDoc& doc, int chan, const cRhythmSettings& s);
    // Clears every tag of chan, then tags (label "outlier", tag 1) each cycle whose duration or
    // frequency lies outside its limits. Nothing without trend lines.
    void TagOutliers(CDataDoc& doc, int chan) const;
    // The "Info" text of the fit.
    std::string InfoText(const cRhythmSettings& s) const;

    std::vector<float> m_Times, m_Freq, m_Dur;                // n each: ms, Hz, ms
    std::vector<float> m_FreqFit, m_FreqUpper, m_FreqLower;   // n - 1: the frequency of event i + 1
    std::vector<float> m_DurFit, m_DurUpper, m_DurLower;      // n
    double m_dMadFreq = 0.0, m_dMadDur = 0.0;
    std::vector<double> m_FreqCoeffs, m_DurCoeffs;   // of the last polynomial fit

private:
    bool FitTrend(const std::vector<double>& x, const std::vector<double>& y, const cRhythmSettings& s,
                  std::vector<float>& fit, std::vector<float>& upper, std::vector<float>& lower, double& mad,
                  std::vector<double>& coeffs);
};
