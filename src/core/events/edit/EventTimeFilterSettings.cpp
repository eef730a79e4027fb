/*
 * Filters a channel's events by a minimum off time and a minimum and maximum on time.
 * TimeFilterEvents converts the three times to sample counts, applies them to a copy of the source
 * through MergeOverlapping, and writes the copy to the destination. The settings class holds the
 * times, archives them and words the log.
 */
#include "events/edit/EventTimeFilterSettings.h"

#include <algorithm>
#include <cstdint>

#include "doc/DataDoc.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CEventTimeFilterSettings::CEventTimeFilterSettings()
{
    m_BatchName = "Event time filter";
    m_NeedParentTrace = false;
}

void CEventTimeFilterSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_MinOffTime << m_MinOnTime << m_MaxOnTime;
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_MinOffTime = ar.Get<float>();
    m_MinOnTime = ar.Get<float>();
    m_MaxOnTime = ar.Get<float>();
}

std::string CEventTimeFilterSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Source channel: " + EventChanName(m_SourceChan) +
           "\r\nDestination channel: " + EventChanName(m_DestChan) + "\r\n" +
           StrFormat("\tMinimum off time = %f\r\n\tMinimum on time = %f\r\n\tMaximum on time = %f\r\n", m_MinOffTime,
                     m_MinOnTime, m_MaxOnTime) +
           "\r\n";
}

bool TimeFilterEvents(CDataDoc& doc, const CEventTimeFilterSettings& s)
{
    const CEventChan& source = *doc.GetEventChan(s.GetSourceChan());
    if (source.GetNumEvents() == 0) {
        s.ReportNoEvents(doc);
        return false;
    }
    if (s.IsDestChanLocked(doc)) return false;
    const double dt = doc.GetSampleInterval();
    const int gap = doc.TimeToSample(s.m_MinOffTime);
    const int minOn = doc.TimeToSample(s.m_MinOnTime);
    // Capped in double at 1000 below the largest 32-bit integer, so that a huge maximum, meaning
    // in effect no limit, still converts to a valid sample count.
    const int maxOn = doc.TimeToSample(std::min(double(s.m_MaxOnTime), 2147482647.0 * dt));
    auto result = NewResultChan(doc, nullptr);
    // Working on a copy leaves the source untouched until the result is written. The destination's
    // texts are applied after Copy so that they take precedence.
    result->Copy(source);
    TakeDestTexts(*result, s);
    result->MergeOverlapping(gap, minOn, maxOn);
    return WriteResultToDest(doc, s, *result);
}
