#pragma once
// CBase2EvChan: the dialog base of analyses that work on one or two event channels of the document
// in the active trace view, optionally with the parent trace of the first channel. It owns those
// controls, keeps the event counts and descriptions current, follows the active view (through the
// analysis-window hub while it is open) and funnels every change into RetrieveData, which each
// analysis overrides to gather its data (calling the base's version first).
#include <QPointer>

#include "kit/ResizableDlg.h"
#include "view/AnalysisWindowHub.h"
#include "view/Skelmora.h"

class CDataDoc;
class CEventChanEdit;
class CTraceEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CBase2EvChan : public CResizableDlg, public IAnalysisWindow {
    Q_OBJECT
public:
    // The optional controls: second channel, descriptions, parent trace.
    struct SControls {
        bool secondChan = true;
        bool descriptions = true;
        bool parentTrace = true;
    };
    // kind: the hub slot the window takes while it is shown modelessly (EAnalysisWnd::Count: none).
    CBase2EvChan(const SControls& controls, EAnalysisWnd kind, QWidget* parent = nullptr);
    ~CBase2EvChan() override;

    // Gathers the analysis's data; the base refreshes the channel information.
    virtual void RetrieveData();
    // The active view changed (or was activated again): follow it.
    void CheckChangeView();
    void UpdateChanInfo();
    int GetNumEvents1() const { return m_nEvents1; }
    int GetNumEvents2() const { return m_nEvents2; }
    int GetChan1() const;
    int GetChan2() const;   // -1 without the second channel
    CSkelmora* GetView() const { return m_pView; }
    CDataDoc* GetViewDoc() const;
    // Places popup beside the dialog: left of it when there is room, else right, else where it is.
    void PositionPopup(QWidget* popup) const;
    // What caused the last RetrieveData: 0 parent trace, 1 an event channel, 2 the view.
    int GetChangeCode() const { return m_nChangeCode; }

    CEventChanEdit* Chan1Edit() const { return m_pEvChan1Edit; }
    CEventChanEdit* Chan2Edit() const { return m_pEvChan2Edit; }
    CTraceEdit* ParentTraceEdit() const { return m_pTraceEdit; }

    // IAnalysisWindow
    void ViewActivated(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // The layout subclasses add their controls to (below the channel box).
    QVBoxLayout* MainLayout() const { return m_pMainLayout; }
    QGridLayout* ChannelGrid() const { return m_pChanGrid; }
    QPushButton* CloseButton() const { return m_pClose; }

    int m_nChangeCode = 0;
    QPointer<CSkelmora> m_pView;
    int m_nEvents1 = -1;
    int m_nEvents2 = -1;

private:
    void OnEventChanChanged();
    void OnParentTraceChanged(int trace);

    SControls m_Controls;
    EAnalysisWnd m_Kind;
    QVBoxLayout* m_pMainLayout = nullptr;
    QGridLayout* m_pChanGrid = nullptr;
    QPushButton* m_pClose = nullptr;
    CEventChanEdit* m_pEvChan1Edit = nullptr;
    CEventChanEdit* m_pEvChan2Edit = nullptr;
    CTraceEdit* m_pTraceEdit = nullptr;
    QLineEdit* m_pCount1 = nullptr;
    QLineEdit* m_pCount2 = nullptr;
    QLineEdit* m_pDesc1 = nullptr;
    QLineEdit* m_pDesc2 = nullptr;
};
