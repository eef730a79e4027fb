#pragma once
// Dwell times of an event channel, as for single-channel recordings: each event an open period,
// each gap between consecutive events a closed period; and the mixture of exponentials laid over
// their histogram (expected counts per bin, likelihood figures, maximum-likelihood fit).
#include <string>
#include <valarray>
#include <vector>

#include "fitting/HistMixtureFit.h"

class CDataDoc;

// Fewer events than this are not analysed.
inline constexpr int kMinSojournEvents = 20;

// Open times (event durations) or closed times (start of event i minus end of event i - 1), ms.
std::vector<float> SojournTimes(const CDataDoc& doc, int chan, bool closed);
// Their mean in single precision (0 for none).
float MeanSojourn(const std::vector<float>& times);
// The values the histogram bins: log10 of the positive times with a log x axis (a zero dwell time
// has no logarithm and is left out), else the times themselves.
std::vector<float> SojournHistValues(const std::vector<float>& times, bool logX);

// Expected counts per bin (at the bin centres) of the exponential mixture: N p_i (F_i(hi) - F_i(lo))
// summed over the components with p_i > 0 and mean_i > 0; N is the histogram's total count and the
// edges are powers of ten with a log x axis.
void SojournMixtureCurve(const SHistMixture& mix, const SHistBinsView& bins, int total, std::valarray<float>& x,
                         std::valarray<float>& y);

struct SSojournFigures {
    double m_LL = 0.0, m_RelLL = 0.0, m_BIC = 0.0;
};
SSojournFigures SojournFigures(const SHistMixture& mix, const SHistBinsView& bins);
// The maximum-likelihood fit from the current parameters; "" on success, else the message shown to
// the user (the parameters are then unchanged).
std::string FitSojournMixture(SHistMixture& mix, const SHistBinsView& bins);
