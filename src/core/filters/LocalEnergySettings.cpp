/*
 * Stores the choice of energy function and its half window, and keeps the batch name in step with
 * that choice. The name is derived, not stored at this level: UpdateBatchName sets it on
 * construction and again after a load, and code that changes m_EnergyFunction directly has to call
 * it too.
 */
#include "filters/LocalEnergySettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CLocalEnergySettings::CLocalEnergySettings()
{
    // The dialog's name before its labels are first set; a settings object that is run never keeps it
    // (batch lists and reports name the function).
    m_BatchName = "unspecified";
    UpdateBatchName();
}

void CLocalEnergySettings::UpdateBatchName()
{
    // Indexed by EFunction, so the order here must match the enum. A function outside 0 to 2
    // leaves the previous name standing.
    static const char* const names[] = {"Local energy - Rolling variance", "Local energy - Average power",
                                        "Local energy - Teager energy operator"};
    if (m_EnergyFunction >= 0 && m_EnergyFunction <= 2) m_BatchName = names[m_EnergyFunction];
}

void CLocalEnergySettings::Serialize(CArchive& ar)
{
    CTransformTraceWindowSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(2) << std::int32_t(m_EnergyFunction) << std::int32_t(m_EnergyHalfWindow);
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    m_EnergyFunction = ar.Get<std::int32_t>();
    // Before version 2, two other integers follow the function. They are read and dropped so that
    // the archive stands at the end of this level, and m_EnergyHalfWindow keeps its value.
    if (version >= 2) {
        const int h = ar.Get<std::int32_t>();
        // A negative half window is ignored and the current one stays.
        if (h >= 0) m_EnergyHalfWindow = h;
    } else {
        (void)ar.Get<std::int32_t>();
        (void)ar.Get<std::int32_t>();
        Host().MessageBox("Please re-write configuration file: this version is deprecated.", MB_ICONERROR);
    }
    UpdateBatchName();
}

std::string CLocalEnergySettings::GetLogHeader() const
{
    std::string s = CBatchBaseSettings::GetLogHeader();
    // Samples times the interval: a half window of 5 at an interval of 0.5 gives 2.5. The energy
    // function changes only the label of this number.
    const double windowTime = double(m_EnergyHalfWindow) * double(m_SampleInterval);
    s += StrFormat(m_EnergyFunction == kTeager ? "k value time %f\r\n" : "Half window time %f\r\n", windowTime);
    if (m_HalfWindowTime == 0.0f)
        s += "No smoothing\r\n";
    else
        s += StrFormat("Smoothing %d iterations\r\nHalf windowtime %f\r\n", m_Iterations, double(m_HalfWindowTime));
    return s + GetTransformLogText() + GetTraceLogText() + "\r\n";
}

bool CLocalEnergySettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceWindowSettings::IsKindOf(dialogClass);
}
