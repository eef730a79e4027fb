/*
 * Keeps an event index within the count of the current channel. SetCount sets the limit, and typed
 * text and spin steps are then held to it. SetId reports at once, whereas a typed change is queued
 * until the focus change has been handled.
 */
#include "kit/EventIdEdit.h"

#include <algorithm>

#include "app/NumberText.h"
#include "kit/SpinButton.h"

CEventIdEdit::CEventIdEdit(QWidget* parent) : CEditEnter(parent) {}

void CEventIdEdit::Init(int eventCount)
{
    if (!m_pSpin) {
        m_pSpin = new CSpinButton(this);
        connect(m_pSpin, &CSpinButton::DeltaPos, this, &CEventIdEdit::OnDeltaPos);
    }
    // Index 0 is valid for any positive count, so SetCount has nothing to correct or report, and
    // ShowId must write the text.
    m_nId = 0;
    SetCount(eventCount);
    ShowId();
}

void CEventIdEdit::SetCount(int eventCount)
{
    if (eventCount > 0) {
        setEnabled(true);
        m_nMaxId = eventCount - 1;
        // Going from 5 events to 3 moves index 4 to 2 and reports it.
        if (m_nId > m_nMaxId) SetId(m_nMaxId, true);
        // Reached when events appear after a count of 0 had left the index at -1.
        if (m_nId < 0) SetId(0, true);
    } else {
        setEnabled(false);
        m_nMaxId = -1;
        m_nId = -1;
        clear();
    }
}

void CEventIdEdit::ShowId()
{
    setText(m_nId >= 0 ? QString::number(m_nId + 1) : QString());
}

void CEventIdEdit::SetId(int index, bool notify)
{
    if (!m_pSpin) {
        m_nId = index;
        return;
    }
    // A negative index counts as a change even when it is already stored. The range is left to the
    // callers.
    const bool changed = index != m_nId || index < 0;
    m_nId = index;
    ShowId();
    if (changed && notify) emit EventIdChanged(GetDlgCtrlID(), m_nId);
}

bool CEventIdEdit::OnKillFocus()
{
    const std::string text = this->text().toStdString();
    const int value = ReadDigits(text);
    // With 5 events the highest index is 4, so "5" is accepted as index 4 and "6" is refused.
    if (IsAllDigits(text) && value >= 1 && value <= m_nMaxId + 1) {
        if (value - 1 != m_nId) {
            m_nId = value - 1;
            const int id = GetDlgCtrlID(), index = m_nId;
            QMetaObject::invokeMethod(this, [this, id, index] { emit EventIdChanged(id, index); }, Qt::QueuedConnection);
        }
        return false;
    }
    SetId(m_nId, false);
    RefuseEntry(QStringLiteral("Please enter a number 1 - %1").arg(m_nMaxId + 1));
    return true;
}

void CEventIdEdit::OnDeltaPos(int delta)
{
    // Without events the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (m_nMaxId < 0) return;
    const int v = std::clamp(m_nId + delta, 0, m_nMaxId);
    if (v != m_nId) SetId(v, true);
}
