#pragma once
// Welch averages of one or two traces: the power spectrum of stream A, the magnitude of the
// cross-spectrum of A and B, or their magnitude-squared coherence, from equal, overlapping segments
// tapered by one of the FFT windows. Results are one-sided, bin k at k x rate / (2 nFreqBins), scaled
// as mean square amplitude (or per Hz with the density flag); no mean is removed. Also the rules the
// spectrum dialog uses to choose its resolution, read its region and judge coherence.
#include <span>
#include <string>
#include <vector>

class CDataDoc;
class IProgress;

inline double Sqr(double x)
{
    return x * x;
}

class CSpectrumAccumulator {
public:
    enum EMode : int { kPower = 0, kCrossSpectrum = 1, kCoherence = 2 };
    // Throws "nFreqBins must be power of 2" (0 passes). A window code outside 0 to 7 is the rectangle.
    CSpectrumAccumulator(int nFreqBins, double sampleRate, int mode, int density, int windowCode);

    // Both segments nFreqBins x 2 long ("wrong size data segment" otherwise, nothing changed); in
    // mode 0 only A is used (pass it twice).
    void AddSegment(std::span<const double> a, std::span<const double> b);
    // nFreqBins + 1 values (empty when nothing was added); averages the sums, so call it once.
    std::vector<double> GetResult();
    // The one-sided periodogram of a packed real transform.
    std::vector<double> PowerFromFFT(const std::vector<double>& f, double scale) const;

    int GetSegmentsAdded() const { return m_nAdded; }

private:
    void AddPower(std::vector<double>& sum, const std::vector<double>& f, double scale) const;

    double m_SampleRate;
    int m_nFreqBins;
    int m_nLength;
    int m_nAdded = 0;
    int m_nMode;
    int m_bDensity;
    std::vector<double> m_PowerA, m_PowerB;
    std::vector<double> m_SegA, m_SegB;
    std::vector<double> m_Cross;
    std::vector<double> m_Window;
    double m_S2 = 0.0;
};

// The averaging of the spectrum dialog over a region of the document.
struct SSpectrumRegion {
    int traceA = 0;
    int traceB = 0;
    int mode = CSpectrumAccumulator::kPower;
    int density = 0;
    int windowCode = 1;
    int overlap = 1;   // step = 2 nFreqBins >> overlap
    int nFreqBins = 64;
    int startSample = 0;
    int segments = 0;   // K to average
};

// Segments of 2 x 2^power samples that fit in n samples at this overlap (0 when none).
int NumSpectrumSegments(int n, int power, int overlap);
// The opening resolution (power 6 .. 16) for n samples: the finest with at least four segments;
// -1 when not even one 128-sample segment fits.
int ChooseInitialSpectrumPower(int n, int overlap);
// Reads region.segments segments from region.startSample (trace A, and B in modes 1 and 2, read
// back over the same samples) and returns the accumulator's result. A Cancel in progress (polled
// every 100 segments) keeps what was added; added gives the count.
std::vector<double> CalcRegionSpectrum(CDataDoc& doc, const SSpectrumRegion& region, double sampleRate, int& added,
                                       IProgress* progress = nullptr);
// The coherence that K non-overlapping segments exceed by chance with probability p:
// 2F / ((K - 2) + 2F), F the (1 - p) quantile of Fisher's F with 2 and K - 2 degrees of freedom.
double CriticalCoherence(int segments, double p);
// The spectrum table: "Bin\tHz\tPower (mean sq amp)\r\n" (or "Coherence") then "%3d\t%.2lf\t%g\r\n".
std::string SpectrumTableText(const std::vector<double>& frequencies, const std::vector<double>& values,
                              bool coherence);
