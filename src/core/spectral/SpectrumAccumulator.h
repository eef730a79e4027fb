#pragma once
// Welch-style averaged power spectra: a taper of N points, a running sum of the one-sided power
// spectra (m + 1 bins for segments of N = 2m points), and a routine that walks a trace from the
// document's read position in overlapping segments and returns the mean spectrum. Bin k lies at
// k / N times the sampling rate. Misuse throws CSpectrumError with its message.
#include <span>
#include <stdexcept>
#include <vector>

class CDataDoc;
class IProgress;

class CSpectrumError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CFFTWindow {
public:
    // Types in the order of the window lists.
    enum EType : int { kRectangle, kHamming, kBartlett, kBlackman, kBlackmanHarris, kWelch, kHann, kTukey };
    // The labels of the window lists ("Rectangle" ... "Tukey 0.5").
    static const char* const kTypeNames[8];

    CFFTWindow(int n, int type);
    // w(i); "incorrect n for this FFT window" when n is not the window's length.
    double Value(int i, int n) const;
    int GetLength() const { return m_Length; }

private:
    int m_Length;
    std::vector<double> m_Values;
};

class CSpectrumAccumulator {
public:
    // "m must be power of 2" for m that is not (0 included).
    explicit CSpectrumAccumulator(int m);
    // Windows a segment of N values, transforms it and adds its power spectrum. "wrong size data
    // segment" for another size; nothing changes when it throws.
    void Add(std::span<const double> segment, const CFFTWindow& window);
    void Add(std::span<const float> segment, const CFFTWindow& window);
    int GetCount() const { return m_Count; }
    // The average of the spectra added (m + 1 zeros before any).
    std::vector<double> Finish() const;
    // The spectrum of the last segment added.
    const std::vector<double>& GetLastPower() const { return m_Power; }

private:
    template <typename T> void AddSegment(std::span<const T> segment, const CFFTWindow& window);
    int m_M;
    int m_N;
    int m_Count = 0;
    std::vector<double> m_Sum;
    std::vector<double> m_Work;
    std::vector<double> m_Power;
};

// The average spectrum of segments of 2m samples of trace from the document's read position, a new
// segment every 2m >> overlap samples. segments: in, how many to average; after a Cancel in
// progress (checked every 100 segments), the index of the last segment added.
std::vector<double> CalcAveragedSpectrum(CDataDoc& doc, int trace, int m, int windowType, int& segments, int overlap,
                                         IProgress* progress);
