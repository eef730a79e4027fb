#pragma once
// The local-energy transform: the energy of the signal around each sample (rolling variance,
// average power or the k-Teager energy operator), then an optional moving average. The stages are
// streaming filters, so in-memory and streamed blocks give the same values.
#include <valarray>
#include <vector>

#include "transforms/StreamFilter.h"

class CArchive;
class CDataTransform;
class CLocalEnergySettings;

// k-TEO: x[i]^2 - x[i-k] x[i+k]; where one neighbour lies outside the run the other stands for it
// (x[i]^2 - x[i+k]^2 at the start, x[i]^2 - x[i-k]^2 at the end); with neither, 0.
class CTeagerFilter final : public CStreamFilterOf<CTeagerFilter> {
public:
    explicit CTeagerFilter(int k);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    float At(std::size_t position) const { return m_Buffer[position % m_Window]; }
    std::size_t m_K, m_Window;
    std::vector<float> m_Buffer;   // the last 2k + 1 samples, slot = position mod W
    std::size_t m_Pushed = 0;
};

// Rolling variance over W = 2h + 1 samples: the first h + 1 outputs the unbiased variance of the
// first window, then the population variance of each centred window (recomputed over the window),
// the last h outputs repeating the last one. A run shorter than W: its unbiased variance throughout.
class CRollingVarianceFilter final : public CStreamFilterOf<CRollingVarianceFilter> {
public:
    explicit CRollingVarianceFilter(int halfWindow);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    std::size_t m_Half, m_Window;
    std::vector<float> m_Buffer;   // circular, W values
    std::size_t m_Next = 0;        // slot of the oldest value once full
    std::size_t m_Pushed = 0;
    float m_Sum = 0.0f;
    float m_Last = 0.0f;
};

// x squared.
class CSquareFilter final : public CStreamFilterOf<CSquareFilter> {
public:
    void Reset() override {}
    void Process(const float* x, std::size_t count, CFilterSink& out) override
    {
        for (std::size_t i = 0; i < count; ++i) out.Put(x[i] * x[i]);
    }
    void Finish(CFilterSink&) override {}
};

bool LocalEnergyTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CLocalEnergySettings& s,
                               std::valarray<float> input, std::valarray<float>& output);
