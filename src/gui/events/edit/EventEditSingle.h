#pragma once
// CEventEditSingle ("Edit Single Event Properties"): a modeless window beside the main view in which
// one event of one channel is picked (clicked in the view, or typed channel and number) and its
// timing, tag and label or colour changed. It follows the active view, every change of event channels
// and clicks on events; at most one is open (the main frame's slot).
#include <QPointer>
#include <array>
#include <string>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"
#include "view/AnalysisWindowHub.h"

class CClrButton;
class CEditEnter;
class CEventChanEdit;
class CEventIdEdit;
class CEventSK;
class CSkelmora;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CEventEditSingle : public CExTooltipDialog, public IAnalysisWindow {
    Q_OBJECT
public:
    explicit CEventEditSingle(QWidget* parent = nullptr);
    ~CEventEditSingle() override;

    // Before the window is shown: the view, channel and event index (neither edit notifies).
    void InitEv(CSkelmora* view, int chan, int index);
    // A click on an event of the view.
    void SetEv(int chan, int index);
    // The channel's events changed elsewhere: the index is kept within the channel.
    void ChangedEvents();
    // Another view may have become active.
    void ActivatedView();
    void SetNoEvents();
    void ShowEv();

    // IAnalysisWindow.
    void ViewActivated(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;
    void EventPicked(ITraceView* view, int chan, int idx) override;

    CSkelmora* GetView() const;
    int GetChan() const;
    int GetIndex() const;
    int GetTimingMode() const { return m_TimingMode; }

    CEventChanEdit* m_pChanEdit = nullptr;
    CEventIdEdit* m_pIdEdit = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    CEditEnter* m_pParentEdit = nullptr;
    QCheckBox* m_pTagCheck = nullptr;
    CEditEnter* m_pLabelEdit = nullptr;
    QPushButton* m_pApplyTagButton = nullptr;
    CClrButton* m_pColourButton = nullptr;
    QPushButton* m_pGetColourButton = nullptr;
    QPushButton* m_pApplyColourButton = nullptr;
    std::array<QRadioButton*, 6> m_pTiming{};
    std::array<QRadioButton*, 4> m_pPeak{};
    QLabel* m_pStartLabel = nullptr;
    QLabel* m_pEndLabel = nullptr;
    CEditEnter* m_pStartEdit = nullptr;
    CEditEnter* m_pEndEdit = nullptr;
    QPushButton* m_pApplyTimingButton = nullptr;
    QPushButton* m_pDoneButton = nullptr;

    void OnApplyTiming();
    void OnApplyTag();
    void OnApplyColour();
    void OnGetColour();
    void OnColourButton();
    void OnTimingMode();
    // The colour that Apply (colour) writes.
    void SetColourSelection(COLORREF c);
    COLORREF GetColourSelection() const { return m_ColourSel; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool IsEvUnchanged();
    void SetButtonsEnabled(bool enable);
    void ShowControls();
    void Finish();

    QPointer<CSkelmora> m_pV;
    int m_InitChan = 0, m_InitIndex = -1;
    CEventSK* m_pCurrent = nullptr;
    float m_AbsStart = 0, m_AbsEnd = 0, m_AdjStart = 0, m_AdjEnd = 0, m_RelStart = 0, m_RelEnd = 0;
    float m_BrkStart = 0, m_BrkEnd = 0, m_PointFrac = 0;
    int m_TimingMode = 0, m_PeakChoice = 0;
    int m_ParentTrace = -1;
    COLORREF m_ColourSel = 0;
    float m_StartParam = 0, m_EndParam = 0;
    int m_Tag = 0;
    std::string m_Label;
};
