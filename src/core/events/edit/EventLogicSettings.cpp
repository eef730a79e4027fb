/*
 * Combines event channels as on/off signals and writes the outcome to one destination channel.
 * RunEventLogic tests the destination's lock and hands the settings to the operation of their
 * mode; the operation reads its sources, works on a temporary channel and ends in
 * WriteResultToDest. Because the result is built aside, a source may also be the destination. AND
 * NOT is instead chained from OR, NOT and AND through one scratch channel, which must be empty
 * beforehand and is emptied afterwards.
 */
#include "events/edit/EventLogicSettings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/EventIntervals.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kSourcesMustDifferText = "The source channels must be different.";
const char* const kScratchChannelInUseText =
    "This process uses event channel 999 for temporary storage. Move contents to another channel and try again.";

namespace {

// Counted from zero: this is the channel the user sees as 999.
constexpr int kScratchChan = 998;

// The empty result of an AND (or AND NOT) with an empty operand: the destination is emptied.
void WriteEmptyLogicResult(CDataDoc& doc, const CEventLogicSettings& s)
{
    auto empty = NewResultChan(doc, nullptr);
    WriteResultToDest(doc, s, *empty);
}

// The range test comes first, so a number outside 0 to kMaxEventChans - 1 counts as empty and is
// never looked up.
bool ChanHasEvents(const CDataDoc& doc, int chan) { return chan >= 0 && chan < kMaxEventChans && doc.GetNumEvents(chan) > 0; }

// The steps of AND NOT through channel 999, each a logic operation of its own that leaves its report
// in the history; false, nothing changed, when channel 999 cannot be used.
bool AndNotSteps(CDataDoc& doc, const CEventLogicSettings& s, const std::vector<int>& list, int source)
{
    // Sets the global for this function alone; the destructor puts the old value back on every way
    // out, the refusals included.
    struct cChanNumberScope {
        int saved = EventChannelNumber;
        cChanNumberScope() { EventChannelNumber = 999; }
        ~cChanNumberScope() { EventChannelNumber = saved; }
    } scope;
    CEventChan& scratch = *doc.GetEventChan(kScratchChan);
    // Events already in the scratch channel are not overwritten but stop the operation. It cannot
    // be the destination either, since the reset at the end would wipe the result.
    if (scratch.GetNumEvents() > 0 || s.GetDestChan() == kScratchChan) {
        Host().MessageBox(kScratchChannelInUseText, MB_OK | MB_ICONERROR);
        return false;
    }
    if (scratch.IsLocked()) return false;

    CEventLogicSettings inner(CEventLogicSettings::kOr);
    inner.m_DestChan = kScratchChan;
    // With the list a, b, c the steps are: b OR c into the scratch channel, NOT of that back into
    // it, then a AND scratch into the destination. With a, b the OR is left out and the NOT reads
    // b directly.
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
    // EventLogicAnd works from the list, which may still hold the channels of the OR step, so it
    // is replaced here.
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

// Mode and batch name change together here; assigning m_Mode alone would leave the name of the
// previous mode.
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
    // After a mismatch in the base block the two integers are left unread and the mode stays as it
    // was. Otherwise the first is read and dropped, to reach the mode behind it.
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
// The six operations

void EventLogicAnd(CDataDoc& doc, const CEventLogicSettings& s)
{
    const std::vector<int>& list = s.GetSourceChanList();
    // An empty channel is never on, so one empty operand makes the whole AND empty.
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
        // Each channel narrows what the earlier ones left: 100-300 with 200-500 leaves 200-300,
        // and a third channel on at 250-400 leaves 250-300.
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
    XorEventChans(doc, *result, list);
    WriteResultToDest(doc, s, *result);
}

void EventLogicNot(CDataDoc& doc, const CEventLogicSettings& s)
{
    const CEventChan& source = *doc.GetEventChan(s.GetSourceChan());
    auto result = NewResultChan(doc, &source);
    TakeDestTexts(*result, s);
    const int n = doc.GetNumSamples(0);
    CIntervals events = MergeIntervals(GetIntervals(source));
    // The walk below relies on events that are in order, apart from each other and within the n
    // samples.
    ClipEventChanToRange(events, 0, n);
    CIntervals gaps;
    if (events.empty()) {
        gaps.emplace_back(0, n);
    } else {
        // gapStart is the end of the last event passed, and open tells whether any recording is
        // left after it. With n = 1000 and events 0-100 and 300-400, the first is skipped with
        // gapStart 100, the loop adds 100-300 and the tail adds 400-1000. Had the last event ended
        // at 1000, open would be false and no empty gap would follow.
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
    // The views were last told before the scratch channel was emptied, so they are told again.
    doc.OnEventChansChanged();
}

bool RunEventLogic(CDataDoc& doc, CEventLogicSettings& s)
{
    // The operations return nothing, so a locked destination has to be caught here.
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
