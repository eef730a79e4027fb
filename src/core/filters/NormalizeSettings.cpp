/*
 * Stores, loads and describes the normalisation settings. Serialize handles the base level first
 * and then this class's own fields, with a version number that lets shorter, older records load.
 * GetLogHeader reports the chosen baseline, including the F0 that the block routine left in
 * m_F0Used, so it is meaningful only after a run.
 */
#include "filters/NormalizeSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CNormalizeSettings::CNormalizeSettings()
{
    m_BatchName = "Normalize: ";
}

const char* CNormalizeSettings::RangeName(int choice)
{
    switch (choice) {
    case kZeroOne: return "min : max -> 0 : 1";
    case kMinusOneOne: return "min : max -> -1 : 1";
    case kByMax: return "0 : max -> 0 : 1";
    default: return "delta F/F0";
    }
}

void CNormalizeSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The order and widths here must match the reads below; a new field belongs at the end,
        // with a higher version and its own version test on loading.
        ar << std::int32_t(2) << std::int32_t(m_RangeChoice) << std::int32_t(m_TreatSections) << std::int32_t(m_F0Source)
           << m_StartTime << m_Duration << m_UserF0 << m_F0Used << m_HalfWindowTime << std::int32_t(m_Percentile)
           << m_CameraBaseline << m_F0Offset;
        return;
    }
    // Once m_LoadMismatch is set, nothing of this level is read.
    if (m_LoadMismatch) return;
    const std::int32_t version = ar.Get<std::int32_t>();
    m_RangeChoice = ar.Get<std::int32_t>();
    m_TreatSections = ar.Get<std::int32_t>();
    m_F0Source = ar.Get<std::int32_t>();
    m_StartTime = ar.Get<float>();
    m_Duration = ar.Get<float>();
    m_UserF0 = ar.Get<float>();
    m_F0Used = ar.Get<float>();
    // A version 1 record ends here, so the remaining four members keep the values they had, which
    // are the defaults on a new object.
    if (version < 2) return;
    m_HalfWindowTime = ar.Get<float>();
    m_Percentile = ar.Get<std::int32_t>();
    m_CameraBaseline = ar.Get<float>();
    m_F0Offset = ar.Get<float>();
}

std::string CNormalizeSettings::GetLogHeader() const
{
    std::string text = CBatchBaseSettings::GetLogHeader();
    if (m_RangeChoice == kDeltaF) {
        const std::string camera = StrFormat("\t\tCamera base: %f\r\n\t\tFilter offset: %f\r\n", double(m_CameraBaseline),
                                             double(m_F0Offset));
        switch (m_F0Source) {
        case kWholeAverage:
            text += StrFormat("\tbaseline from average of whole recording or episode: F0 = %f\r\n", double(m_F0Used)) + camera;
            break;
        case kTimeAverage:
            text += StrFormat("\tbaseline from average of %f ms starting at %f ms: F0 = %f\r\n", double(m_Duration),
                              double(m_StartTime), double(m_F0Used)) +
                    camera;
            break;
        // No camera or offset lines here: with a typed-in F0 the block routine uses neither.
        case kUserValue: text += StrFormat("\tbaseline specified by user: F0 = %f\r\n", double(m_F0Used)); break;
        case kPercentileFilter:
            text += StrFormat("\tbaseline from percentile Filter\r\n\t\tHalf-window time: %f\r\n\t\tPercentile: %d\r\n",
                              double(m_HalfWindowTime), m_Percentile) +
                    camera;
            break;
        default:
            text += StrFormat("\tbaseline from region with lowest values\r\n\t\tHalf-window time: %f\r\n",
                              double(m_HalfWindowTime)) +
                    camera;
            break;
        }
    }
    return text + GetTransformLogText() + GetTraceLogText() + "\r\n";
}

bool CNormalizeSettings::IsKindOf(std::string_view dialogClass) const
{
    // Accepts its own name or, through the base class, the name of an ancestor.
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}
