/*
 * Keeps an integer and its displayed text in step while the user types, spins or the program sets
 * it. Typed text is judged only when the focus leaves, in OnKillFocus; spin steps and program
 * changes go through SetValue. Init supplies the range and creates the spin.
 */
#include "kit/IntEdit.h"

#include <algorithm>

#include "app/NumberText.h"
#include "kit/MessageBox.h"
#include "kit/SpinButton.h"

CIntEdit::CIntEdit(QWidget* parent) : CEditEnter(parent) {}

QString CIntEdit::RangeText() const { return QStringLiteral("Please enter a number %1 - %2").arg(m_nMin).arg(m_nMax); }

void CIntEdit::Init(int value, int maximum, int minimum)
{
    // A repeated Init keeps the first spin, so DeltaPos is not connected twice.
    if (!m_pSpin) {
        m_pSpin = new CSpinButton(this);
        connect(m_pSpin, &CSpinButton::DeltaPos, this, &CIntEdit::OnDeltaPos);
    }
    m_nMax = maximum;
    m_nMin = minimum;
    m_nValue = value;
    setText(QString::number(value));
}

void CIntEdit::SetValue(int value, bool notify)
{
    if (value == m_nValue) {
        setText(QString::number(value));
        return;
    }
    if (value < m_nMin || value > m_nMax) {
        AfxMessageBox(RangeText(), MB_ICONEXCLAMATION);
        return;
    }
    m_nValue = value;
    setText(QString::number(value));
    if (notify) emit IntEditChanged(GetDlgCtrlID(), m_nValue);
}

void CIntEdit::SetMax(int maximum)
{
    m_nMax = maximum;
    if (m_nValue > maximum) SetValue(maximum, true);
}

bool CIntEdit::OnKillFocus()
{
    const std::string text = this->text().toStdString();
    const int v = ReadDigits(text);
    if (IsAllDigits(text) && v >= m_nMin && v <= m_nMax) {
        if (v != m_nValue) {
            m_nValue = v;
            const int id = GetDlgCtrlID();
            QMetaObject::invokeMethod(this, [this, id, v] { emit IntEditChanged(id, v); }, Qt::QueuedConnection);
        }
        return false;
    }
    // Passing the stored value takes the equal branch of SetValue, which restores the text without
    // a range message or a signal.
    SetValue(m_nValue, false);
    RefuseEntry(RangeText());
    return true;
}

void CIntEdit::OnDeltaPos(int delta)
{
    // The sum is made in long long so it cannot overflow int. With value 95, maximum 100 and delta
    // 10, v is 100.
    const long long v = std::clamp<long long>(static_cast<long long>(m_nValue) + delta, m_nMin, m_nMax);
    if (v != m_nValue) SetValue(static_cast<int>(v), true);
}
