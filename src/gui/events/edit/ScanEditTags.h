#pragma once
// CScanEditTags ("Scan Edit Tags"): steps through the events of one channel, centring each in the
// main view, to tag or untag it and label a tagged one. Leaving an event writes it; "Tag all" tags
// every event of the channel.
#include <string>

#include "kit/ExTooltipDialog.h"

class CEditEnter;
class CEventChanEdit;
class CSkelmora;
class CSpinButton;
class QCheckBox;
class QPushButton;

class CScanEditTags : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CScanEditTags(CSkelmora* view, QWidget* parent = nullptr);

    // Moves to event number n (one-based), writing the event being left first.
    void GoToEvent(int number);
    // Moves to another channel, writing the event being left first.
    void GoToChan(int chan);
    void OnTagAll();
    void ShowEvent();

    int m_EvID_1 = 1;
    int m_Tagged = 0;
    std::string m_Label;

    CEventChanEdit* m_pChanEdit = nullptr;
    CEditEnter* m_pIdEdit = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    QCheckBox* m_pTagged = nullptr;
    CEditEnter* m_pLabelEdit = nullptr;
    QPushButton* m_pTagAll = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QPushButton* m_pPrev = nullptr;
    QPushButton* m_pNext = nullptr;

    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    void ReadControls();
    void AddNavigationBar();
    void WriteCurrent(int chan, int number);
    CSkelmora* m_pV;
    int m_Chan = 0;
};
