/*
 * Shifts or redraws copies of a source channel's events and writes them to the destination, with
 * the settings, their archive form and their log text. AdjustEventTimes makes its refusal checks
 * first, then collects the changed copies in a separate result channel and writes that out as its
 * last step. Because the source is only read until then, source and destination may be the same
 * channel.
 */
#include "events/edit/EventAdjustTimesSettings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/EventFunctions.h"
#include "events/edit/EventOpHelpers.h"
#include "numerics/Random.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kShortDurationText =
    "One or more events had zero or negative duration. Duration of these set to sample width.";
const char* const kNegativeStartText =
    "One or more events had negative start times. Start times of these set to zero.";

namespace {

// A sample position moved by a shift that may lie far beyond the int range: the result is held within
// it (the largest start leaves room for a one-sample event), so that a far move stays on its side.
int ShiftedPosition(int pos, std::int64_t shift, std::int64_t highest)
{
    // The sum is formed in 64 bits, so it cannot wrap before it is clamped: position 100 moved by
    // 5,000,000,000 gives highest, not a negative number.
    return int(std::clamp(std::int64_t(pos) + shift, std::int64_t(INT_MIN), highest));
}

}   // namespace

CEventAdjustTimesSettings::CEventAdjustTimesSettings()
{
    m_BatchName = "Adjust event start/end times";
    m_HasParentTrace = true;
    SetMode(kOffset);
}

void CEventAdjustTimesSettings::SetMode(int mode)
{
    // Keeps the parent-trace requirement in step with the mode; assigning m_Mode directly would
    // leave the old requirement standing.
    m_Mode = mode;
    m_NeedParentTrace = mode == kBracketPeak;
}

void CEventAdjustTimesSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The end parameter goes before the start parameter, and loading must follow the same
        // order.
        ar << std::int32_t(2) << m_EndParam << m_StartParam << std::int32_t(m_Mode) << m_SD;
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    m_EndParam = ar.Get<float>();
    m_StartParam = ar.Get<float>();
    // Goes through SetMode so that m_NeedParentTrace matches the loaded mode too.
    SetMode(ar.Get<std::int32_t>());
    // Version 1 data holds no S.D.; m_SD then keeps the value it had before loading.
    if (version >= 2) m_SD = ar.Get<float>();
}

std::string CEventAdjustTimesSettings::GetLogHeader() const
{
    std::string s = CBatchBaseSettings::GetLogHeader() + "Source event channel: " + EventChanName(m_SourceChan) +
                    "\r\nDestination event channel: " + EventChanName(m_DestChan) + "\r\n";
    switch (m_Mode) {
    case kOffset:
        s += StrFormat("Offset adjustment (+/- ms)\r\n\tTime = T + %f\tS.D. = %f\r\n\t", m_StartParam, m_SD);
        break;
    case kStartEnd:
        s += StrFormat("Adjust start and/or end (+/- ms)\r\n\tStart time = T + %f\r\n\tEnd time = T + %f\r\n\tS.D.  = "
                       "%f\r\n\t",
                       m_StartParam, m_EndParam, m_SD);
        break;
    case kRelative:
        s += StrFormat("Adjust relative to event duration (+/- fraction)\r\n\tStart time = T + %f\r\n\tEnd time = t + %f ",
                       m_StartParam, m_EndParam);
        break;
    default:
        s += StrFormat("Bracket peak\r\n\tParent trace = %d\r\n\tRising slope %% = %f\r\n\tFalling slope %% = %f",
                       m_ParentTrace, m_StartParam, m_EndParam);
        break;
    }
    return s + "\r\n";
}

bool AdjustEventTimes(CDataDoc& doc, const CEventAdjustTimesSettings& s)
{
    if (s.IsDestChanLocked(doc)) return false;
    const CEventChan& source = *doc.GetEventChan(s.GetSourceChan());
    const int n = source.GetNumEvents();
    // An empty source ends the operation before the destination is touched.
    if (n == 0) {
        s.ReportNoEvents(doc);
        return false;
    }
    if (s.m_Mode == CEventAdjustTimesSettings::kBracketPeak && s.GetParentTrace() < 0) {
        AppendProcessError(doc, s.GetBatchName(), "Source event needs a parent trace for Bracket Peak operation.");
        return false;
    }
    auto result = NewResultChan(doc, &source);
    TakeDestTexts(*result, s);
    const double dt = doc.GetSampleInterval();
    bool negativeStart = false, shortDuration = false;
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        auto e = std::make_unique<CEventSK>(*source.GetEvent(i));
        // The new edges come from the trace alone, so the shifts, the move to zero and the
        // one-sample minimum below are skipped for this mode.
        if (s.m_Mode == CEventAdjustTimesSettings::kBracketPeak) {
            AdjustEventToPeakLevels(*e, doc, s.GetParentTrace(), s.m_StartParam, s.m_EndParam);
            events.push_back(std::move(e));
            continue;
        }
        const int duration = e->GetDuration();
        if (s.m_Mode == CEventAdjustTimesSettings::kOffset) {
            float offset = s.m_StartParam;
            // The jitter is drawn anew for each event, so intervals between events change as well;
            // with an S.D. of 0 no random number is drawn.
            if (s.m_SD > 0.0f) offset += numerics::RandomNormalFloat() * s.m_SD;
            const int duration1 = std::max(duration, 1);
            // The highest start leaves room for the whole event: with a duration of 20 samples it
            // is INT_MAX - 20, so the end still fits an int. A duration below 1 counts as 1 here.
            e->MoveTo(ShiftedPosition(e->GetStart(), numerics::RoundToCount(offset / dt), INT_MAX - duration1));
            if (e->GetStart() < 0) {
                e->MoveTo(0);
                negativeStart = true;
            }
        } else {
            // Both shifts are worked out from the duration read before either edge moves. In
            // relative mode, an event from 100 to 150 with parameters -0.1 and 0.2 gets shifts of
            // -5 and 10 samples, and so runs from 95 to 160.
            const std::int64_t startShift = s.m_Mode == CEventAdjustTimesSettings::kStartEnd
                                                ? numerics::RoundToCount(s.m_StartParam / dt)
                                                : numerics::RoundToCount(float(duration) * s.m_StartParam);
            const std::int64_t endShift = s.m_Mode == CEventAdjustTimesSettings::kStartEnd
                                              ? numerics::RoundToCount(s.m_EndParam / dt)
                                              : numerics::RoundToCount(float(duration) * s.m_EndParam);
            e->SetStart(ShiftedPosition(e->GetStart(), startShift, INT_MAX - 1));
            if (e->GetStart() < 0) {
                e->SetStart(0);
                negativeStart = true;
            }
            e->SetEnd(ShiftedPosition(e->GetEnd(), endShift, INT_MAX));
        }
        // Tested after both edges are final, since the start may have passed the end or been
        // raised to 0: a start of 115 with an end of 110 becomes 115 to 116.
        if (e->GetEnd() <= e->GetStart()) {
            e->SetEnd(e->GetStart() + 1);
            shortDuration = true;
        }
        events.push_back(std::move(e));
    }
    result->AddEvents(std::move(events));
    if (!s.IsBatchMode()) {
        if (shortDuration) Host().MessageBox(kShortDurationText, MB_OK | MB_ICONEXCLAMATION);
        if (negativeStart) Host().MessageBox(kNegativeStartText, MB_OK | MB_ICONEXCLAMATION);
    }
    // Set on the result before it is written to the destination; bracket peak leaves the flag as
    // it is.
    if (s.m_Mode != CEventAdjustTimesSettings::kBracketPeak) result->SetEdited(1);
    return WriteResultToDest(doc, s, *result);
}
