// The Spike2 and CFS reader dialogs: pages of sixteen traces, the choice of traces to load, the
// unsupported-channels notice and the CFS details.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "formats/CEDDoc.h"
#include "formats/CEDinfo.h"
#include "formats/PageSelector.h"
#include "formats/QtReaderDialogs.h"
#include "formats/SONDetails.h"
#include "formats/SONTraceTBInconsistency.h"
#include "formats/SONUnsupportedChan.h"
#include "formats/Spike2Doc.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/WindowConventions.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedHost.h"

namespace {

// n traces with divides 10, 20, 30 ... and factors 1, 2, 3 ..., all kept.
CSONTraceTBInconsistencySettings Rates(int n)
{
    // The three vectors run parallel, indexed by trace from 0, and hold m_NumTraces entries each.
    // Rates(20) therefore ends with divide 200 and factor 20 at index 19, which is trace 20.
    CSONTraceTBInconsistencySettings r;
    r.m_BasalInterval = 0.01;
    r.m_NumTraces = n;
    for (int t = 0; t < n; ++t) {
        r.m_Keep.push_back(1);
        r.m_Divide.push_back(10 * (t + 1));
        r.m_Interpolation.push_back(t + 1);
    }
    return r;
}

} // namespace

// The dialog reuses the same sixteen rows for every page, so row r on page p, both counted from 0,
// stands for trace 16p + r + 1. With twenty traces, row 3 of page 1 is trace 20 with divide 200,
// and rows 4 to 15 of that page have no trace behind them.
TEST(SONTraceTBInconsistency, PagesOfSixteenTracesKeepTheirTicksAndOkNeedsOne)
{
    CScriptedHost host;
    CSONTraceTBInconsistency dlg;
    // The settings go in before show(), as the checks straight after it read them back from the
    // controls.
    dlg.m_Rates = Rates(20);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("CED File Variable Sample Rate"));
    EXPECT_EQ(dlg.BasalIntervalEdit()->text(), QStringLiteral("0.01"));
    CPageSelector* pages = dlg.PageSelector();
    EXPECT_EQ(pages->GetNumPages(), 2);
    EXPECT_TRUE(pages->Edit()->isEnabled());
    EXPECT_EQ(pages->OfText()->text(), QStringLiteral("of 2"));
    EXPECT_EQ(dlg.KeepCheck(0)->text(), QStringLiteral("Trace 1"));
    EXPECT_TRUE(dlg.KeepCheck(15)->isChecked());
    EXPECT_EQ(dlg.DivideEdit(2)->text(), QStringLiteral("30"));
    EXPECT_EQ(dlg.InterpolationEdit(2)->text(), QStringLiteral("3"));

    // Untick trace 1, then turn to the second page: traces 17 to 20 and empty rows.
    dlg.KeepCheck(0)->setChecked(false);
    // SetPage counts from 0, so 1 is the second of the two pages.
    pages->SetPage(1);
    EXPECT_EQ(dlg.KeepCheck(0)->text(), QStringLiteral("17"));
    EXPECT_EQ(dlg.DivideEdit(3)->text(), QStringLiteral("200"));
    EXPECT_TRUE(dlg.KeepCheck(3)->isEnabled());
    EXPECT_FALSE(dlg.KeepCheck(4)->isEnabled());
    EXPECT_TRUE(dlg.DivideEdit(4)->text().isEmpty());
    dlg.KeepCheck(1)->setChecked(false);   // trace 18
    pages->SetPage(0);
    EXPECT_FALSE(dlg.KeepCheck(0)->isChecked());   // the untick survived the turn
    // The first row reads "Trace 1" when the dialog opens, but just the number once a page has
    // been turned.
    EXPECT_EQ(dlg.KeepCheck(0)->text(), QStringLiteral("1"));

    // Nothing ticked: OK refuses.
    for (int row = 0; row < 16; ++row) dlg.KeepCheck(row)->setChecked(false);
    // Ticks can only be changed for the page on display, so each page is cleared in turn. Four
    // rows are enough here, as only traces 17 to 20 are on it.
    pages->SetPage(1);
    for (int row = 0; row < 4; ++row) dlg.KeepCheck(row)->setChecked(false);
    // Back to the first page, so that row 4 below means trace 5; on the second page that row is
    // disabled.
    pages->SetPage(0);
    dlg.accept();
    // An ASSERT, because the next line indexes the first message and must not run on an empty
    // list.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "You must select at least one trace.");
    EXPECT_TRUE(dlg.isVisible());
    dlg.KeepCheck(4)->setChecked(true);   // trace 5
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // Indexed by trace, not by row: entry 4 is trace 5. Entries 16 to 19 must be 0 although their
    // page is not on display when OK is pressed, so the ticks of both pages have to reach m_Keep.
    std::vector<int> expected(20, 0);
    expected[4] = 1;
    EXPECT_EQ(dlg.m_Rates.m_Keep, expected);
    EXPECT_EQ(dlg.m_Rates.m_Divide[19], 200);   // the numbers are left as they were
}

TEST(SONTraceTBInconsistency, FewTracesHaveOnePageAndCancelReachesTheReader)
{
    CQtReaderDialogs dialogs;
    CSONTraceTBInconsistencySettings rates = Rates(2);
    // Both flags start as true, the opposite of what is expected, so the checks fail if the
    // callback never runs.
    bool pageEnabled = true;
    bool thirdRowEnabled = true;
    // Set up before AskUser, since the callback is what closes the dialog while AskUser is still
    // waiting for its answer.
    WhenShown<CSONTraceTBInconsistency>([&](CSONTraceTBInconsistency* d) {
        pageEnabled = d->PageSelector()->Edit()->isEnabled();
        thirdRowEnabled = d->KeepCheck(2)->isEnabled();
        d->KeepCheck(0)->setChecked(false);
        d->reject();
    });
    EXPECT_FALSE(AskUser(rates));
    EXPECT_FALSE(pageEnabled);
    EXPECT_FALSE(thirdRowEnabled);
    // Trace 1 was unticked in the dialog, yet cancelling leaves the caller's settings untouched.
    EXPECT_EQ(rates.m_Keep, (std::vector<int>{1, 1}));

    // The same untick again, this time with OK: now it is written back to the caller's settings.
    WhenShown<CSONTraceTBInconsistency>([](CSONTraceTBInconsistency* d) {
        d->KeepCheck(0)->setChecked(false);
        d->OkButton()->click();
    });
    EXPECT_TRUE(AskUser(rates));
    EXPECT_EQ(rates.m_Keep, (std::vector<int>{0, 1}));
}

TEST(SONDetails, ShowsEachTracesIntervalSixteenToAPage)
{
    cSONDetails d;
    d.m_NumTraces = 18;
    // Trace t + 1 gets 0.1 × (t + 1) in single precision, so trace 16 must read "1.6" and trace 18
    // "1.8", with no rounding digits showing.
    for (int t = 0; t < 18; ++t) d.m_TraceIntervals.push_back(0.1f * float(t + 1));
    d.m_Duration = 5000.0;
    d.m_RecordingTime = "10:5:7 on 3-4-2021";
    d.m_Path = "/data/run.smr";
    CSONDetails dlg(d);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("File Information"));
    EXPECT_EQ(dlg.TracesEdit()->text(), QStringLiteral("18"));
    EXPECT_EQ(dlg.RecordingTimeEdit()->text(), QStringLiteral("10:5:7 on 3-4-2021"));
    // This means something only after show(): a child of a window not yet shown reports itself
    // invisible anyway.
    EXPECT_FALSE(dlg.SamplesEdit()->isVisible());
    EXPECT_FALSE(dlg.IntervalEdit()->isVisible());
    EXPECT_EQ(dlg.RowLabel(0)->text(), QStringLiteral("#1"));
    EXPECT_EQ(dlg.RowEdit(15)->text(), QStringLiteral("1.6"));
    EXPECT_EQ(dlg.RowEdit(0)->toolTip(), QStringLiteral("Shows the sample interval for this trace."));
    EXPECT_EQ(dlg.PageSelector()->GetNumPages(), 2);

    dlg.PageSelector()->SetPage(1);
    EXPECT_EQ(dlg.RowLabel(0)->text(), QStringLiteral("17"));
    EXPECT_EQ(dlg.RowEdit(1)->text(), QStringLiteral("1.8"));
    EXPECT_TRUE(dlg.RowEdit(2)->text().isEmpty());   // no trace 19

    // A file without waveforms: no rows and one page.
    cSONDetails none;
    CSONDetails empty(none);
    empty.show();
    EXPECT_TRUE(empty.RowEdit(0)->text().isEmpty());
    EXPECT_FALSE(empty.PageSelector()->Edit()->isEnabled());
}

// The time stamp opens showing its start, hours first (the box is narrower than the stamp at its
// opening width on a small screen), as every read-only box a window opens with.
TEST(SONDetails, TheTimeStampShowsItsStart)
{
    // Comes before the dialog is built and shown, so that the conventions are in place when it
    // opens.
    InstallWindowConventions();
    cSONDetails d;
    d.m_NumTraces = 1;
    d.m_TraceIntervals.push_back(0.2f);
    d.m_RecordingTime = "13:51:31 on 19-4-2018";
    CSONDetails dlg(d);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.RecordingTimeEdit()->text(), QStringLiteral("13:51:31 on 19-4-2018"));
    // In a QLineEdit, setText leaves the cursor behind the last character, here position 21, so 0
    // means it was moved back to the start.
    EXPECT_EQ(dlg.RecordingTimeEdit()->cursorPosition(), 0);
}

TEST(SONUnsupportedChan, ShowsTheKindsAndTakesBackTheBox)
{
    CQtReaderDialogs dialogs;
    CSONUnsupportedChanSettings notice;
    notice.m_RealMarker = true;
    // Each flag starts as the opposite of its expected value, so a callback that never ran would
    // fail both checks.
    bool real = false, adc = true;
    QString title;
    WhenShown<CSONUnsupportedChan>([&](CSONUnsupportedChan* d) {
        title = d->windowTitle();
        real = d->RealMarkerCheck()->isChecked();
        adc = d->AdcMarkerCheck()->isChecked();
        d->NoShowAgainCheck()->setChecked(true);
        d->accept();
    });
    // The marker kinds go in and the ticked box comes back through the same notice object.
    AskUser(notice);
    EXPECT_EQ(title, QStringLiteral("Unsupported Channels"));
    EXPECT_TRUE(real);
    EXPECT_FALSE(adc);
    EXPECT_TRUE(notice.m_NoShowAgain);
}

TEST(CEDinfo, ShowsTheFileCountsAndCreation)
{
    cCEDinfo d;
    d.m_NumTraces = 2;
    d.m_NumSamples = 400;
    d.m_SampleInterval = 0.05;
    d.m_Duration = 20.0;
    // Three different counts, so that boxes filled from the wrong field would show up below.
    d.m_NumSections = 3;
    d.m_NumDSVars = 4;
    d.m_NumFileVars = 5;
    d.m_CreationText = "Created on 01/02/03 at 10:11:12\r\n";
    d.m_Path = "/data/test.cfs";
    CCEDinfo dlg(d);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("CED Signal File Information"));
    EXPECT_EQ(dlg.SectionsEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(dlg.DSVarsEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(dlg.FileVarsEdit()->text(), QStringLiteral("5"));
    // The line break that ends m_CreationText is not part of the text shown.
    EXPECT_EQ(dlg.CreationEdit()->text(), QStringLiteral("Created on 01/02/03 at 10:11:12"));
    EXPECT_EQ(dlg.SamplesEdit()->text(), QStringLiteral("400"));
    EXPECT_EQ(dlg.SectionsEdit()->toolTip(), QStringLiteral("Show number of data sections in file."));
}
