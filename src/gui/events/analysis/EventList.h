#pragma once
// CEventList: the modal "Event Parameter List" dialog. For one event channel it lists the ticked
// parameters of every event, one tab-separated row per event: "List" shows the list in the results
// window, "Save" writes it to a text file (in batch mode one file beside each chosen data file).
// Changing the parent trace here makes it the source channel's parent trace at once.
#include <array>

#include "events/analysis/EventParamList.h"
#include "events/edit/EventBaseDlg.h"

class QLabel;
class QPushButton;
class QRadioButton;

class CEventList : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventList(QWidget* parent = nullptr);
    CEventListSettings& Settings() const;

    void OnBnClickedList();
    void OnBnClickedSave();
    // The PC check boxes: enabled with per-event weights in the source channel and a parent trace.
    void EnablePCs();
    // The gaps note: shown for a parent trace of several data segments.
    void ShowGapsNote();

    std::array<QCheckBox*, CEventListSettings::kNumChoices> m_pChoices{};
    QRadioButton* m_pTimeUnit[2] = {};
    QRadioButton* m_pTagFilter[3] = {};
    QCheckBox* m_pTextHdr = nullptr;
    QLabel* m_pGapsNote = nullptr;
    QPushButton* m_pListButton = nullptr;
    QPushButton* m_pSaveListButton = nullptr;
    QPushButton* m_pCloseButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnEventChanChanged(int id, int chan) override;

private:
    void OnChoiceClicked(int choice);
    void OnTraceChanged(int trace);
    void EnableSecondChan();
};
