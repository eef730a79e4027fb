/*
 * Keeps a number, its text and its spin in step. Typed text (OnKillFocus), spin clicks
 * (OnDeltaPos) and calls from the window all end in SetIntValue or SetFloatValue, which check,
 * store, show and report in that order. m_nKind selects the integer or float members, and a bound
 * integer lives in the caller's variable. The working range can be changed by the properties
 * dialog, while the separate limits change only through initialisers and bound setters. Until an
 * initialiser attaches the spin button, the value setters merely store.
 */
#include "kit/NumericEditWithSpin.h"

#include <algorithm>
#include <cmath>

#include "app/NumberText.h"
#include "kit/MessageBox.h"
#include "kit/NumericSpinCntrlDblProps.h"
#include "kit/SpinButton.h"
#include "numerics/Rounding.h"

namespace {
// A double truncated into the int range (the dialog's limits may hold anything).
int TruncToInt(double v)
{
    // NaN has to go first: clamp would pass it through, and converting it to int is undefined.
    // Otherwise -2.7 gives -2 and 1e12 gives INT_MAX.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}
float ToFloat(double v)
{
    // A finite double beyond the float range cannot be converted with a defined result, so 1e300
    // becomes FLT_MAX.
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}
} // namespace

CNumericEditWithSpin::CNumericEditWithSpin(QWidget* parent) : CEditEnter(parent) {}

void CNumericEditWithSpin::AttachSpin()
{
    // Initialising again keeps the first button, so its signals are connected once and a click is
    // not handled twice.
    if (m_Spin.m_pButton) return;
    m_Spin.m_pButton = new CSpinButton(this);
    connect(m_Spin.m_pButton, &CSpinButton::DeltaPos, this, &CNumericEditWithSpin::OnDeltaPos);
    connect(m_Spin.m_pButton, &CSpinButton::RightButtonUp, this, &CNumericEditWithSpin::OnSpinProperties);
}

void CNumericEditWithSpin::InitIntKind(int kind, int minimum, int maximum, int step, const QString& format)
{
    m_nKind = kind;
    m_Format = format;
    m_nMin = m_nLimitMin = minimum;
    m_nMax = m_nLimitMax = maximum;
    AttachSpin();
    m_Spin.m_nStep = step;
    m_Spin.m_Format = format;
}

void CNumericEditWithSpin::InitInt(int minimum, int maximum, int step, const QString& format, int value)
{
    InitIntKind(kInt, minimum, maximum, step, format);
    SetIntValue(value, false);
}

void CNumericEditWithSpin::InitFloat(float minimum, float maximum, float step, const QString& format, float value)
{
    m_nKind = kFloat;
    m_Format = format;
    m_fMin = m_fLimitMin = minimum;
    m_fMax = m_fLimitMax = maximum;
    AttachSpin();
    m_Spin.m_fStep = step;
    m_Spin.m_Format = format;
    SetFloatValue(value, false);
}

// The pointer is kept, not owned, so the variable must outlive the edit or its binding. The
// starting value equals what GetIntValue reads, so it is shown as it is, even outside the range
// and without a message.
void CNumericEditWithSpin::InitIntBound(int minimum, int maximum, int step, const QString& format, int* bound)
{
    m_pBoundInt = bound;
    InitIntKind(kBoundInt, minimum, maximum, step, format);
    SetIntValue(bound ? *bound : 0, false);
}

int CNumericEditWithSpin::GetIntValue() const
{
    // A plain integer kind ignores a pointer left by an earlier binding; a bound kind with a null
    // pointer falls back to m_nValue.
    if (m_nKind == kInt || !m_pBoundInt) return m_nValue;
    return *m_pBoundInt;
}

float CNumericEditWithSpin::GetFloatValue() const
{
    if (m_nKind == kFloat || !m_pBoundFloat) return m_fValue;
    return *m_pBoundFloat;
}

QString CNumericEditWithSpin::FormatInt(int v) const
{
    return QString::fromStdString(FormatIntValue(m_Format.toStdString(), v));
}

QString CNumericEditWithSpin::FormatFloat(float v) const
{
    return QString::fromStdString(FormatFloatValue(m_Format.toStdString(), v));
}

QString CNumericEditWithSpin::RangeMessage() const
{
    if (m_nKind == kFloat) return QString::asprintf("Please enter a number between %f and %g.", double(m_fMin), double(m_fMax));
    return QString::asprintf("Please enter an integer between %d and %d.", m_nMin, m_nMax);
}

QString CNumericEditWithSpin::LimitMessage() const
{
    if (m_nKind == kFloat)
        return QString::asprintf("Please enter a number between %f and %g.", double(m_fLimitMin), double(m_fLimitMax));
    return QString::asprintf("Please enter an integer between %d and %d.", m_nLimitMin, m_nLimitMax);
}

void CNumericEditWithSpin::ShowRangeMessage(const QString& text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void CNumericEditWithSpin::SetIntValue(int value, bool notify)
{
    if (!m_Spin.m_pButton) {
        if (m_pBoundInt) {
            m_nKind = kBoundInt;
            *m_pBoundInt = value;
        } else {
            m_nKind = kInt;
            m_nValue = value;
        }
        return;
    }
    const QString text = FormatInt(value);
    // An unchanged value only has its text rewritten: no range check, no report. RefreshValue and
    // the restore in OnKillFocus rely on this to redraw without raising a message.
    if (value == GetIntValue()) {
        setText(text);
        return;
    }
    // A refused value leaves both the stored number and the text alone. The limits are named
    // first: with KeepWithinLimits, limits 0 to 100 and a working range of 0 to 500, 200 is
    // refused with "between 0 and 100".
    if (value < m_nMin || value > m_nMax || BeyondLimits(value)) {
        ShowRangeMessage(BeyondLimits(value) ? LimitMessage() : RangeMessage());
        return;
    }
    if (m_nKind == kBoundInt && m_pBoundInt) *m_pBoundInt = value;
    else m_nValue = value;
    setText(text);
    if (notify) emit NumericEditChanged(GetDlgCtrlID());
}

void CNumericEditWithSpin::SetFloatValue(float value, bool notify)
{
    if (!m_Spin.m_pButton) {
        m_nKind = kFloat;
        m_fValue = value;
        return;
    }
    const QString text = FormatFloat(value);
    // A difference within the tolerance counts as no change: the text is rewritten, but the stored
    // float stays and nothing is reported.
    if (numerics::IsNearlyEqualFloat(value, GetFloatValue(), 1e-7f)) {
        setText(text);
        return;
    }
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    if (!(value >= m_fMin && value <= m_fMax) || BeyondLimits(value)) {
        ShowRangeMessage(BeyondLimits(value) ? LimitMessage() : RangeMessage());
        return;
    }
    m_fValue = value;
    setText(text);
    if (notify) emit NumericEditChanged(GetDlgCtrlID());
}

double CNumericEditWithSpin::GetLimitMin() const
{
    return m_nKind == kFloat ? FloatAsDecimal(m_fLimitMin) : double(m_nLimitMin);
}

double CNumericEditWithSpin::GetLimitMax() const
{
    return m_nKind == kFloat ? FloatAsDecimal(m_fLimitMax) : double(m_nLimitMax);
}

// Sets range and limit together, then pulls the value in through the checked setter, so the order
// of two bound calls matters. To go from 10..20 to 1..5 with the value 15, set the minimum first;
// with the maximum first, 5 is still below 10 and gets the range message.
void CNumericEditWithSpin::SetIntMax(int maximum, bool notify)
{
    m_nMax = m_nLimitMax = maximum;
    if (GetIntValue() > maximum) SetIntValue(maximum, notify);
}

void CNumericEditWithSpin::SetIntMin(int minimum, bool notify)
{
    m_nMin = m_nLimitMin = minimum;
    if (GetIntValue() < minimum) SetIntValue(minimum, notify);
}

void CNumericEditWithSpin::SetFloatMax(float maximum, bool notify)
{
    m_fMax = m_fLimitMax = maximum;
    if (GetFloatValue() > maximum) SetFloatValue(maximum, notify);
}

void CNumericEditWithSpin::SetFloatMin(float minimum, bool notify)
{
    m_fMin = m_fLimitMin = minimum;
    if (GetFloatValue() < minimum) SetFloatValue(minimum, notify);
}

void CNumericEditWithSpin::RefreshValue()
{
    if (m_nKind == kFloat) SetFloatValue(GetFloatValue(), false);
    else SetIntValue(GetIntValue(), false);
}

void CNumericEditWithSpin::SetSpinAccel(int seconds, int increment)
{
    if (!m_Spin.m_pButton) return;
    std::vector<CSpinButton::Accel> accel = m_Spin.m_pButton->GetAccel();
    // Keeps the first entry, adds a filler if the second is missing, and drops entries after the
    // second.
    accel.resize(2, CSpinButton::Accel{0, 1});
    accel[1] = {seconds, increment};
    m_Spin.m_pButton->SetAccel(accel);
}

void CNumericEditWithSpin::SetFontSize(int points)
{
    if (points <= 0) return;
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void CNumericEditWithSpin::SetTextColour(COLORREF colour)
{
    m_TextColour = colour;
    QPalette pal = palette();
    // 0 means the default palette, so black cannot be asked for as an explicit colour.
    if (colour != 0) {
        pal.setColor(QPalette::Text, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        pal.setColor(QPalette::Base, Qt::white);
    } else {
        pal = QPalette();
    }
    setPalette(pal);
    update();
}

// Returns false when the typed text was accepted and true when it was refused. On refusal the last
// good value is put back before RefuseEntry gets the message. A number outside the working range
// is answered with that range; the limits are named only for one that passes it.
bool CNumericEditWithSpin::OnKillFocus()
{
    const std::string text = this->text().left(79).toStdString();
    bool beyondLimits = false;
    if (m_nKind == kFloat) {
        float v = 0;
        const bool inRange = ScanFloatPrefix(text, v) && v >= m_fMin && v <= m_fMax;
        beyondLimits = inRange && BeyondLimits(v);
        if (inRange && !beyondLimits) {
            SetFloatValue(v, true);
            return false;
        }
        SetFloatValue(GetFloatValue(), false);
    } else {
        int v = 0;
        const bool inRange = ScanIntUnlessReal(text, v) && v >= m_nMin && v <= m_nMax;
        beyondLimits = inRange && BeyondLimits(v);
        if (inRange && !beyondLimits) {
            SetIntValue(v, true);
            return false;
        }
        SetIntValue(GetIntValue(), false);
    }
    RefuseEntry(beyondLimits ? LimitMessage() : RangeMessage());
    return true;
}

void CNumericEditWithSpin::OnDeltaPos(int delta)
{
    if (m_nKind == kFloat) {
        // Computed in double and clamped, so a step near an end lands on it: 95 plus a step of 10
        // with a maximum of 100 gives 100. A further click finds the value unchanged and reports
        // nothing.
        const double v = std::clamp(double(GetFloatValue()) + double(m_Spin.m_fStep) * delta, double(m_fMin), double(m_fMax));
        SetFloatValue(static_cast<float>(v), true);
    } else if (m_nKind != kNone) {
        // The sum is made in long long, since value plus step times delta could overflow an int
        // before the clamp.
        const long long v = std::clamp<long long>(GetIntValue() + static_cast<long long>(m_Spin.m_nStep) * delta, m_nMin, m_nMax);
        SetIntValue(static_cast<int>(v), true);
    }
}

void CNumericEditWithSpin::OnSpinProperties()
{
    if (m_nKind == kNone || !m_Spin.m_pButton) return;
    const bool isFloat = m_nKind == kFloat;
    CNumericSpinCntrlDblProps dlg(this);
    // A float kind's values shown as the numbers they stand for (0.04, not 0.0399999991059303).
    dlg.m_Delta = isFloat ? FloatAsDecimal(m_Spin.m_fStep) : m_Spin.m_nStep;
    dlg.m_Max = isFloat ? FloatAsDecimal(m_fMax) : double(m_nMax);
    dlg.m_Min = isFloat ? FloatAsDecimal(m_fMin) : double(m_nMin);
    dlg.m_Format = m_Spin.m_Format;
    const auto& accel = m_Spin.m_pButton->GetAccel();
    const CSpinButton::Accel second = accel.size() > 1 ? accel[1] : CSpinButton::Accel{0, 1};
    dlg.m_AccelInc = second.increment;
    dlg.m_AccelTime = second.seconds;
    if (dlg.DoModal() != IDOK) return;

    // Only the working range is replaced. The limits stay, so KeepWithinLimits goes on refusing
    // values beyond them, and the current value is not checked against the new range here.
    if (isFloat) {
        m_Spin.m_fStep = ToFloat(dlg.m_Delta);
        m_fMax = ToFloat(dlg.m_Max);
        m_fMin = ToFloat(dlg.m_Min);
    } else {
        m_Spin.m_nStep = TruncToInt(dlg.m_Delta);
        m_nMax = TruncToInt(dlg.m_Max);
        m_nMin = TruncToInt(dlg.m_Min);
    }
    // The new format must print 3 so that it reads back as 3; only then is it taken.
    const std::string format = dlg.m_Format.toStdString();
    bool ok = false;
    if (!isFloat && IsNumberFormat(format, true)) {
        int back = 0;
        // For example, "%03d" prints 003, which reads back as 3.
        ok = ScanIntPrefix(FormatIntValue(format, 3).substr(0, 100), back) && back == 3;
    } else if (isFloat && IsNumberFormat(format, false)) {
        float back = 0;
        ok = ScanFloatPrefix(FormatFloatValue(format, 3.0).substr(0, 100), back) && back == 3.0f;
    }
    if (ok) {
        m_Spin.m_Format = dlg.m_Format;
    } else {
        AfxMessageBox(isFloat ? QStringLiteral("Format specification not recognized for float type, ignoring.")
                              : QStringLiteral("Format specification not recognized for integer type, ignoring."));
    }
    // After a rejected format this copies the old one back. The text on show keeps its look until
    // a setter or RefreshValue writes it again.
    m_Format = m_Spin.m_Format;
    SetSpinAccel(dlg.m_AccelTime, dlg.m_AccelInc);
}
