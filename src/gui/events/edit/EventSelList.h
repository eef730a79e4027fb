#pragma once
// CEventSelList ("Select Event Channel List"): asks for a list of event channels. The caller sets the
// prompt (and may disable the Batch box), runs DoModal and takes GetChanList() after IDOK.
#include <QString>
#include <vector>

#include "app/BatchBaseSettings.h"
#include "kit/BatchBaseDlg.h"

class CEventChanListEdit;
class QLabel;

class CEventSelList : public CBatchBaseDlg {
    Q_OBJECT
public:
    explicit CEventSelList(QWidget* parent = nullptr);

    void SetPrompt(const QString& prompt) { m_Prompt = prompt; }
    std::vector<int> GetChanList() const { return m_List; }

    CEventChanListEdit* ListEdit() const { return m_pList; }
    QLabel* PromptLabel() const { return m_pPrompt; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CBatchBaseSettings m_OwnSettings;
    QString m_Prompt;
    std::vector<int> m_List;
    QLabel* m_pPrompt = nullptr;
    CEventChanListEdit* m_pList = nullptr;
};
