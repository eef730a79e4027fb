/*
 * Keeps one channel index in step with its text, its spin and the linked displays. Typed text is
 * checked in OnKillFocus, while spin steps and calls from the program go through SetChan; both end
 * in RefreshLinked, which reads the active document again. Changes are reported through Post,
 * whose queued signal arrives after the displays have been refreshed. Init must come first, since
 * without the spin SetChan neither writes text nor reports.
 */
#include "kit/EventChanEdit.h"

#include <algorithm>

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "app/NumberText.h"
#include "kit/ActiveDocInfo.h"
#include "kit/DlgItem.h"
#include "kit/EvParamCombo.h"
#include "kit/EventIdEdit.h"
#include "kit/MessageBox.h"
#include "kit/SpinButton.h"

const char* const kEventChanRangeText =
    "Please enter a single-character event channel ID in range a - z, or a number in the range 1-999 "
    "(if numeric option selected)";

namespace {
// Asked again on each use because the mode can change: index 25 is the letter z, index 998 the
// number 999.
int TopChan() { return EventChansAsLetters() ? 25 : 998; }
}

CEventChanEdit::CEventChanEdit(QWidget* parent) : CEditEnter(parent) {}

void CEventChanEdit::Init(int initialChannel, bool allowNone)
{
    m_bAllowNone = allowNone;
    // A repeated Init keeps the existing spin, so that one step is not handled twice.
    if (!m_pSpin) {
        m_pSpin = new CSpinButton(this);
        connect(m_pSpin, &CSpinButton::DeltaPos, this, &CEventChanEdit::OnDeltaPos);
    }
    SetChan(std::min(initialChannel, TopChan()), false);
}

void CEventChanEdit::Post(int channel)
{
    // Id and channel are captured now, so the report carries this change even if another follows
    // before it is delivered.
    const int id = GetDlgCtrlID();
    QMetaObject::invokeMethod(this, [this, id, channel] { emit EventChanChanged(id, channel); }, Qt::QueuedConnection);
}

void CEventChanEdit::SetChan(int channel, bool notify)
{
    // The limit is 998 in both modes; it is Init and the spin that hold the channel to the top of
    // the current mode.
    const bool ok = (channel == -1 && m_bAllowNone) || (channel >= 0 && channel <= 998);
    if (!ok) {
        AfxMessageBox(QString::fromUtf8(kEventChanRangeText), MB_ICONEXCLAMATION);
        return;
    }
    if (!m_pSpin) {
        m_nChan = channel;
        return;
    }
    setText(channel < 0 ? QString() : QString::fromStdString(EventChanLabel(channel)));
    // The same channel of another document has other counts and texts: the displays follow either way.
    const bool changed = channel != m_nChan;
    // Stored before the refresh, because RefreshLinked and GetNumEvents read the member.
    m_nChan = channel;
    RefreshLinked();
    if (changed && notify) Post(channel);
}

bool CEventChanEdit::OnKillFocus()
{
    const std::string text = this->text().toStdString();
    // -2 marks text that names no channel, since -1 already stands for an allowed empty entry.
    int channel = -2;
    QString refusal = QString::fromUtf8(kEventChanRangeText);
    if (text.empty()) {
        if (m_bAllowNone) channel = -1;
    } else if (EventChansAsLetters()) {
        // Only one lowercase letter passes: "c" gives 'c' - 'a' = 2, while "C" and "cc" leave -2
        // and are refused.
        if (text.size() == 1 && text[0] >= 'a' && text[0] <= 'z') channel = text[0] - 'a';
    } else {
        refusal = QStringLiteral("Please enter a number 1-999");
        const int v = ReadDigits(text);
        if (IsAllDigits(text) && v >= 1 && v <= 999) channel = v - 1;
    }
    if (channel == -2) {
        // Writes the label of the unchanged channel over the refused text, before the message is
        // scheduled.
        SetChan(m_nChan, false);
        RefuseEntry(refusal);
        return true;
    }
    if (channel != m_nChan) {   // the text stays as typed
        m_nChan = channel;
        Post(channel);
        RefreshLinked();
    }
    return false;
}

void CEventChanEdit::OnDeltaPos(int delta)
{
    // A channel above the mode's top is pulled down by any step: 100 + 1 becomes 25 in letter
    // mode. With none allowed, stepping down from 0 gives -1 and an empty edit.
    const int v = std::clamp(m_nChan + delta, m_bAllowNone ? -1 : 0, TopChan());
    if (v != m_nChan) SetChan(v, true);
}

void CEventChanEdit::EnableWindow(bool enable)
{
    setEnabled(enable);
    if (m_pIdEdit) m_pIdEdit->EnableWindow(enable && GetNumEvents() > 0);
}

void CEventChanEdit::ShowWindow(bool show)
{
    setVisible(show);
    if (m_pDescriptionItem) m_pDescriptionItem->setVisible(show);
    if (m_pCountItem) m_pCountItem->setVisible(show);
}

void CEventChanEdit::AttachCountEdit(QWidget* item)
{
    m_pCountItem = item;
    RefreshLinked();
}

void CEventChanEdit::AttachDescriptionEdit(QWidget* item)
{
    m_pDescriptionItem = item;
    RefreshLinked();
}

void CEventChanEdit::AttachNameItem(QWidget* item)
{
    m_pNameItem = item;
    RefreshLinked();
}

void CEventChanEdit::AttachParentTraceItem(QWidget* item)
{
    m_pParentTraceItem = item;
    RefreshLinked();
}

void CEventChanEdit::LinkEventIdEdit(CEventIdEdit* idEdit)
{
    m_pIdEdit = idEdit;
    // Init puts the linked edit back to the first event; later channel changes use SetCount, which
    // keeps its event number while that is still in range.
    if (m_pIdEdit) m_pIdEdit->Init(GetNumEvents());
}

void CEventChanEdit::LinkEvParamCombo(CEvParamCombo* combo)
{
    if (!combo) return;
    // The pointer is kept for every later refresh, so the combo must live as long as channels can
    // change here. Fill the combo before linking it: without its variable row the renaming does
    // nothing.
    m_Combos.push_back(combo);
    if (IActiveDocInfo* doc = ActiveDocument(); doc && m_nChan >= 0) {
        const QString name = QString::fromStdString(doc->GetEventChanValueName(m_nChan));
        for (CEvParamCombo* c : m_Combos) c->SetVariableName(name);
    }
}

int CEventChanEdit::GetNumEvents() const
{
    IActiveDocInfo* doc = ActiveDocument();
    return doc && m_nChan >= 0 ? doc->GetNumEvents(m_nChan) : 0;
}

QString CEventChanEdit::GetLabel(bool withNumber) const
{
    if (m_nChan < 0) return {};
    if (m_nChan < 26) {
        const QChar letter(char16_t(u'a' + m_nChan));
        return withNumber ? QStringLiteral("%1 (%2)").arg(letter).arg(m_nChan + 1) : QString(letter);
    }
    return QString::number(m_nChan + 1);
}

// Brings the linked displays up to date from the active document. Without a document or channel
// the text displays are emptied and the event-number edit gets a count of 0, which disables it.
void CEventChanEdit::RefreshLinked()
{
    IActiveDocInfo* doc = ActiveDocument();
    const bool have = doc && m_nChan >= 0;
    if (m_pCountItem) {
        if (have) SafeSetDlgItemInt(m_pCountItem, doc->GetNumEvents(m_nChan));
        else SafeSetDlgItemText(m_pCountItem, {});
    }
    if (m_pDescriptionItem)
        SafeSetDlgItemText(m_pDescriptionItem, have ? QString::fromStdString(doc->GetEventChanDescription(m_nChan)) : QString());
    if (m_pNameItem)
        SafeSetDlgItemText(m_pNameItem, have ? QString::fromStdString(doc->GetEventChanName(m_nChan)) : QString());
    // Without a document or channel the combos keep the last name they were given.
    if (have && !m_Combos.empty()) {
        const QString name = QString::fromStdString(doc->GetEventChanValueName(m_nChan));
        for (CEvParamCombo* c : m_Combos) c->SetVariableName(name);
    }
    // May make the linked edit report a new event, when its old index lies beyond this channel's
    // events.
    if (m_pIdEdit) m_pIdEdit->SetCount(GetNumEvents());
    if (m_pParentTraceItem) {
        // The trace is a zero-based index shown one-based, so 0 appears as 1; a negative one
        // leaves the display empty.
        const int parent = have ? doc->GetEventChanParentTrace(m_nChan) : -1;
        if (parent >= 0) SafeSetDlgItemInt(m_pParentTraceItem, parent + 1);
        else SafeSetDlgItemText(m_pParentTraceItem, {});
    }
}
