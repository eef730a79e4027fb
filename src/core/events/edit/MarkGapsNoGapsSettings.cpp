/*
 * Finds where every trace has valid data and writes those stretches, the gaps between them, or
 * both as events. FindAllValidStretches intersects the runs of all traces, and MarkGapsNoGaps
 * derives the gaps as the complement of that list. WriteMarkEvents replaces the content of one
 * channel, so all refusals over channel choice and locking come before its first call.
 */
#include "events/edit/MarkGapsNoGapsSettings.h"

#include <algorithm>
#include <memory>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "platform/Host.h"

std::string CMarkGapsNoGapsSettings::GetLogHeader() const
{
    std::string text = CBatchBaseSettings::GetLogHeader();
    if (m_Gaps) text += "Gaps marked in event chan " + EventChanLabel(m_GapsChan) + "\r\n";
    if (m_NoGaps) text += "Valid data marked in event chan " + EventChanLabel(m_NoGapsChan) + "\r\n";
    return text;
}

std::vector<std::pair<int, int>> FindAllValidStretches(const CDataDoc& doc)
{
    const int n = doc.GetNumSamples(0);
    // Begins with the whole length of trace 0 and is narrowed by each trace in turn.
    std::vector<std::pair<int, int>> valid{{0, n}};
    if (!doc.HasGaps() || n <= 0) return n > 0 ? valid : std::vector<std::pair<int, int>>{};
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        // Intersect with this trace's valid runs.
        std::vector<std::pair<int, int>> runs;
        int start = 0, end = 0;
        // Only even segment numbers are taken as data runs. Empty runs are skipped and ends are
        // cut to the length of trace 0.
        for (int r = 0; r < doc.GetNumSegments(t); r += 2)
            if (doc.GetSegmentBounds(t, r, start, end) && end > start) runs.emplace_back(start, std::min(end, n));
        std::vector<std::pair<int, int>> both;
        std::size_t i = 0, j = 0;
        // Walks two ordered lists together: [0, 50) and [30, 80) share [30, 50), then the list
        // whose stretch ends first moves on. Both lists must be in time order for this to work.
        while (i < valid.size() && j < runs.size()) {
            const int s = std::max(valid[i].first, runs[j].first);
            const int e = std::min(valid[i].second, runs[j].second);
            if (e > s) both.emplace_back(s, e);
            (valid[i].second < runs[j].second ? i : j)++;
        }
        valid = std::move(both);
    }
    return valid;
}

namespace {

bool WriteMarkEvents(CDataDoc& doc, int chan, const std::vector<std::pair<int, int>>& stretches)
{
    CEventChan& dest = *doc.GetEventChan(chan);
    if (!dest.DeleteAllEvents()) return false;
    std::vector<std::unique_ptr<CEventSK>> events;
    for (const auto& [start, end] : stretches) {
        auto ev = std::make_unique<CEventSK>();
        ev->SetStart(start);
        ev->SetEnd(end);
        events.push_back(std::move(ev));
    }
    return dest.AddEvents(std::move(events));
}

}  // namespace

bool MarkGapsNoGaps(CDataDoc& doc, const CMarkGapsNoGapsSettings& s)
{
    if (!s.m_Gaps && !s.m_NoGaps) return false;
    // A channel that is not chosen is checked as 0, so an out-of-range number left in its setting
    // does not refuse the run.
    for (int c : {s.m_Gaps ? s.m_GapsChan : 0, s.m_NoGaps ? s.m_NoGapsChan : 0})
        if (c < 0 || c >= kMaxEventChans) return false;
    // With one channel for both kinds, the second write would delete the events of the first.
    if (s.m_Gaps && s.m_NoGaps && s.m_GapsChan == s.m_NoGapsChan) {
        Host().MessageBox("Gaps and valid data must be marked in two different event channels.", MB_ICONEXCLAMATION);
        return false;
    }
    // A locked channel refuses before anything is written.
    if ((s.m_NoGaps && doc.GetEventChan(s.m_NoGapsChan)->IsLocked()) ||
        (s.m_Gaps && doc.GetEventChan(s.m_GapsChan)->IsLocked()))
        return false;
    const std::vector<std::pair<int, int>> valid = FindAllValidStretches(doc);
    if (s.m_NoGaps && !WriteMarkEvents(doc, s.m_NoGapsChan, valid)) return false;
    if (s.m_Gaps) {
        std::vector<std::pair<int, int>> gaps;
        int pos = 0;
        // For 100 samples with valid stretches [10, 40) and [60, 100) this gives the gaps [0, 10)
        // and [40, 60).
        for (const auto& [start, end] : valid) {
            if (start > pos) gaps.emplace_back(pos, start);
            pos = end;
        }
        // Adds the gap after the last valid stretch. With no valid stretch pos is still 0, and the
        // whole recording becomes one gap.
        if (doc.GetNumSamples(0) > pos) gaps.emplace_back(pos, doc.GetNumSamples(0));
        if (!WriteMarkEvents(doc, s.m_GapsChan, gaps)) return false;
    }
    doc.SetModifiedFlag(true);
    return true;
}
