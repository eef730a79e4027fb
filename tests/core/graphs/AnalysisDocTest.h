#pragma once
// A data document over sample arrays held in memory, with events written as (start, end) tables,
// for the tests of the analysis regions, time windows and trace readers.
#include <memory>
#include <utility>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/EventSK.h"

class CGraphsArrayDoc : public CDataDoc {
public:
    explicit CGraphsArrayDoc(std::vector<std::vector<float>> traces, double interval = 0.1) : m_Traces(std::move(traces))
    {
        SetNumTraces(int(m_Traces.size()));
        SetSampleInterval(interval);
        for (int t = 0; t < int(m_Traces.size()); ++t) SetTraceSegments(t, {int(m_Traces[std::size_t(t)].size())});
        SetPathName("/data/graphs.skmr-dat");
    }
    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range)) return;
        for (int t = 0; t < GetNumTraces(); ++t)
            for (int k = 0; k < range.count; ++k) CacheRow(t)[k] = m_Traces[std::size_t(t)][std::size_t(range.start + k)];
        EndCacheBlock();
    }
    void PutEvents(int chan, const std::vector<std::pair<int, int>>& events)
    {
        for (const auto& [s, e] : events) GetEventChan(chan)->AddEvent(std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
    }

private:
    std::vector<std::vector<float>> m_Traces;
};

// n samples of value f(i).
template <class F>
std::vector<float> SamplesOf(int n, F f)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[std::size_t(i)] = float(f(i));
    return v;
}
