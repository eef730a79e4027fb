/*
 * Transforms one run of a trace in two steps: it first finds a single datum, the mean or median of
 * the chosen region, then sends the samples through a chain of stream filters. The chain starts
 * with the datum and rectify stage, followed by the moving averages if smoothing is on. Finding
 * the datum may move the read position, so that is put back before the chain runs. A refusal shows
 * a message and returns false before the chain has started.
 */
#include "filters/MultiProcessBlock.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "doc/DataDoc.h"
#include "filters/MultiProcessSettings.h"
#include "filters/Smoothers.h"
#include "numerics/Rounding.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"

void CDatumRectifyFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The datum goes first, so rectifying is about the datum and not about the raw zero. With
        // datum 2, a sample of 1 becomes -1, then 1 for full wave or 0 for half wave.
        float v = x[i] - m_Datum;
        if (m_Rectify == 1)
            v = std::fabs(v);
        else if (m_Rectify == 2 && v < 0.0f)
            v = 0.0f;
        out.Put(v);
    }
}

namespace {

constexpr int kMaxMedianSamples = 5000000;

bool MultiProcessRefuseMedian()
{
    Host().MessageBox(StrFormat("Calculating the median is done in memory. There are too many samples (> %d) for this "
                                "calculation.\nSuggest calculating the median from a reduced region of data.",
                                kMaxMedianSamples),
                      MB_ICONERROR);
    return false;
}

}  // namespace

bool MultiProcessTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CMultiProcessSettings& s,
                                std::valarray<float> input, std::valarray<float>& output)
{
    CDataDoc& doc = t.GetDoc();
    const int position = doc.GetReadPosition();
    // The datum.
    float datum = 0.0f;
    if (s.m_DeMean) {
        const bool wholeBlock = s.m_DatumSource == CMultiProcessSettings::kWholeFile;
        // User times and events are found in each document of the run; the visible window is the one
        // the dialog saw.
        if (!wholeBlock && (s.m_DatumSource != CMultiProcessSettings::kVisibleScreen || s.m_DatumLength <= 0) &&
            !s.ComputeDatumWindow(doc))
            return false;
        if (s.m_DatumKind == 0) {
            float sum = 0.0f;
            if (wholeBlock && !ar) {
                for (float v : input) sum += v;
                datum = sum / float(n);
            } else {
                // The whole block means the n samples from the current read position, not from
                // sample 0. The other sources use the start and length held in the settings.
                const int start = wholeBlock ? position : s.m_DatumStart;
                const int count = wholeBlock ? n : s.m_DatumLength;
                t.SetReadPosition(start);
                for (int i = 0; i < count; ++i) sum += t.GetSample(trace);
                datum = sum / float(count);
                t.SetReadPosition(position);
            }
        } else {
            // A whole block that goes through an archive is refused whatever its length, because
            // the median needs all the values in memory at once. A region of exactly 5,000,000
            // samples still passes.
            if ((wholeBlock && ar) || (!wholeBlock && s.m_DatumLength > kMaxMedianSamples)) return MultiProcessRefuseMedian();
            if (wholeBlock) {
                datum = float(numerics::MedianOf(std::span<const float>(&input[0], input.size())));
            } else {
                std::vector<float> region(std::size_t(s.m_DatumLength));
                doc.SetReadPosition(s.m_DatumStart);
                doc.GetNextSamples(trace, s.m_DatumLength, region.data());
                doc.SetReadPosition(position);
                datum = float(numerics::MedianOf(std::span<const float>(region)));
            }
        }
    }
    std::vector<std::unique_ptr<CStreamFilter>> filters;
    // This stage is added even when neither de-mean nor rectify is on: datum 0 and mode 0 pass
    // each sample unchanged, so the chain is never empty.
    filters.push_back(std::make_unique<CDatumRectifyFilter>(datum, s.m_Rectify ? (s.m_RectifyType ? 2 : 1) : 0));
    if (s.m_Smooth) {
        // As a 64-bit count: a time far beyond the data keeps its true size (no undefined conversion).
        const std::int64_t h =
            std::max<std::int64_t>(0, numerics::RoundToCount(double(s.m_HalfWindowTime / doc.GetSampleIntervalF())));
        // The full window must fit in the run: h = 100 needs 201 samples, so n = 200 is refused
        // and n = 201 is accepted. This also keeps h within int for the cast below.
        if (std::int64_t(n) < 2 * h + 1) {
            Host().MessageBox(SmoothingWindowLongerText(2 * h + 1, n), MB_ICONEXCLAMATION);
            return false;
        }
        // Each iteration is a filter of its own in the chain, fed by the one before it. An
        // iteration count below 1 still gives one pass.
        for (int i = 0; i < std::max(1, s.m_Iterations); ++i)
            filters.push_back(std::make_unique<CMovingAverageFilter>(int(h)));
    }
    // These are plain pointers into filters, which keeps ownership and must live until
    // RunFilterPasses returns.
    std::vector<CStreamFilter*> passes;
    for (auto& f : filters) passes.push_back(f.get());
    return t.RunFilterPasses(trace, ar, n, input, output, passes);
}
