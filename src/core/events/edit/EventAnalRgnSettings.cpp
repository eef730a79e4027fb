/*
 * Turns the chosen analysis region into an event block and into history text, and stores and
 * reloads that choice. FillEventBlock maps the region to one way of building m_Block and records
 * the visible times it was given. GetRegionText prints those recorded times, so a report on the
 * visible screen describes the most recent fill.
 */
#include "events/edit/EventAnalRgnSettings.h"

#include <cstdint>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"

namespace {

// A channel as the history shows it: the letter for channels 0-25, else the one-based number.
std::string ChanText(int chan)
{
    // Channel 0 gives "a", 25 gives "z" and 26 gives "27".
    return chan >= 0 && chan < 26 ? std::string(1, char('a' + chan)) : StrFormat("%d", chan + 1);
}

}   // namespace

CEventAnalRgnSettings::CEventAnalRgnSettings()
{
    m_NeedParentTrace = false;
}

void CEventAnalRgnSettings::Serialize(CArchive& ar)
{
    // The batch head is called directly, bypassing CEventBaseSettings::Serialize, which would
    // write its own version 3 block where this class puts schema 1.
    CBatchBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        StoreChannelFields(ar, 1, 0);
        ar << std::int32_t(m_Region) << m_UserStart << m_UserEnd << std::int32_t(m_GateChan);
        return;
    }
    if (m_LoadMismatch) return;
    // Schema 3: the earlier layout, the event-operation block followed by i32 1, the region and the
    // user times as f32.
    const int schema = ar.Get<std::int32_t>();
    (void)LoadChannelFields(ar);   // reserved
    LoadChannelList(ar);
    if (schema >= 3) (void)ar.Get<std::int32_t>();
    const int region = ar.Get<std::int32_t>();
    // An unknown region falls back to the whole file, whereas a gate channel out of range leaves
    // the current one in place.
    m_Region = region >= kWholeFile && region <= kGateChan ? region : kWholeFile;
    // The times take 4 bytes in the earlier layout and 8 in the present one; reading the wrong
    // width would displace the gate channel and whatever a derived class reads after it.
    m_UserStart = schema >= 3 ? ar.Get<float>() : ar.Get<double>();
    m_UserEnd = schema >= 3 ? ar.Get<float>() : ar.Get<double>();
    const int gate = ar.Get<std::int32_t>();
    if (gate >= 0 && gate < kMaxEventChans) m_GateChan = gate;
}

std::string CEventAnalRgnSettings::GetRegionText() const
{
    std::string text = "Analysis region:\t";
    switch (m_Region) {
    case kWholeFile: return text + "whole file\r\n";
    case kVisibleScreen:
        return text + "visible screen:\r\n\t" + StrFormat("Start = %.2lf, End = %.2lf\r\n", m_VisStart, m_VisEnd);
    case kUserTime:
        return text + "user set:\r\n\t" + StrFormat("Start = %.2lf, End = %.2lf\r\n", m_UserStart, m_UserEnd);
    case kGateChan: return text + "gate channel:\t" + ChanText(m_GateChan) + "\r\n";
    default: return text;
    }
}

std::string CEventAnalRgnSettings::GetLogHeaderLines() const
{
    std::string text;
    if (m_HasSource) text += "Event channel 1: " + ChanText(m_SourceChan) + "\r\n";
    if (m_HasParentTrace) text += StrFormat("Parent trace: %d\r\n", m_ParentTrace + 1);
    if (m_HasSecondSource) text += "Event channel 2: " + ChanText(m_SecondChan) + "\r\n";
    if (m_HasSourceList) text += "Multi channel: " + ChanListToText(m_SourceList) + "\r\n";
    if (m_HasDest) text += "Destination channel: " + ChanText(m_DestChan) + "\r\n";
    return text + GetRegionText();
}

void CEventAnalRgnSettings::FillEventBlock(CDataDoc& doc, double visStart, double visEnd)
{
    // Recorded whatever the region is, because GetRegionText has no other source for the visible
    // times.
    m_VisStart = visStart;
    m_VisEnd = visEnd;
    // The trace comes from the document's source channel, not from m_ParentTrace, and is -1 when
    // the source index is out of range.
    const int trace =
        m_SourceChan >= 0 && m_SourceChan < kMaxEventChans ? doc.GetEventChanParentTrace(m_SourceChan) : -1;
    switch (m_Region) {
    case kWholeFile: m_Block.SetWholeFile(doc, m_SourceChan, m_SecondChan, trace); break;
    case kVisibleScreen: m_Block.SetTimeRange(doc, m_SourceChan, m_SecondChan, trace, visStart, visEnd); break;
    case kUserTime: m_Block.SetTimeRange(doc, m_SourceChan, m_SecondChan, trace, m_UserStart, m_UserEnd); break;
    case kGateChan: m_Block.SetGateChan(doc, m_SourceChan, m_SecondChan, trace, m_GateChan); break;
    default: break;
    }
}

void CEventAnalRgnSettings::FillEventBlock(CDataDoc& doc)
{
    FillEventBlock(doc, doc.GetDisplayStartTime(), doc.GetDisplayEndTime());
}

void CEventAnalRgnSettings::SetMinEndTimeFrom(const CDataDoc& doc)
{
    // At a sample interval of 0.1 ms the lowest end is 10 ms, so a user end of 5 ms becomes 10 ms.
    m_MinEndTime = 100.0 * doc.GetSampleInterval();
    if (m_UserEnd < m_MinEndTime) m_UserEnd = m_MinEndTime;
}
