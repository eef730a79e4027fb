/*
 * Shifts copies of a channel's events so that the peak or trough of the parent trace inside them
 * sits at the master event's offset from the start. The settings class carries the choices and
 * builds the report, while AlignEventsToData does the work. It refuses bad input first, then
 * measures the master and the events with FindAlignOffset and moves the copies by the difference.
 * The copies gather in a separate result channel, which is handed on for the destination once all
 * are placed.
 */
#include "events/edit/EventAlignSettings.h"

#include <cmath>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Host.h"

CEventAlignSettings::CEventAlignSettings()
{
    m_BatchName = "Align events to data peaks/troughs";
    m_HasParentTrace = true;
    m_NeedParentTrace = true;
}

std::string CEventAlignSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Source channel: " + EventChanName(m_SourceChan) +
           "\r\nDestination channel: " + EventChanName(m_DestChan) + "\r\n" +
           StrFormat("Align on data %s in trace: %d\r\n", m_Alignment == 0 ? "peak" : "trough", m_ParentTrace + 1) +
           "\r\n";
}

bool CEventAlignSettings::ValidateMaster(const CDataDoc& doc) const
{
    const int n = GetSourceEventCount(doc);
    // Only the upper bound is tested here; AlignEventsToData tests both ends again, since it can
    // run on other documents.
    if (m_MasterEvent > n) {
        MessageBoxF(MB_OK | MB_ICONEXCLAMATION,
                    "There are only %d events in the selected channel: enter an event number in this range.", n);
        return false;
    }
    return true;
}

int FindAlignOffset(CDataDoc& doc, int trace, int start, int end, int alignment)
{
    if (end < start) return 0;
    // Both ends count, so start 100 and end 104 read five samples.
    std::vector<float> v(std::size_t(end - start) + 1);
    doc.ReadSamples(trace, start, int(v.size()), v.data());
    int at = 0;
    bool found = false;
    float best = 0.0f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(v[i])) continue;
        // The found flag lets the first real number in whatever its sign, so a trace wholly below
        // zero still has a peak. The strict comparisons keep the earliest of equal extremes.
        if (!found || (alignment == 0 ? v[i] > best : v[i] < best)) {
            best = v[i];
            at = int(i);
            found = true;
        }
    }
    return at;
}

bool AlignEventsToData(CDataDoc& doc, const CEventAlignSettings& s)
{
    const int sourceChan = s.GetSourceChan();
    const int n = doc.GetNumEvents(sourceChan);
    if (n == 0) {
        s.ReportNoEvents(doc);
        return false;
    }
    if (s.IsDestChanLocked(doc)) return false;
    // A file of a multi-file run may hold fewer events than the master number.
    const int master = s.m_MasterEvent - 1;
    if (master < 0 || master >= n) {
        AppendProcessError(doc, s.GetBatchName(),
                           StrFormat("There are only %d events in the source channel: no master event %d.", n,
                                     s.m_MasterEvent));
        return false;
    }
    const int trace = s.GetParentTrace();
    if (trace < 0 || trace >= doc.GetNumTraces()) {
        AppendProcessError(doc, s.GetBatchName(), "The source event channel needs a parent trace for this operation.");
        return false;
    }
    // This changes the source channel itself, so it waits until the trace number has passed the
    // range check.
    doc.SetEventChanParent(sourceChan, trace);
    const CEventChan& source = *doc.GetEventChan(sourceChan);
    auto result = NewResultChan(doc, &source);
    TakeDestTexts(*result, s);
    const CEventSK& m = *source.GetEvent(master);
    const int reference = FindAlignOffset(doc, trace, m.GetStart(), m.GetEnd(), s.m_Alignment);
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(std::size_t(n));
    bool beforeStart = false;
    for (int i = 0; i < n; ++i) {
        auto e = std::make_unique<CEventSK>(*source.GetEvent(i));
        // With the master's peak at offset 12 and this event's at 20, the event moves by +8: its
        // start comes 8 samples closer to the peak, which then lies at offset 12. The master
        // itself moves by 0.
        e->MoveBy(FindAlignOffset(doc, trace, e->GetStart(), e->GetEnd(), s.m_Alignment) - reference);
        // Positions before the data cannot be kept in a channel: such an event starts at 0.
        if (e->GetStart() < 0) {
            e->MoveTo(0);
            beforeStart = true;
        }
        events.push_back(std::move(e));
    }
    if (beforeStart)
        AppendProcessError(doc, s.GetBatchName(),
                           "One or more aligned events would have started before the data; they start at 0.");
    result->AddEvents(std::move(events));
    return WriteResultToDest(doc, s, *result);
}
