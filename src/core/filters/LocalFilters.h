#pragma once
// Two single-pass filters with their block routines: the removal of the local DC (each sample
// minus the mean of the samples of its run within h of it) and the running or binned integral.
#include <valarray>

#include "transforms/StreamFilter.h"

class CArchive;
class CDataTransform;
class CIntegrateSettings;
class CRemoveLocalDCSettings;

// x[i] - the mean (double) of x[max(0, i-h) .. min(n-1, i+h)]; runs of more than 2h + 1 samples.
class CLocalDCFilter final : public CStreamFilterOf<CLocalDCFilter> {
public:
    explicit CLocalDCFilter(int halfWindow);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    std::size_t m_Half, m_Window;
    std::vector<float> m_Buffer;   // the last W samples, circular
    std::size_t m_Next = 0;        // slot of the next sample (the oldest once full)
    std::size_t m_Pushed = 0;
    double m_Sum = 0.0;
};

// The cumulative sum (restarted after a time or past a value) or the sum of consecutive bins of
// binSamples samples given at each of their samples; each scaled by ScaleIntegral.
class CIntegrateFilter final : public CStreamFilterOf<CIntegrateFilter> {
public:
    CIntegrateFilter(const CIntegrateSettings& settings, double sampleInterval);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

    // sum x dt (scaling 1), sum x dt / 1000 (scaling 2), else the sum; as float.
    static float ScaleIntegral(double sum, int scaling, double sampleInterval);

private:
    int m_Mode, m_ResetType, m_Scaling;
    double m_ResetTime, m_ResetValue, m_Interval;
    std::size_t m_Bin;
    double m_Sum = 0.0, m_Elapsed = 0.0;   // m_Elapsed: sample intervals since the last restart
    std::size_t m_InBin = 0;
};

bool RemoveLocalDCTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CRemoveLocalDCSettings& s,
                                 std::valarray<float> input, std::valarray<float>& output);
bool IntegrateTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CIntegrateSettings& s,
                             std::valarray<float> input, std::valarray<float>& output);
