/*
 * Resets the listed channels one by one, skipping numbers outside the channel range; the document
 * is notified and the history written only if at least one reset reported success.
 */
#include "events/edit/EventDelListSettings.h"

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "doc/DataDoc.h"

bool DeleteEventChanList(CDataDoc& doc, const CEventDelListSettings& s)
{
    std::vector<int> emptied;
    for (int chan : s.m_ChanList) {
        if (chan < 0 || chan >= kMaxEventChans) continue;
        if (doc.GetEventChan(chan)->Reset()) emptied.push_back(chan);
    }
    if (emptied.empty()) return false;
    doc.OnEventChansChanged();
    doc.AppendHistory(MakeLogStartText() + "Delete event channels: " + ChanListToText(emptied) + "\r\n\r\n");
    return true;
}
