/*
 * Evaluates an expression with trial values for its variables, so that it can be tried before use.
 * Each evaluation is a round trip: the boxes are read into m_Calc, m_Calc computes, and the boxes
 * are filled again with the result.
 */
#include "transforms/TestCalculator.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "kit/EditEnter.h"

CTestCalculator::CTestCalculator(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Test calculator"));
    auto* grid = new QGridLayout(this);
    m_pExpression = new CEditEnter(this);
    m_pResult = new CEditEnter(this);
    grid->addWidget(new QLabel(QStringLiteral("Equation"), this), 0, 0);
    grid->addWidget(m_pExpression, 0, 1, 1, 7);
    for (int i = 0; i < CTestCalculation::kNumFields; ++i) {
        m_pX[std::size_t(i)] = new CEditEnter(this);
        // Four label and box pairs fill a row of eight columns: x6 has index 5 and lands in row 2,
        // with its label in column 2 and its box in column 3. Sixteen fields end in row 4, which
        // is why xt sits in row 5.
        const int row = 1 + i / 4, col = (i % 4) * 2;
        grid->addWidget(new QLabel(QStringLiteral("x%1").arg(i + 1), this), row, col);
        grid->addWidget(m_pX[std::size_t(i)], row, col + 1);
    }
    m_pXt = new CEditEnter(this);
    grid->addWidget(new QLabel(QStringLiteral("xt"), this), 5, 0);
    grid->addWidget(m_pXt, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Result"), this), 6, 0);
    grid->addWidget(m_pResult, 6, 1, 1, 3);
    m_pCalc = new QPushButton(QStringLiteral("Calc"), this);
    grid->addWidget(m_pCalc, 6, 5);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 7, 0, 1, 8);
    connect(m_pCalc, &QPushButton::clicked, this, &CTestCalculator::Calculate);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTestCalculator::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CTestCalculator::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    for (int i = 0; i < CTestCalculation::kNumFields; ++i) {
        AddToolTip(m_pX[std::size_t(i)], QStringLiteral("Enter the value that will replace this x item value in the expression."));
        // Needs the number of variables, so m_Calc must be set up before the dialog opens.
        m_pX[std::size_t(i)]->setEnabled(i < m_Calc.GetNumFields());
    }
    AddToolTip(m_pXt, QStringLiteral("Enter the value that will replace the xt value in the expression."));
    AddToolTip(m_pExpression, QStringLiteral("Enter the expression string for the calculation."));
    AddToolTip(m_pCalc, QStringLiteral("Calculate and display the value of the expression."));
    AddToolTip(m_pResult, QStringLiteral("Displays the value of the expression when the Calc button is clicked."));
    UpdateData(false);
    return true;
}

void CTestCalculator::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pResult, m_Calc.m_Result);
    DDX_Text(pDX, m_pExpression, m_Calc.m_Expression);
    for (int i = 0; i < CTestCalculation::kNumFields; ++i) DDX_Text(pDX, m_pX[std::size_t(i)], m_Calc.m_X[std::size_t(i)]);
    DDX_Text(pDX, m_pXt, m_Calc.m_Xt);
}

void CTestCalculator::Calculate()
{
    // If the boxes cannot be read, nothing is computed and the shown result stays as it was.
    if (!UpdateData(true)) return;
    m_Calc.Calculate();
    UpdateData(false);
}

// OK evaluates by itself, so pressing Calc first is not required. A NaN result keeps the dialog
// open for correction, while an infinite one would pass, as only NaN is tested.
void CTestCalculator::accept()
{
    Calculate();
    if (!std::isnan(m_Calc.m_Result)) QDialog::accept();
}

// The caller's string is written only after OK, so Cancel leaves it untouched. The trial values
// and the result are lost with the local dialog.
bool CTestCalculator::TryExpression(QWidget* parent, std::string& expression, int numVariables)
{
    CTestCalculator calc(parent);
    calc.m_Calc.m_Expression = expression;
    calc.m_Calc.m_NumVariables = numVariables;
    if (calc.DoModal() != IDOK) return false;
    expression = calc.m_Calc.m_Expression;
    return true;
}
