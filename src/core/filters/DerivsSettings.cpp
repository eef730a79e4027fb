/*
 * Stores, loads and logs the choice of derivative: its type, method and polynomial degree. The
 * window time comes from the base class, whose data goes first in the archive.
 */
#include "filters/DerivsSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CDerivsSettings::CDerivsSettings()
{
    m_BatchName = "Trace derivative";
    m_HasIterations = false;
}

void CDerivsSettings::Serialize(CArchive& ar)
{
    CTransformTraceWindowSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(2) << std::int32_t(m_Type) << std::int32_t(m_Method) << std::int32_t(m_PolyDegree);
        return;
    }
    if (m_LoadMismatch) return;
    // Levels below 2 hold one more integer ahead of the type; it is read and dropped so that the
    // following fields line up.
    if (ar.Get<std::int32_t>() < 2) (void)ar.Get<std::int32_t>();
    m_Type = ar.Get<std::int32_t>();
    m_Method = ar.Get<std::int32_t>();
    m_PolyDegree = ar.Get<std::int32_t>();
}

std::string CDerivsSettings::GetLogHeader() const
{
    static const char* const adjacent[] = {"1st derivative, adjacent difference (pre)\r\n",
                                           "1st derivative, adjacent difference (post)\r\n"};
    static const char* const stencils[] = {"1st derivative, finite difference O4 (5-point stencil)\r\n",
                                           "2nd derivative, finite difference O4 (5-point stencil)\r\n",
                                           "3rd derivative, finite difference O4 (7-point stencil)\r\n"};
    static const char* const savgol[] = {"1st derivative, Savitzky-Golay\r\n", "2nd derivative, , Savitzky-Golayl)\r\n",
                                         "3rd derivative, , Savitzky-Golay\r\n"};
    std::string s = CBatchBaseSettings::GetLogHeader() + "Derivative transform parameters:\r\n" + GetTransformLogText() +
                    GetTraceLogText() + "Type: ";
    // The type indexes the adjacent texts directly, so those two types must be 0 and 1. The range
    // test below protects the other tables, and a type outside both leaves the text after "Type: "
    // empty.
    if (m_Type == kAdjacentPre || m_Type == kAdjacentPost)
        s += adjacent[m_Type];
    else if (m_Type >= kFirst && m_Type <= kThird)
        s += (m_Method == kSavitzkyGolay ? savgol : stencils)[m_Type - kFirst];
    // The same condition by which DerivativeTransformBlock chooses Savitzky-Golay, so window and
    // degree are logged only when they affect the result.
    if (m_Type >= kFirst && m_Method == kSavitzkyGolay)
        s += StrFormat("Half window time %f\r\n", double(m_HalfWindowTime)) + StrFormat("Polynomial degree: %d\r\n", m_PolyDegree);
    return s + "\r\n";
}

bool CDerivsSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceWindowSettings::IsKindOf(dialogClass);
}
