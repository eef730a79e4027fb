#include "filters/SmoothBlocks.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "filters/GenSmoothSettings.h"
#include "filters/LowessFilter.h"
#include "filters/Smoothers.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"

namespace {

// RoundToInt(half-window time / sample interval) as a 64-bit count: a window far beyond any
// recording keeps its true size (and is refused as longer than the data); a negative time is none.
std::int64_t SmoothHalfWindow(const CDataTransform& t, const CGenSmoothSettings& s)
{
    return std::max<std::int64_t>(0, numerics::RoundToCount(double(s.m_HalfWindowTime) / t.GetSampleInterval()));
}

// False (after the message with the true counts) when a centred window of half h is longer than the
// n samples of the block; a preview then keeps showing the raw data. Checked before any window is
// made: nothing is allocated for a window the data cannot fill.
bool WindowFitsBlock(std::int64_t h, int n, CArchive* ar, const std::valarray<float>& input,
                     std::valarray<float>& output)
{
    const std::int64_t window = 2 * h + 1;
    if (window <= std::int64_t(n)) return true;
    if (!ar) output = input;
    Host().MessageBox(SmoothingWindowLongerText(window, n), MB_ICONEXCLAMATION);
    return false;
}

// iterations copies of filter, one pass each.
bool RunRepeated(CDataTransform& t, int trace, CArchive* ar, int n, const std::valarray<float>& input,
                 std::valarray<float>& output, const CStreamFilter& filter, int iterations, CFile* source)
{
    std::vector<std::unique_ptr<CStreamFilter>> owned;
    std::vector<CStreamFilter*> passes;
    for (int i = 0; i < std::max(1, iterations); ++i) {
        owned.push_back(filter.Clone());
        passes.push_back(owned.back().get());
    }
    return t.RunFilterPasses(trace, ar, n, input, output, passes, source);
}

}  // namespace

bool SmoothTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CGenSmoothSettings& s,
                          std::valarray<float> input, std::valarray<float>& output)
{
    switch (s.m_SmoothType) {
    case CGenSmoothSettings::kMovingAverage: return MovingAverageTransformBlock(t, trace, ar, n, s, input, output, nullptr);
    case CGenSmoothSettings::kMovingMedian:
    case CGenSmoothSettings::kMovingPercentile:
        return MovingPercentileTransformBlock(t, trace, ar, n, s, input, output, nullptr);
    case CGenSmoothSettings::kGaussian: return GaussianTransformBlock(t, trace, ar, n, s, input, output);
    case CGenSmoothSettings::kLowess: {
        const std::int64_t h = SmoothHalfWindow(t, s);
        if (!WindowFitsBlock(h, n, ar, input, output)) return false;
        // Slow (a few fits per sample): the run's progress is polled as it goes.
        CLowessFilter lowess(int(h), s.m_PolyDegree, s.m_Iterations, s.m_OutlierThreshold,
                             [&t](std::int64_t done) { t.PollProgress(done); });
        return RunRepeated(t, trace, ar, n, input, output, lowess, 1, nullptr);
    }
    case CGenSmoothSettings::kSavitzkyGolay:
        return SavitzkyGolayTransformBlock(t, trace, ar, n, s.GetHalfWindowCount(), s.m_PolyDegree, 0, input, output);
    default: return false;
    }
}

bool MovingAverageTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CGenSmoothSettings& s,
                                 const std::valarray<float>& input, std::valarray<float>& output, CFile* source)
{
    // A window longer than the data is refused in memory too: its result (the block's mean in every
    // sample) would be no smoothing of the trace.
    const std::int64_t h = SmoothHalfWindow(t, s);
    if (!WindowFitsBlock(h, n, ar, input, output)) return false;
    if (!ar && !source) {
        output = GetMovingAverageIter(s.m_Iterations, int(h), input);
        return true;
    }
    return RunRepeated(t, trace, ar, n, input, output, CMovingAverageFilter(int(h)), s.m_Iterations, source);
}

bool MovingPercentileTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CGenSmoothSettings& s,
                                    const std::valarray<float>& input, std::valarray<float>& output, CFile* source)
{
    const std::int64_t half = SmoothHalfWindow(t, s);
    if (!WindowFitsBlock(half, n, ar, input, output)) return false;
    const int h = int(half), w = 2 * h + 1;
    if (s.m_SmoothType == CGenSmoothSettings::kMovingPercentile && s.m_Explicit) {
        const int index = numerics::RoundFloatToInt(float(w) * float(s.m_Percentile) / 100.0f);
        return RunRepeated(t, trace, ar, n, input, output, CMirroredSelectFilter(h, index), 1, source);
    }
    const int k = s.m_SmoothType == CGenSmoothSettings::kMovingMedian
                      ? h + 1
                      : numerics::RoundFloatToInt(float(w) * float(100 - s.m_Percentile) / 100.0f);
    return RunRepeated(t, trace, ar, n, input, output, COrderStatFilter(h, k), s.m_Iterations, source);
}

bool GaussianTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CGenSmoothSettings& s,
                            const std::valarray<float>& input, std::valarray<float>& output)
{
    const float fraction = float(double(s.m_CutOff) * t.GetSampleInterval() / 1000.0);
    // The kernel's length is checked before it is built: a very low cut-off asks for more samples
    // than memory holds.
    const double length = GaussianKernelLength(fraction);
    if (length == 0.0) {
        Host().MessageBox("The cut-off frequency must be greater than 0 Hz.", MB_OK);
        return false;
    }
    if (double(n) < length) {
        Host().MessageBox("Not enough data samples for this filter", MB_OK);
        return false;
    }
    std::vector<float> kernel = GaussianKernel(fraction);
    return RunRepeated(t, trace, ar, n, input, output, CConvolutionFilter(std::move(kernel)), 1, nullptr);
}

bool SavitzkyGolayTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, std::int64_t m, int d, int k,
                                 const std::valarray<float>& input, std::valarray<float>& output)
{
    if (!SavitzkyGolayAllowed(m, d, k, n)) return false;   // m is then at most n / 3
    const float dt = float(t.GetSampleInterval());
    const float scale = k == 1 ? 1.0f / dt : k == 2 ? 1.0f / (dt * dt) : k == 3 ? 1.0f / (dt * dt * dt) : 1.0f;
    return RunRepeated(t, trace, ar, n, input, output, CSavitzkyGolayFilter(int(m), d, k, scale), 1, nullptr);
}
