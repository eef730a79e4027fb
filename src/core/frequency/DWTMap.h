#pragma once
// The layout, labels, scales and texts of a discrete wavelet transform shown as a time-by-level
// map. N = 2^L coefficients in CWaveletTransform's order: level j (1 .. L - 1) is detail level j,
// the finest first, at indices N >> j .. 2 (N >> j) - 1; level L is the residual, the two smooth
// coefficients at 0 and 1. Detail level j of data sampled at fs Hz covers fs / 2^(j+1) .. fs / 2^j.
#include <string>
#include <vector>

#include "graphs/Gl3DSurfaces.h"

struct SDwtLevel {
    int start = 0;
    int count = 0;
};

// The coefficients of level (1 .. L) of a transform of 2^L values.
SDwtLevel DwtLevelRange(int L, int level);
// The levels of a window from start to end (ms): the largest k with 2^k not above the number of
// samples in it, (end - start) / interval truncated plus 1; 0 below 2 samples.
int DwtLevelsFromWindow(double startMs, double endMs, double sampleInterval);
// "d1,3" for a detail level, "r5,1" for the residual (level L).
std::string DwtCoeffLabel(int level, int L, int position);
// The map's row label: "d2: 2500 - 5000" or "r10: 0 - 20", with 2 decimals below 1 Hz, 1 below 10.
std::string DwtRowLabel(int level, int L, double fs);

// The colour ranges of the map: power 0 .. largest square, coefficients smallest .. largest.
struct SDwtColourRange {
    float powerTop = 1.0f, powerBottom = 0.0f;
    float coeffTop = 1.0f, coeffBottom = -1.0f;
};
void DwtAutoscaleColour(const float* coeffs, int n, SDwtColourRange& range);
// A line graph's scale: smallest .. largest widened by a fifteenth of the span each way; an empty
// span becomes bottom - 1 .. bottom + 1.
void DwtAutoscaleGraph(const float* values, int n, float& top, float& bottom);

// The text of one level: a header with its band, "start time\tend time\tpower" (or "coefficient"),
// then one line per coefficient with its times (ms) and value (squared for power). startTime and
// duration in ms; fs in Hz.
std::string DwtLevelText(const float* coeffs, int L, int level, bool power, double fs, double startTime,
                         double duration);
// The level texts of levels 1 to L.
std::string DwtMapText(const float* coeffs, int L, bool power, double fs, double startTime, double duration);
// "sample\ttime\tvalue", then the samples numbered from 1 at startTime + i x interval.
std::string DwtSignalText(const float* signal, int n, double startTime, double sampleInterval);

// One column per coefficient for the 3-D column graph: x across time (-0.5 .. 0.5), z across the
// level bands (level 1 at the back), the value or its square.
std::vector<C3DColumnRec> DwtColumnRecords(const float* coeffs, int L, bool power);

class CFile;
// One trace of n samples as a new native data file: display range max .. min, the whole trace
// displayed, info as the trace's information text and comment as the file's.
void WriteOneTraceFloatFile(CFile& file, const float* signal, int n, double sampleInterval, double displayMax,
                            double displayMin, const std::string& info, const std::string& comment);
// The signal as a new native data file of one trace of n samples: the display range of the source's
// first trace, the whole signal displayed, the wavelet's name as the trace's information text and
// the comment "Modified with DWT <name>: <source comment>".
void WriteDwtSignalFile(CFile& file, const float* signal, int n, double sampleInterval, double displayMax,
                        double displayMin, const std::string& waveletName, const std::string& sourceComment);

// The picture of a pattern of coefficients: one digit 0-9 per coefficient of a 64-sample transform
// (in the transform's order), inverse-transformed with wavelet type into wave; the vertical range
// widened by a tenth of each end's size (a flat wave: -1 .. 1 around it). False, wave unchanged,
// unless digits holds exactly 64 digits. A single finest-level coefficient draws the mother wavelet.
constexpr int kInverseWaveletLength = 64;
bool InverseWaveletPicture(const std::string& digits, int type, std::vector<float>& wave, float& yMax, float& yMin);
