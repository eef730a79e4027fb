#pragma once
// A one-trace recording held in memory, for the benchmarks of work on events and their samples.
#include <algorithm>
#include <utility>
#include <vector>

#include "doc/DataDoc.h"

class CMemoryDoc : public CDataDoc {
public:
    CMemoryDoc(std::vector<float> samples, double interval) : m_Samples(std::move(samples))
    {
        SetNumTraces(1);
        SetSampleInterval(interval);
        SetTraceSegments(0, {int(m_Samples.size())});
    }
    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range, ERowFill::kAll)) return;
        std::copy_n(m_Samples.begin() + range.start, range.count, CacheRow(0));
        EndCacheBlock();
    }

private:
    std::vector<float> m_Samples;
};
