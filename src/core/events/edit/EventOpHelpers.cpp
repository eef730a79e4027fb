/*
 * Gives the event operations their common ending: a result built in a temporary channel replaces
 * the contents of a destination, then the views and the history follow.
 */
#include "events/edit/EventOpHelpers.h"

#include <algorithm>

#include "doc/DataDoc.h"
#include "events/edit/EventBaseSettings.h"
#include "numerics/Rounding.h"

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
    // Reset is both the lock test and the emptying, so it must come before the move; on refusal
    // the result is still unspent.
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

int TimeToSampleHeld(const CDataDoc& doc, double ms)
{
    // At 0.1 ms per sample, 25 ms gives 250.
    return numerics::CountToInt(numerics::RoundToCount(ms / doc.GetSampleInterval()));
}
