/*
 * Copies each source event, moves its end to a randomly drawn distance from its unchanged start,
 * and collects the copies in a separate result channel. The destination is written only after the
 * whole source has been read, so the loop never reads events it has already changed.
 */
#include "events/edit/EventDurationSettings.h"

#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "events/edit/EventOpHelpers.h"
#include "numerics/Random.h"
#include "platform/Host.h"

CEventDurationSettings::CEventDurationSettings()
{
    m_BatchName = "Set event duration";
    m_NeedParentTrace = false;
}

std::string CEventDurationSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Source event channel: " + EventChanName(m_SourceChan) +
           "\r\nDestination event channel: " + EventChanName(m_DestChan) + "\r\n" +
           StrFormat("\tDuration (mean) = %f\r\n\tS.D. = %f\r\n", m_Duration, m_SD) + "\r\n";
}

bool SetEventDurations(CDataDoc& doc, const CEventDurationSettings& s)
{
    const CEventChan& source = *doc.GetEventChan(s.GetSourceChan());
    const int n = source.GetNumEvents();
    if (n == 0) {
        s.ReportNoEvents(doc);
        return false;
    }
    if (s.IsDestChanLocked(doc)) return false;
    auto result = NewResultChan(doc, &source);
    TakeDestTexts(*result, s);
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // The draw is scaled by the S.D. and shifted by the mean, so it can be negative: mean 5,
        // S.D. 10 and a draw of -1 give -5 ms, which the next lines raise to one sample.
        const float d = numerics::RandomNormalFloat() * s.m_SD + s.m_Duration;
        int samples = doc.TimeToSample(d);
        if (samples < 1) samples = 1;
        auto e = std::make_unique<CEventSK>(*source.GetEvent(i));
        e->SetEnd(WrapAdd(e->GetStart(), samples));
        events.push_back(std::move(e));
    }
    result->AddEvents(std::move(events));
    return WriteResultToDest(doc, s, *result);
}
