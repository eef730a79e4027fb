/*
 * Takes an expression for a new trace and lets OK through only after the parser accepts it against
 * the current document. The text passes through m_Settings.m_Expression: accept and the test
 * calculator both save the controls first, then work on the stored expression.
 */
#include "transforms/NewTrace.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "numerics/EquationParser.h"
#include "platform/Host.h"
#include "transforms/EquationCalculator.h"
#include "transforms/TestCalculator.h"

CNewTrace::CNewTrace(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("New Trace"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Equation"), this));
    m_pExpression = new CEditEnter(this);
    m_pExpression->SetDlgCtrlID(1550);
    m_pExpression->setMinimumWidth(280);
    row->addWidget(m_pExpression, 1);
    m_pTestCalc = new QPushButton(QStringLiteral("Test Calc"), this);
    row->addWidget(m_pTestCalc);
    layout->addLayout(row);
    CreateTransformControls(layout, false);
    // The test button leaves the dialog open; accept is the path that ends it.
    connect(m_pTestCalc, &QPushButton::clicked, this, &CNewTrace::OnBnClickedTestCalc);
}

bool CNewTrace::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pExpression, QStringLiteral("Enter an appropriate arithmetic expression yielding a numerical value "
                                             "(probably time-dependent)."));
    AddToolTip(m_pTestCalc, QStringLiteral("Display the test calculator."));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CNewTrace::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pExpression, m_Settings.m_Expression);
}

void CNewTrace::accept()
{
    if (!UpdateData(true)) return;
    // The trial uses the document's trace count and sample interval, so the expression is judged
    // in the setting it will be used in. With no document these fall back to 0 traces and an
    // interval of 1.0.
    const int traces = GetDoc() ? GetDoc()->GetNumTraces() : 0;
    const double interval = GetDoc() ? GetDoc()->GetSampleInterval() : 1.0;
    // One trial evaluation: a parse error is reported there; it or a NaN keeps the dialog open.
    numerics::EquationParser parser(traces, interval, "0");
    // On failure the base accept is not reached, so the dialog stays open with the typed
    // expression still in its field.
    if (!parser.SetEquation(traces, interval, m_Settings.m_Expression)) {
        ReportEquationError(parser);
        return;
    }
    CTransformDlg::accept();
}

void CNewTrace::OnBnClickedTestCalc()
{
    if (!UpdateData(true)) return;
    const int traces = GetDoc() ? GetDoc()->GetNumTraces() : 0;
    // A true result means the expression may have been changed in the calculator, so it is loaded
    // back into the edit field; otherwise the field stays as typed.
    if (CTestCalculator::TryExpression(this, m_Settings.m_Expression, traces)) UpdateData(false);
}
