#include "events/edit/PCANipals.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cfloat>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "platform/UiRequests.h"

CPCANipals::CPCANipals(const CDataDoc& doc, cPCANipalsSettings& settings, QWidget* parent)
    : CExTooltipDialog(parent), m_Doc(doc), m_Settings(settings)
{
    setWindowTitle(tr("Principal Components (NIPALS)"));
    auto* grid = new QGridLayout(this);
    m_pTraceEdit = new CEditEnter(this);
    m_pToleranceEdit = new CEditEnter(this);
    m_pComponentsEdit = new CEditEnter(this);
    m_pStandardiseCheck = new QCheckBox(tr("Standardise"), this);
    m_pCopyCheck = new QCheckBox(tr("Copy weights to clipboard"), this);
    grid->addWidget(new QLabel(tr("Event channel: %1, %2 events")
                                   .arg(QString::fromStdString(EventChanName(settings.m_Chan)))
                                   .arg(doc.GetNumEvents(settings.m_Chan)),
                               this),
                    0, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Trace"), this), 1, 0);
    grid->addWidget(m_pTraceEdit, 1, 1);
    grid->addWidget(new QLabel(tr("Tolerance"), this), 2, 0);
    grid->addWidget(m_pToleranceEdit, 2, 1);
    grid->addWidget(m_pStandardiseCheck, 3, 0);
    grid->addWidget(m_pCopyCheck, 4, 0);
    grid->addWidget(new QLabel(tr("Components"), this), 5, 0);
    grid->addWidget(m_pComponentsEdit, 5, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOkButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPCANipals::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPCANipals::reject);
    grid->addWidget(buttons, 6, 0, 1, 2);
}

bool CPCANipals::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

void CPCANipals::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pTraceEdit, m_Settings.m_Trace);
    DDX_Text(pDX, m_pToleranceEdit, m_Settings.m_Tolerance);
    DDV_MinMaxFloat(pDX, m_pToleranceEdit, m_Settings.m_Tolerance, 0.0f, FLT_MAX);
    DDX_Check(pDX, m_pStandardiseCheck, m_Settings.m_Standardise);
    DDX_Check(pDX, m_pCopyCheck, m_Settings.m_Copy);
    DDX_Text(pDX, m_pComponentsEdit, m_Settings.m_NumComponents);
    DDV_MinMaxInt(pDX, m_pComponentsEdit, m_Settings.m_NumComponents, 1, 1000000);
}

void CPCANipals::accept()
{
    if (!UpdateData(true)) return;
    bool lowered = false;
    const std::string problem = CheckPCASettings(m_Doc, m_Settings, &lowered);
    if (!problem.empty()) {
        AfxMessageBox(QString::fromStdString(problem), MB_ICONEXCLAMATION);
        return;
    }
    if (lowered && m_Settings.m_Copy) {
        AfxMessageBox(QString::fromUtf8(kPCATooManyComponentsText), MB_ICONEXCLAMATION);
        UpdateData(false);
        return;
    }
    CExTooltipDialog::accept();
}

void InstallPCANipalsRequests()
{
    static CUiRequestScope scope;
    static bool installed = false;
    if (installed) return;
    installed = true;
    scope.Handle<cPCANipalsRequest>([](cPCANipalsRequest& r) {
        CPCANipals dlg(*r.m_pDoc, r.m_Settings, QApplication::activeWindow());
        return dlg.DoModal() == IDOK;
    });
    scope.Handle<cPCAWeightsText>([](cPCAWeightsText& t) {
        QApplication::clipboard()->setText(QString::fromStdString(t.m_Text));
        return true;
    });
}
