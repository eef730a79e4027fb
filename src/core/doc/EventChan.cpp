#include "doc/EventChan.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <numeric>
#include <set>

#include "numerics/Matrix.h"
#include "numerics/Random.h"
#include "platform/Host.h"

const char* const kLockedChannelText =
    "The target channel for writing events has been locked and cannot be edited.\n"
    "Is it the episode-marker channel?";

std::string EventChanName(int chan)
{
    if (chan >= 0 && chan < 26)
        return StrFormat("%c (%d)", 'a' + chan, chan + 1);
    return StrFormat("%d", chan + 1);
}

namespace {

bool StartLess(const std::unique_ptr<CEventSK>& a, const std::unique_ptr<CEventSK>& b)
{
    return a->GetStart() < b->GetStart();
}

int ClampToInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The lock

bool CEventChan::IsLocked() const
{
    if (m_Locked)
        Host().MessageBox(kLockedChannelText, MB_OK | MB_ICONEXCLAMATION);
    return m_Locked;
}

// ---------------------------------------------------------------------------------------------------
// Adding events

void CEventChan::InsertOrdered(std::unique_ptr<CEventSK> ev)
{
    const int start = ev->GetStart();
    if (start == -1 || m_Events.empty() || start >= m_Events.back()->GetStart()) {
        m_Events.push_back(std::move(ev));
        return;
    }
    // Before the first event (in list order) that starts strictly later: equal starts keep their
    // order of arrival.
    auto it = std::find_if(m_Events.begin(), m_Events.end(),
                           [start](const std::unique_ptr<CEventSK>& e) { return e->GetStart() > start; });
    m_Events.insert(it, std::move(ev));
}

bool CEventChan::AddEvent(std::unique_ptr<CEventSK> ev)
{
    if (!ev || IsLocked())
        return false;
    FreeExtraValues();
    InsertOrdered(std::move(ev));
    return true;
}

bool CEventChan::AddEvents(std::vector<std::unique_ptr<CEventSK>> events)
{
    events.erase(std::remove(events.begin(), events.end(), nullptr), events.end());
    if (events.empty())
        return true;
    if (m_Locked) {
        for (std::size_t i = 0; i < events.size(); ++i)
            IsLocked();   // one refusal per event, as adding them one at a time would show
        return false;
    }
    FreeExtraValues();
    // On a list in order of start, inserting one event after another before the first later start
    // gives the list stably sorted by start, the present events first among equal starts. An event
    // placed at -1 is appended instead, so such lists take the one-by-one path.
    const bool ordered = std::is_sorted(m_Events.begin(), m_Events.end(), StartLess);
    const bool anyUnplaced = std::any_of(events.begin(), events.end(),
                                         [](const std::unique_ptr<CEventSK>& e) { return e->GetStart() == -1; });
    if (!ordered || anyUnplaced) {
        for (auto& e : events)
            InsertOrdered(std::move(e));
        return true;
    }
    // Sort keys rather than the records: (start, arrival) pairs keep equal starts in arrival order
    // and spare the cache a walk through a million scattered records. Events that come in order (as
    // the event operations make them) need no sorting.
    if (!std::is_sorted(events.begin(), events.end(), StartLess)) {
        std::vector<std::pair<int, std::uint32_t>> keys(events.size());
        for (std::size_t i = 0; i < events.size(); ++i)
            keys[i] = {events[i]->GetStart(), std::uint32_t(i)};
        std::sort(keys.begin(), keys.end());
        std::vector<std::unique_ptr<CEventSK>> sorted(events.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            sorted[i] = std::move(events[keys[i].second]);
        events = std::move(sorted);
    }
    if (m_Events.empty() || events.front()->GetStart() >= m_Events.back()->GetStart()) {
        m_Events.insert(m_Events.end(), std::make_move_iterator(events.begin()),
                        std::make_move_iterator(events.end()));
        return true;
    }
    std::vector<std::unique_ptr<CEventSK>> merged;
    merged.reserve(m_Events.size() + events.size());
    std::merge(std::make_move_iterator(m_Events.begin()), std::make_move_iterator(m_Events.end()),
               std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()),
               std::back_inserter(merged), StartLess);
    m_Events = std::move(merged);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Deleting and replacing

void CEventChan::RemoveNulls()
{
    m_Events.erase(std::remove(m_Events.begin(), m_Events.end(), nullptr), m_Events.end());
}

template <typename Pred> bool CEventChan::DeleteWhere(Pred pred)
{
    if (IsLocked())
        return false;
    FreeExtraValues();
    for (auto& e : m_Events)
        if (pred(*e))
            e.reset();
    RemoveNulls();
    return true;
}

bool CEventChan::DeleteEventsWhere(const std::function<bool(int, const CEventSK&)>& pred)
{
    if (IsLocked())
        return false;
    FreeExtraValues();
    for (std::size_t i = 0; i < m_Events.size(); ++i)
        if (pred(int(i), *m_Events[i]))
            m_Events[i].reset();
    RemoveNulls();
    return true;
}

bool CEventChan::ShuffleIntervals(int recordingLength, bool replaceEnds)
{
    return ShuffleIntervals(recordingLength, replaceEnds, numerics::g_RandomEngine);
}

bool CEventChan::ResampleIntervals(int recordingLength)
{
    return ResampleIntervals(recordingLength, numerics::g_RandomEngine);
}

bool CEventChan::DeleteEvent(int index)
{
    if (IsLocked())
        return false;
    if (index < 0 || index >= GetNumEvents())
        return false;
    FreeExtraValues();
    m_Events.erase(m_Events.begin() + index);
    return true;
}

bool CEventChan::DeleteAllEvents()
{
    return DeleteWhere([](const CEventSK&) { return true; });
}

bool CEventChan::DeleteEventsInRange(int from, int to)
{
    return DeleteWhere([from, to](const CEventSK& e) {
        const int s = e.GetStart(), t = e.GetEnd();
        return (s >= from && s < to) || (t > from && t < to);
    });
}

bool CEventChan::DeleteTagged()
{
    return DeleteWhere([](const CEventSK& e) { return e.IsTagged(); });
}

bool CEventChan::DeleteUntagged()
{
    return DeleteWhere([](const CEventSK& e) { return !e.IsTagged(); });
}

bool CEventChan::ReplaceEvent(int index, std::unique_ptr<CEventSK>& ev)
{
    if (IsLocked())
        return false;
    if (index < 0 || index >= GetNumEvents() || !ev)
        return false;
    FreeExtraValues();
    std::swap(m_Events[std::size_t(index)], ev);
    return true;
}

bool CEventChan::SetEventEnd(int index, int end)
{
    if (IsLocked())
        return false;
    if (index < 0 || index >= GetNumEvents())
        return false;
    m_Events[std::size_t(index)]->SetEnd(end);
    return true;
}

bool CEventChan::SetEventStart(int index, int start)
{
    if (IsLocked()) return false;
    if (index < 0 || index >= GetNumEvents()) return false;
    m_Events[std::size_t(index)]->SetStart(start);
    return true;
}

bool CEventChan::SortEvents()
{
    if (IsLocked())
        return false;
    // The extra values belong to their events: they move with them.
    std::vector<std::size_t> order(m_Events.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_Events[a]->GetStart() < m_Events[b]->GetStart();
    });
    std::vector<std::unique_ptr<CEventSK>> sorted(m_Events.size());
    std::vector<ExtraRow> extra(m_HasExtra ? m_Extra.size() : 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = std::move(m_Events[order[i]]);
        if (m_HasExtra && order[i] < m_Extra.size() && i < extra.size())
            extra[i] = m_Extra[order[i]];
    }
    m_Events = std::move(sorted);
    if (m_HasExtra)
        m_Extra = std::move(extra);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Merging, shuffling, resampling

bool CEventChan::MergeOverlapping(int gap, int minDuration, int maxDuration)
{
    if (IsLocked())
        return false;
    if (m_Events.empty())
        return true;
    FreeExtraValues();
    const std::size_t n = m_Events.size();
    // Deleted events are left as null and the list is closed up at the end.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!m_Events[i])
            continue;
        CEventSK& cur = *m_Events[i];
        std::size_t j = 1;
        while (i + j < n && std::int64_t(m_Events[i + j]->GetStart()) < std::int64_t(cur.GetEnd()) + gap) {
            cur.SetEnd(std::max(cur.GetEnd(), m_Events[i + j]->GetEnd()));
            m_Events[i + j].reset();
            ++j;
        }
        if (i + j >= n)
            break;
    }
    if (minDuration > 1 || maxDuration < INT_MAX) {
        for (auto& e : m_Events) {
            if (!e)
                continue;
            const std::int64_t d = std::int64_t(e->GetEnd()) - e->GetStart();
            if (d < minDuration || d > maxDuration)
                e.reset();
        }
    }
    RemoveNulls();
    return true;
}

std::vector<int> CEventChan::GetStartIntervals() const
{
    std::vector<int> intervals;
    intervals.reserve(m_Events.empty() ? 0 : m_Events.size() - 1);
    for (std::size_t k = 0; k + 1 < m_Events.size(); ++k)
        intervals.push_back(WrapSub(m_Events[k + 1]->GetStart(), m_Events[k]->GetStart()));
    return intervals;
}

bool CEventChan::ShuffleIntervals(int recordingLength, bool replaceEnds, std::mt19937& engine)
{
    if (IsLocked())
        return false;
    const int n = GetNumEvents() - 1;
    if (n < 2)
        return true;
    std::vector<int> intervals = GetStartIntervals();
    std::shuffle(intervals.begin(), intervals.end(), engine);
    for (int k = 0; k < n; ++k)
        m_Events[std::size_t(k + 1)]->MoveTo(WrapAdd(GetEventStart(k), intervals[std::size_t(k)]));
    if (replaceEnds) {
        std::uniform_int_distribution<int> pick(0, n - 1);
        int r = pick(engine);
        m_Events.front()->MoveTo(ClampToInt(std::max<std::int64_t>(0, std::int64_t(GetEventStart(1)) - intervals[std::size_t(r)])));
        r = pick(engine);
        CEventSK& last = *m_Events.back();
        const std::int64_t after = std::int64_t(GetEventStart(n - 1)) + intervals[std::size_t(r)];
        const std::int64_t limit = std::int64_t(recordingLength) - last.GetDuration();
        last.MoveTo(ClampToInt(std::min(after, limit)));
    }
    return true;
}

bool CEventChan::ResampleIntervals(int recordingLength, std::mt19937& engine)
{
    if (IsLocked())
        return false;
    const int n = GetNumEvents() - 1;
    if (n < 2)
        return true;
    const std::vector<int> intervals = GetStartIntervals();
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::vector<std::int64_t> starts(std::size_t(n) + 1);
    starts[0] = GetEventStart(0);
    for (int k = 1; k <= n; ++k)
        starts[std::size_t(k)] = starts[std::size_t(k) - 1] + intervals[std::size_t(pick(engine))];
    // The drawn intervals may add up to more than the recording holds: from the last event back, no
    // event ends after the recording's end nor starts after the event that follows it.
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (int k = n; k >= 1; --k) {
        std::int64_t& s = starts[std::size_t(k)];
        s = std::min({s, std::int64_t(recordingLength) - GetEventDuration(k), next});
        next = s;
    }
    const int r = pick(engine);
    starts[0] = std::max<std::int64_t>(
        0, std::min(starts[1] - intervals[std::size_t(r)], std::int64_t(recordingLength) - GetEventDuration(0)));
    for (int k = 0; k <= n; ++k) m_Events[std::size_t(k)]->MoveTo(ClampToInt(starts[std::size_t(k)]));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Tags, labels, colours

void CEventChan::ClearAllTags()
{
    for (auto& e : m_Events)
        e->SetTag(0);
}

void CEventChan::ClearAllLabels()
{
    for (auto& e : m_Events)
        e->SetLabel({});
}

void CEventChan::SetEventLabelAndTag(int index, const std::string& label, int tag)
{
    if (index < 0 || index >= GetNumEvents())
        return;
    m_Events[std::size_t(index)]->SetLabel(label);
    m_Events[std::size_t(index)]->SetTag(tag);
}

void CEventChan::SetEventColours(const std::vector<COLORREF>& colours)
{
    const std::size_t n = std::min(m_Events.size(), colours.size());
    for (std::size_t i = 0; i < n; ++i)
        m_Events[i]->SetColour(colours[i]);
}

// ---------------------------------------------------------------------------------------------------
// Queries

CEventSK* CEventChan::GetEvent(int index) const
{
    if (index < 0 || index >= GetNumEvents())
        return nullptr;
    return m_Events[std::size_t(index)].get();
}

int CEventChan::CountEvents(int mode) const
{
    if (mode == 1)
        return int(std::count_if(m_Events.begin(), m_Events.end(), [](const auto& e) { return e->IsTagged(); }));
    if (mode == 2)
        return int(std::count_if(m_Events.begin(), m_Events.end(), [](const auto& e) { return e->HasLabel(); }));
    return GetNumEvents();
}

bool CEventChan::HasEvents(int mode) const
{
    return CountEvents(mode) > 0;
}

int CEventChan::FindEventAtOrAfter(int pos, int from) const
{
    for (int i = std::max(from, 0); i < GetNumEvents(); ++i)
        if (GetEventStart(i) >= pos)
            return i;
    return -1;
}

int CEventChan::FindLastEventEndingBy(int pos, int from) const
{
    int i = from;
    while (i >= 0 && i < GetNumEvents() && GetEventEnd(i) <= pos)
        ++i;
    return i - 1;
}

int CEventChan::FindEventContaining(int pos) const
{
    for (int i = 0; i < GetNumEvents(); ++i)
        if (GetEventStart(i) <= pos && pos < GetEventEnd(i))
            return i;
    return -1;
}

CEventChan::cBoundary CEventChan::FindNextBoundary(int pos) const
{
    for (int i = 0; i < GetNumEvents(); ++i) {
        if (GetEventStart(i) > pos)
            return {i, GetEventStart(i), 1};
        if (GetEventEnd(i) > pos)
            return {i, GetEventEnd(i), 0};
    }
    return {};
}

std::pair<int, int> CEventChan::GetGapRange() const
{
    if (m_Events.size() < 2)
        return {0, INT_MAX};
    int largest = INT_MIN, smallest = INT_MAX;
    for (std::size_t i = 1; i < m_Events.size(); ++i) {
        const int gap = WrapSub(m_Events[i]->GetStart(), m_Events[i - 1]->GetEnd());
        largest = std::max(largest, gap);
        smallest = std::min(smallest, gap);
    }
    return {largest, smallest};
}

std::pair<int, int> CEventChan::GetDurationRange() const
{
    if (m_Events.empty())
        return {0, INT_MAX};
    int largest = INT_MIN, smallest = INT_MAX;
    for (const auto& e : m_Events) {
        largest = std::max(largest, e->GetDuration());
        smallest = std::min(smallest, e->GetDuration());
    }
    return {largest, smallest};
}

std::vector<COLORREF> CEventChan::GetColours() const
{
    std::set<COLORREF> colours;
    for (const auto& e : m_Events)
        colours.insert(e->GetColour());
    return {colours.begin(), colours.end()};
}

std::vector<COLORREF> CEventChan::GetEventColours() const
{
    std::vector<COLORREF> colours;
    colours.reserve(m_Events.size());
    for (const auto& e : m_Events)
        colours.push_back(e->GetColour());
    return colours;
}

int CEventChan::CountEventsWithColour(COLORREF colour) const
{
    return int(std::count_if(m_Events.begin(), m_Events.end(),
                             [colour](const auto& e) { return e->GetColour() == colour; }));
}

std::string CEventChan::GetTypeName(int type)
{
    static const char* const names[20] = {
        "default/manual", "fixed template", "adaptive template", "scaled template", "threshold",
        "Poisson surprise", "Rank surprise", "Manual burst", "point process", "outlier",
        "hill-valley", "hill", "rhythm in events", "activity level", "rhythm in data",
        "carrier frequency", "multi-trace template", "multi-trace scaled template", "detect latency",
        "detect phase"};
    return type >= 0 && type < 20 ? names[type] : std::string();
}

std::string CEventChan::GetTypeName() const
{
    return GetTypeName(m_Type);
}

std::string CEventChan::GetValueName() const
{
    switch (m_Type) {
    case 1: case 2: case 3: return "Template error";
    case 5: case 6: return "Surprise";
    case 14: return "Rhythm period";
    case 15: return "Carrier freq";
    default: return "Variable";
    }
}

void CEventChan::SetDisplayPos(double pos)
{
    if (pos >= 1.0)
        pos = 0.95;
    else if (pos <= 0.0)
        pos = 0.05;
    m_DisplayPos = pos;
}

void CEventChan::SetTemplateParams(const std::vector<float>& templ, const cDetection& s)
{
    m_Template = templ;
    m_TemplateLength = int(templ.size());
    m_Detect.m_FreqMult = s.m_FreqMult;
    m_Detect.m_SpareBins = s.m_SpareBins;
    m_Detect.m_TemplateDefLength = s.m_TemplateDefLength;
    m_Detect.m_TemplateStartPos = s.m_TemplateStartPos;
    m_Detect.m_DetectionChan = s.m_DetectionChan;
    m_Detect.m_DefCursorA = s.m_DefCursorA;
    m_Detect.m_DefCursorB = s.m_DefCursorB;
    m_Detect.m_AnalysisRegion = s.m_AnalysisRegion;
    m_Detect.m_RegionEnd = s.m_RegionEnd;
    m_Detect.m_RegionStart = s.m_RegionStart;
    m_Detect.m_AllowedError = s.m_AllowedError;
    m_Detect.m_TemplateMode = s.m_TemplateMode;
    m_Detect.m_MinPeakToPeak = s.m_MinPeakToPeak;
}

// ---------------------------------------------------------------------------------------------------
// Whole channel

bool CEventChan::Reset()
{
    if (IsLocked())
        return false;
    m_Events.clear();
    FreeExtraValues();
    m_ParentTrace = -1;
    m_Name.clear();
    m_Description.clear();
    m_Type = 0;
    m_Edited = 0;
    m_Template.clear();
    m_TemplateLength = 0;
    m_NumericDisplay = 2;
    return true;
}

bool CEventChan::CopyParamsFrom(const CEventChan& src)
{
    if (IsLocked())
        return false;
    if (&src == this)
        return true;
    m_Type = src.m_Type;
    m_ParentTrace = src.m_ParentTrace;
    m_Name = src.m_Name;
    m_Description = src.m_Description;
    m_Colour = src.m_Colour;
    m_Colour2 = src.m_Colour2;
    m_Edited = src.m_Edited;
    m_NumericDisplay = src.m_NumericDisplay;
    m_pDoc = src.m_pDoc;
    m_TemplateLength = src.m_TemplateLength;
    m_Template = src.m_Template;
    // Every detection setting but the minimum peak-to-peak and threshold setting 7.
    const float minP2P = m_Detect.m_MinPeakToPeak;
    const int thresh7 = m_Detect.m_Thresh7;
    m_Detect = src.m_Detect;
    m_Detect.m_MinPeakToPeak = minP2P;
    m_Detect.m_Thresh7 = thresh7;
    return true;
}

bool CEventChan::CopyEventsFrom(const CEventChan& src)
{
    return src.CopyEventsTo(*this, 0);
}

bool CEventChan::CopyEventsTo(CEventChan& dest, int first) const
{
    std::vector<std::unique_ptr<CEventSK>> copies;
    for (int i = std::max(first, 0); i < GetNumEvents(); ++i)
        copies.push_back(std::make_unique<CEventSK>(*m_Events[std::size_t(i)]));
    return dest.AddEvents(std::move(copies));
}

bool CEventChan::Copy(const CEventChan& src)
{
    if (IsLocked())
        return false;
    if (&src == this)
        return true;
    const bool wasEmpty = m_Events.empty();
    CopyParamsFrom(src);
    CopyEventsFrom(src);
    // The source's rows describe its own events: they fit only when this channel held none before.
    if (src.m_HasExtra && wasEmpty && m_Events.size() == src.m_Extra.size()) {
        m_Extra = src.m_Extra;
        m_HasExtra = true;
    }
    return true;
}

bool CEventChan::MoveFrom(CEventChan& src)
{
    if (IsLocked())
        return false;
    if (&src == this)
        return true;
    CopyParamsFrom(src);
    m_Events = std::move(src.m_Events);
    src.m_Events.clear();
    m_Extra = std::move(src.m_Extra);
    m_HasExtra = src.m_HasExtra;
    src.FreeExtraValues();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Extra values

void CEventChan::FreeExtraValues()
{
    m_Extra.clear();
    m_Extra.shrink_to_fit();
    m_HasExtra = false;
}

void CEventChan::SetExtraValues(const double* const* rows)
{
    FreeExtraValues();
    if (!rows)
        return;
    m_Extra.resize(m_Events.size());
    for (std::size_t i = 0; i < m_Extra.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            m_Extra[i][k] = float(rows[i][k]);
    m_HasExtra = true;
}

void CEventChan::SetExtraValues(const std::vector<ExtraRow>& rows)
{
    FreeExtraValues();
    if (rows.size() < m_Events.size())
        return;   // not one row per event: none rather than rows of other events
    m_Extra.assign(rows.begin(), rows.begin() + std::ptrdiff_t(m_Events.size()));
    m_HasExtra = true;
}

void CEventChan::SetExtraValues(const CMatrix<float>& m)
{
    FreeExtraValues();
    if (m.GetNumRows() < GetNumEvents() || m.GetNumCols() < 3)
        return;   // not one row of three per event: none rather than rows of other events
    m_Extra.resize(m_Events.size());
    for (std::size_t i = 0; i < m_Extra.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            m_Extra[i][k] = m[int(i)][int(k)];
    m_HasExtra = true;
}
