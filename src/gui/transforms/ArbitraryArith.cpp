/*
 * Links the edits for an expression and a target trace to m_Settings, and tries the expression
 * before it is used. DoDataExchange carries the values both ways, so accept, UpdatePreview and the
 * Test Calc handler each start with UpdateData(true) and stop if it fails. The first two then
 * derive the trace list from the target and write the controls back before handing over to the
 * base class.
 */
#include "transforms/ArbitraryArith.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "doc/DataDoc.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "transforms/TestCalculator.h"

// m_Settings is constructed after the base class, so the base constructor must not read its
// values.
CArbitraryArith::CArbitraryArith(QWidget* parent) : CTransformTraceDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Trace Arithmetic"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Equation"), this));
    m_pExpression = new CEditEnter(this);
    m_pExpression->setMinimumWidth(280);
    row->addWidget(m_pExpression, 1);
    m_pTestCalc = new QPushButton(QStringLiteral("Test Calc"), this);
    row->addWidget(m_pTestCalc);
    layout->addLayout(row);
    auto* target = new QHBoxLayout;
    target->addWidget(new QLabel(QStringLiteral("Replace/add target trace"), this));
    m_pTarget = new CEditEnter(this);
    m_pTarget->setMaximumWidth(60);
    target->addWidget(m_pTarget);
    target->addStretch(1);
    layout->addLayout(target);
    CreateTraceControls(layout, true, QStringLiteral("needed for base class"), QStringLiteral("Replace trace"),
                        QStringLiteral("Add trace"));
    CreateTransformControls(layout, true);
    connect(m_pTestCalc, &QPushButton::clicked, this, &CArbitraryArith::OnBnClickedTestCalc);
    connect(m_pExpression, &CEditEnter::KillFocus, this, [this] { UpdatePreview(); });
}

bool CArbitraryArith::OnInitDialog()
{
    CTransformTraceDlg::OnInitDialog();
    AddToolTip(m_pExpression, QStringLiteral("Enter an appropriate arithmetic expression yielding a numerical value "
                                             "(probably time-dependent)."));
    AddToolTip(m_pTarget, QStringLiteral("Enter ID of trace to modify."));
    AddToolTip(m_pTestCalc, QStringLiteral("Display the test calculator."));
    LoadPendingConfig();
    return true;
}

void CArbitraryArith::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pTarget, m_Settings.m_TargetTrace);
    // The range is fixed, not taken from the document, so a target above the document's trace
    // count passes here.
    DDV_MinMaxInt(pDX, m_pTarget, m_Settings.m_TargetTrace, 1, 128);
    DDX_Text(pDX, m_pExpression, m_Settings.m_Expression);
}

// With no document the expression is tried with 0 traces and an interval of 1.0.
int CArbitraryArith::DocTraces() const { return GetDoc() ? GetDoc()->GetNumTraces() : 0; }
double CArbitraryArith::DocInterval() const { return GetDoc() ? GetDoc()->GetSampleInterval() : 1.0; }

void CArbitraryArith::accept()
{
    if (!UpdateData(true)) return;
    // Uses the expression just read; a refusal returns before the base accept, so the dialog stays
    // open.
    if (!m_Settings.CheckExpression(DocTraces(), DocInterval())) return;
    m_Settings.SetTraceListToTarget();
    // Brings the controls in line with the new list, so that reading them again does not undo it.
    UpdateData(false);
    CTransformTraceDlg::accept();
}

void CArbitraryArith::UpdatePreview()
{
    if (!UpdateData(true)) return;
    // Unlike in accept, the outcome of this test does not stop the preview.
    m_Settings.TestExpressionAtOne(DocTraces(), DocInterval());
    m_Settings.SetTraceListToTarget();
    UpdateData(false);
    CTransformTraceDlg::UpdatePreview();
}

void CArbitraryArith::OnBnClickedTestCalc()
{
    if (!UpdateData(true)) return;
    // The edits are rewritten only when the calculator returns true; otherwise they keep their
    // text.
    if (CTestCalculator::TryExpression(this, m_Settings.m_Expression, DocTraces())) UpdateData(false);
}
