#include "transforms/EquationCalculator.h"

#include <muParser.h>

#include "app/NumberText.h"
#include "numerics/EquationParser.h"
#include "platform/Host.h"

bool ReportEquationError(const numerics::EquationParser& parser)
{
    if (parser.GetError().empty()) return false;
    Host().MessageBox(parser.GetError(), MB_OK);
    return true;
}

CEquationCalculator::CEquationCalculator() : m_pParser(std::make_unique<numerics::EquationParser>(0, 1.0, "0"))
{
    SetAllToOne();
    m_pParser->SetEquationText(m_Equation);
    ReportEquationError(*m_pParser);
}

CEquationCalculator::~CEquationCalculator() = default;

// The parser binds x to its time value and a to h to its first eight values.
double CEquationCalculator::GetX() const { return m_pParser->m_Time; }
void CEquationCalculator::SetX(double x) { m_pParser->m_Time = x; }
double CEquationCalculator::GetParam(int i) const { return m_pParser->m_Values[i]; }
void CEquationCalculator::SetParam(int i, double v) { m_pParser->m_Values[i] = v; }

void CEquationCalculator::SetAllToOne()
{
    SetX(1.0);
    for (int i = 0; i < 8; ++i) SetParam(i, 1.0);
}

bool CEquationCalculator::Evaluate()
{
    try {
        m_Result = m_pParser->Evaluate();
        return true;
    } catch (const mu::ParserError& e) {
        Host().MessageBox(e.GetMsg(), MB_OK);
        return false;
    }
}

bool CEquationCalculator::SetEquation(const std::string& equation)
{
    const std::string old = m_Equation;
    if (!m_pParser->SetEquationText(equation))
        ReportEquationError(*m_pParser);
    else if (Evaluate()) {
        m_Equation = equation;
        return true;
    }
    m_pParser->SetEquationText(old);
    return false;
}

std::string CEquationCalculator::FormatResult(int decimals) const
{
    // Beyond 17 whole digits a double's fixed text shows the digits of its binary expansion, which no
    // one typed or computed: such a result shows its shortest decimal instead.
    const std::size_t fits = 17 + (m_Result < 0 ? 1 : 0) + (decimals > 0 ? std::size_t(decimals) + 1 : 0);
    return FormatFixedOrShortest(m_Result, decimals, fits);
}
