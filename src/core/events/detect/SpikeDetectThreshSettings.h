#pragma once
// CSpikeDetectThreshSettings: spike detection by threshold crossing ("CSpikeDetectThresh", batch name
// "Spike detect threshold"). An optional transform of the trace (none; de-mean, rectify and smooth;
// local power; variance; Teager energy with k = 1) and an optional single-pole high-pass post
// filter, then thresholds typed by the user or derived from the statistics of a time window of the
// transformed trace (mean +/- Mult x S.D., median +/- Mult x robust S.D., or the 1 - Alpha and Alpha
// percentiles), then one event per threshold crossing in the destination channel.
// Settings-file level after the window level: int32 1; f32 robust S.D., median, S.D., mean, Alpha
// percentile, 1 - Alpha percentile, upper, lower, refractory, spike window; int32 detection type,
// threshold source, direction; f32 Mult, Alpha; int32 post filter; f32 cut-off; int32 transform;
// f32 window start, window duration; strings label, description; int32 trace, event channel.
#include "transforms/TransformTraceWindowSettings.h"

class CSpikeDetectThreshSettings : public CTransformTraceWindowSettings {
public:
    enum ETransform { kNone = 0, kRectifySmooth = 1, kLocalPower = 2, kVariance = 3, kTeager = 4 };
    enum ESource { kUser = 0, kSDMult = 1, kRobustSDMult = 2, kPercentile = 3 };
    enum EDirection { kBoth = 0, kPositive = 1, kNegative = 2 };

    CSpikeDetectThreshSettings();

    std::string GetRuntimeClassName() const override { return "CSpikeDetectThresh"; }
    void Serialize(CArchive& ar) override;
    bool IsKindOf(std::string_view dialogClass) const override;
    // The post filter's time constant, 1000 / (2 pi cut-off) ms in single precision.
    float PostFilterTimeConstant() const;

    // Statistics of the transformed data in the window (shown by the window; kept in the file).
    float m_fRobustSD = 0.0f;
    float m_fMedian = 0.0f;
    float m_fSD = 0.0f;
    float m_fMean = 0.0f;
    float m_fPctLow = 0.0f;    // Alpha percentile
    float m_fPctHigh = 0.0f;   // 1 - Alpha percentile
    float m_fUpper = 0.0f;     // thresholds, units of the transformed trace
    float m_fLower = 0.0f;
    float m_fRefrac = 0.0f;    // dead time between accepted crossings, ms
    float m_fSpikeWnd = 2.0f;  // peak-to-peak window, ms
    int m_nDetectType = 0;     // count rule of the window: 0 "Abs", 1 "Pk-to-pk"
    int m_nThreshSource = kUser;
    int m_nDirection = kBoth;
    float m_fMult = 6.0f;      // 0.0001 and more
    float m_fAlpha = 0.01f;    // 0 to 1
    int m_bPostFilter = 0;
    float m_fCutOff = 10.0f;   // Hz
    int m_nTransform = kNone;
    float m_fChartStart = 0.0f;   // statistics window, ms
    float m_fChartDur = 100.0f;
    std::string m_strChanLabel;   // the destination channel's name
    std::string m_strChanDescr;   // its description
    int m_Trace = 0;              // zero-based
    int m_EventChan = 0;          // zero-based
    int m_bLockThresh = 0;        // derived thresholds are not recomputed (not stored)
};
