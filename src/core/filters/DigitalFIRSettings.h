#pragma once
// CDigitalFIRSettings: the FIR filter ("CDigitalFIR", batch name "FIR"): a linear-phase band-pass
// or band-stop filter of even order up to 200 by the windowed-sinc method (Blackman, Hann or Kaiser
// window). Settings-file level after the single-trace level: int32 1, f32 Kaiser alpha, f32 lower
// cut-off, int32 order, f32 upper cut-off, int32 band type, int32 window, int32 listing increment.
#include <string>
#include <vector>

#include "transforms/TransformTraceSettings.h"

class CDigitalFIRSettings : public CTransformTraceSettings {
public:
    enum { kBlackman = 0, kHann = 1, kKaiser = 2 };
    static constexpr int kMaxOrder = 200;

    CDigitalFIRSettings();

    std::string GetRuntimeClassName() const override { return "CDigitalFIR"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // The taps for the sample rate fs (order 0: the single tap 1).
    std::vector<double> Design(double fs) const;
    // "Coefficients\r\n" and "%3d\t%lf\r\n" per tap.
    std::string CoefficientListing(double fs) const;
    // "freq\tgain\tphase\r\n" and a row per listing increment up to half the sample rate.
    std::string GainListing(double fs) const;

    float m_Alpha = 0.0f;
    float m_LowerCutOff = 0.0f;     // Hz
    int m_Order = 200;
    float m_UpperCutOff = 100.0f;   // Hz
    int m_BandStop = 0;
    int m_Window = kBlackman;
    int m_ListIncrement = 15;       // Hz

private:
    std::string ParamLines() const;
};

// h[0..order] of the windowed-sinc band pass (or band stop) between lower and upper (Hz) at the
// sample rate fs, windowed and not normalised (the pass band's gain is short of 1 where the order
// cannot resolve the band).
void WindowedSincCoefficients(double fs, float upper, float lower, std::vector<double>& h, int order, int bandStop,
                              int window, float alpha);
// Empty when the order resolves the cut-offs at the sample rate fs; otherwise the warning shown before
// filtering: the transition width the order allows (about fs / order) is wider than the band, or than
// twice an edge's distance from 0 Hz or the Nyquist frequency, with the order that would reach it.
std::string FirTransitionWarning(double fs, float lower, float upper, int order);
