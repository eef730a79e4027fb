#pragma once
// CEventReorder ("Re-Order and/or Compact Event Channels"): a list of channels in the wanted order and
// the channel the new sequence starts at; the command writes them.
#include <vector>

#include "kit/ExTooltipDialog.h"

class CEventChanEdit;
class CEventChanListEdit;
class QPushButton;

class CEventReorder : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventReorder(QWidget* parent = nullptr);
    int GetStartChan() const;
    std::vector<int> GetChanList() const;

    CEventChanEdit* m_pStartEdit = nullptr;
    CEventChanListEdit* m_pListEdit = nullptr;
    QPushButton* m_pOkButton = nullptr;

protected:
    bool OnInitDialog() override;
};
