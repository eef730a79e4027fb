/*
 * Turns the sorter's assignment and match lists into a block of event channels, and places that
 * block in the document so that it can be undone. The writer copies a target channel before
 * overwriting it for the first time, and later writes from the same start reuse those copies. They
 * are held until they are put back or given up; a start of -1 means there is nothing to undo.
 */
#include "sorting/SortedChannels.h"

#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "sorting/SpikeSorter.h"

std::vector<cSortedChannel> BuildSortedChannels(const CSpikeSorter& s, const std::vector<int>& assignment)
{
    std::vector<cSortedChannel> block(s.m_Matches.size() + 1);
    block[0].description = "unassigned wavType";
    for (std::size_t j = 0; j < assignment.size() && j < s.m_SpikePos.size(); ++j)
        if (assignment[j] == 0) block[0].events.push_back({s.m_SpikePos[j], 0, 0.0f});
    for (std::size_t k = 0; k < s.m_Matches.size(); ++k) {
        cSortedChannel& c = block[k + 1];
        c.description = StrFormat("wavType %d", int(k) + 1);
        for (const cSpikeMatch& m : s.m_Matches[k]) {
            // The index test must come first, as a negative library selects no entries; such a
            // match gets tag 0.
            const bool compound = m.library >= 0 && s.m_Library.Entries(m.library)[std::size_t(m.entry)].f[2] >= 0;
            c.events.push_back({s.m_SpikePos[std::size_t(m.spike)], compound ? 1 : 0, m.error});
        }
    }
    return block;
}

bool AddEventToChan(CDataDoc& doc, int chan, std::unique_ptr<CEventSK> ev)
{
    if (chan < 0 || chan >= kMaxEventChans) return false;
    return doc.GetEventChan(chan)->AddEvent(std::move(ev));
}

CSortedChannelWriter::CSortedChannelWriter() = default;
CSortedChannelWriter::~CSortedChannelWriter() = default;

bool CSortedChannelWriter::Write(CDataDoc& doc, int first, const std::vector<cSortedChannel>& block)
{
    const int n = int(block.size());
    if (first < 0 || first + n > kMaxEventChans) return false;
    for (int c = first; c < first + n; ++c)
        if (doc.GetEventChan(c)->IsLocked()) return false;
    // A new start channel puts the old block back first. The modified flag is read only
    // afterwards, because restoring resets it.
    if (m_First != first) {
        Restore(doc);
        m_First = first;
        m_WasModified = m_ModifiedBefore >= 0 ? m_ModifiedBefore == 1 : doc.IsModified();
    }
    // Keep the state before the first write of each channel.
    while (int(m_Saved.size()) < n) {
        // Copies only channels not yet saved: with first = 10 and three copies held, a block of
        // five adds channels 13 and 14.
        auto copy = std::make_unique<CEventChan>();
        copy->Copy(*doc.GetEventChan(first + int(m_Saved.size())));
        m_Saved.push_back(std::move(copy));
    }
    for (int k = 0; k < n; ++k) {
        CEventChan* chan = doc.GetEventChan(first + k);
        chan->Reset();
        chan->SetDescription(block[std::size_t(k)].description);
        std::vector<std::unique_ptr<CEventSK>> events;
        events.reserve(block[std::size_t(k)].events.size());
        for (const cSortedEvent& e : block[std::size_t(k)].events)
            events.push_back(std::make_unique<CEventSK>(e.start, e.start + 1, e.value, e.tag, 0));
        chan->AddEvents(std::move(events));
    }
    doc.OnEventChansChanged();
    return true;
}

bool CSortedChannelWriter::Restore(CDataDoc& doc)
{
    if (m_First < 0) return false;
    for (std::size_t k = 0; k < m_Saved.size(); ++k) {
        CEventChan* chan = doc.GetEventChan(m_First + int(k));
        chan->Reset();
        chan->MoveFrom(*m_Saved[k]);
    }
    m_Saved.clear();
    m_First = -1;
    doc.OnEventChansChanged();
    // Set last, so that the earlier flag stands whatever the channel calls and the notification
    // did to it.
    doc.SetModifiedFlag(m_WasModified);
    return true;
}

void CSortedChannelWriter::Keep()
{
    m_Saved.clear();
    m_First = -1;
}
