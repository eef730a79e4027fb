#pragma once
// Outlier detection (CEventOutlierSettings): a threshold derived from the noise of the parent trace in
// the stretch the document's first view shows: a multiple of the standard deviation, a multiple of the
// robust standard deviation (distances from the centre, in trace units), or the 5th percentile (a
// trace value). Nothing is written to any channel. The settings file holds only the analysis region.
#include <string>

#include "events/detect/EventWndBaseSettings.h"

class CDataDoc;

class CEventOutlierSettings : public CEventWndBaseSettings {
public:
    enum EMethod : int { kSD = 0, kRobustSD = 1, kPercentile = 2 };

    CEventOutlierSettings();
    std::string GetRuntimeClassName() const override { return "CEventOutlierDetect"; }

    int m_nOutlierDirection = 0;   // +/-, +ve, -ve: kept, not used
    int m_nOutlierMethod = kSD;
    float m_fOutlierMult = 6.0f;
    float m_fOutlierAlpha = 5.0f;   // kept, not used: the percentile method takes 5 %
    float m_fOutlierThresh = 0.0f;
};

// The most samples the threshold takes.
constexpr int kOutlierMaxSamples = 1000000;

// The threshold from the samples of the parent trace that the window [start, end) ms spans (times
// truncated to samples); more than 1,000,000 samples are cut to the first 1,000,000 with a message.
// Into s.m_fOutlierThresh; false (nothing computed) without a parent trace.
bool ComputeOutlierThreshold(CDataDoc& doc, CEventOutlierSettings& s, double start, double end);
