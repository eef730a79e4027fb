/*
 * Turns the noise of one stretch of the parent trace into a single threshold in the settings
 * object: ComputeOutlierThreshold converts the time window to samples, caps their number and lets
 * the chosen method fill m_fOutlierThresh.
 */
#include "events/detect/OutlierDetection.h"

#include "doc/DataDoc.h"
#include "events/detect/ThresholdDetection.h"
#include "platform/Host.h"

CEventOutlierSettings::CEventOutlierSettings()
{
    m_BatchName = "Outlier";
    m_HasSource = false;
    m_HasDest = false;
    m_HasParentTrace = true;
    m_NeedParentTrace = true;
}

bool ComputeOutlierThreshold(CDataDoc& doc, CEventOutlierSettings& s, double start, double end)
{
    const int trace = s.GetParentTrace();
    if (trace < 0 || trace >= doc.GetNumTraces()) return false;
    const int first = doc.TimeToSampleTrunc(start);
    // The duration is truncated on its own, so the count does not depend on where in a sample
    // start falls.
    int n = doc.TimeToSampleTrunc(end - start);
    if (n > kOutlierMaxSamples) {
        Host().MessageBox(StrFormat(kThresholdTooManyStatsText, n, kOutlierMaxSamples), MB_OK | MB_ICONEXCLAMATION);
        n = kOutlierMaxSamples;
    }
    double centre = 0.0, spread = 0.0;
    switch (s.m_nOutlierMethod) {
    case CEventOutlierSettings::kSD:
        doc.GetSegmentMeanSD(trace, first, n, centre, spread);
        // Only the spread counts and the centre is dropped: multiplier 6 and s.d. 2 give 12.
        s.m_fOutlierThresh = float(s.m_fOutlierMult * spread);
        break;
    case CEventOutlierSettings::kRobustSD:
        doc.GetSegmentMedianRobustSD(trace, first, n, centre, spread);
        s.m_fOutlierThresh = float(s.m_fOutlierMult * spread);
        break;
    default: s.m_fOutlierThresh = doc.GetSegmentExtremeLevels(trace, first, n, 0.05f, 0.05f).first; break;
    }
    return true;
}
