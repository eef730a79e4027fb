/*
 * Collects the description of a file to be created and refuses to close on OK until the numbers
 * pass their range checks and the equation passes a trial parse. DoDataExchange moves values
 * between the controls and m_Settings, and the handlers call UpdateData(true) first so that they
 * work on what is currently typed. The dummy flag also decides whether the equation controls are
 * enabled, both on a load and on a click.
 */
#include "transforms/NewFileUser.h"

#include <limits>

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "numerics/EquationParser.h"
#include "platform/Host.h"
#include "transforms/EquationCalculator.h"
#include "transforms/TestCalculator.h"

CNewFileUser::CNewFileUser(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("New File"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("File comment"), this));
    m_pComment = new QPlainTextEdit(this);
    layout->addWidget(m_pComment);
    auto* grid = new QGridLayout;
    m_pEquation = new CEditEnter(this);
    m_pEquation->SetDlgCtrlID(1550);
    m_pTestCalc = new QPushButton(QStringLiteral("Test calc"), this);
    m_pSamples = new CEditEnter(this);
    m_pSamples->SetDlgCtrlID(1082);
    m_pInterval = new CEditEnter(this);
    m_pInterval->SetDlgCtrlID(1080);
    grid->addWidget(new QLabel(QStringLiteral("Equation"), this), 0, 0);
    grid->addWidget(m_pEquation, 0, 1);
    grid->addWidget(m_pTestCalc, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Number samples per trace"), this), 1, 0);
    grid->addWidget(m_pSamples, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sample interval (ms)"), this), 2, 0);
    grid->addWidget(m_pInterval, 2, 1);
    layout->addLayout(grid);
    m_pDummy = new QCheckBox(QStringLiteral("Dummy data (event only file)"), this);
    layout->addWidget(m_pDummy);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CNewFileUser::accept);
    connect(cancel, &QPushButton::clicked, this, &CNewFileUser::reject);
    connect(m_pTestCalc, &QPushButton::clicked, this, &CNewFileUser::OnTestCalc);
    // Qt emits clicked for user actions but not for setChecked, so a box set from code does not
    // run OnDummyData. That is why DoDataExchange sets the enabled state itself on a load.
    connect(m_pDummy, &QCheckBox::clicked, this, &CNewFileUser::OnDummyData);
    AddToolTip(ok, QStringLiteral("Accept dialog entries and activate process."));
    AddToolTip(cancel, QStringLiteral("Abandon dialog entries and return."));
}

bool CNewFileUser::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pInterval, QStringLiteral("Enter the sample interval for the file."));
    AddToolTip(m_pSamples, QStringLiteral("Enter the number of samples in each trace of the file."));
    AddToolTip(m_pComment, QStringLiteral("Show/edit file comment."));
    AddToolTip(m_pEquation, QStringLiteral("Enter an appropriate arithmetic expression yielding a numerical value "
                                           "(probably time-dependent)."));
    AddToolTip(m_pTestCalc, QStringLiteral("Display the test calculator."));
    AddToolTip(m_pDummy, QStringLiteral("Create the file with a dummy data trace. Real traces can be added later if "
                                        "needed."));
    UpdateData(false);
    return true;
}

void CNewFileUser::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pEquation, m_Settings.m_Equation);
    DDX_Text(pDX, m_pSamples, m_Settings.m_NumSamples);
    // The check follows the transfer of the same field because it tests the value just stored: 9
    // samples are refused, 10 are accepted.
    DDV_MinMaxInt(pDX, m_pSamples, m_Settings.m_NumSamples, 10, std::numeric_limits<int>::max());
    DDX_Text(pDX, m_pInterval, m_Settings.m_SampleInterval);
    // The interval is in milliseconds, so the accepted range runs from 1e-7 ms to 1e7 ms (10000
    // s).
    DDV_MinMaxDouble(pDX, m_pInterval, m_Settings.m_SampleInterval, 1e-7, 1e7);
    DDX_Check(pDX, m_pDummy, m_Settings.m_Dummy);
    // The comment has no DDX call; it is copied by hand in each direction. A save ends here,
    // leaving the enabled state of the controls as it is.
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_Comment = m_pComment->toPlainText().toStdString();
        return;
    }
    m_pComment->setPlainText(QString::fromStdString(m_Settings.m_Comment));
    m_pEquation->setEnabled(!m_Settings.m_Dummy);
    m_pTestCalc->setEnabled(!m_Settings.m_Dummy);
}

void CNewFileUser::accept()
{
    if (!UpdateData(true)) return;
    // One trial at time 0: a parse error is reported there; it or a NaN keeps the dialog open.
    numerics::EquationParser parser(0, m_Settings.m_SampleInterval, "0");
    // The trace count passed is 0, as the new file has no existing traces for the equation to
    // refer to. The typed interval is used, so UpdateData(true) must have succeeded before this
    // point.
    if (!parser.SetEquation(0, m_Settings.m_SampleInterval, m_Settings.m_Equation)) {
        ReportEquationError(parser);
        return;
    }
    CExTooltipDialog::accept();
}

void CNewFileUser::OnTestCalc()
{
    if (!UpdateData(true)) return;
    // TryExpression can change m_Equation, and a true result reloads the controls to show it. The
    // reload also rewrites the comment box, which loses nothing because the save above has just
    // stored its text.
    if (CTestCalculator::TryExpression(this, m_Settings.m_Equation, 0)) UpdateData(false);
}

void CNewFileUser::OnDummyData()
{
    UpdateData(true);
    m_pEquation->setEnabled(!m_Settings.m_Dummy);
    m_pTestCalc->setEnabled(!m_Settings.m_Dummy);
}
