#pragma once
// Wavelet de-noising of one block: zero-padded to a power of two, transformed, its coefficients
// thresholded, transformed back and cut to the block again.
#include <span>
#include <valarray>
#include <vector>

#include "frequency/WaveletTransform.h"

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
// The transform's buffers, kept from one block to the next: fresh memory of a whole trace's size
// for every block cost more than the transforms themselves.
struct cWaveletDenoiseWork {
    CWaveletTransform wavelet;
    std::vector<double> coefficients;
    std::vector<double> leading;      // the leading power-of-two part, for the threshold
    std::vector<double> candidates;   // the magnitudes near the quantile threshold
    std::valarray<float> samples;     // a streamed block's samples, de-noised in place
};
void WaveletDenoise(std::span<const float> x, std::span<float> y, const CWaveletDenoiseSettings& s,
                    cWaveletDenoiseWork& work, float* lambda = nullptr);
// One coefficient thresholded by method (0 hard, 1 soft, 2 SCAD with a = 3.7).
float ThresholdCoefficient(float c, float lambda, int method);
double ThresholdCoefficient(double c, double lambda, int method);
