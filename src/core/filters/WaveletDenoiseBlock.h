#pragma once
// Wavelet de-noising of one block: zero-padded to a power of two, transformed, its coefficients
// thresholded, transformed back and cut to the block again.
#include <cstdint>
#include <span>
#include <valarray>
#include <vector>

#include "frequency/WaveletTransform.h"
#include "platform/PageMemory.h"

class CArchive;
class CDataTransform;
class CWaveletDenoiseSettings;

bool WaveletDenoiseTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CWaveletDenoiseSettings& s,
                                  std::valarray<float> input, std::valarray<float>& output);

// The work of the block routine on x (also used by the tests): the de-noised samples, and the
// threshold it used in lambda.
std::vector<float> WaveletDenoise(const std::vector<float>& x, const CWaveletDenoiseSettings& s, float* lambda = nullptr);
// The same written into y (as many samples as x), without copies of the block.
void WaveletDenoise(std::span<const float> x, std::span<float> y, const CWaveletDenoiseSettings& s,
                    float* lambda = nullptr);
// A buffer that only grows, in memory taken straight from the system (in 2 MB pages where offered):
// on a virtual machine the first touch of fresh memory in small pages costs more than the
// transforms that fill it. Fresh memory is touched once when it is taken, in pieces with
// progress(0) between them (a first touch can stall).
template <typename T>
class cWaveletBuffer {
public:
    T* Reserve(std::size_t n, const CWaveletTransform::ProgressFn& progress = {});

private:
    CPageMemory m_Memory;
};
// The transform's buffers, kept from one block to the next.
struct cWaveletDenoiseWork {
    CWaveletTransform wavelet;
    cWaveletBuffer<double> coefficients;    // first the leading power-of-two part's, for the threshold
    std::vector<double> candidates;         // the magnitudes near the quantile threshold
    cWaveletBuffer<std::uint32_t> counts;   // the selection's counts of the keys' top bits
    cWaveletBuffer<float> samples;          // a streamed block's samples, de-noised in place
};
void WaveletDenoise(std::span<const float> x, std::span<float> y, const CWaveletDenoiseSettings& s,
                    cWaveletDenoiseWork& work, float* lambda = nullptr,
                    const CWaveletTransform::ProgressFn& progress = {});
// One coefficient thresholded by method (0 hard, 1 soft, 2 SCAD with a = 3.7).
float ThresholdCoefficient(float c, float lambda, int method);
double ThresholdCoefficient(double c, double lambda, int method);
