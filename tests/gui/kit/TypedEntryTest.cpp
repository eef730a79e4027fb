// What the program's boxes do with a typed value they cannot take: spin boxes (through the windows'
// conventions) and the boxes a window reads itself refuse it aloud and show the value in force; a
// refusal still to be said keeps the dialog from closing with OK; a box's rounding rule is kept.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "kit/EditEnter.h"
#include "kit/ExTooltipDialog.h"
#include "kit/TypedEntry.h"
#include "kit/WindowConventions.h"
#include "support/KitTestSupport.h"

namespace {

// A dialog with an integer spin box (10 to 100), a real one (0.5 to 1), an edit to move to and a
// default OK button.
struct CSpinDialog {
    CExTooltipDialog dlg;
    QSpinBox* whole;
    QDoubleSpinBox* real;
    CEditEnter* next;
    CSpinDialog()
    {
        InstallWindowConventions();
        auto* layout = new QVBoxLayout(&dlg);
        whole = new QSpinBox(&dlg);
        whole->setRange(10, 100);
        whole->setValue(20);
        real = new QDoubleSpinBox(&dlg);
        real->setRange(0.5, 1.0);
        real->setDecimals(3);
        real->setValue(0.6);
        next = new CEditEnter(&dlg);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
        for (QWidget* w : std::initializer_list<QWidget*>{whole, real, next, ok}) layout->addWidget(w);
    }
};

void Type(QAbstractSpinBox* box, const QString& text)
{
    ASSERT_TRUE(FocusInto(box));
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

}   // namespace

TEST(TypedEntry, SpinBoxesRefuseAloudWhatTheyCannotTake)
{
    CSpinDialog d;
    ASSERT_TRUE(ShowActive(&d.dlg));
    CMessageCatcher messages;
    struct SCase {
        QAbstractSpinBox* box;
        const char* typed;
        Qt::Key key;
        const char* message;   // null: taken
        const char* shown;
    };
    const SCase cases[] = {
        {d.whole, "5", Qt::Key_Tab, "Please enter an integer between 10 and 100.", "20"},
        {d.whole, "30", Qt::Key_Tab, nullptr, "30"},
        {d.whole, "7", Qt::Key_Return, "Please enter an integer between 10 and 100.", "30"},
        {d.whole, "", Qt::Key_Tab, "Please enter an integer.", "30"},
        {d.real, "0.75", Qt::Key_Tab, nullptr, "0.750"},
        {d.real, "0.2", Qt::Key_Tab, "Please enter a number between 0.5 and 1.", "0.750"},
    };
    int said = 0;
    for (const SCase& c : cases) {
        Type(c.box, QString::fromLatin1(c.typed));
        QTest::keyClick(c.box, c.key);
        Pump();
        if (c.message) {
            ++said;
            ASSERT_TRUE(messages.WaitFor(said)) << c.typed << ": back to the old value in silence";
            EXPECT_EQ(messages.Last(), QString::fromLatin1(c.message)) << c.typed;
            // Return with a refused value is kept from the default button.
            EXPECT_TRUE(d.dlg.isVisible()) << c.typed;
        }
        EXPECT_EQ(messages.texts.size(), said) << c.typed;
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_EQ(d.whole->value(), 30);
    EXPECT_EQ(d.real->value(), 0.75);
}

TEST(TypedEntry, ARefusalToComeKeepsTheDialogOpenOnOk)
{
    CSpinDialog d;
    ASSERT_TRUE(ShowActive(&d.dlg));
    CMessageCatcher messages;
    Type(d.whole, QStringLiteral("5"));
    // The refusal is said after the event that left the box: OK in between does not close.
    QTest::keyClick(d.whole, Qt::Key_Tab);
    d.dlg.accept();
    EXPECT_TRUE(d.dlg.isVisible());
    ASSERT_TRUE(messages.WaitFor(1));
    Pump();
    d.dlg.accept();
    EXPECT_FALSE(d.dlg.isVisible());
    EXPECT_EQ(d.dlg.result(), QDialog::Accepted);
}

TEST(TypedEntry, ABoxReadByItsWindowRefusesATextThatIsNoNumber)
{
    CSpinDialog d;
    ASSERT_TRUE(ShowActive(&d.dlg));
    CMessageCatcher messages;
    struct SCase {
        const char* text;
        double min, max;
        bool read;
        const char* message;
    };
    const SCase cases[] = {
        {" 2.5 ", 0, 10, true, nullptr},
        {"abc", 0, 10, false, "Please enter a number."},
        {"12", 0, 10, false, "Please enter a number between 0 and 10."},
        {"inf", 0, 10, false, "Please enter a finite number (not NaN or infinity)."},
        {"1e-05", 1e-5, 1, true, nullptr},
    };
    int said = 0;
    for (const SCase& c : cases) {
        d.next->setText(QString::fromLatin1(c.text));
        double v = -1;
        EXPECT_EQ(ReadTypedNumber(d.next, v, c.min, c.max), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(v, QLocale::c().toDouble(QString::fromLatin1(c.text).trimmed())) << c.text;
        }
        if (!c.message) continue;
        ASSERT_TRUE(messages.WaitFor(++said)) << c.text;
        EXPECT_EQ(messages.Last(), QString::fromLatin1(c.message)) << c.text;
    }
    int n = 0;
    d.next->setText(QStringLiteral("7.5"));
    EXPECT_FALSE(ReadTypedInt(d.next, n));
    ASSERT_TRUE(messages.WaitFor(++said));
    EXPECT_EQ(messages.Last(), QStringLiteral("Please enter an integer."));
    SetTypedRounding(d.next, QStringLiteral("whole samples"));
    EXPECT_EQ(TypedRounding(d.next), QStringLiteral("whole samples"));
    EXPECT_TRUE(TypedRounding(d.whole).isEmpty());
}
