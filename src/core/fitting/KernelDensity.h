#pragma once
// Kernel density estimates drawn over a histogram: the bandwidth rules (standard and Silverman's
// rules of thumb, and the optimal AMISE bandwidth of a Gaussian kernel by a chord method or by
// bisection) and the estimate's curve scaled to counts per bin.
#include <optional>
#include <span>
#include <valarray>

class IProgress;

enum EKdeKernel { kKdeGaussian = 0, kKdeBox = 1, kKdeEpanechnikov = 2 };

// The quantile at p of the n sorted values: position t = p n - 0.5 interpolated between its
// neighbours (clamped to the ends). None without values.
std::optional<double> KdeQuantile(std::span<const double> sorted, double p);
// s (4 / (3n))^0.2, s the sample S.D. (divisor n - 1); 0 when s is 0.
double KdeStandardBandwidth(std::span<const double> values);
// 0.9 min(s, (q3 - q1) / 1.34) n^-0.2 with the quartiles of KdeQuantile.
double KdeSilvermanBandwidth(std::span<const double> values);
// The optimal solvers show their steps on progress, when given, and poll its Cancel between steps
// and about every 20 ms within one; a Cancel ends the search with none and *cancelled set.
// The chord method from h0 over [min - 3 h0, max + 3 h0] (at most 25 steps, the anchor h0 fixed);
// none when a step reaches h <= 0.
std::optional<double> KdeFastBandwidth(std::span<const double> values, double h0, IProgress* progress = nullptr,
                                       bool* cancelled = nullptr);
// Bisection of [h0 / n, 2 h0] over [min, max] until the bracket is within 0.1 per cent; none when
// the ends do not bracket a root.
std::optional<double> KdeSafeBandwidth(std::span<const double> values, double h0, IProgress* progress = nullptr,
                                       bool* cancelled = nullptr);

// The estimate at points x(i) = x0 + i (x1 - x0) / points while x(i) <= x1 and i < points, in counts
// per bin: density x total x binWidth. The Gaussian kernel skips values 6 h or more away; the box
// kernel counts values up to h / 2 away, inclusive.
void KdeCurve(std::span<const double> values, int kernel, double h, double x0, double x1, int points, double total,
              double binWidth, std::valarray<float>& x, std::valarray<float>& y);
