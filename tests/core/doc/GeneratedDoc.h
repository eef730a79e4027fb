#pragma once
// A data document over generated samples, for the cache and envelope tests: each trace stores only
// its valid samples (as the native file does), sample j of trace t's stored samples being
// StoredValue(t, j). The refill reads them through the document's refill helpers and counts itself;
// with fillsWholeRows it tells the helpers it writes every sample (true only without gaps); with
// failReads its reads fail, as a reader's whose disk has gone.
// Expected() gives the value a read must return, worked out from the run lists alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "doc/DataDoc.h"
#include "platform/Host.h"

class CGeneratedDoc : public CDataDoc {
public:
    // traces traces, every one with the run list runs (valid first), interval in ms.
    CGeneratedDoc(int traces, const CSegmentList& runs, double interval = 0.1)
    {
        SetNumTraces(traces);
        SetSampleInterval(interval);
        bool gaps = runs.size() > 1;
        for (int t = 0; t < traces; ++t) SetTraceSegments(t, runs);
        SetHasGaps(gaps ? 1 : 0);
    }

    // Integers spread over -10,000 .. 10,000, different for every trace and stored index.
    static float StoredValue(int t, std::int64_t j)
    {
        const std::uint64_t h = (std::uint64_t(j) * 2654435761u + std::uint64_t(t) * 40503u) % 20011u;
        return float(std::int64_t(h) - 10005);
    }

    // What reading trace t at p gives: NaN outside the data, 0 in a gap, else the stored value / gain.
    float Expected(int t, std::int64_t p) const
    {
        if (p < 0 || p >= GetNumSamples(0)) return std::numeric_limits<float>::quiet_NaN();
        std::int64_t runStart = 0, validBefore = 0;
        const CSegmentList& runs = GetTraceSegments(t);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (p < runStart + runs[i]) {
                if (i % 2) return 0.0f;
                const double gain = GetTraceGainD(t);
                const float v = StoredValue(t, validBefore + (p - runStart));
                return gain == 1.0 ? v : float(double(v) / gain);
            }
            if (i % 2 == 0) validBefore += runs[i];
            runStart += runs[i];
        }
        return std::numeric_limits<float>::quiet_NaN();
    }
    bool ExpectedValid(int t, std::int64_t p) const
    {
        if (p < 0 || p >= GetNumSamples(0)) return false;
        std::int64_t runStart = 0;
        const CSegmentList& runs = GetTraceSegments(t);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (p < runStart + runs[i]) return i % 2 == 0;
            runStart += runs[i];
        }
        return false;
    }

    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range, fillsWholeRows ? ERowFill::kAll : ERowFill::kSome)) return;
        ++refills;
        if (failReads || (failNextReads > 0 && failNextReads-- > 0)) {
            // As a reader whose read failed: what it missed stays 0, and it says so once.
            if (NoteSampleReadFailure(kFailure)) Host().MessageBox(kFailure);
            EndCacheBlock();
            return;
        }
        for (int t = 0; t < GetNumTraces(); ++t)
            for (const cValidPiece& piece : GetValidPieces(t, range.start, range.count))
                for (int k = 0; k < piece.length; ++k)
                    CacheRow(t)[piece.column + k] = StoredValue(t, piece.validIndex + k);
        EndCacheBlock();
    }

    // With readsRunsStraight, long runs of one trace are read without the cache (the native file's way).
    bool ReadTraceRunDirect(int t, int start, int count, float* out) override
    {
        if (!readsRunsStraight || HasGaps()) return false;
        if (failReads) {
            std::fill_n(out, count, 0.0f);
            if (NoteSampleReadFailure(kFailure)) Host().MessageBox(kFailure);
            return true;
        }
        for (int k = 0; k < count; ++k) out[k] = StoredValue(t, std::int64_t(start) + k);
        return true;
    }

    static constexpr const char* kFailure = "Input/output error";
    int refills = 0;
    bool fillsWholeRows = false;
    bool readsRunsStraight = false;
    bool failReads = false;   // every read of the samples fails
    int failNextReads = 0;    // so many refills fail, then reads succeed again
};
