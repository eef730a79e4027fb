/*
 * Lets an event operation be run repeatedly from an open dialog. Showing it modelessly registers
 * it with the analysis windows, whose notices arrive in ViewActivated and EventsChanged and refill
 * the controls. Apply stores the fields, picks the files and runs the operation; OK goes through
 * Apply before closing.
 */
#include "events/edit/EventBaseNonModalDlg.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "doc/DataDoc.h"
#include "events/edit/EventBaseSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "kit/MessageBox.h"
#include "numerics/ProcessErrors.h"

CEventBaseNonModalDlg::CEventBaseNonModalDlg(std::unique_ptr<CEventBaseSettings> settings, EAnalysisWnd kind,
                                             QWidget* parent)
    : CEventBaseDlg(std::move(settings), parent), m_Kind(kind)
{
}

CEventBaseNonModalDlg::~CEventBaseNonModalDlg()
{
    AnalysisWindows().Unregister(this);
}

QHBoxLayout* CEventBaseNonModalDlg::CreateApplyButtonRow()
{
    QHBoxLayout* row = CreateBatchButtonRow();
    m_pApplyButton = new QPushButton(tr("Apply"), this);
    row->insertWidget(row->indexOf(m_pOkButton), m_pApplyButton);
    connect(m_pApplyButton, &QPushButton::clicked, this, &CEventBaseNonModalDlg::OnBnClickedApply);
    return row;
}

void CEventBaseNonModalDlg::showEvent(QShowEvent* e)
{
    CEventBaseDlg::showEvent(e);
    // The flag is read here, so SetModalUse has to be called before the dialog is shown.
    if (!m_bModalUse) AnalysisWindows().Register(m_Kind, this);
}

void CEventBaseNonModalDlg::OnBnClickedApply()
{
    if (!m_pDoc) {
        AfxMessageBox(QStringLiteral("No active view or document."), MB_ICONEXCLAMATION);
        return;
    }
    if (IsDestChanLocked() || !UpdateData(true)) return;
    // Emptied before the run, so that ShowProcessErrors reports problems of this Apply only.
    numerics::ProcessErrorText().clear();
    const std::vector<std::string> files = m_pDoc->GetFilesToProcess(IsBatchMode());
    RunEventOperation(EventSettings(), files, m_pDoc);
    ShowProcessErrors();
}

void CEventBaseNonModalDlg::accept()
{
    if (m_bModalUse) {
        CEventBaseDlg::accept();
        return;
    }
    // Without a document OK just closes, sparing the user the message Apply would show.
    if (m_pDoc) OnBnClickedApply();
    close();
}

void CEventBaseNonModalDlg::reject()
{
    CEventBaseDlg::reject();
    // Deferred deletion keeps the object alive until the handlers now running have returned.
    if (!m_bModalUse && testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}

void CEventBaseNonModalDlg::ViewActivated(ITraceView*)
{
    CheckChangeDoc();
}

void CEventBaseNonModalDlg::EventsChanged(ITraceView*)
{
    InitFromDoc();
}
