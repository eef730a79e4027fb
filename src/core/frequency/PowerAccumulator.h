#pragma once
// Averaged power spectra of overlapping, tapered segments: the taper, a running sum of one-sided
// power spectra of 2m-point segments (m + 1 bins, bin k at k / 2m of the sampling rate) and a walk
// along one trace that averages them. Wrong sizes throw CSpectrumError.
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
    // In the order the window choice lists show them.
    enum EType : int { kRectangle, kHamming, kBartlett, kBlackman, kBlackmanHarris, kWelch, kHann, kTukey };
    // Their labels, in the same order.
    static const char* const kTypeNames[8];

    CFFTWindow(int n, int type);
    // The taper at i; throws when n differs from the taper's length.
    double Value(int i, int n) const;
    int GetLength() const { return m_Length; }

private:
    int m_Length;
    std::vector<double> m_Values;
};

class CPowerSpectrumSum {
public:
    // Throws unless m is a positive power of two.
    explicit CPowerSpectrumSum(int m);
    // Tapers a segment of 2m values, transforms it and adds its power spectrum to the sum; a segment
    // of another size throws and leaves the sum as it was.
    void Add(std::span<const double> segment, const CFFTWindow& window);
    void Add(std::span<const float> segment, const CFFTWindow& window);
    int GetCount() const { return m_Count; }
    // Empties the sum for the next average, keeping the buffers.
    void Restart();
    // Band k of the average of the spectra added (Finish()[k]).
    double Average(int k) const { return m_Count == 0 ? 0.0 : m_Sum[std::size_t(k)] / m_Count; }
    int GetSegmentLength() const { return m_N; }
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
std::vector<double> SegmentSpectrum(CDataDoc& doc, int trace, int m, int windowType, int& segments, int overlap,
                                    IProgress* progress);
// The same with a window made by the caller (2m long), for callers that take many such averages.
std::vector<double> SegmentSpectrum(CDataDoc& doc, int trace, int m, const CFFTWindow& window, int& segments,
                                    int overlap, IProgress* progress);
