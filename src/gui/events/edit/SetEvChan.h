#pragma once
// CSetEvChan ("Set Event Channel"): chooses one event channel. It starts at CurrentEventChan, the
// channel last chosen, and OK stores the chosen channel there, where the caller reads it. A count
// given with SetCount is shown beside the channel; otherwise the chosen channel's event count is.
#include <QString>

#include "kit/ExTooltipDialog.h"

class CEditEnter;
class CEventChanEdit;
class QLabel;

class CSetEvChan : public CExTooltipDialog {
    Q_OBJECT
public:
    static constexpr int kNoCount = int(0x80000000u);

    explicit CSetEvChan(QWidget* parent = nullptr);

    void SetPrompt(const QString& prompt) { m_Prompt = prompt; }
    void SetCount(int count) { m_Count = count; }

    CEventChanEdit* ChanEdit() const { return m_pChan; }
    CEditEnter* CountEdit() const { return m_pCount; }
    QLabel* PromptLabel() const { return m_pPrompt; }

    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    QString m_Prompt;
    int m_Count = kNoCount;
    QLabel* m_pPrompt = nullptr;
    CEventChanEdit* m_pChan = nullptr;
    CEditEnter* m_pCount = nullptr;
};
