#pragma once
#include <cstdint>
// The smoothing windows as streaming filters (transforms/StreamFilter.h), each giving one output per
// sample, and the window helpers other filters call: every window is centred (output i from samples
// i - h .. i + h, W = 2h + 1).
//
// - CMovingAverageFilter: the running mean; the first and last h outputs average the shrinking
//   windows that fit inside the run (float running sum, as GetMovingAverageIter).
// - COrderStatWindow / COrderStatFilter: the k-th largest of the last W values (a double heap,
//   O(log W) per sample); the first and last h outputs repeat the first and last full window's.
// - CMirroredSelectFilter: the value of ascending index k of each window, the run extended at both
//   ends by mirroring with the edge sample repeated (O(W) per sample).
// - CConvolutionFilter: a kernel of odd length L centred on each sample, samples outside the run
//   counted as zero.
// - CSavitzkyGolayFilter: the least-squares polynomial of the window; the first and last h outputs
//   evaluate the first and last window's polynomial at their own positions.
// Filters that need a full window refuse (logic_error) runs shorter than it: the block routines
// check the length first and say so.
#include <cstddef>
#include <string>
#include <valarray>
#include <vector>

#include "transforms/StreamFilter.h"

class CMovingAverageFilter final : public CStreamFilterOf<CMovingAverageFilter> {
public:
    explicit CMovingAverageFilter(int halfWindow);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    std::size_t m_Half, m_Window;
    std::vector<float> m_Buffer;   // circular, W values (grown with the samples: never beyond the run)
    std::size_t m_Oldest = 0;      // slot of the oldest value once the buffer is full
    std::size_t m_Pushed = 0;
    float m_Sum = 0.0f;
};

class COrderStatWindow {
public:
    // n values, all initial at the start; Insert returns the k-th largest (1 <= k <= n).
    COrderStatWindow(unsigned n, unsigned k, float initial);
    float Insert(float x);

private:
    bool Valid(int p) const { return unsigned(p) < m_N; }
    float Value(int p) const { return m_Data[std::size_t(m_Heap[std::size_t(p)])]; }
    void Swap(int a, int b);

    unsigned m_N, m_K;
    int m_Root;
    unsigned m_Idx = 0;
    std::vector<float> m_Data;
    std::vector<int> m_Pos, m_Heap;
};

class COrderStatFilter final : public CStreamFilterOf<COrderStatFilter> {
public:
    // The k-th largest of each window of 2h + 1 values (k clamped into 1 .. W).
    COrderStatFilter(int halfWindow, int k);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    std::size_t m_Half, m_Window;
    unsigned m_K;
    COrderStatWindow m_Stat;
    std::size_t m_Pushed = 0;
    float m_Last = 0.0f;
};

class CMirroredSelectFilter final : public CStreamFilterOf<CMirroredSelectFilter> {
public:
    // Ascending index k (clamped into 0 .. W - 1) of each mirrored window of 2h + 1 values.
    CMirroredSelectFilter(int halfWindow, int index);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    void Push(float x);
    float Select();

    std::size_t m_Half, m_Window, m_Index;
    std::vector<float> m_Buffer, m_Work, m_Head;
    std::size_t m_Next = 0;        // slot the next value goes to
    std::size_t m_Pushed = 0;      // samples of the run taken
};

class CConvolutionFilter final : public CStreamFilterOf<CConvolutionFilter> {
public:
    // kernel: odd length L; output i = sum of kernel[j] * x[i - L/2 + j] (float arithmetic).
    explicit CConvolutionFilter(std::vector<float> kernel);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    void Push(float x, CFilterSink& out);

    std::vector<float> m_Kernel;
    std::size_t m_Half;
    std::vector<float> m_Buffer;   // 2L values: each window is contiguous at m_Next - L .. m_Next
    std::size_t m_Next = 0;
    std::size_t m_Pushed = 0;
};

// Whether a Savitzky-Golay filter of half window m, degree d and derivative order k can run over n
// samples; otherwise the refusal is shown and false returned.
bool SavitzkyGolayAllowed(std::int64_t m, int d, int k, std::int64_t n);
// "The smoothing window (W samples) is longer than the data (N samples)." with the true counts.
std::string SmoothingWindowLongerText(std::int64_t window, std::int64_t n);

class CSavitzkyGolayFilter final : public CStreamFilterOf<CSavitzkyGolayFilter> {
public:
    // Half window m, degree d (<= 2m), derivative order k (<= d); every output multiplied by scale.
    CSavitzkyGolayFilter(int halfWindow, int degree, int derivative, float scale);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    float Evaluate(const std::vector<double>& coefficients) const;
    float EvaluateAt(std::size_t j);   // the window's polynomial at its position j

    std::size_t m_Half, m_Window;
    int m_Degree, m_Derivative;
    float m_Scale;
    std::vector<double> m_Centre, m_Edge;   // window order
    std::vector<float> m_Buffer;
    std::size_t m_Oldest = 0;
    std::size_t m_Pushed = 0;
};

// The moving average with half window halfWindow applied iterations times; a run shorter than a
// window gives its mean in every sample.
std::valarray<float> GetMovingAverageIter(int iterations, int halfWindow, const std::valarray<float>& values);

// The Gaussian smoothing kernel whose -3 dB point lies at the fraction f of the sample rate:
// sigma = 0.132505 / f samples; [a, 1 - 2a, a] with a = sigma^2 / 2 below sigma 0.62, otherwise
// exp(-i^2 / (2 sigma^2)) for |i| <= 4 sigma, normalised to sum 1.
std::vector<float> GaussianKernel(float fraction);
// The number of samples of that kernel, worked out without building it; 0 when f is not a positive
// number.
double GaussianKernelLength(float fraction);

// Savitzky-Golay coefficients in window order (index i weighs the sample at offset i - j from the
// evaluation position j) for W values, derivative order k and degree d; k = 2 and 3 include k!.
void GetSavgolCoefficients(std::vector<double>& coefficients, int window, int j, int k, int degree);
// The classical coefficient routine: np values in wrap-around order for nl points left, nr right,
// derivative ld, degree m. Throws std::invalid_argument "bad args in savgol".
void savgol(std::vector<double>& c, int np, int nl, int nr, int ld, int m);
