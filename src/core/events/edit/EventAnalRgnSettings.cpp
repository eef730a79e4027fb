#include "events/edit/EventAnalRgnSettings.h"

#include <algorithm>
#include <cstdint>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CEventAnalRgnSettings::CEventAnalRgnSettings()
{
    m_NeedParentTrace = false;
}

void CEventAnalRgnSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_Region) << m_UserStart << m_UserEnd << std::int32_t(m_GateChan);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    const int region = ar.Get<std::int32_t>();
    m_Region = region >= kWholeFile && region <= kGateChan ? region : kWholeFile;
    m_UserStart = ar.Get<float>();
    m_UserEnd = ar.Get<float>();
    const int gate = ar.Get<std::int32_t>();
    if (gate >= 0 && gate < kMaxEventChans) m_GateChan = gate;
}

std::string CEventAnalRgnSettings::GetRegionText() const
{
    std::string text;
    switch (m_Region) {
    case kVisibleScreen: text = "Region: visible screen\r\n"; break;
    case kUserTime: text = StrFormat("Region: user time %f - %f\r\n", double(m_UserStart), double(m_UserEnd)); break;
    case kGateChan: text = "Region: gate channel " + EventChanName(m_GateChan) + "\r\n"; break;
    default: text = "Region: whole file\r\n"; break;
    }
    return text + "Source channel: " + EventChanName(m_SourceChan) + "\r\nDestination channel: " +
           EventChanName(m_DestChan) + "\r\n";
}

void CEventAnalRgnSettings::RetrieveData(CDataDoc& doc)
{
    m_Block = CEventBlock{};
    m_Block.m_pDoc = &doc;
    m_Block.m_Chan1 = m_SourceChan;
    m_Block.m_Chan2 = m_HasSecondSource ? m_SecondChan : -1;
    m_Block.m_Trace = m_SourceChan >= 0 && m_SourceChan < kMaxEventChans ? doc.GetEventChanParentTrace(m_SourceChan) : -1;
    const int length = doc.GetNumSamples(0);
    auto window = [&](double t0, double t1) {
        const int s = std::clamp(doc.TimeToSample(t0), 0, length);
        const int e = std::clamp(doc.TimeToSample(t1), s, length);
        m_Block.AddWindow(s, e);
    };
    switch (m_Region) {
    case kVisibleScreen: window(doc.GetDisplayStartTime(), doc.GetDisplayEndTime()); break;
    case kUserTime: window(m_UserStart, m_UserEnd); break;
    case kGateChan:
        if (m_GateChan >= 0 && m_GateChan < kMaxEventChans)
            for (int i = 0; i < doc.GetNumEvents(m_GateChan); ++i)
                m_Block.AddWindow(doc.GetEventStart(m_GateChan, i), doc.GetEventEnd(m_GateChan, i));
        break;
    default: m_Block.AddWindow(0, length); break;
    }
}
