/*
 * Detects bursts in a source channel's events and writes them as events to a destination channel.
 * BurstDetectEvents makes sure an event block exists, refuses unusable channels, runs the chosen
 * method over the block, then applies the filter limits and records the report in the history. The
 * manual search lives here, while the two surprise methods are called from elsewhere. The
 * destination is filled while the source is still being read, so the two must differ.
 */
#include "events/edit/EventBurstDetectSettings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "events/edit/EventBaseSettings.h"
#include "events/edit/EventBursts.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kBurstInsufficientEventsText = "Insufficient events within analysis region of source channel.";

CEventBurstDetectSettings::CEventBurstDetectSettings()
{
    m_BatchName = "Burst detect";
}

void CEventBurstDetectSettings::Serialize(CArchive& ar)
{
    CEventAnalRgnSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The maximum in-burst interval is written twice. Loading discards the first copy and uses
        // the second, and both places must stay for the later fields to line up.
        ar << std::int32_t(4) << m_Surprise << std::int32_t(m_Method) << m_MaxInBurst << m_Percentile << m_MaxInBurst
           << m_MaxContinuing << m_MinInterBurst << m_MinDuration << std::int32_t(m_MinEventCount)
           << std::int32_t(m_Filter) << std::int32_t(m_NumBins) << std::int32_t(m_LogIntervals)
           << std::int32_t(m_AutoScaleY) << std::int32_t(m_AutoScaleX);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Surprise = ar.Get<float>();
    const int method = ar.Get<std::int32_t>();
    m_Method = method >= kPoisson && method <= kManual ? method : kPoisson;
    (void)ar.Get<float>();
    m_Percentile = ar.Get<float>();
    m_MaxInBurst = ar.Get<float>();
    m_MaxContinuing = ar.Get<float>();
    m_MinInterBurst = ar.Get<float>();
    m_MinDuration = ar.Get<float>();
    // A burst needs an interval and therefore two events, so lower counts are raised to 2.
    m_MinEventCount = std::max(2, int(ar.Get<std::int32_t>()));
    m_Filter = ar.Get<std::int32_t>();
    m_NumBins = std::clamp(int(ar.Get<std::int32_t>()), 5, 50);
    m_LogIntervals = ar.Get<std::int32_t>();
    m_AutoScaleY = ar.Get<std::int32_t>();
    m_AutoScaleX = ar.Get<std::int32_t>();
}

std::string CEventBurstDetectSettings::GetLogHeader() const
{
    std::string text = CBatchBaseSettings::GetLogHeader() + GetRegionText();
    text += "Source event channel: " + EventChanLabel(GetSourceChan()) + "\r\n";
    text += "Destination event channel: " + EventChanLabel(GetDestChan()) + "\r\n";
    text += "Method: ";
    if (m_Method == kManual) {
        text += "Manual\r\n";
        text += StrFormat("Max interval to trigger burst = %f\r\n", double(m_MaxInBurst));
        text += StrFormat("Max interval allowed within burst = %f\r\n", double(m_MaxContinuing));
    } else {
        text += m_Method == kPoisson ? "Poisson surprise\r\n" : "Rank surprise\r\n";
        text += StrFormat("Surprise level = %f\r\n", double(m_Surprise));
        text += StrFormat("Max in-burst interval = %f\r\n", double(m_MaxInBurst));
        if (m_FromPercentile) text += StrFormat("Max in-burst interval from %%ile: %f\r\n", double(m_Percentile));
        if (m_Filter) text += "Filter applied\r\n";
    }
    // The manual method applies these limits whether or not the filter is set, so its report lists
    // them too.
    if (m_Method == kManual || m_Filter) {
        text += StrFormat("Min inter-burst interval = %f\r\n", double(m_MinInterBurst));
        text += StrFormat("Min burst duration = %f\r\n", double(m_MinDuration));
        text += StrFormat("Min number of source events within burst = %d\r\n", m_MinEventCount);
    }
    return text + "\r\n";
}

namespace {

// Fixed interval limits: false when no block held enough events.
bool FindBurstsManual(CDataDoc& doc, const CEventBurstDetectSettings& s)
{
    const int src = s.GetSourceChan();
    CEventChan& d = *doc.GetEventChan(s.GetDestChan());
    // Emptied before the search, so a false return leaves the destination without events.
    d.DeleteAllEvents();
    d.SetType(kDetectManualBurst);
    d.SetParentTrace(doc.GetEventChanParentTrace(src));
    const int open = TimeToSampleHeld(doc, s.m_MaxInBurst);
    const int cont = TimeToSampleHeld(doc, s.m_MaxContinuing);
    bool any = false;
    for (const cEventBlockEntry& b : s.m_Block.m_Blocks) {
        if (b.count1 < s.m_MinEventCount) continue;
        any = true;
        // The loop stops one short of this event because it looks at pairs, and n events have n -
        // 1 intervals.
        const int last = b.first1 + b.count1 - 1;
        int burstStart = -1;
        for (int i = b.first1; i < last; ++i) {
            const int interval = doc.GetEventStart(src, i + 1) - doc.GetEventStart(src, i);
            if (burstStart < 0) {
                // The opening interval must be shorter than its limit, while one equal to the
                // continuing limit still belongs. With limits of 100 and 200 samples and events
                // starting at 0, 50, 250 and 500, the interval of 50 opens a burst at 0, 200
                // continues it and 250 closes it at the end of the event starting at 250.
                if (interval < open) burstStart = doc.GetEventStart(src, i);
            } else if (interval > cont) {
                d.AddEvent(std::make_unique<CEventSK>(burstStart, doc.GetEventEnd(src, i), 0.0f, 0, 0));
                burstStart = -1;
            }
        }
        // A burst still open at the block's last event ends there, so none runs on into the next
        // block.
        if (burstStart >= 0) d.AddEvent(std::make_unique<CEventSK>(burstStart, doc.GetEventEnd(src, last), 0.0f, 0, 0));
    }
    return any;
}

// Tags and deletes the bursts holding fewer than m whole source events.
void DropSparseBursts(CDataDoc& doc, int src, int dest, int m)
{
    CEventChan& d = *doc.GetEventChan(dest);
    const CEventChan& source = *doc.GetEventChan(src);
    // Carried from burst to burst, so a source event already counted is not counted for a later
    // one.
    int from = 0;
    for (int k = 0; k < d.GetNumEvents(); ++k) {
        const int bs = d.GetEventStart(k), be = d.GetEventEnd(k);
        int count = 0;
        int i = source.FindEventAtOrAfter(bs, from);
        for (; i >= 0 && i < source.GetNumEvents() && source.GetEventStart(i) < be; ++i)
            if (source.GetEventEnd(i) <= be) {
                ++count;
                from = i + 1;
            }
        // Tagged now and deleted after the loop, because deleting here would shift the indices k
        // runs over.
        if (count < m) d.GetEvent(k)->SetTag(1);
    }
    d.DeleteTagged();
}

}  // namespace

bool BurstDetectEvents(CDataDoc& doc, CEventBurstDetectSettings& s)
{
    // An existing block for this document is reused as it stands, so a caller that changes the
    // region or the source must fill it again first.
    if (s.m_Block.m_pDoc != &doc) s.FillEventBlock(doc);
    if (s.m_Block.GetNumEvents1() == 0) {
        s.ReportNoEvents(doc);
        return false;
    }
    const int dest = s.GetDestChan();
    if (dest < 0 || dest >= kMaxEventChans || s.IsDestChanLocked(doc)) return false;
    // The bursts are found from the source's events while the destination is filled: one channel
    // cannot be both.
    if (dest == s.GetSourceChan()) {
        // In batch mode the refusal goes into the error text, so the run does not stop at a
        // message box.
        if (s.IsBatchMode())
            AppendProcessError(doc, s.m_BatchName, kSameSourceDestText);
        else
            Host().MessageBox(kSameSourceDestText, MB_OK | MB_ICONERROR);
        return false;
    }
    CEventChan& d = *doc.GetEventChan(dest);
    d.SetDescription(s.GetDestDescription());
    d.SetName(s.GetDestLabel());
    switch (s.m_Method) {
    case CEventBurstDetectSettings::kRank:
        // The rank method gets the interval limit converted to samples and no minimum count; that
        // count is applied further down, when the filter is on.
        FindBurstsRankSurprise(doc, s.m_Block, dest, s.m_Surprise, TimeToSampleHeld(doc, s.m_MaxInBurst));
        break;
    case CEventBurstDetectSettings::kManual:
        if (!FindBurstsManual(doc, s)) {
            AppendProcessError(doc, s.m_BatchName, kBurstInsufficientEventsText);
            return false;
        }
        break;
    default:
        // The Poisson method gets the interval limit as set, without conversion, and the minimum
        // event count directly, which is why DropSparseBursts is not run for it.
        FindBurstsPoissonSurprise(doc, s.m_Block, dest, s.m_Surprise, s.m_MaxInBurst, s.m_MinEventCount);
        break;
    }
    if (s.m_Filter || s.m_Method == CEventBurstDetectSettings::kManual) {
        const int g = TimeToSampleHeld(doc, s.m_MinInterBurst), dur = TimeToSampleHeld(doc, s.m_MinDuration);
        // With both limits at zero samples there is nothing to merge or drop.
        if (g > 0 || dur > 0) d.MergeOverlapping(g, dur, INT_MAX);
        // Comes after the merge, so events are counted in the bursts as they finally stand. A
        // manual burst is opened by a pair of events, so a minimum of 2 needs no extra pass.
        if (s.m_Method != CEventBurstDetectSettings::kPoisson && s.m_MinEventCount > 2)
            DropSparseBursts(doc, s.GetSourceChan(), dest, s.m_MinEventCount);
    }
    // Views are told and the history written only after the last change to the destination; the
    // refusals above return without a history entry.
    doc.OnEventChansChanged();
    doc.AppendHistory(s.GetLogHeader());
    return true;
}
