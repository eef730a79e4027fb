#pragma once
// The spike sorter's result in the document: a block of consecutive event channels from the first
// destination channel, "unassigned wavType" followed by one "wavType %d" channel per template. The
// block is rewritten whole after every classification, unassignment and assignment; the writer keeps
// the channels as they were before its first write, so that leaving the sort (Back, Cancel) puts back
// exactly those channels and the document's modified flag.
#include <memory>
#include <string>
#include <vector>

class CDataDoc;
class CEventChan;
class CEventSK;
class CSpikeSorter;

struct cSortedEvent {
    int start = 0;
    int tag = 0;
    float value = 0.0f;
};

struct cSortedChannel {
    std::string description;
    std::vector<cSortedEvent> events;
};

// The block for an assignment vector (0 = unassigned): the unassigned spikes in index order, then
// each template's match list; tag 1 for a spike counted in two or three templates.
std::vector<cSortedChannel> BuildSortedChannels(const CSpikeSorter& s, const std::vector<int>& assignment);

// Adds an event to a channel by its start; false (nothing added, the event freed) for a channel
// index outside 0 .. 998 or a locked channel.
bool AddEventToChan(CDataDoc& doc, int chan, std::unique_ptr<CEventSK> ev);

class CSortedChannelWriter {
public:
    CSortedChannelWriter();
    ~CSortedChannelWriter();
    // Writes the block from channel first; false, nothing changed, when it does not fit below
    // channel 999 or a channel of it is locked.
    bool Write(CDataDoc& doc, int first, const std::vector<cSortedChannel>& block);
    // Puts back the channels written since the first write as they were before it, and the
    // document's modified flag; false when nothing was written.
    bool Restore(CDataDoc& doc);
    // The written channels stay; the writer forgets what they held before.
    void Keep();
    bool HasWritten() const { return m_First >= 0; }
    // The modified flag to put back, when known before the sort began (else the flag at the first
    // write).
    void SetModifiedBefore(bool modified) { m_ModifiedBefore = modified ? 1 : 0; }

private:
    int m_First = -1;
    std::vector<std::unique_ptr<CEventChan>> m_Saved;
    bool m_WasModified = false;
    int m_ModifiedBefore = -1;
};
