/*
 * Searches, combines, splits and lays out the event channels of one fixed array, which the
 * constructor allocates and gives display positions. Whether a channel is used is not stored: the
 * searches ask each channel for its event count, so their answers follow an edit at once. The
 * edits build new events aside, hand them to the destination and mark it edited; refusing when
 * locked is left to the channel. SetDocument has to come before work in real time units, because
 * until then the sample interval is taken as 1.0. GetEventChan does not check its index, so
 * callers must pass 0 to 998.
 */
#include "doc/EventChans.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "app/Globals.h"
#include "doc/SampleReader.h"
#include "platform/Archive.h"
#include "platform/Host.h"

// The order matters: PartitionEvents walks this table to hand out destinations, so moving an entry
// changes which channel a colour lands in. COLORREF keeps red in the low byte, so 0x0000FF is red
// and 0xFF0000 is blue.
const COLORREF StandardEventColours[20] = {
    0x0000FF, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x008000, 0x800080, 0x000080, 0x00FF00, 0x800000, 0x00FFFF,
    0x808000, 0x008080, 0x0080FF, 0x8000FF, 0x00FF80, 0x80FF00, 0xFF8000, 0xFF0080, 0x005CFF, 0xFF5C00};

CEventChanSet::CEventChanSet() : m_Chans(new CEventChan[kNumEventChans])
{
    LayoutEventChannels();
}

void CEventChanSet::SetDocument(ISampleReader* doc)
{
    // The set keeps the pointer for Interval and for the temporary channels of PartitionEvents,
    // and each channel is given it too, so a change of document has to come through here to reach
    // both.
    m_pDoc = doc;
    for (int c = 0; c < kNumEventChans; ++c)
        m_Chans[std::size_t(c)].SetDocument(doc);
}

double CEventChanSet::Interval() const
{
    // Without a document, times come out as plain sample numbers, and ParseEventTextRow still has
    // a non-zero divisor.
    return m_pDoc ? m_pDoc->GetSampleInterval() : 1.0;
}

bool CEventChanSet::ResetAllEventChans()
{
    bool all = true;
    // Reset stands to the left of && so that it runs for every channel; with the operands swapped,
    // the first refusal would leave the later channels untouched.
    for (int c = 0; c < kNumEventChans; ++c)
        all = GetEventChan(c).Reset() && all;
    return all;
}

// ---------------------------------------------------------------------------------------------------
// Used and free channels

int CEventChanSet::GetFirstUsedEventChan() const
{
    for (int c = 0; c < kNumEventChans; ++c)
        if (GetNumEvents(c) > 0)
            return c;
    return -1;
}

int CEventChanSet::GetFirstFreeEventChan() const
{
    // Takes the lowest empty channel, even in a gap: with channels 0 and 2 used it returns 1,
    // where GetNextFreeEventChan returns 3.
    for (int c = 0; c < kNumEventChans; ++c)
        if (GetNumEvents(c) == 0)
            return c;
    return -1;
}

int CEventChanSet::GetNextFreeEventChan() const
{
    // Scanning downwards ignores gaps, so everything from the result upwards is empty, which a run
    // of several destinations needs.
    for (int c = kNumEventChans - 1; c >= 0; --c)
        if (GetNumEvents(c) > 0)
            return c + 1 < kNumEventChans ? c + 1 : -1;
    return 0;
}

int CEventChanSet::GetNumUsedEventChans() const
{
    int n = 0;
    for (int c = 0; c < kNumEventChans; ++c)
        n += GetNumEvents(c) > 0;
    return n;
}

int CEventChanSet::FindEventChanWithParent(int trace) const
{
    // The event count is not looked at, so an empty channel with this parent trace is found as
    // well.
    for (int c = 0; c < kNumEventChans; ++c)
        if (GetEventChanParentTrace(c) == trace)
            return c;
    return -1;
}

int CEventChanSet::ScanLimit() const
{
    // The number is set outside this class; the clamp keeps the scans inside the array, so -5
    // gives no pass and 2000 gives 999.
    return std::clamp(EventChannelNumber, 0, kNumEventChans);
}

bool CEventChanSet::IsAnyEventChanHidden() const
{
    // A hidden channel counts even when it holds no events.
    for (int c = 0; c < ScanLimit(); ++c)
        if (!IsEventChanShown(c))
            return true;
    return false;
}

bool CEventChanSet::IsAnyEventTagged() const
{
    for (int c = 0; c < ScanLimit(); ++c)
        if (GetEventChan(c).HasEvents(1))
            return true;
    return false;
}

bool CEventChanSet::IsAnyEventLabelled() const
{
    for (int c = 0; c < ScanLimit(); ++c)
        if (GetEventChan(c).HasEvents(2))
            return true;
    return false;
}

void CEventChanSet::DeleteAllEventLabels()
{
    // Channels at or beyond ScanLimit keep their labels, just as IsAnyEventLabelled does not see
    // them.
    for (int c = 0; c < ScanLimit(); ++c)
        GetEventChan(c).ClearAllLabels();
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

int CEventChanSet::FindLastEventEndingBefore(int chan, int pos, int from) const
{
    // Positions are whole samples, so ending before 100 means ending by 99. INT_MIN is passed on
    // as it is because subtracting 1 would overflow.
    return FindLastEventEndingBy(chan, pos == INT_MIN ? pos : pos - 1, from);
}

int CEventChanSet::FindLastEventStartingBy(int chan, int pos) const
{
    const CEventChan& ch = GetEventChan(chan);
    // Walking from the end makes the first hit the highest index; an event that starts exactly at
    // pos counts.
    for (int i = ch.GetNumEvents() - 1; i >= 0; --i)
        if (ch.GetEventStart(i) <= pos)
            return i;
    return -1;
}

int CEventChanSet::FindNearest(int chan, int pos, int from, bool ends) const
{
    const CEventChan& ch = GetEventChan(chan);
    const int n = ch.GetNumEvents();
    // A negative from begins at the first event. A from past the last event, or an empty channel,
    // returns -1 before dist reads an event.
    from = std::max(from, 0);
    if (from >= n)
        return -1;
    auto dist = [&](int i) {
        // Widened to 64 bits before subtracting, since two positions far apart can differ by more
        // than an int holds.
        return std::llabs(std::int64_t(ends ? ch.GetEventEnd(i) : ch.GetEventStart(i)) - pos);
    };
    int best = from;
    long long d = dist(from);
    // Walk on while the distance does not grow; a later event at the same distance wins.
    for (int i = from + 1; i < n; ++i) {
        const long long di = dist(i);
        // Stopping here relies on positions rising with the index. Starts 10, 20, 30 and pos 15
        // give distances 5, 5, 15, so index 1 is returned.
        if (di > d)
            break;
        best = i;
        d = di;
    }
    return best;
}

int CEventChanSet::FindNearestEventStart(int chan, int pos) const { return FindNearest(chan, pos, 0, false); }
int CEventChanSet::FindNearestEventEnd(int chan, int pos) const { return FindNearest(chan, pos, 0, true); }
int CEventChanSet::FindNearestEventFrom(int chan, int pos, int from) const { return FindNearest(chan, pos, from, false); }

void CEventChanSet::FindEventsInRange(std::pair<int, int>& out, int chan, int start, int length, int from,
                                      int whole) const
{
    out = {-1, -1};
    const CEventChan& ch = GetEventChan(chan);
    // The sum is 64-bit because start + length may pass INT_MAX.
    const std::int64_t end = std::int64_t(start) + length;
    for (int i = std::max(from, 0); i < ch.GetNumEvents(); ++i) {
        const int s = ch.GetEventStart(i);
        // Relies on events being in order of start. A start equal to end is still within the
        // range.
        if (s > end)
            break;
        // With events 5-15, 20-30, 40-60, start 10 and length 40, the range ends at 50: whole 0
        // gives (1, 2), and whole 1 gives (1, 1) because the last event ends at 60.
        const bool inside = whole ? (s >= start && ch.GetEventEnd(i) <= end) : (s >= start);
        if (inside) {
            if (out.first < 0)
                out.first = i;
            out.second = i;
        }
    }
}

int CEventChanSet::GetEventTimePoint(int chan, int idx, int useStart) const
{
    const CEventSK* e = GetEvent(chan, idx);
    if (!e)
        return -1;
    // Integer division drops the half sample: start 10 and duration 5 give 12.
    return useStart ? e->GetStart() : WrapAdd(e->GetStart(), e->GetDuration() / 2);
}

// ---------------------------------------------------------------------------------------------------
// Channel edits

void CEventChanSet::SetEventChanParent(int chan, int trace)
{
    CEventChan& ch = GetEventChan(chan);
    ch.SetParentTrace(trace);
    ch.FreeExtraValues();
    ch.SetEdited(1);
}

bool CEventChanSet::MakeEventsFromPairs(int chan1, int chan2, int dest, int pairs)
{
    const CEventChan& c1 = GetEventChan(chan1);
    const CEventChan& c2 = GetEventChan(chan2);
    const int n1 = c1.GetNumEvents(), n2 = c2.GetNumEvents();
    // Built aside first: dest may be one of the two sources.
    std::vector<std::unique_ptr<CEventSK>> made;
    if (pairs) {
        int i = 0, j = 0;
        // n1 and n2 do not change, so this test just keeps empty channels out; the loop ends at
        // one of the two breaks.
        while (n1 > 0 && n2 > 0) {
            // Passes over ends at or before the open start, so an event made below has its end
            // after its start.
            while (j < n2 && c2.GetEventEnd(j) <= c1.GetEventStart(i))
                ++j;
            if (j >= n2)
                break;   // no channel-2 event closes this one: nothing past the end is read
            // Of several starts before the closing end the last one is used: starts 10, 20, 50 and
            // ends 30, 60 make 20-30 and 50-60.
            while (i + 1 < n1 && c1.GetEventStart(i + 1) < c2.GetEventEnd(j))
                ++i;
            made.push_back(std::make_unique<CEventSK>(c1.GetEventStart(i), c2.GetEventEnd(j), 0.0f, 0, 0));
            // j needs no step: the next start is not before this end, so the next pass skips that
            // channel-2 event by itself.
            if (++i >= n1)
                break;
        }
    } else {
        int i = 0, j = 0;
        while (i < n1 || j < n2) {
            // Once one channel has run out, the rest of the other is copied unchanged.
            if (j >= n2) {
                made.push_back(std::make_unique<CEventSK>(*c1.GetEvent(i++)));
            } else if (i >= n1) {
                made.push_back(std::make_unique<CEventSK>(*c2.GetEvent(j++)));
            } else {
                const CEventSK& a = *c1.GetEvent(i);
                const CEventSK& b = *c2.GetEvent(j);
                // The comparison is strict, so an event ending at 20 and one starting at 20 are
                // joined.
                if (a.GetEnd() < b.GetStart()) {
                    made.push_back(std::make_unique<CEventSK>(a));
                    ++i;
                } else if (b.GetEnd() < a.GetStart()) {
                    made.push_back(std::make_unique<CEventSK>(b));
                    ++j;
                } else {
                    // Uses up one event from each channel: 10-30 and 20-40 become 10-40. The
                    // result is built from its positions alone, so it is not a copy of either
                    // source.
                    made.push_back(std::make_unique<CEventSK>(std::min(a.GetStart(), b.GetStart()),
                                                              std::max(a.GetEnd(), b.GetEnd()), 0.0f, 0, 0));
                    ++i;
                    ++j;
                }
            }
        }
    }
    // d may be the same channel as c1 or c2, so neither may be read as a source after AddEvents.
    CEventChan& d = GetEventChan(dest);
    const bool added = d.AddEvents(std::move(made));
    d.SetEdited(1);
    return added;
}

std::string CEventChanSet::PartitionEvents(int chan, const std::function<bool(const cPartitionPlan&)>& confirm)
{
    const CEventChan& src = GetEventChan(chan);
    cPartitionPlan plan;
    plan.sourceChan = chan;
    plan.numChans = src.GetNumColours();
    plan.numEvents = src.GetNumEvents();
    // One past the highest channel holding events: past the last channel when that one holds events.
    plan.firstDest = GetNextFreeEventChan();
    if (plan.firstDest < 0) plan.firstDest = kNumEventChans;
    // With 990 as first destination, 9 colours fill 990 to 998 and 10 are refused. The first test
    // also refuses a full set when the source has no colours and the sum alone would pass.
    if (plan.firstDest >= kNumEventChans || plan.firstDest + plan.numChans > kNumEventChans) {
        Host().MessageBox(StrFormat("The first free run of event channels starts at %d of %d, but you have selected "
                                    "%d partition channels. You should free more channels or reduce the "
                                    "partition count.",
                                    plan.firstDest + 1, kNumEventChans, plan.numChans),
                          MB_OK | MB_ICONSTOP);
        return {};
    }
    // An empty function counts as a refusal. No channel has been changed up to this point.
    if (!confirm || !confirm(plan))
        return {};

    // One temporary channel per colour, in order of first occurrence.
    std::vector<COLORREF> order;
    std::map<COLORREF, std::unique_ptr<CEventChan>> temps;
    for (int i = 0; i < src.GetNumEvents(); ++i) {
        const CEventSK& e = *src.GetEvent(i);
        // A new colour gets a null entry here, so the null test marks its first occurrence. The
        // map sorts by colour value, which is why order is kept separately.
        auto& t = temps[e.GetColour()];
        if (!t) {
            t = std::make_unique<CEventChan>();
            t->SetDocument(m_pDoc);
            t->SetColour(0);   // a plain channel: its events keep their own colours
            order.push_back(e.GetColour());
        }
        t->AddEvent(std::make_unique<CEventSK>(e));
    }
    // Palette colours first, in table order, then the others in order of first occurrence.
    std::vector<COLORREF> destOrder;
    // With 0x123456, 0xFF0000 and 0x0000FF occurring in that order and first destination 5, red
    // goes to 5, blue to 6 and 0x123456 to 7.
    for (COLORREF c : StandardEventColours)
        if (temps.count(c))
            destOrder.push_back(c);
    for (COLORREF c : order)
        if (std::find(std::begin(StandardEventColours), std::end(StandardEventColours), c) ==
            std::end(StandardEventColours))
            destOrder.push_back(c);

    const int parent = src.GetParentTrace();
    int dest = plan.firstDest;
    for (COLORREF c : destOrder) {
        CEventChan& d = GetEventChan(dest++);
        d.Copy(*temps[c]);   // a locked destination refuses; the others go on
        // Set after Copy, because the temporary channel was not given the source's parent trace.
        d.SetParentTrace(parent);
        d.SetEdited(1);
    }
    return StrFormat("Partition events from channel %s into %d channels starting at %s, using colours\r\n",
                     EventChanName(chan).c_str(), int(destOrder.size()), EventChanName(plan.firstDest).c_str()) +
           "\r\n";
}

// ---------------------------------------------------------------------------------------------------
// Display positions

double CEventChanSet::DefaultEventChanPos(int chan)
{
    if (chan < 0 || chan >= 26)
        return 0.5;
    // The steps get narrower in three groups, so 26 channels fit below 1: channel 9 lies at about
    // 0.556, channel 17 at 0.822 and channel 25 at 0.982.
    double pos = 0.0;
    for (int j = 0; j <= chan; ++j)
        pos += j < 10 ? 1.0 / 18.0 : j < 18 ? 1.0 / 30.0 : 0.02;
    return pos;
}

void CEventChanSet::LayoutEventChannels()
{
    // Also replaces positions set through SetEventChanDisplayPos.
    for (int c = 0; c < kNumEventChans; ++c)
        SetDefaultEventChanPos(c);
}

// ---------------------------------------------------------------------------------------------------
// Archive section

void CEventChanSet::SerializeEventChannels(CArchive& ar)
{
    // Reading 999 records from an older file would run into the data behind its 26. Such a load
    // leaves channels 26 to 998 as they were. Saving writes 999 whatever the load version.
    const int n = ar.IsLoading() && ar.GetLoadVersion() < 28 ? 26 : kNumEventChans;
    for (int c = 0; c < n; ++c)
        GetEventChan(c).Serialize(ar);
}
