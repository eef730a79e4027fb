#pragma once
// CSelectEventAnalSettings: Event analyse > Make analysis into data ("CSelectEventAnal", batch name
// "Make event analysis data"): one event measure of a channel made into a trace added after the
// source's traces, either the measure's value per event laid out along time (steps, straight lines,
// or only inside the events with gaps between) or, for "Freq in time bin" and "Count in time bin",
// a time histogram of the events in step bins or a sliding window.
//
// Nothing of this level goes to a settings file: the level is the transform level only, and every
// opening starts from the defaults below.
#include <string>

#include "transforms/TransformSettings.h"

class CSelectEventAnalSettings : public CTransformSettings {
public:
    enum EKind { kAll = 0, kTagged, kUntagged };
    enum EInterp { kStep = 0, kLinear, kGap };

    CSelectEventAnalSettings() { m_BatchName = "Make event analysis data"; }

    std::string GetRuntimeClassName() const override { return "CSelectEventAnal"; }
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // The measure codes offered, in list order.
    static constexpr int kCodes[20] = {6, 8, 9, 37, 10, 11, 12, 13, 14, 16, 17, 18, 23, 24, 26, 27, 28, 31, 32, 33};
    static bool IsHistogram(int code) { return code == 9 || code == 37; }
    // The first part of the new trace's label (not for the histograms; "Variable" by the channel's
    // detection type).
    static std::string Stem(int code, int detectionType);
    // Whether a gap-mode trace holds the value at the event's start only (else over the event).
    static bool IsPointMeasure(int code);

    int m_Kind = kAll;
    int m_Interp = kStep;
    int m_Code = 8;
    int m_ParentTrace = -1;    // the primary channel's parent trace (-1: none)
    int m_Chan = 0;
    int m_BaseChan = 1;
    float m_Width = 100.0f;    // ms
    int m_Sliding = 0;
};
