#pragma once
// The block routines of the smoothing transform (the "CGenSmooth" row of the filter dispatcher) and
// of its types, under the block contract of CDataTransform: n samples of trace in memory (input,
// output) or streamed (from the document's read position, or source when given, to ar).
// Settings that do not suit the block are refused with a message and false.
#include <cstdint>
#include <valarray>

class CArchive;
class CDataTransform;
class CFile;
class CGenSmoothSettings;

// By the smoothing type: moving average, moving median or percentile, Gaussian, Savitzky-Golay.
bool SmoothTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CGenSmoothSettings& s,
                          std::valarray<float> input, std::valarray<float>& output);
// The moving average over the half-window time, iterations times (in memory a block shorter than
// the window becomes its mean; streamed, it is refused).
bool MovingAverageTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CGenSmoothSettings& s,
                                 const std::valarray<float>& input, std::valarray<float>& output, CFile* source);
// Moving median (type 1) or percentile (type 2), iterations times; the Explicit percentile selects in
// a mirrored window, once. A block shorter than the window is refused (in memory output = input).
bool MovingPercentileTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CGenSmoothSettings& s,
                                    const std::valarray<float>& input, std::valarray<float>& output, CFile* source);
// The Gaussian with its -3 dB point at the cut-off; samples beyond the block count as zero.
bool GaussianTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CGenSmoothSettings& s,
                            const std::valarray<float>& input, std::valarray<float>& output);
// Savitzky-Golay: half window m samples, degree d, derivative order k (per ms^k).
bool SavitzkyGolayTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, std::int64_t m, int d, int k,
                                 const std::valarray<float>& input, std::valarray<float>& output);
