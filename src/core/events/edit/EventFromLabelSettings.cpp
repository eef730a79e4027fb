/*
 * Builds new events from the labels of a source channel, in one pass over its events. In point
 * mode a matching label gives an event at once; in pair mode one event is held open until a label
 * matches the end text. Start and finish are shared with the label filter: StartLabelOperation
 * must succeed first, since it empties the destination, and FinishLabelOperation comes after the
 * events have been added.
 */
#include "events/edit/EventFromLabelSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "events/edit/EventLabelFilterSettings.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CEventFromLabelSettings::CEventFromLabelSettings()
{
    m_BatchName = "Define events from label text";
    m_AllowSameSourceDest = false;
    m_NeedParentTrace = false;
    m_HasAppendParams = true;
}

void CEventFromLabelSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_PointProcess) << std::int32_t(m_CaseSensitive)
           << std::int32_t(m_MatchMode);
        ar.WriteString(m_StartText);
        ar.WriteString(m_EndText);
        ar << std::int32_t(m_SetAsLabel);
        return;
    }
    // After a mismatch in the base block nothing more is read, and the members keep the values
    // they had. Otherwise the reads below must follow the order of the writes above exactly.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_PointProcess = ar.Get<std::int32_t>();
    m_CaseSensitive = ar.Get<std::int32_t>();
    m_MatchMode = ar.Get<std::int32_t>();
    m_StartText = ar.ReadString();
    m_EndText = ar.ReadString();
    m_SetAsLabel = ar.Get<std::int32_t>();
}

std::string CEventFromLabelSettings::GetLogHeader() const
{
    std::string s = CBatchBaseSettings::GetLogHeader() + "Destination event channel: " + EventChanName(m_DestChan) +
                    "\r\n" + "Search string for start:\t" + m_StartText + "\r\n";
    if (!m_PointProcess) s += "Search string for end:\t" + m_EndText + "\r\n";
    s += m_MatchMode == 1 ? "Label must match search string " : "Label must contain search string ";
    s += m_CaseSensitive ? "(case sensitive)\r\n" : "(case insensitive)\r\n";
    if (m_SetAsLabel) s += "Set start search text as destination event channel label and exclude from event labels";
    return s + "\r\n";
}

bool CEventFromLabelSettings::ValidateLabelChans() const
{
    if (m_StartText.empty()) {
        Host().MessageBox("You need text to search for the event start in the source event labels. CANCEL to abandon",
                          MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The end text is required only for pairs, as point mode never looks at it.
    if (!m_PointProcess && m_EndText.empty()) {
        Host().MessageBox("You need text to search for the event end in the source event labels. CANCEL to abandon",
                          MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return ValidateChans();
}

bool CEventFromLabelSettings::LabelMatches(const std::string& label, bool endText) const
{
    return LabelTextMatches(label, endText ? m_EndText : m_StartText, m_CaseSensitive != 0, m_MatchMode == 1);
}

bool MakeEventsFromLabels(CDataDoc& doc, const CEventFromLabelSettings& s)
{
    if (!StartLabelOperation(doc, s)) return false;
    CEventChan& dest = *doc.GetEventChan(s.GetDestChan());
    if (s.m_SetAsLabel) dest.SetName(s.m_StartText);
    const CEventChan& source = *doc.GetEventChan(s.GetSourceChan());
    // Makes a one-sample event at the start of e, carrying its label. RemoveLabelText respects
    // case even when the match did not: start text "stim" matches "Stim 1" without regard to case,
    // yet the label stays "Stim 1".
    auto opening = [&](const CEventSK& e) {
        auto made = std::make_unique<CEventSK>(e.GetStart(), WrapAdd(e.GetStart(), 1), 0.0f, 0, 0);
        made->SetLabel(s.m_SetAsLabel ? RemoveLabelText(e.GetLabel(), s.m_StartText) : e.GetLabel());
        return made;
    };
    std::vector<std::unique_ptr<CEventSK>> made;
    std::unique_ptr<CEventSK> open;
    for (int i = 0; i < source.GetNumEvents(); ++i) {
        const CEventSK& e = *source.GetEvent(i);
        if (s.m_PointProcess) {
            if (s.LabelMatches(e.Label(), false)) made.push_back(opening(e));
        } else if (!open) {
            if (s.LabelMatches(e.Label(), false)) open = opening(e);
        } else if (s.LabelMatches(e.Label(), true)) {
            open->SetEnd(e.GetEnd());
            // The move leaves open null, so the next source event is again compared with the start
            // text. The closing event itself is not tried as a new start.
            made.push_back(std::move(open));
        }
    }
    dest.AddEvents(std::move(made));   // an event still open at the end is dropped
    FinishLabelOperation(doc, s);
    // True even when no label matched; the destination is then left without events.
    return true;
}
