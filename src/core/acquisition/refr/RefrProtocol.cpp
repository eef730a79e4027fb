// CRefrProtocol: the refractory protocol's settings, stimulus, sweeps and spike test.
#include "acquisition/refr/RefrProtocol.h"

#include <algorithm>

#include "acquisition/AcqDoc.h"

void CAcqDoc::SetRefractoryDefaults()
{
    m_nTimeUnits = 0;
    m_nDACsInUse = std::clamp(1, 0, kDACs);
    SetSampleInterval(0.05);
    m_fSweepDur = 40.0f;
    m_fTrialDur = 0.5f;
    m_fPrePulseDur = 0.5f;
    m_fPrePulseAmp = 3.0f;
    m_fPrePulseDelay = 1.0f;
    m_fTrialAmpMax = m_fDACMax;
    m_fTrialAmpInit = 1.0f;
    m_fTrialAmpStep = 0.5f;
    m_nThresholdReps = 1;
    m_fTrialDelayInit = 15.0f;
    m_fTrialDelayMin = 3.0f;
    m_fTrialDelayStep = -1.0f;
    m_fTrialRate = 1.0f;
    m_fTrialRate2 = 1.0f;
    m_nMonitorTrace = 0;
    m_fMonitorStart = 15.0f;
    m_fMonitorEnd = 20.0f;
    m_fDeltaThreshold = 4.0f;
    m_bAutoIncrement = 0;
}
