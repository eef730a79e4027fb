#pragma once
// CIntEdit: an integer in [minimum, maximum] with a spin. Typed entries are digits only, so negative
// values are reached through the spin or the program.
#include <climits>

#include "kit/EditEnter.h"

class CSpinButton;

class CIntEdit : public CEditEnter {
    Q_OBJECT
public:
    explicit CIntEdit(QWidget* parent = nullptr);

    // Stores the range and the value (unchecked) and shows it.
    void Init(int value, int maximum, int minimum);
    // A changed value inside the range is stored, shown and, with notify, reported; a value outside
    // shows "Please enter a number %d - %d" and changes nothing; the same value is only shown again.
    void SetValue(int value, bool notify);
    // A value above the new maximum comes down to it, reported.
    void SetMax(int maximum);
    int GetValue() const { return m_nValue; }
    int GetMax() const { return m_nMax; }
    int GetMin() const { return m_nMin; }
    void EnableWindow(bool enable) { setEnabled(enable); }
    CSpinButton* GetSpin() const { return m_pSpin; }

signals:
    // The value changed (the parent's INT_EDIT_ID_CHANGED): sent by the setters, queued after typing.
    void IntEditChanged(int id, int value);

protected:
    bool OnKillFocus() override;

private:
    void OnDeltaPos(int delta);
    QString RangeText() const;

    CSpinButton* m_pSpin = nullptr;
    int m_nValue = 0;
    int m_nMax = INT_MAX;
    int m_nMin = INT_MIN;
};
