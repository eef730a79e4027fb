/*
 * Evaluates one expression on the calculator's field values and both keeps and returns the result.
 */
#include "transforms/TestCalculation.h"

#include <algorithm>
#include <limits>

#include "numerics/EquationParser.h"
#include "transforms/EquationCalculator.h"

int CTestCalculation::GetNumFields() const
{
    // A count of 20 gives 16 and a negative one gives 0, so Calculate never indexes outside m_X.
    return std::clamp(m_NumVariables, 0, kNumFields);
}

double CTestCalculation::Calculate()
{
    const int n = GetNumFields();
    numerics::EquationParser parser(n, 1.0, "0");
    for (int i = 0; i < n; ++i) parser.m_Values[i] = m_X[std::size_t(i)];
    parser.m_Time = m_Xt;
    m_Result = parser.SetEquationText(m_Expression) ? parser.EvaluateAndReport()
                                                    : std::numeric_limits<double>::quiet_NaN();
    ReportEquationError(parser);
    return m_Result;
}
