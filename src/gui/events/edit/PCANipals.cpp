/*
 * Edits a cPCANipalsSettings owned by the caller, working on it by reference. A form table built
 * in the constructor carries the typed values and ticks, while OnEventChanChanged derives the
 * trace, event count and gaps note from the chosen channel. The settings therefore follow the
 * channel as it changes, before OK is pressed. accept() reads everything once more and lets
 * CheckPCASettings judge it. InstallPCANipalsRequests connects all this to the rest of the program
 * by running the dialog for one request and filling the clipboard for another.
 */
#include "events/edit/PCANipals.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/SpinButton.h"
#include "platform/Host.h"
#include "platform/UiRequests.h"

CPCANipals::CPCANipals(const CDataDoc& doc, cPCANipalsSettings& settings, QWidget* parent)
    : CExTooltipDialog(parent), m_Doc(doc), m_Settings(settings)
{
    setWindowTitle(tr("Principal Component Analysis (NIPALS)"));
    auto* top = new QVBoxLayout(this);
    auto* box = new QWidget(this);
    top->addWidget(box);
    m_pChanEdit = new CEventChanEdit(box);
    m_pTraceEdit = new CEditEnter(box);
    m_pTraceEdit->setReadOnly(true);
    m_pCountEdit = new CEditEnter(box);
    m_pCountEdit->setReadOnly(true);
    m_pToleranceEdit = new CEditEnter(box);
    m_pAutoscaleCheck = new QCheckBox(tr("Autoscale"), box);
    m_pCopyCheck = new QCheckBox(tr("Copy selected PC wts"), box);
    m_pComponentsEdit = new CEditEnter(box);
    // The table pairs controls with labels, tips and, where given, a settings field and its
    // limits, so DoDataExchange only has to run it. The channel, trace and count rows have no
    // field bound: OnEventChanChanged fills those.
    CDlgForm(*this, box, &m_Form)
        .Row({{"Event ID", m_pChanEdit,
               "Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."},
              {"Parent trace ID", m_pTraceEdit, "ID of parent trace of event."}})
        .Row({{"Event count", m_pCountEdit, "Shows number of events in selected channel."}})
        .Row({{"Convergence tolerance", m_pToleranceEdit,
               "Enter convergence criterion. Small numbers give greater accuracy.",
               FormFloat(m_Settings.m_Tolerance, 0.0f, FLT_MAX)}})
        .Row({{nullptr, m_pAutoscaleCheck, nullptr, FormCheck(m_Settings.m_Standardise)}})
        .Row({{nullptr, m_pCopyCheck,
               "Calculate selected number of PC weights and place on clipboard. Store 1st 3 in event channel.",
               FormCheck(m_Settings.m_Copy)},
              {"Number PCs", m_pComponentsEdit, "Enter number of PCs to be calculated.",
               FormInt(m_Settings.m_NumComponents, 3, 50)}});
    m_pGapsNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    top->addWidget(m_pGapsNote);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOkButton = buttons->button(QDialogButtonBox::Ok);
    AddToolTip(m_pOkButton, tr("Calculate weights of 1st 3 principal components and store in event channel."));
    AddToolTip(buttons->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPCANipals::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPCANipals::reject);
    top->addWidget(buttons);
    connect(m_pChanEdit, &CEventChanEdit::EventChanChanged, this, [this] { OnEventChanChanged(); });
    connect(m_pCopyCheck, &QCheckBox::toggled, this, [this] { OnBnClickedCopyWts(); });
}

bool CPCANipals::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_pChanEdit->Init(m_Settings.m_Chan, false);
    AddToolTip(m_pChanEdit->GetSpin(), tr("Adjust ID of event channel with which to operate."));
    UpdateData(false);
    // This needs the channel that Init has put in the edit, and fills the read-only fields before
    // the dialog is first used.
    OnEventChanChanged();
    // A check box emits toggled only when its state changes. If m_Copy is false the box stays
    // unticked and sends nothing, so the components edit has to be disabled here.
    OnBnClickedCopyWts();
    return true;
}

void CPCANipals::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    m_Form.Run(pDX);
}

void CPCANipals::OnEventChanChanged()
{
    m_Settings.m_Chan = m_pChanEdit->GetChan();
    // The document counts traces from 0 and the dialog from 1: index 4 becomes 5, and -1 for no
    // parent becomes 0. Code that uses m_Trace as an index must take the 1 off again.
    m_Settings.m_Trace = m_Doc.GetEventChanParentTrace(m_Settings.m_Chan) + 1;
    m_Settings.m_NumEvents = m_Doc.GetNumEvents(m_Settings.m_Chan);
    m_pTraceEdit->setText(QString::number(std::max(0, m_Settings.m_Trace)));
    m_pCountEdit->setText(QString::number(m_Settings.m_NumEvents));
    // The note needs a parent trace as well as gaps, and HasGaps is asked of the whole document,
    // not of that trace.
    m_pGapsNote->setVisible(m_Settings.m_Trace > 0 && m_Doc.HasGaps());
}

void CPCANipals::OnBnClickedCopyWts()
{
    m_pComponentsEdit->setEnabled(m_pCopyCheck->isChecked());
}

void CPCANipals::accept()
{
    if (!UpdateData(true)) return;
    // The channel as the edit holds it now (its change notice may still be queued).
    OnEventChanChanged();
    bool lowered = false;
    // An empty string means the settings are usable; otherwise the text is shown and the dialog
    // stays open. lowered reports separately that the number of components was reduced, which is
    // not a refusal.
    const std::string problem = CheckPCASettings(m_Doc, m_Settings, &lowered);
    if (!problem.empty()) {
        Host().MessageBox(problem, MB_ICONEXCLAMATION);
        return;
    }
    // The reduction is mentioned only when weights are to be copied, since the number of
    // components matters only then. OK still goes ahead, with the edit brought into line with
    // m_Settings.
    if (lowered && m_Settings.m_Copy) {
        Host().MessageBox(kPCATooManyComponentsText, MB_ICONEXCLAMATION);
        m_pComponentsEdit->setText(QString::number(m_Settings.m_NumComponents));
    }
    QDialog::accept();
}

void InstallPCANipalsRequests()
{
    static CUiRequestScope scope;
    static bool installed = false;
    // The guard makes repeated calls harmless: the handlers are registered once, in a static scope
    // that outlives this function.
    if (installed) return;
    installed = true;
    scope.Handle<cPCANipalsRequest>([](cPCANipalsRequest& r) {
        // The dialog holds references into the request, which is sound because DoModal returns
        // before the handler does. Only IDOK counts as an answer; Cancel returns false to whoever
        // raised the request.
        CPCANipals dlg(*r.m_pDoc, r.m_Settings, QApplication::activeWindow());
        return dlg.DoModal() == IDOK;
    });
    scope.Handle<cPCAWeightsText>([](cPCAWeightsText& t) {
        QApplication::clipboard()->setText(QString::fromStdString(t.m_Text));
        return true;
    });
}
