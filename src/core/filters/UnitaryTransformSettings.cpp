/*
 * Keeps the parameters of a three-step sample transform, stores them and describes them in logs.
 * BuildStepList turns the three order numbers into a list of operation codes, which Apply then
 * walks for each sample, so the list is built once per block. StepLines reads the order numbers
 * directly instead, so the texts need no step list and raise no message box.
 */
#include "filters/UnitaryTransformSettings.h"

#include <cmath>
#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CUnitaryTransformSettings::CUnitaryTransformSettings()
{
    m_BatchName = "Unitary transform";
}

void CUnitaryTransformSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_OffsetOrder) << std::int32_t(m_RectifyOrder) << std::int32_t(m_ScaleOrder)
           << m_Scale << m_Offset << std::int32_t(m_RectifyType);
        return;
    }
    // After a mismatch in the base level nothing more is read, and the members keep the values
    // they had.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    // Reads must follow the order of the writes above: offset, rectify, scale for the orders, but
    // scale before offset for the values.
    m_OffsetOrder = ar.Get<std::int32_t>();
    m_RectifyOrder = ar.Get<std::int32_t>();
    m_ScaleOrder = ar.Get<std::int32_t>();
    m_Scale = ar.Get<float>();
    m_Offset = ar.Get<float>();
    m_RectifyType = ar.Get<std::int32_t>();
}

bool CUnitaryTransformSettings::BuildStepList(std::array<int, 3>& steps) const
{
    // Inverts order per operation into operation per step: scale order 1, offset order 2 and
    // rectify order 0 give {kScale, kOffset, kNone}.
    steps = {kNone, kNone, kNone};
    const std::pair<int, int> orders[] = {{m_OffsetOrder, kOffset}, {m_ScaleOrder, kScale}, {m_RectifyOrder, kRectify}};
    for (const auto& [order, code] : orders) {
        // An order outside 1..3 (only from a settings file: the dialog checks its range) is left out.
        if (order < 1 || order > 3) continue;
        // Orders of 0 were skipped above, so several operations may be left out without counting
        // as duplicates.
        if (steps[std::size_t(order - 1)] != kNone) {
            Host().MessageBox("You have duplicate numbers in the order list", MB_ICONEXCLAMATION);
            return false;
        }
        steps[std::size_t(order - 1)] = code;
    }
    return true;
}

float CUnitaryTransformSettings::Apply(float x, const std::array<int, 3>& steps) const
{
    // The sequence matters: with offset 1 and scale 2, x = -3 becomes -4 when offset comes first,
    // but -5 when scale does. A kNone entry matches no branch and passes x on.
    for (int step : steps) {
        if (step == kOffset)
            x += m_Offset;
        else if (step == kScale)
            x *= m_Scale;
        else if (step == kRectify)
            x = m_RectifyType == 1 ? (x < 0.0f ? 0.0f : x) : std::fabs(x);
    }
    return x;
}

std::string CUnitaryTransformSettings::StepLines() const
{
    std::string s;
    for (int step = 1; step <= 3; ++step) {
        if (m_OffsetOrder == step) s += StrFormat("Offset: %f\r\n", double(m_Offset));
        if (m_RectifyOrder == step) s += m_RectifyType == 1 ? "Half-wave rectify\r\n" : "Full-wave rectify\r\n";
        if (m_ScaleOrder == step) s += StrFormat("Scale: %f\r\n", double(m_Scale));
    }
    return s;
}

std::string CUnitaryTransformSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Unitary transform parameters:\r\n" + GetTransformLogText() + StepLines() +
           GetTraceLogText();
}

void CUnitaryTransformSettings::AppendParamText()
{
    m_Description += "\r\nUnitary transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    m_Description += StepLines() + "\r\n";
}

bool CUnitaryTransformSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}
