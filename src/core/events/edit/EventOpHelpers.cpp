#include "events/edit/EventOpHelpers.h"

#include <algorithm>

#include "doc/DataDoc.h"
#include "events/edit/EventBaseSettings.h"

std::unique_ptr<CEventChan> NewResultChan(CDataDoc& doc, const CEventChan* paramsFrom)
{
    auto chan = std::make_unique<CEventChan>();
    chan->SetDocument(&doc);
    if (paramsFrom) chan->CopyParamsFrom(*paramsFrom);
    return chan;
}

void TakeDestTexts(CEventChan& result, const CEventBaseSettings& s)
{
    result.SetName(s.GetDestLabel());
    result.SetDescription(s.GetDestDescription());
}

bool WriteResultToChan(CDataDoc& doc, int chan, CEventChan& result, const std::string& history)
{
    if (chan < 0 || chan >= kMaxEventChans) return false;
    CEventChan& dest = *doc.GetEventChan(chan);
    if (!dest.Reset()) return false;   // locked: the channel has said so
    dest.MoveFrom(result);
    doc.OnEventChansChanged();
    doc.AppendHistory(history);
    return true;
}

bool WriteResultToDest(CDataDoc& doc, const CEventBaseSettings& s, CEventChan& result)
{
    return WriteResultToChan(doc, s.GetDestChan(), result, s.GetLogHeader());
}

CIntervals GetIntervals(const CEventChan& chan)
{
    CIntervals out;
    out.reserve(std::size_t(chan.GetNumEvents()));
    for (int i = 0; i < chan.GetNumEvents(); ++i) out.emplace_back(chan.GetEventStart(i), chan.GetEventEnd(i));
    return out;
}

CIntervals MergeIntervals(const CIntervals& in)
{
    CIntervals out;
    out.reserve(in.size());
    for (const auto& e : in) {
        if (!out.empty() && e.first <= out.back().second) out.back().second = std::max(out.back().second, e.second);
        else out.push_back(e);
    }
    return out;
}

void AddPlainEvents(CEventChan& chan, const CIntervals& intervals)
{
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(intervals.size());
    for (const auto& [s, e] : intervals) events.push_back(std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
    chan.AddEvents(std::move(events));
}
