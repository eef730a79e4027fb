// The masked edit: mask parsing, typing, keys and failures.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "support/KitTestSupport.h"
#include "kit/ExTooltipDialog.h"
#include "kit/mEdit.h"

namespace {
// Checks an edit whose mask mixes fixed characters with bracketed sets, where a set is one input
// position and shows '_' while it is empty. The tests initialise the control with a mask and a
// starting text, send keys or set text, and compare text(), which includes the fixed characters,
// with GetText(), which gives the inputs alone. GetCaret() counts positions in the whole displayed
// string. A mask that cannot be used leaves its failure text in the control and disables it.
struct CMaskDialog {
    CExTooltipDialog dlg;
    CmEdit* edit = new CmEdit(&dlg);
    CMaskDialog() { (new QVBoxLayout(&dlg))->addWidget(edit); }
};
} // namespace

TEST(mEdit, TypingFillsInputPositionsAndStepsOverFixedOnes)
{
    CMaskDialog t;
    ASSERT_TRUE(ShowActive(&t.dlg));
    ASSERT_TRUE(t.edit->Init(QStringLiteral("r5-[0-9][0-9]"), QStringLiteral("0")));
    // "r5-" takes positions 0 to 2, so the inputs stand at 3 and 4 and the caret starts at 3. The
    // second input has no value yet and shows the prompt.
    EXPECT_EQ(t.edit->text(), QStringLiteral("r5-0_"));
    EXPECT_EQ(t.edit->GetText(), QStringLiteral("0"));
    EXPECT_EQ(t.edit->GetCaret(), 3);
    t.edit->deselect();
    QTest::keyClick(t.edit, Qt::Key_Right);
    EXPECT_EQ(t.edit->GetCaret(), 4);
    QTest::keyClicks(t.edit, QStringLiteral("7"));
    EXPECT_EQ(t.edit->text(), QStringLiteral("r5-07"));
    EXPECT_EQ(t.edit->GetText(), QStringLiteral("07"));
    EXPECT_EQ(t.edit->GetCaret(), 5);   // no input position follows: one further
    QTest::keyClicks(t.edit, QStringLiteral("9"));   // past the last position: ignored
    EXPECT_EQ(t.edit->text(), QStringLiteral("r5-07"));

    QTest::keyClick(t.edit, Qt::Key_Home);
    EXPECT_EQ(t.edit->GetCaret(), 3);
    QTest::keyClicks(t.edit, QStringLiteral("x"));   // not in the set: nothing changes
    EXPECT_EQ(t.edit->text(), QStringLiteral("r5-07"));
    EXPECT_EQ(t.edit->GetCaret(), 3);
    QTest::keyClick(t.edit, Qt::Key_Backspace);   // nothing before the first input position
    EXPECT_EQ(t.edit->text(), QStringLiteral("r5-07"));
    QTest::keyClick(t.edit, Qt::Key_Delete);
    // Delete empties a position without closing the gap: the 7 stays at position 4, and the caret
    // steps on to it.
    EXPECT_EQ(t.edit->text(), QStringLiteral("r5-_7"));
    EXPECT_EQ(t.edit->GetCaret(), 4);
    QTest::keyClick(t.edit, Qt::Key_Backspace);
    EXPECT_EQ(t.edit->GetCaret(), 3);
    QTest::keyClick(t.edit, Qt::Key_End);
    EXPECT_EQ(t.edit->GetCaret(), 5);
    QTest::keyClick(t.edit, Qt::Key_Left);
    EXPECT_EQ(t.edit->GetCaret(), 4);
    QTest::keyClick(t.edit, Qt::Key_Backspace);   // clears the input before the caret, not under it
    EXPECT_EQ(t.edit->text(), QStringLiteral("r5-_7"));
    EXPECT_EQ(t.edit->GetCaret(), 3);
    QTest::keyClick(t.edit, Qt::Key_Right);
    QTest::keyClick(t.edit, Qt::Key_Delete);
    EXPECT_EQ(t.edit->text(), QStringLiteral("r5-__"));
    EXPECT_EQ(t.edit->GetText(), QString());
}

TEST(mEdit, TypingOverASelectionKeepsTheFixedCharacters)
{
    CMaskDialog t;
    ASSERT_TRUE(ShowActive(&t.dlg));
    // The text holds inputs only: '1', '2' and 'b' go to positions 0, 2 and 4, around the fixed
    // ':' and '/'.
    ASSERT_TRUE(t.edit->Init(QStringLiteral("[0-9]:[0-9]/[ab]"), QStringLiteral("12b")));
    EXPECT_EQ(t.edit->text(), QStringLiteral("1:2/b"));
    t.edit->selectAll();
    // Typing over the selection first resets the three inputs, then puts 5 in the first one; the
    // caret moves past ':' to position 2.
    QTest::keyClicks(t.edit, QStringLiteral("5"));
    EXPECT_EQ(t.edit->text(), QStringLiteral("5:_/_"));
    QTest::keyClicks(t.edit, QStringLiteral(":"));   // the caret stands on an input position: not in its set
    EXPECT_EQ(t.edit->text(), QStringLiteral("5:_/_"));
    // The 3 goes to position 2 and the caret steps over '/', so the 'a' is tested against the last
    // set.
    QTest::keyClicks(t.edit, QStringLiteral("3a"));
    EXPECT_EQ(t.edit->text(), QStringLiteral("5:3/a"));
    t.edit->setSelection(2, 3);   // "3/a": Delete resets the inputs, keeps '/'
    QTest::keyClick(t.edit, Qt::Key_Delete);
    EXPECT_EQ(t.edit->text(), QStringLiteral("5:_/_"));
    EXPECT_EQ(t.edit->GetCaret(), 2);
    t.edit->SetText(QStringLiteral("9c"));   // 'c' is not in the last set: prompt
    EXPECT_EQ(t.edit->text(), QStringLiteral("9:_/_"));
}

TEST(mEdit, SetsRangesAndEscapes)
{
    CMaskDialog t;
    // Without the C++ escapes the mask reads [a\-z][\\x][-]: the first set holds a, hyphen and z,
    // the second a backslash and x, and a hyphen alone in brackets stands for itself.
    ASSERT_TRUE(t.edit->Init(QStringLiteral("[a\\-z][\\\\x][-]"), QString()));
    EXPECT_EQ(t.edit->GetPositionCount(), 3);
    t.edit->SetText(QStringLiteral("-\\-"));
    EXPECT_EQ(t.edit->GetText(), QStringLiteral("-\\-"));
    t.edit->SetText(QStringLiteral("b"));   // 'b' is not in "a-z" written with an escaped hyphen
    EXPECT_EQ(t.edit->GetText(), QString());
}

TEST(mEdit, BadMasksDisableTheControl)
{
    struct Case { QString mask; const char* text; };
    // Unclosed, unopened and nested brackets fail while the mask is parsed. "[-9]" has sound
    // brackets but a range without a start, so it fails with the text of the later step.
    const Case cases[] = {
        {QStringLiteral("[0-9"), "Init failed."},
        {QStringLiteral("0-9]"), "Init failed."},
        {QStringLiteral("[[0-9]]"), "Init failed."},
        {QStringLiteral("[-9]"), "SetValidChars failed."},
        {QString(257, QChar(u'x')), "Init failed."},   // beyond the 256 positions the control holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CmEdit edit;
        EXPECT_FALSE(edit.Init(c.mask, QString()));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text));
        EXPECT_FALSE(edit.isEnabled());
        EXPECT_FALSE(edit.IsInitialised());
        EXPECT_EQ(edit.GetText(), QString());
    }
    CmEdit edit;
    // Exactly 256 positions still fit, and a mask of fixed characters alone, with no input
    // position, is accepted.
    EXPECT_TRUE(edit.Init(QString(256, QChar(u'x')), QString()));
    EXPECT_TRUE(edit.isEnabled());
}

TEST(mEdit, WaveletMaskOf64Inputs)
{
    QString mask = QStringLiteral("r5-");
    for (int i = 0; i < 2; ++i) mask += QStringLiteral("[01]");
    mask += QStringLiteral(" /d5-");
    // 2 + 62 inputs make the 64 characters of value; the fixed text between the groups takes none
    // of them.
    for (int i = 0; i < 62; ++i) mask += QStringLiteral("[01]");
    CMaskDialog t;
    const QString value = QString(32, u'1') + QString(32, u'0');
    ASSERT_TRUE(t.edit->Init(mask, value));
    EXPECT_EQ(t.edit->GetText(), value);
    QString back;
    // true is the saving direction, from control to variable, so back receives the inputs without
    // "r5-" and " /d5-".
    CDataExchange save(&t.dlg, true);
    DDX_mEdit(&save, t.edit, back);
    EXPECT_EQ(back, value);
}
