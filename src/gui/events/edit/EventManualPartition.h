#pragma once
// CEventManualPartition ("Partition"): confirms a partition of one channel by colour, showing the
// source channel, its event count, the number of partition channels and the receiving run.
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class QPushButton;

class CEventManualPartition : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventManualPartition(QWidget* parent = nullptr);

    int m_NumChans = 0;
    int m_NumEvents = 0;
    int m_FirstChan = 1;
    int m_LastChan = 2;
    int m_SourceChan = 0;

    CEditEnter* m_pSource = nullptr;
    CEditEnter* m_pCount = nullptr;
    CEditEnter* m_pNumChans = nullptr;
    CEditEnter* m_pFirst = nullptr;
    CEditEnter* m_pLast = nullptr;
    QPushButton* m_pOkButton = nullptr;

protected:
    bool OnInitDialog() override;
};
