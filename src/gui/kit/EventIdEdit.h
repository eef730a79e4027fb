#pragma once
// CEventIdEdit: one event of a channel, held as a zero-based index (-1: none) and shown one-based,
// with a spin that steps it from 0 to the highest index. With no events it is disabled and empty.
#include "kit/EditEnter.h"

class CSpinButton;

class CEventIdEdit : public CEditEnter {
    Q_OBJECT
public:
    explicit CEventIdEdit(QWidget* parent = nullptr);

    // Attaches the spin, selects the first event and takes the channel's event count.
    void Init(int eventCount);
    // count > 0: enabled, highest index count - 1, the index moved into 0 .. count - 1 (reported).
    // count 0: disabled, index -1, empty text.
    void SetCount(int eventCount);
    // Stores and shows the index; reports a change with notify. Before Init the value is only stored.
    void SetId(int index, bool notify);
    int GetId() const { return m_nId; }
    int GetMaxId() const { return m_nMaxId; }
    void EnableWindow(bool enable) { setEnabled(enable); }
    CSpinButton* GetSpin() const { return m_pSpin; }

signals:
    // The event index changed (the parent's EVENT_ID_CHANGED).
    void EventIdChanged(int id, int index);

protected:
    bool OnKillFocus() override;

private:
    void OnDeltaPos(int delta);
    void ShowId();

    CSpinButton* m_pSpin = nullptr;
    int m_nId = -1;
    int m_nMaxId = -1;
};
