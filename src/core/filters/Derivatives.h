#pragma once
// Derivatives per ms^order: adjacent differences and fourth-order stencils as streaming filters
// (the same values in memory and streamed), the derivative transform's block routine, and the
// five-point slope of a series used by the phase plane and spike shapes.
#include <valarray>
#include <vector>

#include "transforms/StreamFilter.h"

class CArchive;
class CDataTransform;
class CDerivsSettings;

// The stencils on b[0..4] (b[0..6] for the third), oldest first, at the middle slot.
float FirstDerivativeO4(const float* b, float dt);
float SecondDerivativeO4(const float* b, float dt2);
float ThirdDerivativeO4(const float* b, float dt3);

// (x[i] - x[i-1]) / dt: pre puts each difference at its later sample (the first repeated), post at
// its earlier one (the last repeated). A run of one sample gives 0.
class CAdjacentDiffFilter final : public CStreamFilterOf<CAdjacentDiffFilter> {
public:
    CAdjacentDiffFilter(bool post, float dt);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    bool m_Post;
    float m_Rate;
    float m_Previous = 0.0f, m_Last = 0.0f;
    std::size_t m_Pushed = 0;
};

// Derivative order 1, 2 (5 samples) or 3 (7 samples) by the O4 stencil at every window's middle;
// the first and last m outputs repeat their neighbouring value. A run shorter than the stencil has
// no derivative this way: zeros.
class CStencilDerivativeFilter final : public CStreamFilterOf<CStencilDerivativeFilter> {
public:
    CStencilDerivativeFilter(int order, float dt);
    void Reset() override;
    void Process(const float* x, std::size_t count, CFilterSink& out) override;
    void Finish(CFilterSink& out) override;

private:
    float Value() const;
    int m_Order;
    std::size_t m_Width, m_Half;
    float m_Scale;   // dt, dt^2 or dt^3
    std::vector<float> m_Buffer;   // the last width samples, oldest first
    std::size_t m_Pushed = 0;
    float m_Last = 0.0f;
};

bool DerivativeTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CDerivsSettings& s,
                              std::valarray<float> input, std::valarray<float>& output);

// y[2..n-3] five-point central differences, the two samples at each end first differences.
// Fewer than 5 values: first differences where there are two samples, else 0.
void FivePointDerivative(const std::vector<float>& x, std::vector<float>& y, float dt);
