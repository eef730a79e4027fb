/*
 * Builds events that start where an event of the source channel starts and end where an event of
 * the second channel ends. MergeEventChans pairs them in one forward pass over both channels and
 * writes the result once the pass is over.
 */
#include "events/edit/MergeEventChannelsSettings.h"

#include <cstdint>

#include "doc/DataDoc.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Archive.h"

CMergeEventChannelsSettings::CMergeEventChannelsSettings()
{
    m_BatchName = "Merge across chans (on/off)";
    m_HasSecondSource = true;
    m_NeedParentTrace = false;
}

void CMergeEventChannelsSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
}

std::string CMergeEventChannelsSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Start event channel: " + EventChanName(m_SourceChan) +
           "\r\nEnd event channel: " + EventChanName(m_SecondChan) +
           "\r\nDestination event channel: " + EventChanName(m_DestChan) + "\r\n\r\n";
}

bool MergeEventChans(CDataDoc& doc, const CMergeEventChannelsSettings& s)
{
    const CEventChan& starts = *doc.GetEventChan(s.GetSourceChan());
    const CEventChan& ends = *doc.GetEventChan(s.GetSecondChan());
    const int nS = starts.GetNumEvents(), nE = ends.GetNumEvents();
    // The loop below reads the first start before it tests any count, so both channels must hold
    // an event.
    if (nS == 0 || nE == 0) {
        s.ReportNoEvents(doc);
        return false;
    }
    if (s.IsDestChanLocked(doc)) return false;
    auto result = NewResultChan(doc, &starts);
    TakeDestTexts(*result, s);
    CIntervals made;
    // Starts at 10, 20 and 50 with ends at 30 and 70 give (20, 30) and (50, 70): the start at 10
    // is passed over because 20 also lies before 30. Ends at or before the current start are
    // skipped.
    int i = 0, j = 0;
    for (;;) {
        while (j < nE && ends.GetEventEnd(j) <= starts.GetEventStart(i)) ++j;
        if (j == nE) break;
        while (i + 1 < nS && starts.GetEventStart(i + 1) < ends.GetEventEnd(j)) ++i;
        made.emplace_back(starts.GetEventStart(i), ends.GetEventEnd(j));
        if (++i == nS) break;   // the next start lies at or after this end: step 1 passes it
    }
    AddPlainEvents(*result, made);
    return WriteResultToDest(doc, s, *result);
}
