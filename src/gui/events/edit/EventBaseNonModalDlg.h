#pragma once
// CEventBaseNonModalDlg: an event dialog that stays open beside the view and acts through Apply. It
// follows the active document (the trace views tell it when another view becomes active and when
// event channels change) and each Apply runs its operation through the event-operation runner; OK
// applies and closes, Cancel closes. Shown modally (to set up a batch entry), OK only accepts.
#include "events/edit/EventBaseDlg.h"
#include "view/AnalysisWindowHub.h"

class QPushButton;

class CEventBaseNonModalDlg : public CEventBaseDlg, public IAnalysisWindow {
    Q_OBJECT
public:
    static constexpr int kApplyItem = 2648;

    // kind: the slot under which the window follows the views while it is open.
    CEventBaseNonModalDlg(std::unique_ptr<CEventBaseSettings> settings, EAnalysisWnd kind, QWidget* parent = nullptr);
    ~CEventBaseNonModalDlg() override;

    // Apply: runs the operation on the document (or, in batch mode, on the files chosen) and shows
    // the problems collected.
    virtual void OnBnClickedApply();
    // Whether the dialog is being shown modally (a batch entry being set up).
    void SetModalUse(bool modal) { m_bModalUse = modal; }

    // IAnalysisWindow.
    void ViewActivated(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

    QPushButton* m_pApplyButton = nullptr;

protected:
    // The standard button row with Apply before OK.
    QHBoxLayout* CreateApplyButtonRow();
    void accept() override;
    // Cancel: modelessly the window goes (it is deleted when it closes); modally the dialog ends.
    void reject() override;
    void showEvent(QShowEvent* e) override;

private:
    EAnalysisWnd m_Kind;
    bool m_bModalUse = false;
};
