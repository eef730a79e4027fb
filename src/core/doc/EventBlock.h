#pragma once
// CEventBlock: an analysis region of one document as a list of blocks of samples (the whole file,
// a time window, one block per event of a gate channel, or a list the caller gives), and for each
// block the index ranges of the events of two channels that start inside it (both ends of a block
// count). Events stay in the document's channels: a block only records index ranges into them, so
// it is valid until the channels change and is then rebuilt by its owner. The measures over a
// region, the burst finders and the latency and phase groups all walk it block by block.
#include <string>
#include <utility>
#include <vector>

class CDataDoc;

// The events of one block: first index (-1 when none), count, and the running total of this block
// and the blocks before it, for channel 1 and channel 2; with the block's start and length.
struct cEventBlockEntry {
    int first1 = -1;
    int count1 = 0;
    int cum1 = 0;
    int first2 = -1;
    int count2 = 0;
    int cum2 = 0;
    int start = 0;    // block start (sample)
    int length = 0;   // block length (samples)
};

class CEventBlock {
public:
    using cBlock = std::pair<int, int>;   // start sample, length in samples

    CDataDoc* m_pDoc = nullptr;
    int m_Chan1 = -1;
    int m_Chan2 = -1;   // -1: no second channel (its counts stay 0)
    int m_Trace = -1;   // trace the trace-based measures read (-1: none)
    std::vector<cEventBlockEntry> m_Blocks;

    // Building the region: each replaces the blocks and collects both channels' events.
    // One block from 0 over the samples of trace 0.
    void SetWholeFile(CDataDoc& doc, int chan1, int chan2, int trace);
    // One block from the sample nearest start over the truncated samples of end - start (ms); an
    // end before the start gives a negative length, which holds no events.
    void SetTimeRange(CDataDoc& doc, int chan1, int chan2, int trace, double start, double end);
    // One block per event of the gate channel: its start and duration.
    void SetGateChan(CDataDoc& doc, int chan1, int chan2, int trace, int gate);
    // The caller's blocks, unchanged; the total of samples is not computed.
    void SetBlocks(CDataDoc& doc, int chan1, int chan2, int trace, std::vector<cBlock> blocks);

    // The whole recording, and one block [start, end] (samples), as values.
    static CEventBlock WholeFile(CDataDoc& doc, int chan1, int chan2 = -1, int trace = -1);
    static CEventBlock ForWindow(CDataDoc& doc, int chan1, int chan2, int trace, int start, int end);

    // Reading the region. Block and position arguments are not checked: callers keep them in range.
    int GetNumBlocks() const { return int(m_Blocks.size()); }
    int GetNumSamples() const { return m_NumSamples; }   // -1 for caller's blocks
    cBlock GetBlock(int i) const { return {m_Blocks[std::size_t(i)].start, m_Blocks[std::size_t(i)].length}; }
    int GetBlockStart(int i) const { return m_Blocks[std::size_t(i)].start; }
    int GetBlockLength(int i) const { return m_Blocks[std::size_t(i)].length; }
    std::pair<int, int> GetBlockRange(int i) const { return {GetBlockStart(i), GetBlockStart(i) + GetBlockLength(i)}; }
    double GetBlockStartTime(int i) const;   // ms
    double GetBlockDuration(int i) const;    // ms
    int GetNumEvs1() const { return m_NumEvs1; }
    int GetNumEvs2() const { return m_NumEvs2; }
    int GetNumEvents1() const { return m_NumEvs1 < 0 ? 0 : m_NumEvs1; }
    int GetNumEvsInBlock1(int i) const { return m_Blocks[std::size_t(i)].count1; }
    int GetNumEvsInBlock2(int i) const { return m_Blocks[std::size_t(i)].count2; }
    int GetFirstEvInBlock1(int i) const { return m_Blocks[std::size_t(i)].first1; }
    int GetLastEvInBlock1(int i) const { return m_Blocks[std::size_t(i)].first1 + m_Blocks[std::size_t(i)].count1 - 1; }
    int GetEvIdxInBlock1(int i, int j) const { return m_Blocks[std::size_t(i)].first1 + j; }
    int GetEvIdxInBlock2(int i, int j) const { return m_Blocks[std::size_t(i)].first2 + j; }
    int GetEvStart1(int i, int j) const { return Start1(m_Blocks[std::size_t(i)], j); }
    int GetEvEnd1(int i, int j) const { return End1(m_Blocks[std::size_t(i)], j); }
    int GetEvStart2(int i, int j) const { return Start2(m_Blocks[std::size_t(i)], j); }
    int GetEvEnd2(int i, int j) const { return End2(m_Blocks[std::size_t(i)], j); }
    // Channel index of the n-th channel-1 event of the whole region; -1 when n is not below the total.
    int GetEvIdx1(int n) const;
    // The channel index of every channel-1 event of every block, block by block.
    std::vector<int> GetEvList1() const;
    // Position in block i of the channel-2 event nearest channel-1 event j, scanning forward from
    // position k (ties move to the later event); -1 when the block holds no channel-2 event.
    int FindNearestEv2(int i, int j, int k) const;
    // Position in block i of the last channel-2 event starting at or before sample t, scanning from
    // position k (k - 1 when event k already lies after t).
    int FindLastEv2Before(int i, int t, int k) const;
    std::string GetChan1Name() const;
    std::string GetChan2Name() const;

    // Start or end sample of event i of a block.
    int Start1(const cEventBlockEntry& b, int i) const;
    int End1(const cEventBlockEntry& b, int i) const;
    int Start2(const cEventBlockEntry& b, int i) const;
    int End2(const cEventBlockEntry& b, int i) const;

private:
    void Begin(CDataDoc& doc, int chan1, int chan2, int trace);
    void FillEvs();

    std::vector<cBlock> m_Pending;
    int m_NumSamples = -1;
    int m_NumEvs1 = -1;
    int m_NumEvs2 = -1;
};
