/*
 * Enters the event spectrum's settings class in a registry and gives the event-operation table a
 * callback that runs the analysis and copies its carrier, segment count and bins into one result
 * record.
 */
#include "events/analysis/EventSpectrumRegistration.h"

#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "events/edit/EventOperationRunner.h"
#include "frequency/EventSpectrumAnalysis.h"

void RegisterEventSpectrum(CSettingsRegistry& registry)
{
    if (!registry.Contains(CEventSpectrumSettings().GetRuntimeClassName())) registry.Add<CEventSpectrumSettings>();
    CEventOperationTable::Instance().RegisterSpectrum<CEventSpectrumSettings>(
        [](CDataDoc& doc, CEventSpectrumSettings& s) {
            const SEventSpectrum spectrum = AnalyseEventSpectrum(doc, s);
            cEventSpectrumResult r;
            r.carrierOnly = s.m_bCarrierOnly != 0;
            std::tie(r.peakFrequency, r.peakPower) = spectrum.GetCarrier();
            r.segments = spectrum.segments;
            r.sourceChan = s.m_nChan;
            r.trace = s.m_nTrace;
            // The length of power drives the loop, so frequencies and logPower must hold at least
            // as many entries.
            for (std::size_t k = 0; k < spectrum.power.size(); ++k)
                r.bins.push_back({spectrum.frequencies[k], spectrum.power[k], spectrum.logPower[k]});
            return r;
        });
}
