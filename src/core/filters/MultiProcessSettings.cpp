/*
 * Holds the options for de-mean, rectify and smooth, stores them, and describes them in the log
 * and the description. ComputeDatumWindow turns the chosen source into m_DatumStart and
 * m_DatumLength, in samples of the given document. Those two are results, not options: they are
 * not stored at this level, and GetLogHeader prints them as they stand, so the window has to be
 * computed before the header is made.
 */
#include "filters/MultiProcessSettings.h"

#include <cstdint>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CMultiProcessSettings::CMultiProcessSettings()
{
    m_BatchName = "De-mean or median rectify smooth";
}

void CMultiProcessSettings::Serialize(CArchive& ar)
{
    CTransformTraceWindowSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The reads below follow this order. The leading 2 tells a reader that the datum source
        // and the fields after it are present.
        ar << std::int32_t(2) << std::int32_t(m_DeMean) << std::int32_t(m_Smooth) << std::int32_t(m_Rectify)
           << std::int32_t(m_DatumKind) << std::int32_t(m_RectifyType) << std::int32_t(m_DatumSource) << m_UserStart
           << m_UserEnd << std::int32_t(m_EventChan) << std::int32_t(m_EventId);
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    m_DeMean = ar.Get<std::int32_t>();
    m_Smooth = ar.Get<std::int32_t>();
    m_Rectify = ar.Get<std::int32_t>();
    m_DatumKind = ar.Get<std::int32_t>();
    m_RectifyType = ar.Get<std::int32_t>();
    // A level older than version 2 ends with the rectify type. Reading on would take bytes that
    // belong to whatever follows, so the source, user times and event fields keep their current
    // values.
    if (version < 2) return;
    m_DatumSource = ar.Get<std::int32_t>();
    m_UserStart = ar.Get<double>();
    m_UserEnd = ar.Get<double>();
    m_EventChan = ar.Get<std::int32_t>();
    m_EventId = ar.Get<std::int32_t>();
}

bool CMultiProcessSettings::ComputeDatumWindow(const CDataDoc& doc)
{
    const double dt = doc.GetSampleInterval();
    switch (m_DatumSource) {
    case kVisibleScreen: {
        ITraceView* view = GetActiveTraceView();
        if (!view) {
            Host().MessageBox("There is no active view to take the visible data from.", MB_ICONEXCLAMATION);
            return false;
        }
        const CViewDisplaySettings shown = view->GetViewDisplaySettings();
        m_DatumStart = numerics::RoundToInt(shown.m_StartTime / dt);
        // The length is the difference of the two rounded ends, not a rounded duration, so the
        // region ends exactly on the rounded end sample. With dt = 0.5, a view from 100 to 350
        // gives start 200, end 700 and length 500.
        m_DatumLength = numerics::RoundToInt(shown.m_EndTime / dt) - m_DatumStart;
        break;
    }
    case kUserTime: {
        m_DatumStart = numerics::RoundToInt(m_UserStart / dt);
        const int end = numerics::RoundToInt(m_UserEnd / dt);
        // The end is exclusive, so an end equal to the sample count is accepted: 1000 passes for
        // 1000 samples. An end at or before the start is not caught here but by the length check
        // after the switch.
        if (end > doc.GetNumSamples(0)) {
            Host().MessageBox("The specified end time is past the end of the file. Change time, or Cancel to quit.",
                              MB_ICONEXCLAMATION);
            return false;
        }
        m_DatumLength = end - m_DatumStart;
        break;
    }
    case kEvent:
        // The channel is tested before it is passed to GetNumEvents, so the default of -1 never
        // reaches that call. Event ids count from 0.
        if (m_EventChan < 0 || m_EventId < 0 || m_EventId >= doc.GetNumEvents(m_EventChan)) {
            Host().MessageBox("You have selected an event channel with no events. Change channel, or Cancel to quit.",
                              MB_ICONEXCLAMATION);
            return false;
        }
        m_DatumStart = doc.GetEventStart(m_EventChan, m_EventId);
        m_DatumLength = doc.GetEventDuration(m_EventChan, m_EventId);
        break;
    // This serves the whole file, where -1 stands for no fixed length. An unknown source also
    // lands here, and the check below then refuses it because its length is not positive.
    default:
        m_DatumStart = 0;
        m_DatumLength = -1;
        break;
    }
    // An empty region (or one outside the recording) gives no datum.
    if (m_DatumSource != kWholeFile &&
        (m_DatumLength <= 0 || m_DatumStart < 0 || m_DatumStart + m_DatumLength > doc.GetNumSamples(0))) {
        // The members keep the refused start and length, so callers must go by the return value.
        Host().MessageBox("The region for the mean/median holds no data. Change the region, or Cancel to quit.",
                          MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

std::string CMultiProcessSettings::GetLogHeader() const
{
    static const char* const sources[] = {"whole file", "visible screen", "user time", "event"};
    std::string s = CBatchBaseSettings::GetLogHeader() + "Multi-Process transform parameters:\r\n" + GetTransformLogText() +
                    GetTraceLogText();
    if (m_DeMean) {
        s += m_DatumKind ? "De-median" : "De-mean";
        s += "\r\nDatum source: ";
        // A source outside the table prints as empty text instead of indexing past its end.
        s += m_DatumSource >= 0 && m_DatumSource <= 3 ? sources[m_DatumSource] : "";
        s += "\r\n";
        // The times are worked back from whole samples, so the log shows the region after
        // rounding, which can differ slightly from the times the user entered.
        if (m_DatumSource != kWholeFile)
            s += StrFormat("Start time: %f\tDuration: %f\r\n", double(float(m_DatumStart) * m_SampleInterval),
                           double(float(m_DatumLength) * m_SampleInterval));
    }
    if (m_Rectify) s += m_RectifyType ? "Half-wave rectify\r\n" : "Full-wave rectify\r\n";
    if (m_Smooth) s += "Smoothing parameters:\r\n" + GetWindowLogText();
    return s;
}

void CMultiProcessSettings::AppendParamText()
{
    m_Description += "\r\nMulti-Process transform parameters:\r\n";
    // This calls the trace level directly and passes over the window level, whose text is added
    // further down only when smoothing is on.
    CTransformTraceSettings::AppendParamText();
    if (m_DeMean) m_Description += m_DatumKind ? "De-median\r\n" : "De-mean\r\n";
    if (m_Rectify) m_Description += m_RectifyType ? "Half-wave rectify\r\n" : "Full-wave rectify\r\n";
    if (m_Smooth) {
        m_Description += "Smoothing parameters:\r\n\t";
        CTransformTraceWindowSettings::AppendParamText();
    }
    m_Description += "\r\n";
}

bool CMultiProcessSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceWindowSettings::IsKindOf(dialogClass);
}
