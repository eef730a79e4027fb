/*
 * Produces the history text for pasted sparse data; MethodText is static so that the new-file
 * writer can share its wording.
 */
#include "transforms/PasteSparseTraceSettings.h"

#include "platform/Host.h"

std::string CPasteSparseTraceSettings::MethodText(int method, bool extrapolate, bool newFile)
{
    static const char* const kNames[] = {"Inactive gap", "Linear interpolation", "Cubic spline interpolation",
                                         "Catmull-Rom spline interpolation", "Modified Akima spline interpolation",
                                         "Bezier (3rd order) spline interpolation", "PCHIP spline interpolation"};
    // Keeps the index within the seven names. Method 0 and unknown values give the gap line alone,
    // since extrapolation applies only to interpolations.
    if (method <= 0 || method > 6) return "Inactive gap\r\n";
    const char* indent = newFile || method >= 4 ? "\t\t" : "\t";
    return std::string(kNames[method]) + "\r\n" + indent + "Extrapolate OoR: " + (extrapolate ? "yes" : "no") + "\r\n";
}

std::string CPasteSparseTraceSettings::GetLogHeader() const
{
    // The trace is held zero-based and logged one-based, so m_TargetTrace 0 reads as trace 1.
    return CBatchBaseSettings::GetLogHeader() +
           StrFormat(m_Mode == 0 ? "\tReplace trace %d\r\n" : "\tAdd after trace %d\r\n", m_TargetTrace + 1) +
           MethodText(m_Method, m_Extrapolate != 0, false) + "\r\n" + GetTransformLogText();
}

bool CPasteSparseTraceSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
