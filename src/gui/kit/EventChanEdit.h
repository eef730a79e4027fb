#pragma once
// CEventChanEdit: one event channel, held as a zero-based index (-1: none, when allowed) and shown
// as the letters a to z while EventChannelNumber is 26, else as the numbers 1 to 999. The mode is
// read whenever the edit validates, steps or formats. Optional linked displays follow the channel
// in the active document: its event count, name, description and parent trace, the "Variable" row
// of measure combos, and a linked event-number edit.
#include <vector>

#include "kit/EditEnter.h"

class CEventIdEdit;
class CEvParamCombo;
class CSpinButton;

// String 231: the refusal of a channel that is not a letter a to z or a number 1 to 999.
extern const char* const kEventChanRangeText;

class CEventChanEdit : public CEditEnter {
    Q_OBJECT
public:
    explicit CEventChanEdit(QWidget* parent = nullptr);

    // Attaches the spin and shows initialChannel (at most the top of the current mode), unreported.
    void Init(int initialChannel, bool allowNone);
    // Accepts -1 with allow none, or 0 to 998; anything else shows string 231 and changes nothing.
    // Shows the label; a changed channel refreshes the linked displays and, with notify, is reported.
    // Before Init the value is only stored.
    void SetChan(int channel, bool notify);
    int GetChan() const { return m_nChan; }
    // The edit, its spin and the linked event-number edit (that one only while the channel has events).
    void EnableWindow(bool enable);
    // The edit with its spin, the description and the count display.
    void ShowWindow(bool show);

    // Linked displays, filled at once and after every change of the channel.
    void AttachCountEdit(QWidget* item);
    void AttachDescriptionEdit(QWidget* item);
    void AttachNameItem(QWidget* item);
    void AttachParentTraceItem(QWidget* item);
    void LinkEventIdEdit(CEventIdEdit* idEdit);
    void LinkEvParamCombo(CEvParamCombo* combo);

    // Events of the channel in the active document; 0 without one or without a channel.
    int GetNumEvents() const;
    // Report label, whatever the mode: "c" or with withNumber "c (3)" below index 26, else "27".
    QString GetLabel(bool withNumber) const;
    CSpinButton* GetSpin() const { return m_pSpin; }
    // The linked displays (null when not attached).
    QWidget* CountItem() const { return m_pCountItem; }
    QWidget* DescriptionItem() const { return m_pDescriptionItem; }
    QWidget* NameItem() const { return m_pNameItem; }
    QWidget* ParentTraceItem() const { return m_pParentTraceItem; }

signals:
    // The channel changed (the parent's EVENT_CHAN_CHANGED); queued.
    void EventChanChanged(int id, int channel);

protected:
    bool OnKillFocus() override;

private:
    void OnDeltaPos(int delta);
    void RefreshLinked();
    void Post(int channel);

    CSpinButton* m_pSpin = nullptr;
    int m_nChan = -1;
    QWidget* m_pCountItem = nullptr;
    QWidget* m_pDescriptionItem = nullptr;
    QWidget* m_pNameItem = nullptr;
    QWidget* m_pParentTraceItem = nullptr;
    std::vector<CEvParamCombo*> m_Combos;
    CEventIdEdit* m_pIdEdit = nullptr;
    bool m_bAllowNone = false;
};
