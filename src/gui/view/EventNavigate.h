#pragma once
// CEventNavigate ("Event Navigation"): the event channel that the event, tag and label jumps search;
// blank means any channel (m_Chan -1).
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class CEventChanEdit;

class CEventNavigate : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventNavigate(QWidget* parent = nullptr);

    int m_Chan = -1;
    CEventChanEdit* ChanEdit() const { return m_pChan; }
    CEditEnter* CountEdit() const { return m_pCount; }
    CEditEnter* LabelEdit() const { return m_pLabel; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEventChanEdit* m_pChan = nullptr;
    CEditEnter* m_pCount = nullptr;
    CEditEnter* m_pLabel = nullptr;
};
