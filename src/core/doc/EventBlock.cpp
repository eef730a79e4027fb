#include "doc/EventBlock.h"

#include <cstdlib>

#include "doc/DataDoc.h"

namespace {

// (first, last) of chan's events whose start s satisfies start <= s <= end, scanning from index from;
// (-1, -1) when none.
std::pair<int, int> FindEventsInRange(const CDataDoc& doc, int chan, int start, int end, int from)
{
    if (chan < 0 || chan >= kMaxEventChans) return {-1, -1};
    const CEventChan& c = *doc.GetEventChan(chan);
    const int first = c.FindEventAtOrAfter(start, from);
    if (first < 0 || c.GetEventStart(first) > end) return {-1, -1};
    int last = first;
    while (last + 1 < c.GetNumEvents() && c.GetEventStart(last + 1) <= end) ++last;
    return {first, last};
}

}   // namespace

void CEventBlock::Begin(CDataDoc& doc, int chan1, int chan2, int trace)
{
    m_pDoc = &doc;
    m_Chan1 = chan1;
    m_Chan2 = chan2;
    m_Trace = trace;
    m_Pending.clear();
}

void CEventBlock::SetWholeFile(CDataDoc& doc, int chan1, int chan2, int trace)
{
    Begin(doc, chan1, chan2, trace);
    m_NumSamples = doc.GetNumSamples(0);
    m_Pending.emplace_back(0, m_NumSamples);
    FillEvs();
}

void CEventBlock::SetTimeRange(CDataDoc& doc, int chan1, int chan2, int trace, double start, double end)
{
    Begin(doc, chan1, chan2, trace);
    m_NumSamples = doc.TimeToSampleTrunc(end - start);
    m_Pending.emplace_back(doc.TimeToSample(start), m_NumSamples);
    FillEvs();
}

void CEventBlock::SetGateChan(CDataDoc& doc, int chan1, int chan2, int trace, int gate)
{
    Begin(doc, chan1, chan2, trace);
    m_NumSamples = 0;
    if (gate >= 0 && gate < kMaxEventChans) {
        const CEventChan& g = *doc.GetEventChan(gate);
        for (int i = 0; i < g.GetNumEvents(); ++i) {
            m_Pending.emplace_back(g.GetEventStart(i), g.GetEventDuration(i));
            m_NumSamples += g.GetEventDuration(i);
        }
    }
    FillEvs();
}

void CEventBlock::SetBlocks(CDataDoc& doc, int chan1, int chan2, int trace, std::vector<cBlock> blocks)
{
    Begin(doc, chan1, chan2, trace);
    m_NumSamples = -1;
    m_Pending = std::move(blocks);
    FillEvs();
}

CEventBlock CEventBlock::WholeFile(CDataDoc& doc, int chan1, int chan2, int trace)
{
    CEventBlock b;
    b.SetWholeFile(doc, chan1, chan2, trace);
    return b;
}

CEventBlock CEventBlock::ForWindow(CDataDoc& doc, int chan1, int chan2, int trace, int start, int end)
{
    CEventBlock b;
    b.SetBlocks(doc, chan1, chan2, trace, {{start, end - start}});
    return b;
}

// Each channel's search resumes at the last event already found, so an event on the boundary of two
// touching blocks is listed in both, and an event of an overlap that comes before the previous
// block's last event is not listed again.
void CEventBlock::FillEvs()
{
    m_Blocks.clear();
    m_Blocks.reserve(m_Pending.size());
    m_NumEvs1 = 0;
    m_NumEvs2 = 0;
    int from1 = 0, from2 = 0;
    for (const auto& [start, length] : m_Pending) {
        cEventBlockEntry e;
        e.start = start;
        e.length = length;
        const auto [f1, l1] = FindEventsInRange(*m_pDoc, m_Chan1, start, start + length, from1);
        if (f1 >= 0) {
            e.first1 = f1;
            e.count1 = l1 - f1 + 1;
            m_NumEvs1 += e.count1;
            from1 = l1;
        }
        e.cum1 = m_NumEvs1;
        const auto [f2, l2] = FindEventsInRange(*m_pDoc, m_Chan2, start, start + length, from2);
        if (f2 >= 0) {
            e.first2 = f2;
            e.count2 = l2 - f2 + 1;
            m_NumEvs2 += e.count2;
            from2 = l2;
        }
        e.cum2 = m_NumEvs2;
        m_Blocks.push_back(e);
    }
    m_Pending.clear();
    m_Pending.shrink_to_fit();
}

double CEventBlock::GetBlockStartTime(int i) const
{
    return GetBlockStart(i) * m_pDoc->GetSampleInterval();
}
double CEventBlock::GetBlockDuration(int i) const
{
    return GetBlockLength(i) * m_pDoc->GetSampleInterval();
}

int CEventBlock::GetEvIdx1(int n) const
{
    int before = 0;
    for (const cEventBlockEntry& b : m_Blocks) {
        if (b.cum1 > n) return b.first1 + n - before;
        before = b.cum1;
    }
    return -1;
}

std::vector<int> CEventBlock::GetEvList1() const
{
    std::vector<int> list;
    list.reserve(std::size_t(GetNumEvents1()));
    for (const cEventBlockEntry& b : m_Blocks)
        for (int j = 0; j < b.count1; ++j) list.push_back(b.first1 + j);
    return list;
}

int CEventBlock::FindNearestEv2(int i, int j, int k) const
{
    const cEventBlockEntry& b = m_Blocks[std::size_t(i)];
    if (b.count2 < 1) return -1;
    const long long t1 = Start1(b, j);
    long long d = std::llabs(t1 - Start2(b, k));
    int m = k + 1;
    for (; m < b.count2; ++m) {
        const long long dm = std::llabs(t1 - Start2(b, m));
        if (dm > d) break;
        d = dm;
    }
    return m - 1;
}

int CEventBlock::FindLastEv2Before(int i, int t, int k) const
{
    const cEventBlockEntry& b = m_Blocks[std::size_t(i)];
    for (int m = k; m < b.count2; ++m)
        if (Start2(b, m) > t) return m - 1;
    return b.count2 - 1;
}

std::string CEventBlock::GetChan1Name() const
{
    return EventChanName(m_Chan1);
}
std::string CEventBlock::GetChan2Name() const
{
    return EventChanName(m_Chan2);
}

int CEventBlock::Start1(const cEventBlockEntry& b, int i) const
{
    return m_pDoc->GetEventStart(m_Chan1, b.first1 + i);
}
int CEventBlock::End1(const cEventBlockEntry& b, int i) const
{
    return m_pDoc->GetEventEnd(m_Chan1, b.first1 + i);
}
int CEventBlock::Start2(const cEventBlockEntry& b, int i) const
{
    return m_pDoc->GetEventStart(m_Chan2, b.first2 + i);
}
int CEventBlock::End2(const cEventBlockEntry& b, int i) const
{
    return m_pDoc->GetEventEnd(m_Chan2, b.first2 + i);
}
