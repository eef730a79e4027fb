#pragma once
// Spike-shape measures. One spike marked by an event of a source channel (or the average of all
// marked spikes) is cut from its trace around its peak, resampled by a power-of-two multiplier and
// optionally smoothed, so that its peak sits at the centre index P = R x m of a series of 2 R m + 1
// samples (R the half-width of the region of interest in file samples). Its first, second and third
// derivatives (per ms, ms^2, ms^3) and the phase-plane series come from finite differences or from
// Savitzky-Golay fits; from them the key points of the shape are found (rise start, trough, largest
// rates of rise and fall, six threshold methods) and read as measures: a level with a start and an
// end index (fractional indexes into the spike; -1 for a key point that was not found).
#include <cstdint>
#include <functional>
#include <string>
#include <valarray>

#include "platform/GdiTypes.h"

class CArchive;
class CEventChan;
class ISampleReader;

// The settings of the spike-shape dialog and the layout of its own settings file.
class CSpikeShapeAnalSettings {
public:
    // Order of the measure switches (and of the dialog's check boxes).
    enum EMeasure { kPeak = 0, kThreshold, kHalfHeight, kRise1090, kMaxRise, kMaxFall, kPeakTrough, kNumMeasures };
    enum EMethod { kUserVoltage = 0, kUserSlope, kMaxD2, kMaxD3, kRiseInflection, kPhaseInflection };

    CSpikeShapeAnalSettings();
    std::string GetRuntimeClassName() const { return "CSpikeShapeAnal"; }
    // Storing writes the whole layout. Loading reads the class name first: another class is reported
    // ("Unrecognized configuration file. Expected %s, but read %s.") and false returned with nothing
    // changed; otherwise the fields are read (R is the caller's to recompute).
    bool Serialize(CArchive& ar);

    bool m_Measure[kNumMeasures];
    COLORREF m_Colour[kNumMeasures];
    int m_OutChan[kNumMeasures];
    float m_RoIms = 8.0f;
    bool m_Average = false;
    int m_Datum = 0;   // 0 peak, 1 threshold
    bool m_WriteEvents = false;
    bool m_SpikeAutoscale = false;
    bool m_PhaseAutoscale = true;
    bool m_SmoothWave = false;
    int m_WaveHalf = 6, m_WaveDegree = 6;
    bool m_SmoothDerivs = false;
    int m_DerivHalf = 6, m_DerivDegree = 6;
    int m_Method = kUserSlope;
    float m_UserSlope = 10.0f;     // trace units per ms
    float m_UserVoltage = -40.0f;  // trace units
    int m_Multiplier = 1;          // 1, 2, 4, 8, 16 or 32
    int m_SourceChan = 0;
    int m_SpikeTrace = 0;
};

// m-fold resampling through the FFT with each side padded by one series length of linear taper to
// zero (so the ends do not wrap into each other); sample k of in lands at index k m. m = 1 copies.
std::valarray<float> InterpolateTapered(const std::valarray<float>& in, int m);

class CSpikeShapeAnalysis {
public:
    // One measure read from the current spike: a level and a span of fractional spike indexes.
    struct SReading {
        bool found = false;
        float level = 0.0f, start = -1.0f, end = -1.0f;
    };

    CSpikeShapeAnalSettings m_Settings;
    int m_SpikeId = 1;   // the spike analysed without averaging, 1-based

    // The recording, the source event channel and the spike trace; not owned.
    void SetSource(ISampleReader* doc, const CEventChan* chan, int trace);
    // R = the RoI half-width in file samples (after a change of the ms value or a settings file).
    void UpdateRoISamples();
    int GetRoISamples() const { return m_R; }
    int Centre() const { return m_R * m_Settings.m_Multiplier; }
    int SpikeCount() const;

    // Analyse: the spike (or the average) extracted and measured; false when that failed.
    bool RunAnalysis();
    // Spike n (0-based) into the spike and raw window; the peak's file position, or -1 with the
    // reason in FailureTitle / FailureMessage (or, for a window whose largest value is not the
    // event's peak, in a message box with RawWindowShown set).
    float ExtractSpike(int n);
    bool AveragePeakAligned();
    bool AverageThresholdAligned();
    void MeasureSpike();
    void ComputeDerivatives();
    // The k-th derivative by Savitzky-Golay fits whose window shrinks to one-sided fits at both ends;
    // refused settings are reported and leave zeros.
    bool SavGolDerivative(int order, const std::valarray<float>& input, std::valarray<float>& output) const;
    // The k-th derivative by fourth-order central differences, the ends copied from their neighbours.
    bool DifferenceDerivative(int order, const std::valarray<float>& input, std::valarray<float>& output) const;

    float FallCrossing(float level) const;
    float RiseCrossing(float level) const;
    int ThresholdIndex() const;
    float GetPeakValue() const { return m_Spike[std::size_t(Centre())]; }
    float GetMaxRiseRate() const { return m_D1[std::size_t(m_MaxRise)]; }
    SReading ReadMeasure(int measure) const;
    // The reading of the threshold by the current method.
    SReading ReadThreshold() const;
    // A span of x interpolated samples in ms.
    float SpanToMs(float x) const;
    // s at a fractional index, linear between neighbours (the last sample at or past the end).
    static float ValueAt(const std::valarray<float>& s, float x);
    bool HasSpike() const { return m_Spike.size() > 0 && m_D1.size() == m_Spike.size(); }
    // The spike of the current length 2 R m + 1 (an Analyse since the last change of RoI or multiplier).
    bool SpikeIsCurrent() const { return int(m_Spike.size()) == 2 * Centre() + 1; }

    const std::string& FailureTitle() const { return m_FailTitle; }
    const std::string& FailureMessage() const { return m_FailMessage; }
    bool RawWindowShown() const { return m_RawShown; }
    // Called when the raw window of a spike that is not its window's largest peak is ready in m_Raw,
    // before the message about it (a dialog shows the window with the message).
    std::function<void()> m_OnRawWindow;

    // Working series and key points of the last spike extracted (indexes into the spike, -1 none).
    std::valarray<float> m_Spike, m_Raw, m_D1, m_D2, m_D3, m_PP;
    int m_RiseStart = -1, m_Trough = -1, m_MaxRise = -1, m_MaxFall = -1, m_MaxD2 = -1, m_MaxD3 = -1;
    int m_RiseInflection = -1, m_PPInflection = -1;
    float m_UserVoltageCrossing = -1.0f, m_UserSlopeCrossing = -1.0f;
    float m_LastPosition = -1.0f;   // the file position returned by the last extraction

private:
    void Fail(const char* title, const char* message);
    bool SmoothWindow(std::valarray<float>& w) const;

    ISampleReader* m_pDoc = nullptr;
    const CEventChan* m_pChan = nullptr;
    int m_Trace = 0;
    int m_R = 0;
    std::string m_FailTitle, m_FailMessage;
    bool m_RawShown = false;
};
