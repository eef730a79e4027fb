/*
 * Applies one bulk edit to a set of wavelet coefficients and brings the signal back in line with
 * them. MassEditDWT first fixes the index range, then either fills it with a value or derives a
 * threshold and passes the range through one of three rules. Both paths end in the same inverse
 * transform. The threshold can depend on coefficients outside the edited range, since the quantile
 * and the noise estimate ignore the chosen level.
 */
#include "frequency/DWTMassEdit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "frequency/DWTMap.h"
#include "frequency/WaveletTransform.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"

float SoftThreshold(float v, float T, bool& zeroed)
{
    const float a = std::fabs(v);
    zeroed = a < T;
    if (zeroed) return 0.0f;
    return std::copysign(a - T, v);
}

float HardThreshold(float v, float T, bool& zeroed)
{
    // Strict comparison: a magnitude equal to T is kept as it is.
    zeroed = std::fabs(v) < T;
    return zeroed ? 0.0f : v;
}

float SCADThreshold(float v, float T, bool& zeroed)
{
    constexpr float a = 3.7f;
    const float m = std::fabs(v);
    zeroed = false;
    if (m <= 2.0f * T) {
        const float r = std::max(0.0f, m - T);
        zeroed = r == 0.0f;
        return std::copysign(r, v);
    }
    // Joins the neighbouring branches without a jump: at |v| = 2T it gives T, as the soft branch
    // does, and at 3.7T it gives v itself. With T = 1, v = 3 becomes (2.7 x 3 - 3.7) / 1.7, about
    // 2.59.
    if (m <= a * T) return ((a - 1.0f) * v - std::copysign(a * T, v)) / (a - 2.0f);
    return v;
}

float QuantileThreshold(const std::vector<float>& coeffs, float keepPercent)
{
    if (coeffs.empty()) return 0.0f;
    std::vector<float> mag(coeffs.size());
    std::transform(coeffs.begin(), coeffs.end(), mag.begin(), [](float v) { return std::fabs(v); });
    std::sort(mag.begin(), mag.end(), std::greater<>());
    const float N = float(mag.size());
    const long index = std::lround(N * keepPercent / 100.0f);
    // With 64 coefficients and 20 percent, 12.8 rounds to index 13, the fourteenth largest
    // magnitude.
    return mag[std::size_t(std::clamp<long>(index, 0, long(mag.size()) - 1))];
}

SMassEditResult MassEditDWT(const SMassEditDWT& edit, std::vector<float>& coeffs, std::vector<float>& signal, int L,
                            int level, int waveletType)
{
    SMassEditResult result;
    const int N = int(coeffs.size());
    CWaveletTransform w;
    w.Set(waveletType);
    int first = 0, count = N;
    if (edit.applyTo == SMassEditDWT::kCurrentLevel) {
        const SDwtLevel r = DwtLevelRange(L, level);
        first = std::clamp(r.start, 0, N);
        count = std::clamp(r.count, 0, N - first);
    }
    const auto rebuild = [&] {
        // The transform runs in place, so it works on a copy and the caller keeps the edited
        // coefficients.
        signal = coeffs;
        w.Transform(signal.data(), unsigned(N), -1);
    };
    if (edit.operation == SMassEditDWT::kSetValue) {
        std::fill_n(coeffs.begin() + first, count, edit.value);
        rebuild();
        return result;
    }
    const float fN = float(N);
    float T = 0.0f;
    switch (edit.origin) {
    case SMassEditDWT::kQuantile:
        T = QuantileThreshold(coeffs, edit.keepPercent);
        result.trace += StrFormat("threshold = %f\n", double(T));
        break;
    case SMassEditDWT::kUniversal: {
        // T is divided by sqrt(N) like the coefficients below: N = 1024 and noiseSD = 10 give
        // about 1.16. The coefficients are taken from signal, so this must come before rebuild
        // overwrites it.
        T = std::sqrt(2.0f * std::log(fN) / fN) * edit.noiseSD;
        const float root = std::sqrt(fN);
        coeffs = signal;
        for (float& v : coeffs) v /= root;
        w.Transform(coeffs.data(), unsigned(N), 1);
        break;
    }
    case SMassEditDWT::kUniversalInternal: {
        // The upper half of the array is the finest detail level. For normally distributed noise
        // the median absolute deviation is 0.6745 standard deviations, hence the division.
        const numerics::MedianSpread ms =
            numerics::MedianAndMAD(std::span<const float>(coeffs.data() + N / 2, std::size_t(N - N / 2)));
        result.noiseSD = float(ms.spread) / 0.6745f;
        T = std::sqrt(2.0f * std::log(fN)) * result.noiseSD;
        result.trace += StrFormat("noise estimate from top-level detail coeffs = %f\n", double(result.noiseSD));
        result.trace += StrFormat("threshold = %f\n", double(T));
        break;
    }
    default: T = edit.absThreshold; break;
    }
    result.threshold = T;
    for (int i = first; i < first + count; ++i) {
        bool zeroed = false;
        float& v = coeffs[std::size_t(i)];
        if (edit.method == SMassEditDWT::kSoft)
            v = SoftThreshold(v, T, zeroed);
        else if (edit.method == SMassEditDWT::kHard)
            v = HardThreshold(v, T, zeroed);
        else
            v = SCADThreshold(v, T, zeroed);
        result.zeroed += zeroed ? 1 : 0;
    }
    result.trace += StrFormat("number of coefficients set to 0 = %d\n", result.zeroed);
    rebuild();
    if (edit.origin == SMassEditDWT::kUniversal) {
        const float root = std::sqrt(fN);
        for (float& v : signal) v *= root;
    }
    return result;
}
