#pragma once
// CMarkGapsNoGaps: the "Mark Data Gaps/No Gaps" dialog: whether to mark the stretches with gaps and
// the stretches where every trace holds valid data, and the event channel of each. OK refuses when
// neither is chosen; the command then writes the events (events/edit/MarkGapsNoGapsSettings.h).
#include "events/edit/MarkGapsNoGapsSettings.h"
#include "kit/BatchBaseDlg.h"

class CEventChanEdit;
class QCheckBox;
class QLabel;

class CMarkGapsNoGaps : public CBatchBaseDlg {
    Q_OBJECT
public:
    explicit CMarkGapsNoGaps(QWidget* parent = nullptr);

    void accept() override;

    CMarkGapsNoGapsSettings m_Settings;
    QCheckBox* m_pGaps = nullptr;
    CEventChanEdit* m_pGapsChan = nullptr;
    QLabel* m_pGapsCount = nullptr;
    QCheckBox* m_pNoGaps = nullptr;
    CEventChanEdit* m_pNoGapsChan = nullptr;
    QLabel* m_pNoGapsCount = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
