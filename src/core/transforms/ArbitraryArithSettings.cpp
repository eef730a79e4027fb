/*
 * Holds the expression and target trace of a trace arithmetic transform, stores them, writes them
 * into logs and descriptions, and tries the expression out. Both trial methods build a temporary
 * parser and hand it to ReportEquationError, so they leave the settings unchanged.
 */
#include "transforms/ArbitraryArithSettings.h"

#include <cmath>
#include <cstdint>

#include "numerics/EquationParser.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "transforms/EquationCalculator.h"

CArbitraryArithSettings::CArbitraryArithSettings()
{
    m_BatchName = "Trace arithmetic";
}

// Reading must follow the writing order exactly: base settings, an integer that loading discards,
// expression, target trace. After a load mismatch in the base part, the expression and target keep
// their values.
void CArbitraryArithSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        ar.WriteString(m_Expression);
        ar << std::int32_t(m_TargetTrace);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Expression = ar.ReadString();
    m_TargetTrace = ar.Get<std::int32_t>();
}

std::string CArbitraryArithSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Trace arithmetic transform parameters:\r\n" + GetTransformLogText() +
           StrFormat("Expression: %s\r\n", m_Expression.c_str()) + StrFormat("Target trace: %d\r\n", m_TargetTrace) +
           (m_AddMode == 1 ? "Add trace mode\r\n" : "Replace trace mode\r\n") + "\r\n";
}

void CArbitraryArithSettings::AppendParamText()
{
    m_Description += "\r\nTrace arithmetic transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    m_Description += StrFormat("Expression: %s\r\n", m_Expression.c_str());
    m_Description += StrFormat("Target trace: %d\r\n", m_TargetTrace);
    m_Description += "\r\n";
}

bool CArbitraryArithSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}

// Errors are passed on whether or not the expression is accepted; the return value tells the
// caller which.
bool CArbitraryArithSettings::CheckExpression(int numTraces, double interval) const
{
    // The values start at 0: SetEquation's trial evaluation is the test.
    numerics::EquationParser parser(numTraces, interval, "0");
    const bool ok = parser.SetEquation(numTraces, interval, m_Expression);
    ReportEquationError(parser);
    return ok;
}

// Dividing by a value is undefined at 0 but not at 1, so this trial can accept what a trial at 0
// cannot. The result is dropped; only errors matter.
void CArbitraryArithSettings::TestExpressionAtOne(int numTraces, double interval) const
{
    numerics::EquationParser parser(numTraces, interval, "0");
    for (double& v : parser.m_Values) v = 1.0;
    parser.m_Time = 1.0;
    if (parser.SetEquationText(m_Expression)) (void)parser.EvaluateAndReport();
    ReportEquationError(parser);
}

// Replaces the whole list, so a target of 3 leaves just "3".
void CArbitraryArithSettings::SetTraceListToTarget()
{
    m_TraceList = StrFormat("%d", m_TargetTrace);
}
