/*
 * Stores, loads and describes the parameters of the de-buzz, and fits its cycle counts to the
 * data. Each override adds its own part to what a base class does, and GetParamLines supplies the
 * same text to the log and to the description.
 */
#include "filters/DebuzzSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CDebuzzSettings::CDebuzzSettings()
{
    m_BatchName = "Debuzz";
}

void CDebuzzSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The load branch must read these in the same order and widths; the period is the one
        // double among them.
        ar << std::int32_t(1) << std::int32_t(m_MaxCycles) << std::int32_t(m_CyclesInAverage)
           << std::int32_t(m_CyclesPerAverage) << m_NoiseInterval << std::int32_t(m_UseLimitCursors)
           << std::int32_t(m_Trace) << m_UpperFraction << m_LowerFraction;
        return;
    }
    // After a mismatch nothing more is read, and the members of this class keep their values.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_MaxCycles = ar.Get<std::int32_t>();
    m_CyclesInAverage = ar.Get<std::int32_t>();
    m_CyclesPerAverage = ar.Get<std::int32_t>();
    m_NoiseInterval = ar.Get<double>();
    m_UseLimitCursors = ar.Get<std::int32_t>();
    m_Trace = ar.Get<std::int32_t>();
    m_UpperFraction = ar.Get<float>();
    m_LowerFraction = ar.Get<float>();
}

std::string CDebuzzSettings::GetParamLines() const
{
    std::string s = StrFormat("Trace: %d\r\nNoise interval: %lf\r\nNumber of cycles in average: %d\r\n", m_Trace,
                              m_NoiseInterval, m_CyclesInAverage);
    if (m_UseLimitCursors)
        s += StrFormat("Outlier limits: upper %f, lower %f\r\n", double(m_UpperLimit), double(m_LowerLimit));
    return s;
}

std::string CDebuzzSettings::GetLogHeader() const
{
    std::string s = CBatchBaseSettings::GetLogHeader();
    s += "De-buzz transform parameters:\r\n";
    s += GetTransformLogText();
    s += GetParamLines();
    s += IsAddMode() ? "Add trace mode\r\n" : "Replace trace mode\r\n";
    return s;
}

void CDebuzzSettings::AppendParamText()
{
    m_Description += "\r\nDe-buzz transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    m_Description += GetParamLines() + "\r\n";
}

bool CDebuzzSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}

// The counts are only lowered, never raised to follow a longer run. With a shortest run of 2000
// samples at 0.5 ms and a 20 ms period, the maximum is 50, so an average of 50 becomes 45.
void CDebuzzSettings::UpdateMaxCycles(const CDataDoc& doc)
{
    // Turns the one-based trace into an index; the inner max keeps the clamp's bounds in order
    // when there are no traces.
    const int t = std::clamp(m_Trace - 1, 0, std::max(0, doc.GetNumTraces() - 1));
    const double r = double(doc.GetShortestRun(t)) * doc.GetSampleInterval();
    const double cycles = m_NoiseInterval > 0.0 ? std::trunc(r / m_NoiseInterval) : 0.0;
    // Compared as a double first, since casting a value beyond int is undefined.
    m_MaxCycles = cycles >= double(INT_MAX) ? INT_MAX : int(std::max(0.0, cycles));
    // At least one cycle stays asked for: a count of 0 would leave the template undefined.
    m_CyclesInAverage = std::max(1, std::min(m_CyclesInAverage, m_MaxCycles - 5));
    m_CyclesPerAverage = std::max(1, std::min(m_CyclesPerAverage, m_MaxCycles));
}
