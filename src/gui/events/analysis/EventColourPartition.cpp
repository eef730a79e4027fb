/*
 * Splits an event channel by colour through the document's channel set, which asks for
 * confirmation through the callback. The split's log entry, prefixed with the log start text, goes
 * into the history.
 */
#include "events/analysis/EventColourPartition.h"

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "events/edit/EventManualPartition.h"

bool PartitionEventChanByColour(CDataDoc& doc, int chan, QWidget* parent)
{
    const std::string entry =
        doc.EventChans().PartitionEvents(chan, [parent](const CEventChanSet::cPartitionPlan& plan) {
            CEventManualPartition dlg(parent);
            dlg.m_SourceChan = plan.sourceChan;
            dlg.m_NumEvents = plan.numEvents;
            dlg.m_NumChans = plan.numChans;
            dlg.m_FirstChan = plan.firstDest;
            // Inclusive: three channels from 5 end at 7.
            dlg.m_LastChan = plan.firstDest + plan.numChans - 1;
            return dlg.DoModal() == IDOK;
        });
    if (entry.empty()) return false;
    doc.AppendHistory(MakeLogStartText() + entry);
    doc.OnEventChansChanged();
    return true;
}
