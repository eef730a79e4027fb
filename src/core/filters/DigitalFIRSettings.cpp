/*
 * Turns the cut-offs, order, band type and window held in the settings into filter taps, and
 * reports on them as text. Design is the centre: it passes the members to
 * WindowedSincCoefficients, and both listings call it afresh for the sample rate they are given,
 * so no taps are kept between calls. ParamLines supplies the wording shared by the log header and
 * the description. FirTransitionWarning stands apart: it works from its arguments alone and leaves
 * the decision to filter to its caller.
 */
#include "filters/DigitalFIRSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numerics/SignalHelpers.h"
#include "platform/Archive.h"
#include "platform/Host.h"

void WindowedSincCoefficients(double fs, float upper, float lower, std::vector<double>& h, int order, int bandStop,
                              int window, float alpha)
{
    // An order outside 0 to 200 is clamped without a message. The vector must have its n + 1
    // values before the design call, which gets a bare pointer and the order n, not the number of
    // taps.
    const int n = std::clamp(order, 0, CDigitalFIRSettings::kMaxOrder);
    h.assign(std::size_t(n) + 1, 0.0);
    // The window codes are the design's own: 0 Blackman, 1 raised cosine, any other Kaiser. The taps
    // are the windowed ideal response as they stand, not scaled to a unit gain.
    numerics::DesignBandFIR(fs, upper, lower, h.data(), n, bandStop, unsigned(window), alpha);
}

// Compares the transition width fs / order with the narrowest span the cut-offs leave. With fs
// 10000, band 0 to 10 Hz and order 200, the transition is 50 Hz against a span of 10 Hz, so the
// text names an order of 1000 and adds the note on the limit of 200.
std::string FirTransitionWarning(double fs, float lower, float upper, int order)
{
    if (order <= 0 || fs <= 0.0) return {};
    const double nyquist = fs / 2.0;
    // The narrowest span the filter must resolve: the band itself, and the distance of each edge from
    // 0 Hz and from the Nyquist frequency (the transition straddles the edge).
    double narrowest = double(upper) - double(lower);
    // A lower cut-off of 0 is no edge to resolve; counting it would make the span 0. The same
    // holds for an upper cut-off at or above the Nyquist frequency in the next test.
    if (lower > 0.0f) narrowest = std::min(narrowest, 2.0 * double(lower));
    if (double(upper) < nyquist) narrowest = std::min(narrowest, 2.0 * (nyquist - double(upper)));
    const double transition = fs / order;
    // An upper cut-off at or below the lower one gives no warning here, and leaving now also keeps
    // the division below away from zero.
    if (narrowest <= 0.0 || transition <= narrowest) return {};
    // Rounded up, then made even: a quotient of 32.8 becomes 33 and then 34.
    int needed = int(std::ceil(fs / narrowest));
    needed += needed % 2;
    std::string text =
        StrFormat("At this sample rate (%g Hz) an order of %d gives a transition about %.4g Hz wide, "
                  "wider than the %.4g Hz the cut-offs ask for: the filter will not reach its cut-offs.\n"
                  "An order of about %d would reach them",
                  fs, order, transition, narrowest, needed);
    if (needed > CDigitalFIRSettings::kMaxOrder)
        text += StrFormat(" (this filter allows at most %d: reduce the sample rate first, or use a recursive filter)",
                          CDigitalFIRSettings::kMaxOrder);
    return text + ".\nClick OK to filter anyway, Cancel to change the design.";
}

CDigitalFIRSettings::CDigitalFIRSettings()
{
    m_BatchName = "FIR";
}

void CDigitalFIRSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The loading branch reads these values back in this same order, so a change here needs
        // the same change there.
        ar << std::int32_t(1) << m_Alpha << m_LowerCutOff << std::int32_t(m_Order) << m_UpperCutOff
           << std::int32_t(m_BandStop) << std::int32_t(m_Window) << std::int32_t(m_ListIncrement);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Alpha = ar.Get<float>();
    m_LowerCutOff = ar.Get<float>();
    // Held in a local until it is checked: a refused order leaves m_Order as it was, while the
    // fields after it are still read, so the archive position stays right.
    const int order = ar.Get<std::int32_t>();
    m_UpperCutOff = ar.Get<float>();
    m_BandStop = ar.Get<std::int32_t>();
    m_Window = ar.Get<std::int32_t>();
    m_ListIncrement = ar.Get<std::int32_t>();
    // The taps are held in 201 values: a larger order from a file is refused.
    if (order < 0 || order > kMaxOrder)
        Host().MessageBox(StrFormat("Please enter an integer between %d and %d.", 0, kMaxOrder), MB_ICONEXCLAMATION);
    else
        m_Order = order;
}

std::vector<double> CDigitalFIRSettings::Design(double fs) const
{
    std::vector<double> h;
    // A single tap of 1 passes the signal unchanged; the cut-offs, band type and window then have
    // no effect.
    if (m_Order == 0) return {1.0};
    WindowedSincCoefficients(fs, m_UpperCutOff, m_LowerCutOff, h, m_Order, m_BandStop, m_Window, m_Alpha);
    return h;
}

std::string CDigitalFIRSettings::CoefficientListing(double fs) const
{
    const std::vector<double> h = Design(fs);
    std::string text = "Coefficients\r\n";
    for (std::size_t k = 0; k < h.size(); ++k) text += StrFormat("%3d\t%lf\r\n", int(k), h[k]);
    return text;
}

// Sums the taps against cosine and sine at each listed frequency, which gives the real and
// imaginary parts of the response, then prints gain in decibels and phase in degrees.
std::string CDigitalFIRSettings::GainListing(double fs) const
{
    const std::vector<double> h = Design(fs);
    const int step = std::max(1, m_ListIncrement);   // an increment of 0 would never end
    std::string text = "freq\tgain\tphase\r\n";
    // The extra step in the limit makes the last row the first multiple of the step at or past
    // half the sample rate: with fs 1000 and step 15 the rows run from 0 to 510.
    for (double f = 0.0; f < fs / 2.0 + step; f += step) {
        const double w = 2.0 * M_PI * f / fs;
        double re = 0.0, im = 0.0;
        for (std::size_t k = 0; k < h.size(); ++k) {
            re += h[k] * std::cos(double(k) * w);
            im -= h[k] * std::sin(double(k) * w);
        }
        const double magnitude = std::sqrt(re * re + im * im);
        // The logarithm of 0 is not finite, so a zero response is listed as -999. A magnitude of
        // 0.1 gives -20.
        const double gain = magnitude > 0.0 ? 20.0 * std::log(magnitude) / std::log(10.0) : -999.0;
        // This start value stands when re is 0 and im is not negative; the tests below replace it
        // in the other cases. The result lies above -360 and up to 0 degrees: re = -1, im = 1
        // gives -45 - 180 = -225, and re = 1, im = 1 gives 45, wrapped to -315.
        double phase = -1.5 * M_PI;
        if (im < 0.0) phase = -M_PI / 2.0;
        if (re > 0.0) phase = std::atan(im / re);
        if (re < 0.0) phase = std::atan(im / re) - M_PI;
        if (phase > 0.0) phase -= 2.0 * M_PI;
        text += StrFormat("%d\t%13.4lf\t%13.4lf\r\n", int(f), gain, phase * 57.29578);
    }
    return text;
}

std::string CDigitalFIRSettings::ParamLines() const
{
    std::string text = std::string(m_BandStop ? "Band stop: " : "Band pass: ") +
                       StrFormat("lower cut %f, upper cut %f, order %d\r\n", double(m_LowerCutOff), double(m_UpperCutOff), m_Order) +
                       "Window: ";
    if (m_Window == kBlackman) return text + "Blackman\r\n";
    if (m_Window == kHann) return text + "Hann\r\n";
    // Any code other than 0 and 1 is reported as Kaiser, in step with the choice made in the
    // design.
    return text + StrFormat("Kaiser, alpha = %f\r\n", double(m_Alpha));
}

std::string CDigitalFIRSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "FIR filter transform parameters\r\n" + GetTransformLogText() +
           ParamLines() + GetTraceLogText();
}

void CDigitalFIRSettings::AppendParamText()
{
    m_Description += "\r\nFIR filter transform parameters:\r\n" + ParamLines() + "\r\n";
}

bool CDigitalFIRSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}
