/*
 * Evaluates an equation in x and eight parameters, with m_Calc holding the accepted equation,
 * values and result. Text from the edits enters m_Calc when an edit loses the focus or Calc is
 * clicked, and a refused entry is replaced by what m_Calc still holds. Changing the number of
 * decimals only formats the result again.
 */
#include "transforms/EqnTest.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "kit/NumericEditWithSpin.h"

CEqnTest::CEqnTest(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Equation Calculator"));
    // The window deletes itself when closed, so it must be created with new, and a pointer to it
    // must not be used after closing. OK and CANCEL both just close it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    m_pEquation = new CEditEnter(this);
    grid->addWidget(new QLabel(QStringLiteral("Equation:"), this), 0, 0);
    grid->addWidget(m_pEquation, 0, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Parameters"), this), 1, 0);
    m_pX = new CEditEnter(this);
    grid->addWidget(new QLabel(QStringLiteral("x"), this), 1, 1);
    grid->addWidget(m_pX, 1, 2);
    const char* names = "abcdefgh";
    for (int i = 0; i < 8; ++i) {
        m_pParams[std::size_t(i)] = new CEditEnter(this);
        // Two label and edit pairs per row: a (i = 0) has its label at row 2, column 1, and d (i =
        // 3) at row 3, column 3, each with its edit one column to the right.
        const int row = 2 + i / 2, col = 1 + (i % 2) * 2;
        grid->addWidget(new QLabel(QString(QChar(names[i])), this), row, col);
        grid->addWidget(m_pParams[std::size_t(i)], row, col + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("x, a - h = parameters in equation: Result  = f(x,a,b...)"), this), 6, 0, 1, 6);
    m_pResult = new QLineEdit(this);
    m_pResult->setReadOnly(true);
    m_pResult->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(255, 0, 0); background: white; }"));
    grid->addWidget(new QLabel(QStringLiteral("Result"), this), 7, 0);
    grid->addWidget(m_pResult, 7, 1, 1, 2);
    m_pDecimals = new CNumericEditWithSpin(this);
    grid->addWidget(new QLabel(QStringLiteral("n dec"), this), 7, 3);
    grid->addWidget(m_pDecimals, 7, 4);
    m_p1s = new QPushButton(QStringLiteral("1s"), this);
    m_pCalc = new QPushButton(QStringLiteral("Calc"), this);
    grid->addWidget(m_p1s, 8, 0);
    grid->addWidget(m_pCalc, 8, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("CANCEL"));
    grid->addWidget(buttons, 8, 2, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_p1s, &QPushButton::clicked, this, &CEqnTest::OnBnClicked1s);
    connect(m_pCalc, &QPushButton::clicked, this, &CEqnTest::OnBnClickedCalc);
    connect(m_pEquation, &CEditEnter::KillFocus, this, &CEqnTest::OnEquationKillFocus);
    connect(m_pX, &CEditEnter::KillFocus, this, &CEqnTest::OnValuesKillFocus);
    for (CEditEnter* e : m_pParams) connect(e, &CEditEnter::KillFocus, this, &CEqnTest::OnValuesKillFocus);
    connect(m_pDecimals, &CNumericEditWithSpin::NumericEditChanged, this, &CEqnTest::OnDecimalsChanged);
    m_pDecimals->InitInt(0, 14, 1, QStringLiteral("%d"), 3);
    m_pDecimals->KeepWithinLimits();   // the result's text is made with as many decimals
}

bool CEqnTest::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_p1s, QStringLiteral("Set all parameters to 1"));
    AddToolTip(m_pX, QStringLiteral("Enter equation parameter"));
    for (CEditEnter* e : m_pParams) AddToolTip(e, QStringLiteral("Equation parameter"));
    AddToolTip(m_pResult, QStringLiteral("Result of test calculation"));
    AddToolTip(m_pDecimals, QStringLiteral("Number of decimal places to use in Result"));
    AddToolTip(m_pEquation, QStringLiteral("Equation to calculate"));
    AddToolTip(m_pCalc, QStringLiteral("Force immediate evaluation of the equation"));
    // The edits are filled from m_Calc before the first evaluation, so the result shown belongs to
    // the equation and values shown.
    m_pEquation->setText(QString::fromStdString(m_Calc.GetEquation()));
    ShowValues();
    Evaluate();
    return true;
}

void CEqnTest::ShowValues()
{
    // Fifteen significant digits keep a decimal entry readable: 0.1 comes back as 0.1 and not as
    // 0.10000000000000001.
    m_pX->setText(QString::number(m_Calc.GetX(), 'g', 15));
    for (int i = 0; i < 8; ++i) m_pParams[std::size_t(i)]->setText(QString::number(m_Calc.GetParam(i), 'g', 15));
}

bool CEqnTest::ReadValues(bool& changed)
{
    changed = false;
    bool ok = true;
    const double x = m_pX->text().toDouble(&ok);
    if (!ok) {
        AfxMessageBox(QString::fromLatin1(kParseRealMessage), MB_ICONEXCLAMATION);
        // Puts back the value m_Calc still has, so the edit does not keep text that was refused.
        m_pX->setText(QString::number(m_Calc.GetX(), 'g', 15));
        return false;
    }
    // Compares numbers, not text: changing "1" to "1.0" does not count as a change.
    changed = changed || x != m_Calc.GetX();
    m_Calc.SetX(x);
    for (int i = 0; i < 8; ++i) {
        const double v = m_pParams[std::size_t(i)]->text().toDouble(&ok);
        if (!ok) {
            AfxMessageBox(QString::fromLatin1(kParseRealMessage), MB_ICONEXCLAMATION);
            m_pParams[std::size_t(i)]->setText(QString::number(m_Calc.GetParam(i), 'g', 15));
            return false;
        }
        // Must come before SetParam, which overwrites the value compared with.
        changed = changed || v != m_Calc.GetParam(i);
        m_Calc.SetParam(i, v);
    }
    return true;
}

void CEqnTest::ShowResult()
{
    // Formats the result m_Calc already has, without evaluating the equation again.
    if (m_pResult) m_pResult->setText(QString::fromStdString(m_Calc.FormatResult(m_pDecimals->GetIntValue())));
}

void CEqnTest::Evaluate()
{
    if (m_Calc.Evaluate())
        ShowResult();
    else
        m_pResult->clear();
}

void CEqnTest::OnEquationKillFocus()
{
    const std::string text = m_pEquation->text().toStdString();
    // Leaving the edit with its text unchanged keeps the result and skips the parser.
    if (text == m_Calc.GetEquation()) return;
    m_pResult->clear();
    // ShowResult follows without a call to Evaluate, so SetEquation must itself leave a result
    // ready when it succeeds. On failure the result stays blank until the next evaluation.
    if (m_Calc.SetEquation(text))
        ShowResult();
    else
        m_pEquation->setText(QString::fromStdString(m_Calc.GetEquation()));   // the previous one
}

void CEqnTest::OnValuesKillFocus()
{
    bool changed = false;
    // Moving through the edits without changing a number leaves the result as it is.
    if (!ReadValues(changed) || !changed) return;
    m_pResult->clear();
    Evaluate();
}

void CEqnTest::OnBnClicked1s()
{
    m_Calc.SetAllToOne();
    // Shows the new values at once, so that the next ReadValues does not bring the old ones back
    // from the edits.
    ShowValues();
    Evaluate();
}

void CEqnTest::OnBnClickedCalc()
{
    bool changed = false;
    // The values go in before the equation, so that a new equation is evaluated with the numbers
    // now shown.
    if (!ReadValues(changed)) return;
    const std::string text = m_pEquation->text().toStdString();
    if (text != m_Calc.GetEquation()) {
        // Handles a changed equation completely, including its result or its refusal, so Evaluate
        // is not called as well.
        OnEquationKillFocus();
        return;
    }
    Evaluate();
}

int CEqnTest::OnDecimalsChanged()
{
    ShowResult();
    return 0;
}
