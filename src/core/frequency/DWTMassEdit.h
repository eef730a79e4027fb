#pragma once
// Editing many coefficients of a wavelet transform at once: setting those of one level, or all of
// them, to a value, or de-noising them with a soft, hard or SCAD threshold taken from a quantile of
// the magnitudes, the universal rule (external or internal noise estimate) or an absolute value.
// The signal is then rebuilt by the inverse transform.
#include <string>
#include <vector>

struct SMassEditDWT {
    enum EApplyTo : int { kCurrentLevel = 0, kAll = 1 };
    enum EOperation : int { kSetValue = 0, kThreshold = 1 };
    enum EOrigin : int { kQuantile = 0, kUniversal = 1, kUniversalInternal = 2, kAbsolute = 3 };
    enum EMethod : int { kSoft = 0, kHard = 1, kSCAD = 2 };

    int applyTo = kCurrentLevel;
    int operation = kSetValue;
    int origin = kQuantile;
    float value = 0.0f;
    float keepPercent = 20.0f;   // 1 .. 99
    float noiseSD = 10.0f;       // 1e-5 .. 1e12
    int method = kSoft;
    float absThreshold = 10.0f;   // 0 .. 1e8
};

// The threshold rules on one coefficient v with threshold T (SCAD with a = 3.7). zeroed is set
// when the rule turned v into 0 (soft: below T; SCAD: in its first branch).
float SoftThreshold(float v, float T, bool& zeroed);
float HardThreshold(float v, float T, bool& zeroed);
float SCADThreshold(float v, float T, bool& zeroed);

// The quantile threshold: the magnitudes sorted in descending order, the one at index
// round(N x keepPercent / 100) (halves away from zero), at most N - 1.
float QuantileThreshold(const std::vector<float>& coeffs, float keepPercent);

struct SMassEditResult {
    float threshold = 0.0f;
    float noiseSD = 0.0f;   // the internal estimate
    int zeroed = 0;
    std::string trace;   // the diagnostic lines
};

// Applies the edit to the transform (coeffs) of signal, N = 2^L values of wavelet type, level the
// selected level (1 .. L, L the residual). signal is rebuilt from the coefficients. With the
// universal rule and an external estimate the coefficients are recomputed from signal / sqrt(N)
// first, stay so scaled, and the rebuilt signal is multiplied back by sqrt(N).
SMassEditResult MassEditDWT(const SMassEditDWT& edit, std::vector<float>& coeffs, std::vector<float>& signal, int L,
                            int level, int waveletType);
