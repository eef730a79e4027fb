#pragma once
// The three operations of the multi-process batch tests: a moving average of trace 1 in place (of the
// given half-window time), a threshold detection at mean + 2 SD of the whole of trace 1 into channel c,
// and the inversion (NOT) of c into d.
#include <vector>

#include "app/BatchBaseSettings.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "filters/GenSmoothSettings.h"

struct cBatchOps {
    CGenSmoothSettings smooth;
    CEventThresholdSettings threshold;
    CEventLogicSettings invert{CEventLogicSettings::kNot};
    explicit cBatchOps(float halfWindowMs = 0.5f)
    {
        smooth.m_HalfWindowTime = halfWindowMs;
        smooth.m_Iterations = 2;
        smooth.m_AddMode = 0;
        threshold.m_SourceChan = 0;
        threshold.m_DestChan = 2;
        threshold.m_ParentTrace = 0;
        threshold.m_nThreshSource = CEventThresholdSettings::kMeanSD;
        threshold.m_nStatsSource = CEventThresholdSettings::kStatsWholeFile;
        threshold.m_fMultOn = 2.0f;
        threshold.m_fMultOff = 2.0f;
        invert.m_SourceChan = 2;
        invert.m_DestChan = 3;
        for (CBatchBaseSettings* s : All()) s->m_Batch = 1;
    }
    std::vector<CBatchBaseSettings*> All() { return {&smooth, &threshold, &invert}; }
};
