/*
 * Keeps a list of traces and its compact text together, replacing both only when a typed text
 * parses. Leaving the box runs SetText and then either emits EditLostFocus or restores the stored
 * text.
 */
#include "kit/TraceListEdit.h"

#include "app/NumberLists.h"

CTraceListEdit::CTraceListEdit(QWidget* parent) : CEditEnter(parent) {}

void CTraceListEdit::SetTraceList(const std::vector<int>& list, int traceCount)
{
    m_nTraceCount = traceCount;
    m_List = list;
    m_ListText = QString::fromStdString(FormatNumberList(m_List));
    setText(m_ListText);
}

bool CTraceListEdit::SetText(const QString& text)
{
    std::vector<int> list;
    // Parsing into a local list leaves m_List untouched when the text is refused.
    if (!ParseSortedNumberList(list, text.toStdString(), 1, m_nTraceCount, true)) return false;
    m_List = std::move(list);
    m_ListText = QString::fromStdString(FormatNumberList(m_List));
    // Shows the list in its formatted form, which may differ from what was typed.
    setText(m_ListText);
    return true;
}

bool CTraceListEdit::OnKillFocus()
{
    if (SetText(text())) {
        emit EditLostFocus(GetDlgCtrlID());
        return true;
    }
    // Refused (the list's reader said why): the box shows the list in force again.
    setText(m_ListText);
    return true;
}
