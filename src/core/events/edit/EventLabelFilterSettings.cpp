/*
 * Copies the source events whose labels match a search text into a freshly emptied destination,
 * and holds the text matching and the start and finish steps that other label operations use too.
 * An operation first calls StartLabelOperation, which may refuse and otherwise clears the
 * destination, then adds its events, then calls FinishLabelOperation to notify the document and
 * write the history. The source events are only read; label changes are made on the copies.
 */
#include "events/edit/EventLabelFilterSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "view/AnalysisWindowHub.h"

namespace {
std::string LowerLabelText(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

bool LabelTextMatches(const std::string& label, const std::string& text, bool caseSensitive, bool exact)
{
    const std::string l = caseSensitive ? label : LowerLabelText(label);
    const std::string t = caseSensitive ? text : LowerLabelText(text);
    // An empty text is contained in every label but equals only an empty one; ValidateLabelChans
    // refuses an empty search text.
    return exact ? l == t : l.find(t) != std::string::npos;
}

std::string RemoveLabelText(std::string label, const std::string& text)
{
    // Without this test the loop would never end: an empty text is found at position 0 each time
    // and erasing it removes nothing.
    if (text.empty()) return label;
    // Each search begins again at the front, so text formed by joining the remains goes too:
    // removing "ab" from "aabb" leaves "ab", which is then removed as well.
    for (std::size_t at; (at = label.find(text)) != std::string::npos;) label.erase(at, text.size());
    return label;
}

bool StartLabelOperation(CDataDoc& doc, const CEventBaseSettings& s)
{
    if (s.IsDestChanLocked(doc)) return false;
    const int dest = s.GetDestChan();
    // The destination is emptied before the source is read: they cannot be one channel.
    if (s.m_HasSource && s.GetSourceChan() == dest && !s.m_AllowSameSourceDest) {
        AppendProcessError(doc, s.GetBatchName(), kSameSourceDestText);
        return false;
    }
    // The range test comes before GetEventChan, and Reset is the last step, so the refusals above
    // leave the destination's events in place. A failed reset also makes the operation stop.
    return dest >= 0 && dest < kMaxEventChans && doc.GetEventChan(dest)->Reset();
}

void FinishLabelOperation(CDataDoc& doc, const CEventBaseSettings& s)
{
    // Set before the notification, so that the cause is already in place for whatever reads it
    // during OnEventChansChanged.
    g_EventChangeKind = 2;
    doc.OnEventChansChanged();
    doc.AppendHistory(s.GetLogHeader());
}

CEventLabelFilterSettings::CEventLabelFilterSettings()
{
    m_BatchName = "Filter events by label";
    m_AllowSameSourceDest = false;
    m_NeedParentTrace = false;
    m_HasAppendParams = true;
}

void CEventLabelFilterSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The leading 2 is read back and dropped on loading; the fields after it have no tags, so
        // both branches must keep the same order.
        ar << std::int32_t(2) << std::int32_t(m_CaseSensitive) << std::int32_t(m_MatchMode);
        ar.WriteString(m_SearchText);
        ar << std::int32_t(m_SetAsLabel);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_CaseSensitive = ar.Get<std::int32_t>();
    m_MatchMode = ar.Get<std::int32_t>();
    m_SearchText = ar.ReadString();
    m_SetAsLabel = ar.Get<std::int32_t>();
}

std::string CEventLabelFilterSettings::GetLogHeader() const
{
    std::string s = CBatchBaseSettings::GetLogHeader() + "Destination event channel: " + EventChanName(m_DestChan) +
                    "\r\n" + "Search string:\t" + m_SearchText + "\r\n" +
                    (m_MatchMode == 1 ? "Label must match search string " : "Label must contain search string ") +
                    (m_CaseSensitive ? "(case sensitive)\r\n" : "(case insensitive)\r\n");
    if (m_SetAsLabel) s += "Set start search text as destination event channel label and exclude from event labels";
    return s + "\r\n";
}

bool CEventLabelFilterSettings::ValidateLabelChans() const
{
    if (m_SearchText.empty()) {
        Host().MessageBox("You need text to search for in the source event labels. CANCEL to abandon",
                          MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return ValidateChans();
}

bool FilterEventsByLabel(CDataDoc& doc, const CEventLabelFilterSettings& s)
{
    if (!StartLabelOperation(doc, s)) return false;
    CEventChan& dest = *doc.GetEventChan(s.GetDestChan());
    // The name can only be set after StartLabelOperation, whose reset clears the channel's texts
    // along with its events.
    if (s.m_SetAsLabel) dest.SetName(s.m_SearchText);
    const CEventChan& source = *doc.GetEventChan(s.GetSourceChan());
    std::vector<std::unique_ptr<CEventSK>> kept;
    for (int i = 0; i < source.GetNumEvents(); ++i) {
        const CEventSK& e = *source.GetEvent(i);
        if (!s.LabelMatches(e.Label())) continue;
        auto copy = std::make_unique<CEventSK>(e);
        // Only spellings with the same case are cut out, so a label matched without regard to case
        // may keep its text.
        if (s.m_SetAsLabel) copy->SetLabel(RemoveLabelText(copy->GetLabel(), s.m_SearchText));
        kept.push_back(std::move(copy));
    }
    dest.AddEvents(std::move(kept));
    FinishLabelOperation(doc, s);
    return true;
}
