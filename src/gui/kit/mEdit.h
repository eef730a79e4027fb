#pragma once
// CmEdit: an edit whose text follows a mask: fixed characters the user cannot change and input
// positions that each accept a set of characters, empty ones showing the prompt "_".
// Mask syntax: outside brackets every character is a fixed position; "[...]" is one input position
// whose set lists characters, "x-y" adds the range x to y, and a backslash makes a following "-" or
// backslash an ordinary member. At most 256 positions. The text always holds one character per
// position; the control edits it itself, position by position.
#include <QString>
#include <vector>

#include "kit/EditEnter.h"

class CmEdit : public CEditEnter {
    Q_OBJECT
public:
    static constexpr int kMaxPositions = 256;

    explicit CmEdit(QWidget* parent = nullptr);

    // Parses mask and shows value. Unbalanced or nested brackets, or a mask beyond 256 positions:
    // "Init failed."; a range without a first character: "SetValidChars failed."; the control is then
    // disabled with that text and false returned.
    bool Init(const QString& mask, const QString& value);
    // Fixed characters, and for each input position the next character of value when its set holds
    // it, else the prompt.
    void SetText(const QString& value);
    // The characters of the input positions, without fixed characters and prompts.
    QString GetText() const;

    bool IsInitialised() const { return m_bInit; }
    int GetCaret() const { return m_nCaret; }
    int GetPositionCount() const { return int(m_Positions.size()); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct Position {
        QString chars;    // accepted characters; for a fixed position the one it shows
        QString unused;
        bool fixed = false;
    };

    enum ParseResult { parsed, badBrackets, badRange };
    ParseResult ParseMask(const QString& mask);
    void Fail(const QString& text);
    bool IsInput(int i) const { return i >= 0 && i < int(m_Positions.size()) && !m_Positions[i].fixed; }
    int FirstInputAtOrAfter(int i) const;
    int LastInputBefore(int i) const;
    int LastInput() const;
    void ResetRange(int from, int to);   // input positions in [from, to) back to the prompt
    void Show();                          // the text with the caret, selection cleared
    void TypeChar(QChar c);

    bool m_bInit = false;
    QChar m_Prompt = u'_';
    std::vector<Position> m_Positions;
    QString m_Text;      // one character per position
    int m_nCaret = 0;    // -1: no position
    bool m_bShiftDown = false;
};

class CDataExchange;
// Binds a masked edit to a string: saving takes GetText, loading SetText.
void DDX_mEdit(CDataExchange* pDX, CmEdit* edit, QString& value);
