// Numeric edits with spins, their properties dialog, the double edit and the float exchanges.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/DataExchange.h"
#include "kit/DoubleEdit.h"
#include "kit/ExTooltipDialog.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/NumericSpinCntrlDblProps.h"
#include "kit/SpinButton.h"
#include "kit/WindowConventions.h"
#include "support/KitTestSupport.h"

namespace {

// The members are built in the order they stand, so dlg exists before edit and next take it as
// their parent; it deletes both with itself, and nothing here frees them. The second edit gives
// Tab a place to go, so that leaving the numeric edit is a real change of focus.
struct CNumericDialog {
    CExTooltipDialog dlg;
    CNumericEditWithSpin* edit = new CNumericEditWithSpin(&dlg);
    CEditEnter* next = new CEditEnter(&dlg);
    CNumericDialog()
    {
        auto* layout = new QVBoxLayout(&dlg);
        layout->addWidget(edit);
        layout->addWidget(next);
        // The id comes back as the first argument of NumericEditChanged, which the first test
        // checks.
        edit->SetDlgCtrlID(1300);
    }
};

void TypeAndLeave(QLineEdit* e, const QString& text) { TypeAndPress(e, text, Qt::Key_Tab); }

} // namespace

// All cases run on one edit, so each starts from the value that the last accepted one left: 50,
// then 12, then 40 through all the refusals, and 100 at the end. That is why the value in force is
// read again before each entry.
TEST(NumericEditWithSpin, TypedIntegersScanLikePercentDButRealsAreRefused)
{
    CNumericDialog t;
    t.edit->InitInt(0, 100, 5, QStringLiteral("%d"), 50);
    QSignalSpy changed(t.edit, &CNumericEditWithSpin::NumericEditChanged);
    ASSERT_TRUE(ShowActive(&t.dlg));
    // The mark for a refusal can be -1 because the range starts at 0, so no accepted value is
    // negative.
    struct Case { const char* typed; int value; };   // -1: refused
    // A leading integer is enough ("12abc" gives 12), but a text that goes on as a real is refused
    // whole: "2.5" does not become 2, nor "1e308" 1. "101" and "-1" are integers just outside the
    // two ends of the range.
    const Case cases[] = {{"12abc", 12}, {"  40", 40}, {"abc", -1},    {"101", -1}, {"-1", -1},
                          {"1e308", -1}, {"2.5", -1},  {"1e-300", -1}, {"100", 100}};
    // Counts one signal for each accepted entry. This holds because 12, 40 and 100 each differ
    // from the value before them; a value set again need not signal, as the next test shows.
    int expectedChanges = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = t.edit->GetIntValue();
        CMessageCatcher catcher;
        TypeAndLeave(t.edit, QString::fromUtf8(c.typed));
        if (c.value < 0) {
            // Stops the test if no message came, so that the last message is not asked for when
            // there is none.
            ASSERT_TRUE(catcher.WaitFor(1));
            EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter an integer between 0 and 100."));
            EXPECT_EQ(t.edit->GetIntValue(), before);
            EXPECT_EQ(t.edit->text(), QString::number(before));
            // The focus may come back only after further events are handled, so this waits for it
            // instead of testing it once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return t.dlg.focusWidget() == t.edit; }));
        } else {
            // Lets pending events run first; a message that came late would otherwise go unseen by
            // the check for none.
            Pump();
            EXPECT_TRUE(catcher.texts.isEmpty());
            EXPECT_EQ(t.edit->GetIntValue(), c.value);
            EXPECT_EQ(t.edit->text(), QString::number(c.value));
            ++expectedChanges;
        }
        EXPECT_EQ(changed.count(), expectedChanges);
    }
    EXPECT_EQ(changed[0][0].toInt(), 1300);
}

TEST(NumericEditWithSpin, SameValueOnlyReshowsAndSpinSteps)
{
    CNumericDialog t;
    t.edit->InitInt(0, 20, 5, QStringLiteral("%03d"), 10);
    EXPECT_EQ(t.edit->text(), QStringLiteral("010"));
    QSignalSpy changed(t.edit, &CNumericEditWithSpin::NumericEditChanged);
    // Text put in by code is not an entry: the value stays 10. Setting 10 again is then no change,
    // so only the text is written anew and no signal is sent.
    t.edit->setText(QStringLiteral("junk"));
    t.edit->SetIntValue(10, true);
    EXPECT_EQ(t.edit->text(), QStringLiteral("010"));
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(ShowActive(&t.dlg));
    t.edit->setFocus();
    QTest::keyClick(t.edit, Qt::Key_Up);   // one step of 5
    EXPECT_EQ(t.edit->GetIntValue(), 15);
    EXPECT_EQ(changed.count(), 1);
    QTest::keyClick(t.edit, Qt::Key_Up);
    // The first of these two steps goes from 15 to 20, and the second stays at the maximum. The
    // count is therefore 2 for three key presses.
    QTest::keyClick(t.edit, Qt::Key_Up);   // clamped at 20: nothing more
    EXPECT_EQ(t.edit->GetIntValue(), 20);
    EXPECT_EQ(changed.count(), 2);
    // The point is in the spin's own coordinates, 2 pixels above its bottom edge, and so on the
    // lower arrow.
    QTest::mouseClick(t.edit->GetSpin(), Qt::LeftButton, {}, QPoint(4, t.edit->GetSpin()->height() - 2));
    EXPECT_EQ(t.edit->GetIntValue(), 15);   // the lower arrow steps down
    // The value in force, 15, lies above the new maximum and is pulled down to 12.
    t.edit->SetIntMax(12, true);
    EXPECT_EQ(t.edit->GetIntValue(), 12);

    CNumericDialog f;
    f.edit->InitFloat(-1.0f, 1.0f, 0.25f, QStringLiteral("%.2f"), 0.5f);
    QSignalSpy fchanged(f.edit, &CNumericEditWithSpin::NumericEditChanged);
    // The sum really is another float: neighbours just above 0.5 are about 6e-8 apart, so it
    // rounds to the next one up. An exact comparison would see a change here.
    f.edit->SetFloatValue(0.5f + 5e-8f, true);   // closer than 1e-7: the same value
    EXPECT_EQ(fchanged.count(), 0);
    EXPECT_EQ(f.edit->text(), QStringLiteral("0.50"));
    ASSERT_TRUE(ShowActive(&f.dlg));
    f.edit->setFocus();
    QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_FLOAT_EQ(f.edit->GetFloatValue(), 0.25f);
    CMessageCatcher catcher;
    TypeAndLeave(f.edit, QStringLiteral("2"));
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number between -1.000000 and 1."));
    EXPECT_EQ(f.edit->text(), QStringLiteral("0.25"));
}

TEST(NumericEditWithSpin, BoundIntegerWritesTheCallersVariable)
{
    CNumericDialog t;
    int bound = 7;
    // The edit works on the caller's variable through this pointer: an accepted 3 is in it as soon
    // as the box is left, and a refused 30 leaves it at 3.
    t.edit->InitIntBound(1, 9, 1, QStringLiteral("%d"), &bound);
    EXPECT_EQ(t.edit->text(), QStringLiteral("7"));
    ASSERT_TRUE(ShowActive(&t.dlg));
    TypeAndLeave(t.edit, QStringLiteral("3"));
    EXPECT_EQ(bound, 3);
    CMessageCatcher catcher;
    TypeAndLeave(t.edit, QStringLiteral("30"));
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(bound, 3);
    // The edit is not told of a write made from outside. RefreshValue takes the variable's 8 into
    // both the text and the value.
    bound = 8;
    t.edit->RefreshValue();
    EXPECT_EQ(t.edit->text(), QStringLiteral("8"));
    EXPECT_EQ(t.edit->GetIntValue(), 8);
}

TEST(NumericEditWithSpin, PropertiesDialogTakesOnlyFormatsThatReadBack)
{
    struct Case { bool isFloat; const char* format; bool taken; };
    // A format has to suit the type of the value, and its text has to read back as a number. Words
    // after the number do no harm ("%g ms"), while words before it would stop the reading at once
    // ("x=%g").
    const Case cases[] = {
        {true, "%.3f", true}, {true, "%d", false}, {false, "%5d", true}, {false, "%f", false},
        {false, "%s", false}, {true, "%n", false}, {true, "x=%g", false}, {true, "%g ms", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CNumericDialog t;
        if (c.isFloat) t.edit->InitFloat(0.0f, 10.0f, 0.5f, QStringLiteral("%.1f"), 1.0f);
        else t.edit->InitInt(0, 10, 1, QStringLiteral("%d"), 1);
        const QString old = t.edit->GetFormat();
        // Has to be set up before OnSpinProperties, which opens the dialog as a modal window: the
        // code after that call runs only once this answer has closed it.
        WhenShown<CNumericSpinCntrlDblProps>([&](CNumericSpinCntrlDblProps* d) {
            d->m_pFormatEdit->setText(QString::fromUtf8(c.format));
            d->m_pDeltaEdit->setText(QStringLiteral("2.5"));
            d->m_pMaxEdit->setText(QStringLiteral("8.9"));   // within the range the edit was made with
            d->m_pAccelIncEdit->setText(QStringLiteral("7"));
            d->m_pAccelTimeEdit->setText(QStringLiteral("3"));
            d->accept();
        });
        CMessageCatcher catcher;
        t.edit->OnSpinProperties();
        Pump();
        if (c.taken) {
            EXPECT_EQ(t.edit->GetFormat(), QString::fromUtf8(c.format));
            EXPECT_TRUE(catcher.texts.isEmpty());
        } else {
            EXPECT_EQ(t.edit->GetFormat(), old);
            // Exactly one message: the refused format is reported once, and the other fields of
            // the same dialog raise none.
            ASSERT_EQ(catcher.texts.size(), 1);
            EXPECT_EQ(catcher.Last(), c.isFloat ? QStringLiteral("Format specification not recognized for float type, ignoring.")
                                                : QStringLiteral("Format specification not recognized for integer type, ignoring."));
        }
        // The rest of the dialog is applied either way: integers truncated.
        if (c.isFloat) {
            EXPECT_FLOAT_EQ(t.edit->GetSpinSettings().m_fStep, 2.5f);
            EXPECT_FLOAT_EQ(t.edit->GetFloatMax(), 8.9f);
        } else {
            EXPECT_EQ(t.edit->GetSpinSettings().m_nStep, 2);
            EXPECT_EQ(t.edit->GetIntMax(), 8);
        }
        // The dialog's acceleration time and increment go into the second of the spin's two
        // entries, here 7 a step after 3 seconds.
        const auto& accel = t.edit->GetSpin()->GetAccel();
        ASSERT_EQ(accel.size(), 2u);
        EXPECT_EQ(accel[1].seconds, 3);
        EXPECT_EQ(accel[1].increment, 7);
    }
}

TEST(NumericEditWithSpin, PropertiesDialogCancelChangesNothing)
{
    CNumericDialog t;
    t.edit->InitInt(0, 10, 1, QStringLiteral("%d"), 1);
    // Checks first that the dialog opened with the maximum in force, then types another one and
    // cancels, so that the 10 found afterwards shows the typed 99 was dropped.
    WhenShown<CNumericSpinCntrlDblProps>([](CNumericSpinCntrlDblProps* d) {
        EXPECT_EQ(d->m_pMaxEdit->text(), QStringLiteral("10"));
        d->m_pMaxEdit->setText(QStringLiteral("99"));
        d->reject();
    });
    t.edit->OnSpinProperties();
    EXPECT_EQ(t.edit->GetIntMax(), 10);
}

TEST(DoubleEdit, TabAndLeavingAreReportedOutsideDialogs)
{
    // A plain widget, not a dialog: the edit then keeps Tab, Shift+Tab and Return to itself and
    // reports them through TabInEdit. The next test puts the same class into a dialog.
    QWidget view;
    auto* layout = new QVBoxLayout(&view);
    QBrush brush(Qt::yellow);
    auto* edit = new CDoubleEdit(&brush, &view);
    auto* other = new QLineEdit(&view);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->SetDlgCtrlID(77);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    QSignalSpy tab(edit, &CDoubleEdit::TabInEdit);
    QSignalSpy lost(edit, &CDoubleEdit::EditLostFocus);
    QSignalSpy left(edit, &CEditEnter::KillFocus);
    ASSERT_TRUE(ShowActive(&view));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    // Qt delivers Shift+Tab as a key of its own, Backtab, with the Shift modifier still set, so
    // both are sent.
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), edit);   // Tab never moves the focus out of here
    ASSERT_EQ(tab.count(), 3);
    // The first argument is 1 for Shift+Tab and 0 for Tab and for Return; the second is the
    // control id.
    EXPECT_EQ(tab[0][0].toInt(), 0);
    EXPECT_EQ(tab[0][1].toInt(), 77);
    EXPECT_EQ(tab[1][0].toInt(), 1);
    EXPECT_EQ(tab[2][0].toInt(), 0);
    other->setFocus();
    Pump();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost[0][0].toInt(), 77);
    // Leaving is reported by EditLostFocus alone; the KillFocus signal of the base class stays
    // silent.
    EXPECT_EQ(left.count(), 0);
    edit->SetColourOff(true);
    EXPECT_NE(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
}

TEST(DoubleEdit, InsideADialogTabMovesTheFocus)
{
    CExTooltipDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* edit = new CDoubleEdit(nullptr, &dlg);
    auto* other = new QLineEdit(&dlg);
    layout->addWidget(edit);
    layout->addWidget(other);
    QSignalSpy tab(edit, &CDoubleEdit::TabInEdit);
    QSignalSpy lost(edit, &CDoubleEdit::EditLostFocus);
    ASSERT_TRUE(ShowActive(&dlg));
    edit->setFocus();
    // In a dialog the key is left to the usual focus order: the neighbour gets the focus and
    // TabInEdit is not sent, but leaving the edit is still reported.
    QTest::keyClick(edit, Qt::Key_Tab);
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(tab.count(), 0);
    EXPECT_EQ(lost.count(), 1);
}

namespace {
// A dialog exchanging one float and two doubles.
class CExchangeDialog : public CExTooltipDialog {
public:
    QLineEdit* f = new QLineEdit(this);
    QLineEdit* d = new QLineEdit(this);
    QLineEdit* s = new QLineEdit(this);
    float fv = 1.23456f;
    double dv = 2.5;
    double sv = 1234.5678;

protected:
    // One function serves both directions: UpdateData(false) fills the boxes from the values, and
    // UpdateData(true) reads the boxes into them. The last argument of each call is the number of
    // decimals, or of significant digits for the third box.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_FloatDigits(pDX, f, fv, 2);
        DDX_DoubleDigits(pDX, d, dv, 3);
        DDX_DoubleSig(pDX, s, sv, 3);
    }
};
} // namespace

namespace {
// A dialog exchanging a channel number in 1 to 16 and a width of at least 0.0001.
class CRangeDialog : public CExTooltipDialog {
public:
    // The boxes are declared further down, but member initializers run before this body, so the
    // pointers are already set here. The third box takes no part in the exchange; it is where the
    // focus goes when another box is left.
    CRangeDialog()
    {
        auto* layout = new QVBoxLayout(this);
        for (QLineEdit* e : {chan, width, next}) layout->addWidget(e);
    }
    QLineEdit* chan = new QLineEdit(this);
    QLineEdit* width = new QLineEdit(this);
    QLineEdit* next = new QLineEdit(this);
    int chanValue = 3;
    double widthValue = 0.5;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, chan, chanValue);
        // The range check works on the value that the line before has just read, so it has to
        // follow it. The two steps refuse with different messages: "abc" fails in the reading, 17
        // in the range.
        DDV_MinMaxInt(pDX, chan, chanValue, 1, 16);
        DDX_Text(pDX, width, widthValue);
        DDV_MinMaxDouble(pDX, width, widthValue, 0.0001, 1e6);
    }
};
}   // namespace

// The one rule for a refused value: the box shows the value in force again with the exchange's
// message, when the window reads it and as soon as the box is left; a box the window fills (read-only)
// is no entry and is never refused.
TEST(DataExchange, RefusedBoxShowsTheValueInForce)
{
    InstallWindowConventions();
    CRangeDialog dlg;
    // Fills the boxes with 3 and 0.5, the values in force that each refusal below has to bring
    // back.
    ASSERT_TRUE(dlg.UpdateData(false));
    ASSERT_TRUE(ShowActive(&dlg));
    struct Case {
        const char* chan;
        const char* width;
        bool leave;
        const char* message;
    };
    const Case cases[] = {
        {"abc", "0.5", false, kParseIntMessage},
        {"17", "0.5", false, "Please enter an integer between 1 and 16."},
        {"3", "0.00001", false, "Please enter a number between 0.0001 and 1000000."},
        {"x2", "0.5", true, kParseIntMessage},
        {"3", "nan", true, kFiniteRealMessage},
        {"3", "2e6", true, "Please enter a number between 0.0001 and 1000000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chan) + " / " + c.width);
        // A case spoils one box only: the channel if its text is not "3", otherwise the width. The
        // other box is not written, so it must still hold what the case before restored.
        const bool chanBad = QString::fromLatin1(c.chan) != QLatin1String("3");
        QLineEdit* bad = chanBad ? dlg.chan : dlg.width;
        CMessageCatcher catcher;
        if (c.leave) {
            ASSERT_TRUE(FocusInto(bad));
            bad->setText(QString::fromLatin1(chanBad ? c.chan : c.width));
            // Moving on to the third box is what triggers the check here; UpdateData is not called
            // in this branch.
            ASSERT_TRUE(FocusInto(dlg.next));
        } else {
            bad->setText(QString::fromLatin1(chanBad ? c.chan : c.width));
            // Starts as true, so the check below also fails if the read never ran.
            bool ok = true;
            // The read runs from the event loop while Pump turns it, and it writes to ok by
            // reference, so it has to be done before this block ends.
            QTimer::singleShot(0, [&] { ok = dlg.UpdateData(true); });
            Pump(50);
            EXPECT_FALSE(ok);
        }
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(catcher.Last(), QString::fromLatin1(c.message));
        EXPECT_EQ(dlg.chan->text(), QStringLiteral("3"));
        EXPECT_EQ(dlg.width->text(), QStringLiteral("0.5"));
        EXPECT_EQ(dlg.chanValue, 3);
        EXPECT_DOUBLE_EQ(dlg.widthValue, 0.5);
        // Read again, the boxes say nothing.
        ASSERT_TRUE(dlg.UpdateData(true));
    }
    // The window's own result in a read-only box, below the range of typed widths, is no entry.
    dlg.width->setReadOnly(true);
    // 4e-05 is under the minimum of 0.0001 and would be refused if typed. From the read-only box
    // it is still read into widthValue, as the last check shows.
    dlg.width->setText(QStringLiteral("4e-05"));
    CMessageCatcher catcher;
    EXPECT_TRUE(dlg.UpdateData(true));
    Pump();
    EXPECT_TRUE(catcher.texts.isEmpty());
    EXPECT_DOUBLE_EQ(dlg.widthValue, 4e-05);
}

// A value whose fixed text would run past the 31 characters an exchange reads back shows as its
// shortest decimal and reads back as itself (1e308 at 3 decimals is 313 characters, whose first 31
// make 1e30).
TEST(DataExchange, HugeValuesShowAndReadBackWhole)
{
    struct Case {
        float f;
        double d;
        const char* fText;
        const char* dText;
    };
    // The float is shown with 2 decimals and the double with 3. 1e26 has 27 digits, and with the
    // point and 3 decimals it makes exactly 31 characters, so it keeps its fixed form. 3.4e38
    // would need 42 and changes to the short one.
    const Case cases[] = {{3.4e38f, 1e308, "3.4e+38", "1e+308"},
                          {-1e30f, -1.5e200, "-1e+30", "-1.5e+200"},
                          {123456.78f, 1e26, "123456.78", "100000000000000004764729344.000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dText);
        CExchangeDialog dlg;
        dlg.fv = c.f;
        dlg.dv = c.d;
        ASSERT_TRUE(dlg.UpdateData(false));
        EXPECT_EQ(dlg.f->text(), QString::fromLatin1(c.fText));
        EXPECT_EQ(dlg.d->text(), QString::fromLatin1(c.dText));
        ASSERT_TRUE(dlg.UpdateData(true));
        // Compared exactly, not nearly: the shown text has to give back the very same number.
        EXPECT_EQ(dlg.fv, c.f);
        EXPECT_EQ(dlg.dv, c.d);
    }
}

TEST(DataExchange, FloatsShowWithDigitsAndRefuseNonNumbers)
{
    CExchangeDialog dlg;
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.f->text(), QStringLiteral("1.23"));
    EXPECT_EQ(dlg.d->text(), QStringLiteral("2.500"));
    // Three significant digits turn 1234.5678 into 1230, filled up with a zero and not written
    // with an exponent.
    EXPECT_EQ(dlg.s->text(), QStringLiteral("1230"));

    // The refused box is named by a pointer to member, which the loop applies to its dialog. It is
    // null for accepted cases and is used only where ok is false.
    struct Case { const char* f; const char* d; bool ok; QLineEdit* CExchangeDialog::*failing; };
    // The two boxes read by different rules. The float takes a leading number, so "1.5abc" is 1.5;
    // the double wants the whole text, refuses ".0" for its missing leading digit, yet allows
    // spaces around the number.
    const Case cases[] = {
        {"1.5abc", "0", true, nullptr},        // "%f" reads a leading number
        {"abc", "0", false, &CExchangeDialog::f},
        {"1", "2.5x", false, &CExchangeDialog::d},   // the strict test wants the whole text
        {"1", ".0", false, &CExchangeDialog::d},
        {"1", " -0.0 ", true, nullptr},
    };
    ASSERT_TRUE(ShowActive(&dlg));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.f) + " / " + c.d);
        dlg.f->setText(QString::fromUtf8(c.f));
        dlg.d->setText(QString::fromUtf8(c.d));
        CMessageCatcher catcher;
        bool ok = true;
        QTimer::singleShot(0, [&] { ok = dlg.UpdateData(true); });
        Pump(50);
        EXPECT_EQ(ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number."));
            // After a refusal the focus stands in the box at fault, ready for a new entry.
            EXPECT_EQ(dlg.focusWidget(), dlg.*(c.failing));
        } else {
            EXPECT_TRUE(catcher.texts.isEmpty());
        }
    }
    // The last case, which is accepted, wrote this 1 over the 1.5 that the first case had read.
    EXPECT_FLOAT_EQ(dlg.fv, 1.0f);
}
