#pragma once
// CEventPartition ("Event Channel Partition"): before a partition file spreads the events of one
// channel over a run of free channels, shows how many partition channels and values the file holds
// and the destination run, and lets the user choose the source channel. The caller sets the values
// below before DoModal and reads SourceEdit()->GetChan() after IDOK.
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class CEventChanEdit;

class CEventPartition : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventPartition(QWidget* parent = nullptr);

    int m_NumPartitionChans = 0;   // the largest partition number of the file
    int m_FileCount = 0;           // values in the file
    int m_FirstChan = 0;           // the destination run
    int m_LastChan = 0;
    int m_SourceChan = 0;          // the source channel the dialog starts with

    CEventChanEdit* SourceEdit() const { return m_pSource; }
    CEditEnter* SourceCount() const { return m_pSourceCount; }
    CEditEnter* FileCount() const { return m_pFileCount; }
    CEditEnter* PartitionChans() const { return m_pNumChans; }
    CEditEnter* FirstChan() const { return m_pFirst; }
    CEditEnter* LastChan() const { return m_pLast; }

protected:
    bool OnInitDialog() override;

private:
    CEventChanEdit* m_pSource = nullptr;
    CEditEnter* m_pSourceCount = nullptr;
    CEditEnter* m_pFileCount = nullptr;
    CEditEnter* m_pNumChans = nullptr;
    CEditEnter* m_pFirst = nullptr;
    CEditEnter* m_pLast = nullptr;
};
