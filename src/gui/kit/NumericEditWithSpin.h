#pragma once
// CNumericEditWithSpin: an edit with a spin that holds an integer or a float within a range, shows
// it through a printf-style format, steps it by a configurable amount (the up arrow adds one step),
// lets the user change step, range, format and acceleration from the spin's right-click properties
// dialog, validates typed text when the focus leaves, and reports every change (NumericEditChanged,
// the parent's NUMERIC_EDIT_CHANGED, sent before the setter returns). The range the initialiser or
// a later bound setter gives is the widest the window can use: the properties dialog narrows the
// range within it, never widens it beyond.
#include <cfloat>
#include <climits>

#include "kit/EditEnter.h"
#include "platform/GdiTypes.h"

class CSpinButton;

class CNumericEditWithSpin : public CEditEnter {
    Q_OBJECT
public:
    enum Kind { kNone = 0, kInt = 1, kFloat = 2, kBoundInt = 4 };

    // The spin partner's settings: its steps and its copy of the format.
    struct cNumericEditSpin {
        double m_dStep = 0.0;
        float m_fStep = 0.0f;
        int m_nStep = 0;
        QString m_Format;
        CSpinButton* m_pButton = nullptr;
    };

    explicit CNumericEditWithSpin(QWidget* parent = nullptr);

    void InitInt(int minimum, int maximum, int step, const QString& format, int value);
    void InitFloat(float minimum, float maximum, float step, const QString& format, float value);
    // The shown value is *bound's; every later change writes it.
    void InitIntBound(int minimum, int maximum, int step, const QString& format, int* bound);

    // Shows value; a changed value inside the range is stored and, with notify, reported; a value
    // outside shows the range message. Before initialisation the value is only stored.
    void SetIntValue(int value, bool notify);
    void SetFloatValue(float value, bool notify);
    int GetIntValue() const;
    float GetFloatValue() const;
    // Store the bound; a current value beyond it is set to it.
    void SetIntMax(int maximum, bool notify);
    void SetIntMin(int minimum, bool notify);
    void SetFloatMax(float maximum, bool notify);
    void SetFloatMin(float minimum, bool notify);
    // Shows the current value again (after the caller changed a bound variable).
    void RefreshValue();
    void EnableWindow(bool enable) { setEnabled(enable); }
    // The spin's second acceleration entry becomes (seconds, increment).
    void SetSpinAccel(int seconds, int increment);
    void SetFontSize(int points);
    // Not 0: the text in this colour on white.
    void SetTextColour(COLORREF colour);

    int GetKind() const { return m_nKind; }
    QString GetFormat() const { return m_Format; }
    int GetIntMin() const { return m_nMin; }
    int GetIntMax() const { return m_nMax; }
    float GetFloatMin() const { return m_fMin; }
    float GetFloatMax() const { return m_fMax; }
    // The limits the window gave (by its initialiser or a later bound setter).
    double GetLimitMin() const;
    double GetLimitMax() const;
    // Values beyond the window's limits are refused with the range message of those limits, whatever
    // range the properties dialog set: for boxes whose value the window cannot take beyond them.
    void KeepWithinLimits() { m_bKeepWithinLimits = true; }
    const cNumericEditSpin& GetSpinSettings() const { return m_Spin; }
    CSpinButton* GetSpin() const { return m_Spin.m_pButton; }

    // Opens the spin properties dialog and applies what it returns (the spin's right click).
    void OnSpinProperties();

signals:
    void NumericEditChanged(int id);

protected:
    bool OnKillFocus() override;

private:
    void AttachSpin();
    void InitIntKind(int kind, int minimum, int maximum, int step, const QString& format);
    void OnDeltaPos(int delta);
    QString RangeMessage() const;
    QString LimitMessage() const;
    bool BeyondLimits(int v) const { return m_bKeepWithinLimits && (v < m_nLimitMin || v > m_nLimitMax); }
    bool BeyondLimits(float v) const { return m_bKeepWithinLimits && !(v >= m_fLimitMin && v <= m_fLimitMax); }
    void ShowRangeMessage(const QString& text);
    QString FormatInt(int v) const;
    QString FormatFloat(float v) const;

    int m_nKind = kNone;
    cNumericEditSpin m_Spin;
    int m_nValue = 0;
    int m_nMin = INT_MIN + 1;
    int m_nMax = INT_MAX;
    int m_nLimitMin = INT_MIN + 1, m_nLimitMax = INT_MAX;
    float m_fValue = 0.0f;
    float m_fMin = -FLT_MAX;
    float m_fMax = FLT_MAX;
    float m_fLimitMin = -FLT_MAX, m_fLimitMax = FLT_MAX;
    double m_dValue = 0.0, m_dMin = -DBL_MAX, m_dMax = DBL_MAX;
    int* m_pBoundInt = nullptr;
    float* m_pBoundFloat = nullptr;
    double* m_pBoundDouble = nullptr;
    COLORREF m_TextColour = 0;
    QString m_Format;
    bool m_bKeepWithinLimits = false;
};
