/*
 * Finds which events of one or two channels start inside a sample window and keeps them as index
 * ranges rather than copies. AddWindow appends one such entry, and the static builders make a
 * block holding a single window. The accessors look the times up in the document again, so the
 * ranges hold only while the channels keep their events in place.
 */
#include "events/edit/EventBlock.h"

#include "doc/DataDoc.h"

namespace {

// (first, count) of chan's events starting in [start, end).
std::pair<int, int> EventBlockRange(const CDataDoc& doc, int chan, int start, int end)
{
    // Channel -1, meaning no second channel, ends here as an empty run.
    if (chan < 0 || chan >= kMaxEventChans) return {0, 0};
    const CEventChan& c = *doc.GetEventChan(chan);
    const int first = c.FindEventAtOrAfter(start, 0);
    if (first < 0) return {c.GetNumEvents(), 0};
    // Events starting at 10, 20 and 30 with the window [10, 30) give first 0 and count 2. An
    // event's end is not looked at and may lie beyond the window.
    int last = first;
    while (last < c.GetNumEvents() && c.GetEventStart(last) < end) ++last;
    return {first, last - first};
}

}  // namespace

CEventBlock CEventBlock::ForWindow(CDataDoc& doc, int chan1, int chan2, int trace, int start, int end)
{
    CEventBlock b;
    // AddWindow reads the document and both channels, so they are set before it is called.
    b.m_pDoc = &doc;
    b.m_Chan1 = chan1;
    b.m_Chan2 = chan2;
    b.m_Trace = trace;
    b.AddWindow(start, end);
    return b;
}

CEventBlock CEventBlock::WholeFile(CDataDoc& doc, int chan1, int chan2, int trace)
{
    return ForWindow(doc, chan1, chan2, trace, 0, doc.GetNumSamples(0));
}

void CEventBlock::AddWindow(int start, int end)
{
    cEventBlockEntry e;
    std::tie(e.first1, e.count1) = EventBlockRange(*m_pDoc, m_Chan1, start, end);
    std::tie(e.first2, e.count2) = EventBlockRange(*m_pDoc, m_Chan2, start, end);
    e.start = start;
    e.length = end - start;
    m_Blocks.push_back(e);
}

int CEventBlock::GetNumEvents1() const
{
    int n = 0;
    for (const cEventBlockEntry& b : m_Blocks) n += b.count1;
    return n;
}

// Here and below, i counts from the block's first event, not from the channel's.
int CEventBlock::Start1(const cEventBlockEntry& b, int i) const { return m_pDoc->GetEventStart(m_Chan1, b.first1 + i); }
int CEventBlock::End1(const cEventBlockEntry& b, int i) const { return m_pDoc->GetEventEnd(m_Chan1, b.first1 + i); }
int CEventBlock::Start2(const cEventBlockEntry& b, int i) const { return m_pDoc->GetEventStart(m_Chan2, b.first2 + i); }
int CEventBlock::End2(const cEventBlockEntry& b, int i) const { return m_pDoc->GetEventEnd(m_Chan2, b.first2 + i); }
