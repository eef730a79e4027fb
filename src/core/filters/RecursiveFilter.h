#pragma once
// The recursive filter engine of the RC-type and narrow-band filters and their block routines.
// y[i] = (sum_k b[k] x[i-k] + sum_{k>=1} a[k] y[i-k]) / a[0]: the feedback terms are added, and
// samples before the run count as zero. Each product is formed in double and rounded to float
// before it joins the float accumulator. Up to 201 numerator and 4 denominator coefficients.
#include <valarray>
#include <vector>

#include "transforms/StreamFilter.h"

class CArchive;
class CDataTransform;
class CFile;
class CFilterRCSettings;
class CNarrowBandSettings;

class CRecursiveFilter final : public CStreamFilterOf<CRecursiveFilter> {
public:
    CRecursiveFilter(std::vector<double> b, std::vector<double> a);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink&) override {}

private:
    std::vector<double> m_B, m_A;
    std::vector<float> m_X, m_Y;   // previous inputs and outputs, newest first
};

// Filters n samples once, or forward and then backward (zero phase) when twoPass; streamed, the
// backward pass works through two temporary files, removed on every way out.
bool RecursiveFilterBlock(CDataTransform& t, int trace, CArchive* ar, int n, const std::vector<double>& b,
                          const std::vector<double>& a, const std::valarray<float>& input, std::valarray<float>& output,
                          bool twoPass, CFile* source);

// b[0..2], a[0..2] of the two-pole narrow-band filter at the centre frequency and bandwidth (both
// fractions of the sample rate): band stop (notch) or band pass.
void NarrowBandCoefficients(float frequency, float bandwidth, std::vector<double>& b, std::vector<double>& a, bool bandStop);

bool RCFilterTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CFilterRCSettings& s,
                            const std::valarray<float>& input, std::valarray<float>& output, CFile* source);
bool NarrowBandTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CNarrowBandSettings& s,
                              std::valarray<float> input, std::valarray<float>& output);
