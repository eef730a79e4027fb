#include "doc/EventIntervals.h"

#include <algorithm>
#include <memory>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"

namespace {

// ---- Operands of the combining walks ----

// One merged event of an operand: its times and the record it came from (for colours and copies).
struct cLogicRec {
    int s;
    int e;
    const CEventSK* rec;
};
using CLogicRecs = std::vector<cLogicRec>;

// The channel's events merged (overlapping and touching joined, the first record keeping the larger
// end), as CEventChan::MergeOverlapping(1, 1, INT_MAX) merges them.
CLogicRecs MergedRecs(const CEventChan& chan)
{
    CLogicRecs out;
    out.reserve(std::size_t(chan.GetNumEvents()));
    for (int i = 0; i < chan.GetNumEvents(); ++i) {
        const CEventSK* e = chan.GetEvent(i);
        if (!out.empty() && e->GetStart() <= out.back().e)
            out.back().e = std::max(out.back().e, e->GetEnd());
        else
            out.push_back({e->GetStart(), e->GetEnd(), e});
    }
    return out;
}

CLogicRecs RecsOf(const std::vector<std::unique_ptr<CEventSK>>& events)
{
    CLogicRecs out;
    out.reserve(events.size());
    for (const auto& e : events) out.push_back({e->GetStart(), e->GetEnd(), e.get()});
    return out;
}

std::unique_ptr<CEventSK> CopyOfRec(const cLogicRec& r)
{
    auto e = std::make_unique<CEventSK>(*r.rec);
    e->SetStart(r.s);
    e->SetEnd(r.e);
    return e;
}

std::unique_ptr<CEventSK> PlainEvent(int s, int e, COLORREF colour)
{
    return std::make_unique<CEventSK>(s, e, 0.0f, 0, colour);
}

// Walks one operand's edges in time order: each event's start, then its end.
struct cEdgeWalker {
    const CLogicRecs& v;
    std::size_t k = 0;
    bool in = false;   // the start of event k has been passed

    bool Done() const { return k >= v.size(); }
    int Time() const { return in ? v[k].e : v[k].s; }
    bool IsStart() const { return !in; }
    const cLogicRec& Current() const { return v[k]; }
    void Advance()
    {
        if (in) {
            in = false;
            ++k;
        } else {
            in = true;
        }
    }
    // Copies of the records not yet reached.
    void CopyRest(std::vector<std::unique_ptr<CEventSK>>& out) const
    {
        for (std::size_t i = k; i < v.size(); ++i) out.push_back(CopyOfRec(v[i]));
    }
};

// One step of the union: a and b merged, ordered.
std::vector<std::unique_ptr<CEventSK>> UnionWalk(const CLogicRecs& a, const CLogicRecs& b)
{
    std::vector<std::unique_ptr<CEventSK>> out;
    cEdgeWalker wa{a}, wb{b};
    bool open = false;
    int openStart = 0;
    COLORREF openColour = 0;
    auto close = [&](int t) {
        out.push_back(PlainEvent(openStart, t, openColour));
        open = false;
    };
    for (;;) {
        if (wa.Done() && wb.Done()) break;
        if (wa.Done() || wb.Done()) {
            cEdgeWalker& live = wa.Done() ? wb : wa;
            if (open) {
                close(live.Time());
                if (live.in) live.Advance();
            }
            live.CopyRest(out);
            break;
        }
        const int ta = wa.Time(), tb = wb.Time();
        if (ta == tb) {
            if (wa.IsStart() && wb.IsStart()) {
                open = true;
                openStart = ta;
                openColour = 0;
            } else if (!wa.IsStart() && !wb.IsStart()) {
                openColour = 0;
                close(ta);
            } else {
                openColour = 0;
            }
            wa.Advance();
            wb.Advance();
            continue;
        }
        cEdgeWalker& first = ta < tb ? wa : wb;
        cEdgeWalker& other = ta < tb ? wb : wa;
        if (first.IsStart() && other.IsStart()) {
            open = true;
            openStart = first.Time();
            openColour = first.Current().rec->GetColour();
        } else if (!first.IsStart() && other.IsStart()) {
            close(first.Time());
        } else {
            openColour = 0;
        }
        first.Advance();
    }
    return out;
}

// One step of the exclusive or: a and b merged, ordered.
std::vector<std::unique_ptr<CEventSK>> XorWalk(const CLogicRecs& a, const CLogicRecs& b)
{
    std::vector<std::unique_ptr<CEventSK>> out;
    cEdgeWalker wa{a}, wb{b};
    bool open = false;
    int openStart = 0;
    for (;;) {
        if (wa.Done() && wb.Done()) break;
        if (wa.Done() || wb.Done()) {
            cEdgeWalker& live = wa.Done() ? wb : wa;
            if (open && live.in) {
                out.push_back(PlainEvent(openStart, live.Current().e, 0));
                live.Advance();
            }
            live.CopyRest(out);
            break;
        }
        const int ta = wa.Time(), tb = wb.Time();
        if (ta == tb) {
            wa.Advance();
            wb.Advance();
            continue;
        }
        cEdgeWalker& first = ta < tb ? wa : wb;
        if (open)
            out.push_back(PlainEvent(openStart, first.Time(), 0));
        else
            openStart = first.Time();
        open = !open;
        first.Advance();
    }
    // Each result event takes the colour of the operand event holding its start: a's first, then b's.
    auto holder = [](const CLogicRecs& v, int pos) -> const cLogicRec* {
        auto it = std::upper_bound(v.begin(), v.end(), pos, [](int p, const cLogicRec& r) { return p < r.s; });
        if (it == v.begin()) return nullptr;
        --it;
        return pos < it->e ? &*it : nullptr;
    };
    for (auto& e : out) {
        const cLogicRec* r = holder(a, e->GetStart());
        if (!r) r = holder(b, e->GetStart());
        if (r) e->SetColour(r->rec->GetColour());
    }
    return out;
}

}   // namespace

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
        if (!out.empty() && e.first <= out.back().second)
            out.back().second = std::max(out.back().second, e.second);
        else
            out.push_back(e);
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

CIntervals IntersectIntervals(const CIntervals& a, const CIntervals& b)
{
    CIntervals out;
    if (a.empty() || b.empty()) return out;
    std::size_t i = 0, j = 0;
    for (;;) {
        const auto [sA, eA] = a[i];
        const auto [sB, eB] = b[j];
        if (sA >= eB) {
            if (++j == b.size()) break;
        } else if (sB >= eA) {
            if (++i == a.size()) break;
        } else {
            out.emplace_back(std::max(sA, sB), std::min(eA, eB));
            if (eB > eA) {
                if (++i == a.size()) break;
            } else if (++j == b.size()) {
                break;
            }
        }
    }
    return out;
}

void IntersectEventChans(const CEventChan& a, const CEventChan& b, CEventChan& out)
{
    AddPlainEvents(out, IntersectIntervals(GetIntervals(a), GetIntervals(b)));
}

void UnionEventChans(CDataDoc& doc, CEventChan& out, const std::vector<int>& chans)
{
    if (chans.empty()) return;
    std::vector<std::unique_ptr<CEventSK>> acc;
    for (const cLogicRec& r : MergedRecs(*doc.GetEventChan(chans[0]))) acc.push_back(CopyOfRec(r));
    for (std::size_t k = 1; k < chans.size(); ++k) {
        const CEventChan& ch = *doc.GetEventChan(chans[k]);
        if (ch.GetNumEvents() == 0) continue;
        acc = UnionWalk(RecsOf(acc), MergedRecs(ch));
    }
    out.AddEvents(std::move(acc));
}

void ClipEventChanToRange(CIntervals& events, int start, int end)
{
    while (!events.empty() && events.back().first > end) events.pop_back();
    if (!events.empty() && events.back().second > end) events.back().second = end;
    std::size_t drop = 0;
    while (drop < events.size() && events[drop].second <= start) ++drop;
    events.erase(events.begin(), events.begin() + std::ptrdiff_t(drop));
    if (!events.empty() && events.front().first < start) events.front().first = start;
}

void XorEventChans(CDataDoc& doc, CEventChan& out, const std::vector<int>& chans)
{
    if (chans.empty()) return;
    std::vector<std::unique_ptr<CEventSK>> acc;
    for (const cLogicRec& r : MergedRecs(*doc.GetEventChan(chans[0]))) acc.push_back(CopyOfRec(r));
    for (std::size_t k = 1; k < chans.size(); ++k) {
        const CEventChan& ch = *doc.GetEventChan(chans[k]);
        if (ch.GetNumEvents() == 0) continue;
        acc = XorWalk(RecsOf(acc), MergedRecs(ch));
    }
    out.AddEvents(std::move(acc));
}
