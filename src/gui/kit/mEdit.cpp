/*
 * Keeps a line edit's text locked to a mask. Init parses the mask into m_Positions and fills
 * m_Text, which from then on holds one character per position. Key handling changes m_Text and
 * m_nCaret, and Show copies both into the QLineEdit, which is only the display: text put there
 * without going through m_Text is lost at the next Show. Keys have no effect until Init has
 * succeeded.
 */
#include "kit/mEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "kit/DataExchange.h"

CmEdit::CmEdit(QWidget* parent) : CEditEnter(parent)
{
    // The text is edited position by position only: no paste, cut or drop behind the control's back.
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
}

// The length limit is lifted before the text is set, as an earlier Init may have cut it to a short
// mask and would truncate the message. With m_bInit false, keyPressEvent drops every key.
void CmEdit::Fail(const QString& text)
{
    m_Positions.clear();
    m_Text.clear();
    m_bInit = false;
    setMaxLength(32767);
    QLineEdit::setText(text);
    setEnabled(false);
}

CmEdit::ParseResult CmEdit::ParseMask(const QString& mask)
{
    // Brackets must balance and not nest.
    int depth = 0;
    // Backslashes mean nothing in this pass, so an escaped bracket still counts as a bracket. Once
    // it succeeds, the parser below can rely on finding a closing bracket for each set.
    for (const QChar c : mask) {
        if (c == u'[') {
            if (++depth > 1) return badBrackets;
        } else if (c == u']') {
            if (--depth < 0) return badBrackets;
        }
    }
    if (depth != 0) return badBrackets;

    m_Positions.clear();
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] != u'[') {
            m_Positions.push_back({QString(mask[i]), {}, true});
            continue;
        }
        Position p;
        int j = i + 1;
        while (j < mask.size() && mask[j] != u']') {
            QChar c = mask[j];
            if (c == u'\\' && j + 1 < mask.size() && (mask[j + 1] == u'-' || mask[j + 1] == u'\\')) {
                c = mask[++j];
            } else if (c == u'-' && j + 1 < mask.size() && mask[j + 1] != u']') {
                return badRange;   // "-x": a range without its first character
            }
            // A range needs a character on both sides of the minus; in "[a-]" the minus ends the
            // set and is an ordinary member. For "[a-c]" the loop adds a, b and c and j moves on
            // by 3, to the bracket; an escaped last character makes that 4. A descending range
            // such as "c-a" adds nothing.
            if (j + 2 < mask.size() && mask[j + 1] == u'-' && mask[j + 2] != u']') {
                QChar last = mask[j + 2];
                int skip = 2;
                if (last == u'\\' && j + 3 < mask.size() && mask[j + 3] != u']') {
                    last = mask[j + 3];
                    skip = 3;
                }
                for (char16_t k = c.unicode(); k <= last.unicode(); ++k) {
                    p.chars += QChar(k);
                    // Without this, k would wrap from 0xFFFF to 0 and the loop would not end.
                    if (k == 0xFFFF) break;
                }
                j += skip + 1;
                continue;
            }
            p.chars += c;
            ++j;
        }
        m_Positions.push_back(p);
        i = j;   // the closing bracket
    }
    return parsed;
}

bool CmEdit::Init(const QString& mask, const QString& value)
{
    const ParseResult r = ParseMask(mask);
    if (r == badBrackets || int(m_Positions.size()) > kMaxPositions) {
        Fail(QStringLiteral("Init failed."));
        return false;
    }
    if (r == badRange) {
        Fail(QStringLiteral("SetValidChars failed."));
        return false;
    }
    setMaxLength(std::max<int>(1, int(m_Positions.size())));
    SetText(value);
    m_nCaret = FirstInputAtOrAfter(0);
    if (m_nCaret < 0) m_nCaret = 0;
    setEnabled(true);
    setFocus(Qt::OtherFocusReason);
    // Taking the focus can select the whole text through focusInEvent; showing again clears that
    // selection and puts the caret on the first input position.
    Show();
    m_bInit = true;
    return true;
}

// Each input position uses up one character of value, accepted or not; fixed positions use none.
// With the mask "[0-9][0-9]:[0-9][0-9]" the value "1x30" shows as "1_:30", and GetText then gives
// "130".
void CmEdit::SetText(const QString& value)
{
    m_Text.clear();
    int next = 0;
    for (const Position& p : m_Positions) {
        if (p.fixed) {
            m_Text += p.chars.isEmpty() ? m_Prompt : p.chars[0];
            continue;
        }
        if (next < value.size()) {
            const QChar c = value[next++];
            m_Text += p.chars.contains(c) ? c : m_Prompt;
        } else {
            m_Text += m_Prompt;
        }
    }
    Show();
}

QString CmEdit::GetText() const
{
    QString out;
    for (int i = 0; i < int(m_Positions.size()); ++i) {
        if (m_Positions[i].fixed || i >= m_Text.size()) continue;
        if (m_Text[i] != m_Prompt) out += m_Text[i];
    }
    return out;
}

int CmEdit::FirstInputAtOrAfter(int i) const
{
    for (int k = std::max(i, 0); k < int(m_Positions.size()); ++k)
        if (!m_Positions[k].fixed) return k;
    return -1;
}

// Position i itself is excluded, so Left and Backspace move off the caret's position. Without any
// input position the result is -1, which makes LastInput() + 1 zero.
int CmEdit::LastInputBefore(int i) const
{
    for (int k = std::min(i, int(m_Positions.size())) - 1; k >= 0; --k)
        if (!m_Positions[k].fixed) return k;
    return -1;
}

int CmEdit::LastInput() const { return LastInputBefore(int(m_Positions.size())); }

void CmEdit::ResetRange(int from, int to)
{
    for (int k = std::max(from, 0); k < std::min(to, int(m_Text.size())); ++k)
        if (IsInput(k)) m_Text[k] = m_Prompt;
}

// setText drops the selection and moves the cursor, so the caret is set after it. The clamp is
// needed because m_nCaret can be -1.
void CmEdit::Show()
{
    QLineEdit::setText(m_Text);
    setCursorPosition(std::clamp(m_nCaret, 0, int(m_Text.size())));
}

// Overwrites at the caret instead of inserting. Under "[0-9]-[0-9]" a 5 typed at position 0 is
// stored there and the caret jumps to 2, over the fixed minus. On a fixed position only the
// character it already shows is accepted, which just moves the caret on.
void CmEdit::TypeChar(QChar c)
{
    if (hasSelectedText()) {
        const int start = selectionStart();
        ResetRange(start, start + int(selectedText().size()));
        m_nCaret = FirstInputAtOrAfter(start);
        if (m_nCaret < 0) {   // no input position follows: the character is dropped
            Show();
            return;
        }
    }
    if (m_nCaret < 0 || m_nCaret >= int(m_Positions.size()) || m_nCaret >= int(m_Text.size())) {
        Show();
        return;
    }
    if (m_Positions[m_nCaret].chars.contains(c)) {
        m_Text[m_nCaret] = c;
        const int next = FirstInputAtOrAfter(m_nCaret + 1);
        m_nCaret = next >= 0 ? next : m_nCaret + 1;
    }
    Show();
}

// Only Enter reaches the base class: QLineEdit's own handling would insert or remove characters
// and break the rule of one character per position.
void CmEdit::keyPressEvent(QKeyEvent* e)
{
    if (!m_bInit) return;
    const int key = e->key();
    const bool shift = m_bShiftDown || (e->modifiers() & Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CEditEnter::keyPressEvent(e);   // Enter as Tab
        return;
    case Qt::Key_Shift:
        m_bShiftDown = true;
        return;
    case Qt::Key_Left: {
        const int k = LastInputBefore(m_nCaret < 0 ? 0 : m_nCaret);
        if (k >= 0) m_nCaret = k;
        Show();
        return;
    }
    case Qt::Key_Right: {
        const int k = FirstInputAtOrAfter(m_nCaret + 1);
        m_nCaret = k >= 0 ? k : LastInput() + 1;
        Show();
        return;
    }
    case Qt::Key_Home:
        if (shift) {
            setSelection(0, std::max(m_nCaret, 0));
        } else {
            m_nCaret = std::max(FirstInputAtOrAfter(0), 0);
            Show();
        }
        return;
    case Qt::Key_End:
        if (shift) {
            const int from = std::max(m_nCaret, 0);
            const int to = LastInput() + 1;
            if (to > from) setSelection(from, to - from);
        } else {
            m_nCaret = LastInput() + 1;
            Show();
        }
        return;
    case Qt::Key_Delete:
        if (hasSelectedText()) {
            const int start = selectionStart();
            ResetRange(start, start + int(selectedText().size()));
            m_nCaret = FirstInputAtOrAfter(start);
        } else if (IsInput(m_nCaret) && m_nCaret < int(m_Text.size())) {
            // Nothing shifts left to close the gap, since each character belongs to its position.
            // Delete steps on to the next input; Backspace steps back onto the one it cleared.
            m_Text[m_nCaret] = m_Prompt;
            const int next = FirstInputAtOrAfter(m_nCaret + 1);
            m_nCaret = next >= 0 ? next : m_nCaret + 1;
        }
        Show();
        return;
    case Qt::Key_Backspace:
        if (m_nCaret > 0) {
            const int k = LastInputBefore(m_nCaret);
            if (k >= 0 && k < int(m_Text.size())) {
                m_Text[k] = m_Prompt;
                m_nCaret = k;
            }
        }
        Show();
        return;
    default:
        break;
    }
    const QString t = e->text();
    if (t.size() == 1 && t[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) TypeChar(t[0]);
    // Every other key is swallowed.
}

void CmEdit::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Shift) m_bShiftDown = false;
    CEditEnter::keyReleaseEvent(e);
}

void CmEdit::focusInEvent(QFocusEvent* e)
{
    CEditEnter::focusInEvent(e);
    selectAll();
}

void CmEdit::mouseDoubleClickEvent(QMouseEvent*)
{
    selectAll();
}

void CmEdit::mouseReleaseEvent(QMouseEvent* e)
{
    CEditEnter::mouseReleaseEvent(e);
    // A click moves m_nCaret. A drag leaves it alone, since typing and Delete then start from the
    // selection.
    if (!hasSelectedText()) m_nCaret = std::clamp(cursorPositionAt(e->position().toPoint()), 0, int(m_Text.size()));
}

void DDX_mEdit(CDataExchange* pDX, CmEdit* edit, QString& value)
{
    if (!edit) return;
    if (pDX->m_bSaveAndValidate) value = edit->GetText();
    else edit->SetText(value);
}
