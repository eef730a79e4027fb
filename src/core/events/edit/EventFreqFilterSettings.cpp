/*
 * Tests each enclosing event by the filter events that lie inside it: their start-to-start
 * intervals are gathered, and the enclosing event is copied to the result when count, mean and
 * relative spread are all within the limits. The interval limits are in ms in the settings and are
 * turned into samples once, before the loop, because event positions are sample numbers.
 */
#include "events/edit/EventFreqFilterSettings.h"

#include <cmath>
#include <cstdint>

#include "doc/DataDoc.h"
#include "events/edit/EventOpHelpers.h"
#include "numerics/RunningStats.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CEventFreqFilterSettings::CEventFreqFilterSettings()
{
    m_BatchName = "Event frequency filter";
    m_NeedParentTrace = false;
    m_HasSecondSource = true;
}

void CEventFreqFilterSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_MaxAvgInterval << m_MinAvgInterval << std::int32_t(m_MinIntervalCount);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_MaxAvgInterval = ar.Get<float>();
    m_MinAvgInterval = ar.Get<float>();
    // A stored count below 4 is raised to 4 on loading, so settings from a file never ask for
    // fewer intervals.
    m_MinIntervalCount = std::max(4, int(ar.Get<std::int32_t>()));
}

std::string CEventFreqFilterSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Enclosing  channel: " + EventChanName(m_SourceChan) +
           "\r\nFilter channel: " + EventChanName(m_SecondChan) + "\r\nDestination channel: " +
           EventChanName(m_DestChan) + "\r\n" +
           StrFormat("\tMinimum interval count = %d\r\n\tMaximum average interval = %f\r\n\tMinimum average interval = "
                     "%f\r\n\tMaximum coefficient of variation = %f\r\n",
                     m_MinIntervalCount, double(m_MaxAvgInterval), double(m_MinAvgInterval), double(m_MaxCoeffVar)) +
           "\r\n";
}

bool FreqFilterEvents(CDataDoc& doc, const CEventFreqFilterSettings& s)
{
    const CEventChan& E = *doc.GetEventChan(s.GetSourceChan());
    const CEventChan& F = *doc.GetEventChan(s.GetSecondChan());
    if (E.GetNumEvents() == 0 || F.GetNumEvents() == 0) {
        AppendProcessError(doc, s.m_BatchName, "No events in one of source channels.");
        return false;
    }
    if (s.IsDestChanLocked(doc)) return false;
    auto result = NewResultChan(doc, &E);
    TakeDestTexts(*result, s);
    const double dt = doc.GetSampleInterval();
    // Dividing by the sample interval gives samples: a limit of 100 ms at 0.1 ms per sample
    // becomes 1000.
    const float maxAvg = float(s.m_MaxAvgInterval / dt), minAvg = float(s.m_MinAvgInterval / dt);
    const float maxVar = s.m_MaxCoeffVar / 100.0f;
    std::vector<std::unique_ptr<CEventSK>> kept;
    int f = 0;
    for (int i = 0; i < E.GetNumEvents(); ++i) {
        // The index found for one enclosing event is passed on to the search for the next, which
        // relies on the enclosing events being in order of start. A negative result ends the loop,
        // and the remaining enclosing events are dropped.
        f = F.FindEventAtOrAfter(E.GetEventStart(i), f);
        if (f < 0) break;
        const int l = F.FindLastEventEndingBy(E.GetEventEnd(i), f);
        // Events f to l enclose l - f intervals, so f = 10 and l = 14 are five events but four
        // intervals, just enough for the default minimum.
        if (l - f < s.m_MinIntervalCount) continue;
        numerics::RunningStats stats;
        for (int j = f; j < l; ++j) stats.Add(double(F.GetEventStart(j + 1) - F.GetEventStart(j)));
        const float mean = float(stats.GetSum() / stats.GetCount());
        const double variance = stats.Variance();
        const float sd = variance < 0.0 ? -1.0f : float(std::sqrt(variance));
        const float variation = sd / mean;
        // If all the starts coincide, mean and sd are both 0 and their ratio is not a number; the
        // comparison with maxVar then fails and the event is not kept.
        if (mean <= maxAvg && mean >= minAvg && variation <= maxVar) kept.push_back(std::make_unique<CEventSK>(*E.GetEvent(i)));
    }
    result->AddEvents(std::move(kept));
    return WriteResultToDest(doc, s, *result);
}
