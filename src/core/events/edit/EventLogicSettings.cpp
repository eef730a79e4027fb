#include "events/edit/EventLogicSettings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kSourcesMustDifferText = "The source channels must be different.";
const char* const kScratchChannelInUseText =
    "This process uses event channel 999 for temporary storage. Move contents to another channel and try again.";

namespace {

constexpr int kScratchChan = 998;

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
        if (!out.empty() && e->GetStart() <= out.back().e) out.back().e = std::max(out.back().e, e->GetEnd());
        else out.push_back({e->GetStart(), e->GetEnd(), e});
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
        if (open) out.push_back(PlainEvent(openStart, first.Time(), 0));
        else openStart = first.Time();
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

// The empty result of an AND (or AND NOT) with an empty operand: the destination is emptied.
void WriteEmptyLogicResult(CDataDoc& doc, const CEventLogicSettings& s)
{
    auto empty = NewResultChan(doc, nullptr);
    WriteResultToDest(doc, s, *empty);
}

bool ChanHasEvents(const CDataDoc& doc, int chan) { return chan >= 0 && chan < kMaxEventChans && doc.GetNumEvents(chan) > 0; }

// The steps of AND NOT through channel 999, each a logic operation of its own that leaves its report
// in the history; false, nothing changed, when channel 999 cannot be used.
bool AndNotSteps(CDataDoc& doc, const CEventLogicSettings& s, const std::vector<int>& list, int source)
{
    struct cChanNumberScope {
        int saved = EventChannelNumber;
        cChanNumberScope() { EventChannelNumber = 999; }
        ~cChanNumberScope() { EventChannelNumber = saved; }
    } scope;
    CEventChan& scratch = *doc.GetEventChan(kScratchChan);
    if (scratch.GetNumEvents() > 0 || s.GetDestChan() == kScratchChan) {
        Host().MessageBox(kScratchChannelInUseText, MB_OK | MB_ICONERROR);
        return false;
    }
    if (scratch.IsLocked()) return false;

    CEventLogicSettings inner(CEventLogicSettings::kOr);
    inner.m_DestChan = kScratchChan;
    if (list.size() > 2) {
        inner.m_SourceList.assign(list.begin() + 1, list.end());
        inner.m_SourceChan = list[1];
        inner.m_SecondChan = list[2];
        EventLogicOr(doc, inner);
        inner.m_SourceChan = kScratchChan;
    } else {
        inner.m_SourceChan = list.size() == 2 ? list[1] : kScratchChan;   // no NOT channel: exclude nothing
    }
    inner.SetMode(CEventLogicSettings::kNot);
    EventLogicNot(doc, inner);

    inner.SetMode(CEventLogicSettings::kAnd);
    inner.m_SourceChan = source;
    inner.m_SecondChan = kScratchChan;
    inner.m_SourceList = {source, kScratchChan};
    inner.m_DestChan = s.GetDestChan();
    inner.m_Label = s.GetDestLabel();
    inner.m_Description = s.GetDestDescription();
    EventLogicAnd(doc, inner);
    scratch.Reset();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Settings

CEventLogicSettings::CEventLogicSettings(int mode)
{
    m_HasSecondSource = true;
    m_HasSourceList = true;
    m_NeedParentTrace = false;
    SetMode(mode);
}

std::string CEventLogicSettings::BatchNameOf(int mode)
{
    static const char* const names[] = {"Event Logical AND", "Event Logical OR", "Event Logical XOR",
                                        "Event Logical NOT", "Event Logical EQUALS", "Event Logical AND NOT"};
    return mode >= 0 && mode <= kAndNot ? names[mode] : std::string();
}

void CEventLogicSettings::SetMode(int mode)
{
    m_Mode = mode;
    m_BatchName = BatchNameOf(mode);
}

void CEventLogicSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_Mode);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    SetMode(ar.Get<std::int32_t>());
}

std::string CEventLogicSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() +
           (m_Mode == kAndNot ? "Source followed by NOT channel(s): " : "Source channel(s): ") +
           ChanListToText(m_SourceList) + "\r\nDestination event channel: " + EventChanName(m_DestChan) + "\r\n\r\n";
}

bool CEventLogicSettings::ValidateSources() const
{
    if (IsMultiSource() && m_SourceChan == m_SecondChan) {
        Host().MessageBox(kSourcesMustDifferText, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Pair operations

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

// ---------------------------------------------------------------------------------------------------
// The six operations

void EventLogicAnd(CDataDoc& doc, const CEventLogicSettings& s)
{
    const std::vector<int>& list = s.GetSourceChanList();
    if (list.empty() || !std::all_of(list.begin(), list.end(), [&](int c) { return ChanHasEvents(doc, c); })) {
        WriteEmptyLogicResult(doc, s);
        return;
    }
    const CEventChan& first = *doc.GetEventChan(list[0]);
    auto result = NewResultChan(doc, &first);
    TakeDestTexts(*result, s);
    if (list.size() == 1) {
        result->CopyEventsFrom(first);
        result->MergeOverlapping(1, 1, INT_MAX);
    } else {
        CIntervals acc = MergeIntervals(GetIntervals(first));
        for (std::size_t k = 1; k < list.size(); ++k)
            acc = IntersectIntervals(acc, MergeIntervals(GetIntervals(*doc.GetEventChan(list[k]))));
        AddPlainEvents(*result, acc);
    }
    WriteResultToDest(doc, s, *result);
}

void EventLogicOr(CDataDoc& doc, const CEventLogicSettings& s)
{
    auto result = NewResultChan(doc, nullptr);
    UnionEventChans(doc, *result, s.GetSourceChanList());
    TakeDestTexts(*result, s);
    WriteResultToDest(doc, s, *result);
}

void EventLogicXor(CDataDoc& doc, const CEventLogicSettings& s)
{
    const std::vector<int>& list = s.GetSourceChanList();
    if (list.empty()) return;
    const CEventChan& first = *doc.GetEventChan(list[0]);
    auto result = NewResultChan(doc, &first);
    TakeDestTexts(*result, s);
    std::vector<std::unique_ptr<CEventSK>> acc;
    for (const cLogicRec& r : MergedRecs(first)) acc.push_back(CopyOfRec(r));
    for (std::size_t k = 1; k < list.size(); ++k) {
        const CEventChan& ch = *doc.GetEventChan(list[k]);
        if (ch.GetNumEvents() == 0) continue;
        acc = XorWalk(RecsOf(acc), MergedRecs(ch));
    }
    result->AddEvents(std::move(acc));
    WriteResultToDest(doc, s, *result);
}

void EventLogicNot(CDataDoc& doc, const CEventLogicSettings& s)
{
    const CEventChan& source = *doc.GetEventChan(s.GetSourceChan());
    auto result = NewResultChan(doc, &source);
    TakeDestTexts(*result, s);
    const int n = doc.GetNumSamples(0);
    CIntervals events = MergeIntervals(GetIntervals(source));
    ClipEventChanToRange(events, 0, n);
    CIntervals gaps;
    if (events.empty()) {
        gaps.emplace_back(0, n);
    } else {
        bool open = true;
        int gapStart = 0;
        std::size_t k = 0;
        if (events[0].first == 0) {
            open = events[0].second < n;
            gapStart = events[0].second;
            k = 1;
        }
        for (; k < events.size(); ++k) {
            if (open) gaps.emplace_back(gapStart, events[k].first);
            open = events[k].second < n;
            gapStart = events[k].second;
        }
        if (open) gaps.emplace_back(gapStart, n);
    }
    AddPlainEvents(*result, gaps);
    WriteResultToDest(doc, s, *result);
}

void EventLogicEquals(CDataDoc& doc, const CEventLogicSettings& s)
{
    auto result = NewResultChan(doc, nullptr);
    result->Copy(*doc.GetEventChan(s.GetSourceChan()));
    TakeDestTexts(*result, s);
    WriteResultToDest(doc, s, *result);
}

void EventLogicAndNot(CDataDoc& doc, const CEventLogicSettings& s)
{
    const std::vector<int>& list = s.GetSourceChanList();
    const int source = list.empty() ? s.GetSourceChan() : list[0];
    if (!ChanHasEvents(doc, source)) {
        WriteEmptyLogicResult(doc, s);
        return;
    }
    // Channel 999 holds the excluded union for the duration; the channel lists must accept it.
    if (!AndNotSteps(doc, s, list, source)) return;
    // The report names the channels as the user sees them (the option is back to its own value).
    doc.AppendHistory(s.GetLogHeader());
    doc.OnEventChansChanged();
}

bool RunEventLogic(CDataDoc& doc, CEventLogicSettings& s)
{
    if (s.IsDestChanLocked(doc)) return false;
    switch (s.m_Mode) {
    case CEventLogicSettings::kAnd: EventLogicAnd(doc, s); break;
    case CEventLogicSettings::kOr: EventLogicOr(doc, s); break;
    case CEventLogicSettings::kXor: EventLogicXor(doc, s); break;
    case CEventLogicSettings::kNot: EventLogicNot(doc, s); break;
    case CEventLogicSettings::kEquals: EventLogicEquals(doc, s); break;
    case CEventLogicSettings::kAndNot: EventLogicAndNot(doc, s); break;
    default: break;
    }
    return true;
}
