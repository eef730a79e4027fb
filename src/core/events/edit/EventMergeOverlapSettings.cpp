/*
 * Joins the overlapping or touching events of each listed channel and writes the outcome to
 * consecutive channels from the destination on. The runs of a channel are collected before its
 * destination is emptied, so a channel may be merged into itself. One report covers all channels,
 * and it is added only when at least one destination was written.
 */
#include "events/edit/EventMergeOverlapSettings.h"

#include <algorithm>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Host.h"

CEventMergeOverlapSettings::CEventMergeOverlapSettings()
{
    m_BatchName = "Event Merge Overlaps";
    m_HasSourceList = true;
    m_NeedParentTrace = false;
}

std::string CEventMergeOverlapSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Source channel(s): " + ChanListToText(m_SourceList) +
           "\r\nDestination event channel: " + EventChanName(m_DestChan) + "\r\n\r\n";
}

bool MergeOverlappingEvents(CDataDoc& doc, const CEventMergeOverlapSettings& s)
{
    const std::vector<int>& list = s.GetSourceChanList();
    bool written = false;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const int dest = s.GetDestChan() + int(k);
        // Destinations rise with k, so once one is out of range the later ones are too and the
        // loop ends. An empty source is merely skipped and keeps its place: the next channel still
        // goes to its own destination.
        if (s.GetDestChan() < 0 || dest >= kMaxEventChans) {
            AppendProcessError(doc, s.GetBatchName(),
                               StrFormat("No destination channel after channel 999 for source channel %s.",
                                         EventChanName(list[k]).c_str()));
            break;
        }
        const CEventChan& source = *doc.GetEventChan(list[k]);
        const int n = source.GetNumEvents();
        if (n == 0) {
            AppendProcessError(doc, s.GetBatchName(),
                               "No events in source channel " + EventChanName(list[k]) + ".");
            continue;
        }
        CIntervals runs;
        int curStart = source.GetEventStart(0), curEnd = source.GetEventEnd(0);
        // Relies on events ordered by start. With 10-50, 20-30, 50-60 and 70-80, the second leaves
        // the end at 50, the third touches and moves it to 60, 70 lies beyond and closes 10-60,
        // and 70-80 is added after the loop.
        for (int i = 1; i < n; ++i) {
            if (source.GetEventStart(i) > curEnd) {
                runs.emplace_back(curStart, curEnd);
                curStart = source.GetEventStart(i);
            }
            // The later of the two ends: an event held within the current one does not shorten it.
            curEnd = std::max(curEnd, source.GetEventEnd(i));
        }
        runs.emplace_back(curStart, curEnd);
        // The destination keeps its colours and display settings; it takes the events and texts.
        CEventChan& out = *doc.GetEventChan(dest);
        if (!out.Reset()) continue;   // locked: the channel has said so
        AddPlainEvents(out, runs);
        TakeDestTexts(out, s);
        written = true;
    }
    if (!written) return false;
    doc.AppendHistory(s.GetLogHeader());
    doc.OnEventChansChanged();
    return true;
}
