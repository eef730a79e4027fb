/*
 * Keeps a zero-based trace number in step with its one-based text, a spin and an optional name
 * display. Spin steps go through SetTrace, while typed text is checked in OnKillFocus; both report
 * a change through Post. Init creates the spin, and until then SetTrace stores the number without
 * showing it.
 */
#include "kit/TraceEdit.h"

#include <algorithm>

#include "app/NumberText.h"
#include "kit/ActiveDocInfo.h"
#include "kit/DlgItem.h"
#include "kit/MessageBox.h"
#include "kit/SpinButton.h"

CTraceEdit::CTraceEdit(QWidget* parent) : CEditEnter(parent) {}

void CTraceEdit::Init(int initialTrace, int highestTrace, bool allowNone, const QString& traceKind)
{
    m_TraceKind = traceKind;
    m_bAllowNone = allowNone;
    // A repeated Init keeps the first spin, so a step is not delivered twice.
    if (!m_pSpin) {
        m_pSpin = new CSpinButton(this);
        connect(m_pSpin, &CSpinButton::DeltaPos, this, &CTraceEdit::OnDeltaPos);
    }
    // Set before SetTrace, which checks the initial value against it.
    m_nMaxTrace = highestTrace;
    SetTrace(initialTrace, false, false);
}

void CTraceEdit::Post(int trace)
{
    // The id and trace are captured now, so a later change does not alter a signal already queued.
    // The signal is dropped if the edit is destroyed first.
    const int id = GetDlgCtrlID();
    QMetaObject::invokeMethod(this, [this, id, trace] { emit TraceChanged(id, trace); }, Qt::QueuedConnection);
}

void CTraceEdit::SetTrace(int trace, bool notify, bool warn)
{
    // Bounds are zero-based here and one-based in the message: with allow none and a highest trace
    // of 127, it asks for 0 - 128.
    const int lowest = m_bAllowNone ? -1 : 0;
    if (trace > m_nMaxTrace || trace < lowest) {
        if (warn) {
            AfxMessageBox(QStringLiteral("Please enter a %1trace number %2 - %3")
                              .arg(KindWord())
                              .arg(lowest + 1)
                              .arg(m_nMaxTrace + 1),
                          MB_ICONEXCLAMATION);
            return;
        }
        trace = lowest;
    }
    if (!m_pSpin) {
        m_nTrace = trace;
        return;
    }
    setText(QString::number(trace + 1));
    // The same trace of another document has another label: the name display follows either way.
    const bool changed = trace != m_nTrace;
    // Stored before RefreshName, which reads the label of m_nTrace.
    m_nTrace = trace;
    RefreshName();
    if (changed && notify) Post(trace);
}

QString CTraceEdit::KindWord() const
{
    // The kind and its space; an edit without a kind asks for "a trace number".
    return m_TraceKind.isEmpty() ? QString() : m_TraceKind + QLatin1Char(' ');
}

void CTraceEdit::SetMaxTrace(int highest)
{
    m_nMaxTrace = highest;
    if (m_nTrace > highest) SetTrace(highest, false, false);
}

void CTraceEdit::SetAllowNone(bool allow)
{
    m_bAllowNone = allow;
    if (!allow && m_nTrace < 0) SetTrace(0, false, false);
}

void CTraceEdit::AttachNameEdit(QWidget* item)
{
    m_pNameItem = item;
    RefreshName();
}

void CTraceEdit::RefreshName()
{
    if (!m_pNameItem) return;
    IActiveDocInfo* doc = ActiveDocument();
    // The display is emptied when no document is active or the trace is none.
    SafeSetDlgItemText(m_pNameItem, doc && m_nTrace >= 0 ? QString::fromStdString(doc->GetTraceInfo(m_nTrace)) : QString());
}

bool CTraceEdit::OnKillFocus()
{
    const std::string text = this->text().toStdString();
    // Here the bounds are one-based like the typed text: none is 0, and a typed 5 is stored as 4.
    const int lowest = m_bAllowNone ? 0 : 1;
    const int v = ReadDigits(text);
    if (IsAllDigits(text) && v >= lowest && v <= m_nMaxTrace + 1) {
        // The box shows the number it took: an emptied box is trace 0, none, and says so.
        const QString shown = QString::number(v);
        if (this->text() != shown) setText(shown);
        if (v - 1 != m_nTrace) {
            m_nTrace = v - 1;
            Post(m_nTrace);
            RefreshName();
        }
        return false;
    }
    // Puts the last accepted number back before the message; as the trace is unchanged, no signal
    // is posted.
    SetTrace(m_nTrace, false, false);
    RefuseEntry(QStringLiteral("Please enter a %1trace number between %2 and %3")
                    .arg(KindWord())
                    .arg(lowest)
                    .arg(m_nMaxTrace + 1));
    return true;
}

void CTraceEdit::OnDeltaPos(int delta)
{
    // The upper bound is never below the lower one, as std::clamp requires. From trace 120 with a
    // highest of 127, a step of 20 stops at 127.
    const int v = std::clamp(m_nTrace + delta, m_bAllowNone ? -1 : 0, std::max(m_nMaxTrace, m_bAllowNone ? -1 : 0));
    // A step at either end changes nothing and so sends no signal.
    if (v != m_nTrace) SetTrace(v, true, true);
}
