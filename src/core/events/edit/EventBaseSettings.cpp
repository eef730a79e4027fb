/*
 * Holds the channel choice shared by the event operations: its starting values, its checks, its
 * storage and the texts given to the destination. The m_Has flags decide which checks apply, so an
 * operation is not refused over a choice it does not offer. ValidateChans reports through message
 * boxes, while ReportNoEvents adds to the process-error text. Storing and loading are split into
 * helpers so that a derived class can write the same channel fields under its own schema number.
 * Loaded values pass range checks before they replace the current ones.
 */
#include "events/edit/EventBaseSettings.h"

#include <algorithm>
#include <cstdint>

#include "app/FileUtils.h"
#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kSameSourceDestText = "You must set different source and destination event channels.";
const char* const kNeedParentTraceText = "The source event channel needs a parent trace for this operation.";
const char* const kChooseDestText = "Please choose a destination event channel.";

namespace {

// String 231, the refusal of a channel outside 0-998.
const char* const kChanRangeText =
    "Please enter a single-character event channel ID in range a - z, or a number in the range 1-999 "
    "(if numeric option selected)";

bool ValidChan(int chan) { return chan >= 0 && chan < kMaxEventChans; }

// A loaded channel goes through the channel edit's check: out of range it is refused, with string 231,
// and the old value stays.
void LoadChan(int value, int& chan, bool allowNone)
{
    // With allowNone, -1 is accepted as no channel; the first source is loaded without it and so
    // keeps its old value.
    if (ValidChan(value) || (allowNone && value == -1)) chan = value;
    else Host().MessageBox(kChanRangeText, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void AppendProcessError(const CDataDoc& doc, const std::string& batchName, const std::string& problem)
{
    // A document without a file name is listed under its title.
    std::string name = GetPathFileName(doc.GetPathName());
    if (name.empty()) name = doc.GetTitle();
    numerics::ProcessErrorText() += name + "\r\n\t" + batchName + ": " + problem + "\r\n";
}

CEventBaseSettings::CEventBaseSettings() = default;

void CEventBaseSettings::InitChannels(const CDataDoc* doc)
{
    if (!doc) return;
    // The lookup gives a negative index when no channel holds events; channel 0 then stands in, so
    // the lookups below have a valid source.
    m_SourceChan = std::max(0, doc->EventChans().GetFirstUsedEventChan());
    m_SecondChan = 1;
    m_SourceList = {m_SourceChan, m_SecondChan};
    m_DestChan = doc->EventChans().GetFirstFreeEventChan();
    m_ParentTrace = doc->GetEventChanParentTrace(m_SourceChan);
    // The label and description start from the destination if the operation has one, else from the
    // source. With neither, or with no free destination, they stay as they are.
    const int textChan = m_HasDest ? m_DestChan : (m_HasSource ? m_SourceChan : -1);
    if (ValidChan(textChan)) {
        m_Label = doc->GetEventChanName(textChan);
        m_Description = doc->GetEventChanDescription(textChan);
    }
}

// The tests run in order and stop at the first failure, so at most one message appears.
bool CEventBaseSettings::ValidateChans() const
{
    // Possible when every channel holds events: the dialog opens without a destination.
    if (m_HasDest && !ValidChan(m_DestChan)) {
        Host().MessageBox(kChooseDestText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (m_HasSource && m_HasDest && m_SourceChan == m_DestChan && !m_AllowSameSourceDest) {
        Host().MessageBox(kSameSourceDestText, MB_OK | MB_ICONERROR);
        return false;
    }
    if (m_HasParentTrace && m_NeedParentTrace && m_ParentTrace < 0) {
        Host().MessageBox(kNeedParentTraceText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CEventBaseSettings::IsDestChanLocked(const CDataDoc& doc) const
{
    // The range test must come before the lookup, whose result is dereferenced at once.
    return m_HasDest && ValidChan(m_DestChan) && doc.GetEventChan(m_DestChan)->IsLocked();
}

int CEventBaseSettings::GetSourceEventCount(const CDataDoc& doc) const
{
    return m_HasSource && ValidChan(m_SourceChan) ? doc.GetNumEvents(m_SourceChan) : 0;
}

void CEventBaseSettings::ReportNoEvents(const CDataDoc& doc) const
{
    AppendProcessError(doc, m_BatchName, "No events in source channel.");
}

void CEventBaseSettings::UpdateDestChanText(CDataDoc& doc) const
{
    if (!ValidChan(m_DestChan)) return;
    const std::string label = m_Batch ? m_BatchName : m_Label;
    std::string description = m_Description;
    // GetLogHeader is virtual, so the text added is the derived operation's own report; this base
    // class contributes an empty one.
    if (m_AppendParams) description += GetLogHeader();
    CEventChan& dest = *doc.GetEventChan(m_DestChan);
    dest.SetName(label);
    dest.SetDescription(description);
    doc.OnEventChansChanged();
}

void CEventBaseSettings::Serialize(CArchive& ar)
{
    CBatchBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        StoreChannelFields(ar, 3, m_AppendParams);
        return;
    }
    // On a mismatch nothing more is read and the channel fields keep their values.
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    m_AppendParams = LoadChannelFields(ar);
    // Version 1 has no list, so neither branch runs and the current list stays. Reading one anyway
    // would consume data belonging to whatever follows.
    if (version == 2)
        m_SourceList = ParseEventChanList(ar.ReadString(), true, true, false);
    else if (version >= 3)
        LoadChannelList(ar);
}

// The order written here must match LoadChannelFields and then LoadChannelList; the schema is read
// by the caller, because it decides how the rest is read.
void CEventBaseSettings::StoreChannelFields(CArchive& ar, int schema, int flag) const
{
    ar << std::int32_t(schema) << std::int32_t(m_SourceChan) << std::int32_t(m_SecondChan) << std::int32_t(m_DestChan)
       << std::int32_t(m_ParentTrace);
    ar.WriteString(m_Label);
    ar.WriteString(m_Description);
    ar << std::int32_t(flag) << std::uint32_t(m_SourceList.size());
    for (int c : m_SourceList) ar << std::int32_t(c);
}

int CEventBaseSettings::LoadChannelFields(CArchive& ar)
{
    LoadChan(ar.Get<std::int32_t>(), m_SourceChan, false);
    LoadChan(ar.Get<std::int32_t>(), m_SecondChan, true);
    LoadChan(ar.Get<std::int32_t>(), m_DestChan, true);
    const int trace = ar.Get<std::int32_t>();
    // An out-of-range trace is dropped without a message, unlike a channel.
    if (trace >= -1 && trace < kMaxTraces) m_ParentTrace = trace;
    m_Label = ar.ReadString();
    m_Description = ar.ReadString();
    return ar.Get<std::int32_t>();
}

void CEventBaseSettings::LoadChannelList(CArchive& ar)
{
    const std::uint32_t n = ar.Get<std::uint32_t>();
    // The count comes from the file, so it is checked at 4 bytes an entry before memory is
    // reserved for it.
    ar.CheckAvailable(n, 4);
    std::vector<int> list;
    list.reserve(n);
    bool ok = true;
    for (std::uint32_t i = 0; i < n; ++i) {
        const int c = ar.Get<std::int32_t>();
        // Reading goes on after a bad entry so that the archive ends up at the next field. The
        // list is taken whole or not at all, with one message however many entries are bad.
        ok = ok && ValidChan(c);
        list.push_back(c);
    }
    if (ok)
        m_SourceList = std::move(list);
    else
        Host().MessageBox(kChanRangeText, MB_OK | MB_ICONEXCLAMATION);
}

std::string CEventSel1SourceDestSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Source event channel: " + EventChanName(m_SourceChan) +
           "\r\nDestination event channel: " + EventChanName(m_DestChan) + "\r\n\r\n";
}
