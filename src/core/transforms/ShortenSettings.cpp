/*
 * Stores the time window and timing source of an extraction and words them for the log. Later
 * versions of the settings level added fields at its end, so loading reads only as far as the
 * stored version reaches.
 */
#include "transforms/ShortenSettings.h"

#include <cstdint>

#include "app/Globals.h"
#include "platform/Archive.h"
#include "platform/Host.h"

void CShortenSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(3) << m_StartTime << m_Length << std::int32_t(m_TimingSource) << std::int32_t(m_AppendLabel)
           << std::int32_t(m_Contiguous);
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    m_StartTime = ar.Get<float>();
    m_Length = ar.Get<float>();
    // A version 1 file ends after the length, and a version 2 file after the timing source; fields
    // not in the file keep their present values.
    if (version >= 2) m_TimingSource = ar.Get<std::int32_t>();
    if (version >= 3) {
        m_AppendLabel = ar.Get<std::int32_t>();
        m_Contiguous = ar.Get<std::int32_t>();
    }
}

std::string CShortenSettings::GetLogHeader() const
{
    // The two event entries end with a colon because the channel is added right after them.
    static const char* const kSources[] = {"User determined", "Visible screen", "Vertical cursors",
                                           "Events (separate files): ", "Events (erase gaps): "};
    std::string text = CBatchBaseSettings::GetLogHeader() + "Timing source: ";
    if (m_TimingSource >= 0 && m_TimingSource <= 4) text += kSources[m_TimingSource];
    // Sources without events log a start and duration; the event sources log their channel
    // instead, 0 as "a (1)" and 26 as "27".
    if (m_TimingSource <= kCursors) {
        text += StrFormat("\r\n\tstart time = %f, duration = %f\r\n", double(m_StartTime), double(m_Length));
    } else {
        text += m_Channel < 26 ? StrFormat("%c (%d)", 'a' + m_Channel, m_Channel + 1) : StrFormat("%d", m_Channel + 1);
        // The contiguous and label choices matter only when each event gets its own file.
        if (m_TimingSource == kSeparateFiles) {
            text += m_Contiguous ? "\r\nExtract contiguous data between successive event start times"
                                 : "\r\nExtract data within events";
            if (m_AppendLabel) text += "\r\nAppend event label to filename";
        }
        text += "\r\n";
    }
    return text + GetTransformLogText();
}

bool CShortenSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
