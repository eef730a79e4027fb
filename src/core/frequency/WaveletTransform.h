#pragma once
// CWaveletTransform: the one discrete wavelet transform of the program: 22 orthonormal filter sets
// (Daubechies, Coiflets, Symmlets), multi-level, in place, periodic at the ends, on power-of-two
// lengths, in float (the taps rounded to float) or in double. Forward leaves the two coarsest smooth
// coefficients at 0..1, then the detail levels from the coarsest (2..3) to the finest (n/2..n-1),
// each in time order.
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The filter-set names, index = wavelet type.
constexpr int kWaveletTypes = 22;
extern const char* const WaveletNames[kWaveletTypes];
// The name as lists show it: without the blanks around the hyphen and the semicolon ("Daub-4");
// empty outside 0..21.
std::string WaveletDisplayName(int type);

class CWaveletTransform {
public:
    CWaveletTransform();
    virtual ~CWaveletTransform() = default;

    // Selects filter set type (0..21); any other value keeps the set selected before.
    void Set(int type);
    // Forward (direction >= 0) or inverse (direction < 0) over all levels; n a power of two, at
    // least 4 (shorter arrays are left alone).
    void Transform(float* data, unsigned n, int direction);
    // One level on the first n entries.
    void PyramidStep(float* data, unsigned n, int direction);
    // The same in double precision with the double taps: a forward and inverse pair restores the
    // samples to about 1e-15 of their scale.
    void Transform(double* data, unsigned n, int direction);
    void PyramidStep(double* data, unsigned n, int direction);

    // Long transforms without a copy of the samples, each level in cache-sized tiles and all levels
    // at once (no level's smooth part is held whole), with the same coefficients to the bit.
    // progress(fraction done) is called between tiles (it may throw to stop the work).
    using ProgressFn = std::function<void(double)>;
    // The forward transform of x zero-padded to n (a power of two, at least x.size()), each sample
    // divided by divisor: what Transform(padded, n, 1) leaves, written to out[0..n). Rows that read
    // only the padding are not summed (they are 0).
    void ForwardPadded(std::span<const float> x, double divisor, unsigned n, double* out,
                       const ProgressFn& progress = {});
    // The inverse of the n coefficients at c (left as they are): the first y.size() values of what
    // Transform(copy, n, -1) gives, each multiplied by factor (and rounded to float). Outputs past
    // y.size() are worked out only where y's depend on them. map(index, values, count), when given,
    // changes coefficients index..index + count - 1 as they are read (a threshold), once each.
    using CoefficientMap = std::function<void(std::size_t, double*, std::size_t)>;
    void InversePadded(const double* c, unsigned n, std::span<float> y, double factor, const CoefficientMap& map = {},
                       const ProgressFn& progress = {});
    void InversePadded(const double* c, unsigned n, std::span<double> y, double factor, const CoefficientMap& map = {},
                       const ProgressFn& progress = {});

    int GetType() const { return m_Type; }
    int GetNumTaps() const { return m_nTaps; }
    // Tap k (1-based) of the low-pass and the derived high-pass filter.
    float LowPass(int k) const { return m_pLowPass[k]; }
    float HighPass(int k) const { return m_pHighPass[k]; }
    double LowPassDouble(int k) const { return m_pLowPassD[k]; }
    double HighPassDouble(int k) const { return m_HighPassD[std::size_t(k)]; }

private:
    template <typename T>
    void Step(T* data, unsigned n, int direction, const T* low, const T* high);
    // One level from data (n entries) to its smooth and detail halves, and back.
    template <typename T>
    void ForwardLevel(const T* data, unsigned n, T* smoothOut, T* detailOut, const T* low, const T* high) const;
    template <typename T>
    void InverseLevel(const T* smooth, const T* detail, unsigned n, T* out, const T* low, const T* high) const;
    std::vector<float>& Work(float) { return m_WorkF; }
    std::vector<double>& Work(double) { return m_WorkD; }

    template <typename T>
    void AllLevels(T* data, unsigned n, int direction, const T* low, const T* high);

    static constexpr int kMaxTaps = 68;
    int m_nTaps = 0;
    int m_LowOffset = 0;
    int m_HighOffset = 0;
    const float* m_pLowPass = nullptr;
    float* m_pHighPass = nullptr;
    std::array<float, kMaxTaps + 1> m_HighPassStorage{};
    // The shared double table of the set, the float taps rounded from it, the double high-pass.
    const double* m_pLowPassD = nullptr;
    std::array<float, kMaxTaps + 1> m_LowPassStorage{};
    std::array<double, kMaxTaps + 1> m_HighPassD{};
    int m_Type = 0;
    // The levels' outputs before they reach their places, kept between levels and calls.
    std::vector<float> m_WorkF;
    std::vector<double> m_WorkD;
};
