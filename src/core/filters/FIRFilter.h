#pragma once
// The FIR filter's convolution and block routine: output[k] = sum_j h[j] x[k + N/2 - j], samples
// outside the run counted as zero, the last N/2 outputs 0 (the delay of N/2 removed, the run keeps
// its length); a run no longer than N/2 becomes zeros.
#include <valarray>
#include <vector>

#include "transforms/StreamFilter.h"

class CArchive;
class CDataTransform;
class CDigitalFIRSettings;

class CFIRFilter final : public CStreamFilterOf<CFIRFilter> {
public:
    explicit CFIRFilter(std::vector<double> taps);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    std::vector<double> m_Taps;
    std::vector<double> m_History;   // previous inputs, newest first
    std::size_t m_Delay;
    std::size_t m_Pushed = 0;
};

bool FIRTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CDigitalFIRSettings& s,
                       std::valarray<float> input, std::valarray<float>& output);
