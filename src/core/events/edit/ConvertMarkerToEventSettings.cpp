/*
 * Turns the markers of a document into events of the destination channel and holds the settings
 * for that step. The conversion runs between StartLabelOperation, which can refuse it, and
 * FinishLabelOperation; the events are gathered in a local list first and reach the channel in one
 * call.
 */
#include "events/edit/ConvertMarkerToEventSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "events/edit/EventLabelFilterSettings.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"

CConvertMarkerToEventSettings::CConvertMarkerToEventSettings()
{
    m_BatchName = "Convert markers to events";
    m_HasSource = false;
    m_NeedParentTrace = false;
    m_HasAppendParams = true;
}

void CConvertMarkerToEventSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        return;
    }
    // After a mismatch in the base block nothing more is taken from the archive; otherwise the
    // number is read only to move past it.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
}

std::string CConvertMarkerToEventSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Destination event channel: " + EventChanName(m_DestChan) + "\r\n\r\n";
}

bool ConvertMarkersToEvents(CDataDoc& doc, const CConvertMarkerToEventSettings& s)
{
    if (!StartLabelOperation(doc, s)) return false;
    const double dt = doc.GetSampleInterval();
    std::vector<std::unique_ptr<CEventSK>> made;
    for (int i = 0; i < doc.GetNumMarkers(); ++i) {
        const CMarker& m = *doc.GetMarker(i);
        // Time and interval share one unit: a marker at 12.34 with an interval of 0.1 gives start
        // 123 and end 124.
        const int start = numerics::RoundToInt(m.m_Time / dt);
        auto e = std::make_unique<CEventSK>(start, WrapAdd(start, 1), 0.0f, 0, 0);
        e->SetLabel(m.m_Label);
        made.push_back(std::move(e));
    }
    doc.GetEventChan(s.GetDestChan())->AddEvents(std::move(made));
    FinishLabelOperation(doc, s);
    return true;
}
