#pragma once
// CEventBlock: the events of an analysed region, grouped in blocks. Each block is a run of
// consecutive events of channel 1 (and of channel 2 for the two-channel measures) inside one window
// of the region, with the window's start and length in samples. The measures over a region, the
// burst finders and the latency and phase groups all walk it block by block.
#include <vector>

class CDataDoc;

struct cEventBlockEntry {
    int first1 = 0;   // index of the block's first channel-1 event
    int count1 = 0;   // channel-1 events in the block
    int first2 = 0;
    int count2 = 0;
    int start = 0;    // window start (sample)
    int length = 0;   // window length (samples)
};

class CEventBlock {
public:
    CDataDoc* m_pDoc = nullptr;
    int m_Chan1 = 0;
    int m_Chan2 = -1;
    int m_Trace = -1;   // trace the trace-based measures read (-1: none)
    std::vector<cEventBlockEntry> m_Blocks;

    // One block over the window [start, end) (samples): the events of both channels that start in it.
    static CEventBlock ForWindow(CDataDoc& doc, int chan1, int chan2, int trace, int start, int end);
    // One block over the whole recording.
    static CEventBlock WholeFile(CDataDoc& doc, int chan1, int chan2 = -1, int trace = -1);
    // Adds a block over [start, end).
    void AddWindow(int start, int end);

    int GetNumEvents1() const;   // channel-1 events over all blocks
    int Start1(const cEventBlockEntry& b, int i) const;   // start of the block's channel-1 event i
    int End1(const cEventBlockEntry& b, int i) const;
    int Start2(const cEventBlockEntry& b, int i) const;
    int End2(const cEventBlockEntry& b, int i) const;
};
