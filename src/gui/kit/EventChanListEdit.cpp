/*
 * Converts between a list of channel indices and its compact text. Lists set by the program are
 * range-checked and stored as given, while typed text goes through ParseAndShow, which can also
 * sort it. Both paths end in ShowList, whose text is remembered so that OnKillFocus can tell
 * whether the user typed anything. Reports are queued and carry only the control's id, so the
 * receiver fetches the list itself.
 */
#include "kit/EventChanListEdit.h"

#include <algorithm>

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"

namespace {
}

CEventChanListEdit::CEventChanListEdit(QWidget* parent) : CEditEnter(parent) {}

void CEventChanListEdit::Init(const std::vector<int>& list, bool keepOrder, bool notify)
{
    m_bKeepOrder = keepOrder;
    m_bNotify = notify;
    // Set before the list, because ShowList writes to the control only once this flag is set.
    m_bInit = true;
    SetChanList(list, false);
}

bool CEventChanListEdit::InRange(int channel) const
{
    return channel >= 0 && channel <= (EventChansAsLetters() ? 25 : 998);
}

void CEventChanListEdit::Post()
{
    const int id = GetDlgCtrlID();
    QMetaObject::invokeMethod(this, [this, id] { emit EventChanListChanged(id); }, Qt::QueuedConnection);
}

void CEventChanListEdit::ShowList()
{
    m_ListText = QString::fromStdString(EventChansAsLetters() ? FormatLetterList(m_List) : FormatNumberList(m_List));
    if (m_bInit) setText(m_ListText);
}

void CEventChanListEdit::SetChanList(const std::vector<int>& list, bool notify)
{
    // The whole list is checked before anything is stored, so one bad index leaves the old list
    // and text intact.
    for (const int c : list) {
        if (!InRange(c)) {
            AfxMessageBox(QString::fromUtf8(kEventChanRangeText), MB_ICONEXCLAMATION);
            return;
        }
    }
    m_List = list;
    ShowList();
    if (m_bInit && notify) Post();
}

void CEventChanListEdit::SetElement(std::size_t i, int channel)
{
    if (!InRange(channel)) {
        AfxMessageBox(QString::fromUtf8(kEventChanRangeText), MB_ICONEXCLAMATION);
        return;
    }
    if (i >= m_List.size()) return;   // callers set a list of two first
    m_List[i] = channel;
    ShowList();
}

void CEventChanListEdit::ParseAndShow(const QString& text)
{
    const std::string t = text.toStdString();
    std::vector<int> list = EventChansAsLetters() ? ParseLetterList(t, true) : ParseEventChanNumbers(t, true);
    // Sorting comes first because unique drops only neighbouring duplicates: {5, 0, 5} becomes {0,
    // 0 + 5}, that is {0, 5}.
    if (!m_bKeepOrder) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    m_List = std::move(list);
    ShowList();
}

void CEventChanListEdit::SetFromText(const QString& text, bool notify)
{
    ParseAndShow(text);
    if (m_bInit && notify) Post();
}

bool CEventChanListEdit::OnKillFocus()
{
    // Returning true here shows no message; it only keeps the base class from emitting KillFocus.
    if (text() == m_ListText) return true;   // nothing typed: nothing happens
    ParseAndShow(text());
    // Reported whenever the text differed, even if it parses to the same list as before.
    if (m_bNotify) Post();
    return false;
}
