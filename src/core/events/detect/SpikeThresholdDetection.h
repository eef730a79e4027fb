#pragma once
// The work of spike detection by threshold crossing (CSpikeDetectThreshSettings): the transform of
// the trace (block routine of the transform runner), the statistics and thresholds of a window, the
// spike count the window shows, and the detection step that fills the destination channel.
#include <valarray>
#include <vector>

class CArchive;
class CDataDoc;
class CDataTransform;
class CSettingsRegistry;
class CSpikeDetectThreshSettings;
class CTransformDispatch;

// The transform of one block: "None" copies; "Rectify, smooth" subtracts the block's mean, takes the
// absolute value and applies the moving average (half-window time, iterations); "Local power" is the
// moving average of the squares over the half window; "Variance" the rolling variance over the half
// window; "TEO 1" the Teager energy x[i]^2 - x[i-1] x[i+1] smoothed as "Rectify, smooth". Then, when
// on, the single-pole high-pass post filter (time constant 1000 / (2 pi cut-off) ms). In memory and
// streamed alike. False, with a message, when the smoothing window is longer than the block or the
// cut-off is at or above half the sample rate.
bool SpikeDetectThreshTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CSpikeDetectThreshSettings& s,
                                     std::valarray<float> input, std::valarray<float>& output);

// Statistics of v (reordered): mean and sample S.D. (n - 1), median and robust S.D. (median absolute
// deviation / 0.6745), the Alpha and 1 - Alpha percentiles (the value at index trunc(fraction x n),
// at most n - 1, in ascending order), into s's m_fMean .. m_fPctHigh. Nothing for no values.
void ComputeSpikeWindowStats(std::valarray<float> v, CSpikeDetectThreshSettings& s);
// Thresholds from the statistics by the source (not for "User", nor while locked).
void UpdateSpikeThresholds(CSpikeDetectThreshSettings& s);
// Crossing positions (from 0) of x[0 .. n - 1] that the window counts and marks: "Abs" counts
// crossings into the thresholds with the refractory period, leaving out one still open at the end;
// "Pk-to-pk" a swing larger than upper - lower between extrema within the spike window. interval in ms.
std::vector<int> CountSpikes(const float* x, int n, double interval, const CSpikeDetectThreshSettings& s);

// The detection step on doc over the whole of trace: thresholds of the run (sources other than "User"
// from the window start and duration of that trace, truncated to samples), then the crossings into
// the destination channel. False, with a message, when the window holds no sample.
bool DetectSpikesByThreshold(CDataDoc& doc, int trace, CSpikeDetectThreshSettings& s);

void RegisterEventDetectSettings(CSettingsRegistry& registry);
void RegisterEventDetectRoutines(CTransformDispatch& dispatch);
