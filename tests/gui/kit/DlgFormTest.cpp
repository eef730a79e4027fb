// Dialog forms: where rows put their labels and controls, the tips, the exclusive choices and button
// rows, and the validators run in the order the rows give them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "kit/DlgForm.h"
#include "kit/ExTooltipDialog.h"
#include "support/KitTestSupport.h"

namespace {

// A dialog of two rows of two numbers and a check box, as a form.
class CFormDlg : public CExTooltipDialog {
public:
    // The form keeps pointers to the controls and writes back to the value members, so the box,
    // the edits and the check box are created first and the rows are described last.
    CFormDlg()
    {
        box = new QGroupBox(QStringLiteral("Bins"), this);
        (new QHBoxLayout(this))->addWidget(box);
        // The loop variable is a reference to the pointer, so the new edits land in the array; the
        // rows below copy those pointers and would otherwise pass on uninitialised ones.
        for (QLineEdit*& e : edits) e = new QLineEdit(box);
        check = new QCheckBox(QStringLiteral("Norm"), box);
        // The CDlgForm is a temporary that is gone after this statement; the grid on box and the
        // validators in form stay behind. The closing 2 is a column span: the check box has no
        // label, so it starts at column 2, where a label would stand, and covers column 3 too.
        CDlgForm(*this, box, &form)
            .Row({{"Count", edits[0], "How many bins", FormInt(count, 5, 1000)},
                  {"Width", edits[1], nullptr, FormFloat(width)}})
            .Row({{"Pre", edits[2], nullptr, FormDouble(pre, 0.0, 10.0)},
                  {nullptr, check, nullptr, FormCheck(norm), 2}});
    }
    QGroupBox* box;
    QLineEdit* edits[3];
    QCheckBox* check;
    int count = 50;
    float width = 4.0f;
    double pre = 1.0;
    bool norm = false;
    CFormExchange form;

protected:
    // Runs in both directions: UpdateData(false) fills the controls from the members,
    // UpdateData(true) reads them back, and pDX carries the direction.
    void DoDataExchange(CDataExchange* pDX) override { form.Run(pDX); }
};

// An empty cell, a nested layout and a widget that is no label all give an empty string, so a
// misplaced label fails the comparison instead of crashing the test.
QString LabelAt(QGridLayout* grid, int row, int column)
{
    auto* item = grid->itemAtPosition(row, column);
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

}   // namespace

TEST(DlgForm, RowsPutEachLabelBeforeItsControlAndSpansTakeTheirColumns)
{
    CFormDlg dlg;
    auto* grid = qobject_cast<QGridLayout*>(dlg.box->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(LabelAt(grid, 0, 0), QStringLiteral("Count"));
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), dlg.edits[0]);
    EXPECT_EQ(LabelAt(grid, 0, 2), QStringLiteral("Width"));
    EXPECT_EQ(grid->itemAtPosition(0, 3)->widget(), dlg.edits[1]);
    EXPECT_EQ(LabelAt(grid, 1, 0), QStringLiteral("Pre"));
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), dlg.edits[2]);
    int row = 0, column = 0, rows = 0, columns = 0;
    // itemAtPosition would find the check box at column 2 or 3 alike; getItemPosition also tells
    // where it starts and how far it reaches.
    grid->getItemPosition(grid->indexOf(dlg.check), &row, &column, &rows, &columns);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(dlg.edits[0]->toolTip(), QStringLiteral("How many bins"));
    EXPECT_EQ(dlg.edits[0]->parentWidget(), dlg.box);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget()->parentWidget(), dlg.box);
}

TEST(DlgForm, ValidatorsExchangeInRowOrderAndTheFirstBadValueStopsTheExchange)
{
    CFormDlg dlg;
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.edits[0]->text(), QStringLiteral("50"));
    EXPECT_EQ(dlg.edits[1]->text(), QStringLiteral("4"));
    EXPECT_EQ(dlg.edits[2]->text(), QStringLiteral("1"));
    EXPECT_FALSE(dlg.check->isChecked());

    dlg.edits[0]->setText(QStringLiteral("20"));
    dlg.edits[1]->setText(QStringLiteral("2.5"));
    dlg.edits[2]->setText(QStringLiteral("3"));
    dlg.check->setChecked(true);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.count, 20);
    EXPECT_FLOAT_EQ(dlg.width, 2.5f);
    EXPECT_DOUBLE_EQ(dlg.pre, 3.0);
    EXPECT_TRUE(dlg.norm);

    // Count below its range and Pre above its: Count's message, and nothing after it is read.
    dlg.edits[0]->setText(QStringLiteral("4"));
    // 8 is a good width, so width still being 2.5 afterwards shows that the exchange stopped at
    // Count and did not merely refuse this edit too.
    dlg.edits[1]->setText(QStringLiteral("8"));
    dlg.edits[2]->setText(QStringLiteral("11"));
    CMessageCatcher catcher;
    bool ok = true;
    // Queued, so that the refusing call runs from the event loop while the catcher already waits
    // for its message. ok starts as true, so false can only come from the call's result.
    QTimer::singleShot(0, [&] { ok = dlg.UpdateData(true); });
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_FALSE(ok);
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter an integer between 5 and 1000."));
    EXPECT_FLOAT_EQ(dlg.width, 2.5f);
    EXPECT_DOUBLE_EQ(dlg.pre, 3.0);
}

TEST(DlgForm, RadiosAreOneExclusiveGroupAndButtonRowsAreMadeInTheirOrder)
{
    CExTooltipDialog dlg;
    auto* layout = new QHBoxLayout(&dlg);
    QRadioButton* radios[3] = {};
    // One tip for three radios: the tips are matched from the front, and the radios beyond the
    // list are left without one.
    FormRadios(dlg, &dlg, radios, {"Raw", "Predictor", "Corrected"}, {"Show raw"}, layout);
    EXPECT_EQ(radios[1]->text(), QStringLiteral("Predictor"));
    EXPECT_EQ(radios[0]->toolTip(), QStringLiteral("Show raw"));
    EXPECT_TRUE(radios[2]->toolTip().isEmpty());
    EXPECT_EQ(layout->indexOf(radios[2]), 2);
    radios[0]->setChecked(true);
    radios[2]->setChecked(true);
    EXPECT_FALSE(radios[0]->isChecked());

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    int clicks = 0;
    QPushButton* analyse = nullptr;
    QLineEdit* value = nullptr;
    // The button comes back through &analyse, the edit through the assignment inside its factory,
    // which receives the row's parent, here the dialog. Indexes count within the row's own layout,
    // hence 0 and 1 although three radios stand before it.
    FormButtonRow(dlg, &dlg, buttons,
                  {FormButton(
                       "Analyse", "Analyse the data", [&] { ++clicks; }, &analyse),
                   FormWidget([&](QWidget* p) { return value = new QLineEdit(p); }, "The value")});
    ASSERT_NE(analyse, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(buttons->indexOf(analyse), 0);
    EXPECT_EQ(buttons->indexOf(value), 1);
    EXPECT_EQ(value->parentWidget(), &dlg);
    EXPECT_EQ(analyse->toolTip(), QStringLiteral("Analyse the data"));
    analyse->click();
    EXPECT_EQ(clicks, 1);
}
