// The filter dialogs: each Transform > Filter command opens its dialog (the smoothing types with
// only their controls enabled and their minimums) and runs through the menu.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <functional>

#include "app/BatchBaseSettings.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "doc/FloatDoc.h"
#include "filters/Debuzz.h"
#include "filters/Derivatives.h"
#include "filters/Derivs.h"
#include "filters/DigitalFIR.h"
#include "filters/EnergyFilters.h"
#include "filters/FIRFilter.h"
#include "filters/FilterRCDlg.h"
#include "filters/GenSmooth.h"
#include "filters/Integrate.h"
#include "filters/LocalEnergy.h"
#include "filters/LowessFilter.h"
#include "filters/MultiProcess.h"
#include "filters/NarrowBandDlg.h"
#include "filters/Normalize.h"
#include "filters/RecursiveFilter.h"
#include "filters/RemoveLocalDC.h"
#include "filters/Smoothers.h"
#include "filters/UnitaryTransform.h"
#include "filters/WaveletDenoise.h"
#include "filters/WaveletDenoiseBlock.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/NumericSpinCntrlDblProps.h"
#include "kit/WindowConventions.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/TransformShellFixture.h"
#include "transforms/TransformPreview.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

namespace {

// The expected values in the tests come from this same formula, so it must stay deterministic. The
// 100 * t offset keeps the traces apart: trace index 0 stays between -1 and 1.6, index 1 between
// 99 and 101.6. A slow sine carries a fast stepped part of 0 to 0.6 that smoothing visibly
// changes. Sample(0, 1) is 0 + 0.07 + 0.6, about 0.67; Sample(1, 7) has no stepped part, as 91 % 7
// is 0, and is about 100.47.
float Sample(int t, int i) { return float(100 * t) + float(std::sin(i * 0.07)) + float((i * 13) % 7) * 0.1f; }

}  // namespace

// Two traces of 2,000 samples at 0.1 ms.
class FilterDialogsTest : public TransformShellTest {
protected:
    // Traces count from 0 here and in the document calls, but from 1 in the dialogs' trace lists:
    // text "2" in a list means Sample(1, i) and v[1].
    int SourceTraces() const override { return 2; }
    float SourceSample(int t, int i) const override { return Sample(t, i); }
};

// Walks a table with one row per smoothing command. Each row opens the dialog through its menu
// action, compares the enabled state of the controls with the row's flags and closes the dialog by
// reject(), so no filter runs and the next row meets the same recording.
TEST_F(FilterDialogsTest, EachSmoothCommandOpensItsTypeWithItsControls)
{
    CCommandTable& commands = m_Shell.Commands();
    // A disabled QAction ignores trigger(), so the commands are brought up to date before their
    // enabled state is asserted and they are fired.
    commands.UpdateAll();
    struct Case {
        // The type doubles as the index into m_TypeButtons, so the rows depend on the order of
        // those buttons.
        int id, type;
        // Two of the flags stand for a pair of controls: window covers the half window in time and
        // in samples, percentile covers the percentile box and the explicit check box.
        bool window, iterations, percentile, cutOff, degree, outlier;
    } cases[] = {
        {ID_SMOOTH_MOVING_AVERAGE, 0, true, true, false, false, false, false},
        {ID_SMOOTH_MOVING_MEDIAN, 1, true, true, false, false, false, false},
        {ID_SMOOTH_MOVING_PERCENTILE, 2, true, true, true, false, false, false},
        {ID_SMOOTH_GAUSSIAN, 3, false, false, false, true, false, false},
        {ID_SMOOTH_LOWESS, 4, true, true, false, false, true, true},
        {ID_SMOOTH_SAVITZKY_GOLAY, 5, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        QAction* action = commands.Action(c.id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << c.type;
        // A failing ASSERT inside the callback leaves the callback alone, not the test. The flag,
        // checked after the trigger, also catches the case where no dialog opened and the callback
        // never ran.
        bool seen = false;
        // The callback has to be in place before trigger(), because a modal dialog holds its
        // caller until it is closed. It captures the row and the flag by reference, so it must
        // have run by the end of this pass of the loop.
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CGenSmooth*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Smoothing"));
            EXPECT_TRUE(dlg->m_TypeButtons[std::size_t(c.type)]->isChecked());
            EXPECT_EQ(dlg->m_pHalfTime->isEnabled(), c.window);
            EXPECT_EQ(dlg->m_pHalfSamples->isEnabled(), c.window);
            EXPECT_EQ(dlg->m_pIterations->isEnabled(), c.iterations);
            EXPECT_EQ(dlg->m_pPercentile->isEnabled(), c.percentile);
            EXPECT_EQ(dlg->m_pExplicit->isEnabled(), c.percentile);
            EXPECT_EQ(dlg->m_pCutOff->isEnabled(), c.cutOff);
            EXPECT_EQ(dlg->m_pDegree->isEnabled(), c.degree);
            EXPECT_EQ(dlg->m_pOutlier->isEnabled(), c.outlier);
            dlg->reject();
        });
        action->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(seen) << c.type;
    }
    EXPECT_TRUE(m_Forward->messages.empty());
}

// The moving percentile's spin properties take a maximum of 150, but the box still refuses a
// percentile beyond 100 (a rank outside the window) aloud, keeping the one in force.
TEST_F(FilterDialogsTest, PercentileRangeWidensButARankOutsideTheWindowIsRefused)
{
    m_Shell.Commands().UpdateAll();
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CGenSmooth*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        CNumericEditWithSpin* box = dlg->m_pPercentile;
        // Catches the message boxes shown while it lives. It must exist before the properties
        // dialog opens, so that a complaint about the new maximum would show up in the emptiness
        // check below.
        CMessageCatcher catcher;
        // Registered before OnSpinProperties(), which opens the dialog this callback fills in and
        // closes.
        WhenShown<CNumericSpinCntrlDblProps>([](CNumericSpinCntrlDblProps* d) {
            d->m_pMaxEdit->setText(QStringLiteral("150"));
            d->accept();
            // If accept() turned the entry down the dialog would still be on screen and hold up
            // the test; rejecting it lets the test go on, and the check of the maximum below then
            // reports the failure.
            if (d->isVisible()) d->reject();
        });
        box->OnSpinProperties();
        EXPECT_EQ(box->GetIntMax(), 150);
        // Read after the range was widened, so the later comparison is with the value in force
        // just before the refused entry.
        const int before = box->GetIntValue();
        EXPECT_TRUE(catcher.texts.isEmpty()) << catcher.texts.join(QLatin1Char('|')).toStdString();
        catcher.texts.clear();
        // 120 is chosen to lie between the two limits: the widened spin range of 150 lets it pass,
        // so the refusal must come from the percentile's own limit of 100. Tab makes the box lose
        // the focus, which sets off the check.
        TypeAndPress(box, QStringLiteral("120"), Qt::Key_Tab);
        // The message may come after the key press has returned, so the test waits for it before
        // reading the texts.
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("Please enter an integer between 0 and 100.")});
        EXPECT_EQ(box->GetIntValue(), before);
        dlg->reject();
    });
    m_Shell.Commands().Action(ID_SMOOTH_MOVING_PERCENTILE)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

// Uses a dialog built directly, without the menu, and moves through percentile, LOWESS,
// Savitzky-Golay and moving average in that order. Each change of type relies on the state the one
// before it left, so the steps can't be reordered freely.
TEST_F(FilterDialogsTest, TypeChangesSetTheMinimumsAndKeepExplicit)
{
    CGenSmooth dlg;
    // Without the command to set it up, the dialog and its settings object both need the document
    // by hand, before the type is set and the dialog shown.
    dlg.SetDoc(m_Doc);
    dlg.m_Settings.SetDoc(m_Doc);
    dlg.SetSmoothType(CGenSmoothSettings::kMovingPercentile);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.m_pHalfSamples->GetIntMin(), 1);
    // The smallest half window is one sample, which at this recording's interval is 0.1 ms; the
    // two boxes must state the same minimum in their own units.
    EXPECT_FLOAT_EQ(dlg.m_pHalfTime->GetFloatMin(), 0.1f);
    // Checked while the percentile type has the box enabled. The moving average at the end must
    // grey the box yet leave it checked, so the choice survives a detour through other types.
    dlg.m_pExplicit->setChecked(true);
    dlg.m_TypeButtons[4]->click();   // LOWESS: iterations and degree may be 0
    EXPECT_EQ(dlg.m_pIterations->GetIntMin(), 0);
    EXPECT_EQ(dlg.m_pDegree->GetIntMin(), 0);
    // Puts a degree of 0, allowed for LOWESS, into force, so that the change to Savitzky-Golay has
    // something to raise to 1 in both the box and the settings.
    dlg.SetPolynomialDegree(0);
    EXPECT_EQ(dlg.m_Settings.m_PolyDegree, 0);
    dlg.m_TypeButtons[5]->click();   // Savitzky-Golay: a degree of 0 becomes 1
    EXPECT_EQ(dlg.m_pDegree->GetIntValue(), 1);
    EXPECT_EQ(dlg.m_Settings.m_PolyDegree, 1);
    EXPECT_EQ(dlg.m_Settings.m_SmoothType, 5);
    // The moving average must bring the iterations' minimum back to 1 after LOWESS lowered it to
    // 0.
    dlg.m_TypeButtons[0]->click();
    EXPECT_EQ(dlg.m_pIterations->GetIntMin(), 1);
    EXPECT_TRUE(dlg.m_pExplicit->isChecked());
    EXPECT_FALSE(dlg.m_pExplicit->isEnabled());
    dlg.reject();
}

// The full path of a transform: set the dialog up, accept it, then read the recording back from
// disk and compare it with the filter function applied directly to the source formula.
TEST_F(FilterDialogsTest, MovingAverageRunsFromTheMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CGenSmooth*>(w);
        ASSERT_NE(dlg, nullptr);
        // With the new file off and Replace on, the result goes into the recording itself, which
        // is why the test reopens m_Path afterwards.
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->m_pHalfSamples->SetIntValue(3, true);
        dlg->m_pIterations->SetIntValue(2, true);
        dlg->accept();
    });
    commands.Action(ID_SMOOTH_MOVING_AVERAGE)->trigger();
    QApplication::processEvents();
    // Opens the file anew instead of asking the document in memory, so the check covers what was
    // really written.
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    std::valarray<float> raw(2000);
    for (int i = 0; i < 2000; ++i) raw[std::size_t(i)] = Sample(0, i);
    // The iterations come first and the half window second: 2 rounds with 3 samples on either
    // side, as entered in the dialog. Swapping the two would give another, equally plausible
    // curve.
    const std::valarray<float> expected = GetMovingAverageIter(2, 3, raw);
    // Exact equality is right here, because the same code is run on the same floats; a tolerance
    // would hide a lost or changed setting.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(v[0][std::size_t(i)], expected[std::size_t(i)]) << i;
    EXPECT_EQ(v[1][7], Sample(1, 7));   // the other trace is untouched
    // The info text joins "L", the trace number counted from 1 and the name of the transform; the
    // RC test finds "L2RC; " on the second trace in the same way.
    EXPECT_EQ(out->GetTraceInfo(0), "L1Smooth; ");
    EXPECT_TRUE(m_Forward->messages.empty());
}

// Two commands on one recording: the RC filter rewrites trace 2 and is checked numerically, then
// the narrow-band dialog is opened just for its initial state and rejected.
TEST_F(FilterDialogsTest, RcAndNarrowBandRunFromTheMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    // Transform > Filter > RC-type: low-pass, time constant 0.5 ms, trace 2 in place.
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CFilterRCDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_pTimeConstant->text(), QStringLiteral("10"));
        // The Nyquist frequency is half the sampling rate: 0.1 ms between samples is 10,000 Hz,
        // hence 5000.
        EXPECT_EQ(dlg->m_pNyquist->text(), QStringLiteral("5000"));
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("2"));
        dlg->m_pLowPass->setChecked(true);
        dlg->m_pTimeConstant->setText(QStringLiteral("0.5"));
        // setText() moves no focus, so the handler that runs when the box is left is called by
        // hand; it turns the new time constant into the cut-off checked next.
        dlg->OnTimeConstantKillFocus();
        EXPECT_EQ(dlg->m_pCutOff->text().left(6), QStringLiteral("318.31"));   // 1000 / (2 pi 0.5)
        dlg->accept();
    });
    commands.Action(ID_FILTER_RC)->trigger();
    QApplication::processEvents();
    {
        // The reopened document lives in this block alone and is let go before the next command
        // works on the same file.
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        std::vector<float> raw(2000);
        for (int i = 0; i < 2000; ++i) raw[std::size_t(i)] = Sample(1, i);
        // The share of the old output that survives one sample: exp(-0.1 / 0.5) is about 0.8187.
        // The new input gets the rest, about 0.1813; the two add up to 1, so a constant level
        // passes a low-pass unchanged.
        const double alpha = std::exp(-0.1 / 0.5);
        CRecursiveFilter filter({1.0 - alpha}, {1.0, alpha});
        const std::vector<float> expected = filter.Apply(raw);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(v[1][std::size_t(i)], expected[std::size_t(i)]) << i;
        EXPECT_EQ(out->GetTraceInfo(1), "L2RC; ");
    }
    // Transform > Filter > Narrow band: opens with band stop at 50 Hz.
    commands.UpdateAll();
    // Set by the callback below, since its own assertions can't tell that the dialog never opened.
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CNarrowBandDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Narrow-Band Filter"));
        EXPECT_TRUE(dlg->m_pBandStop->isChecked());
        EXPECT_EQ(dlg->m_pCentre->text(), QStringLiteral("50"));
        dlg->reject();
    });
    commands.Action(ID_FILTER_NARROW_BAND)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(m_Forward->messages.empty());
}

// RC-type: a time constant of 0 would make the cut-off infinite. It is refused aloud as the box is
// left, both boxes keep the pair in force, and the dialog goes on taking entries and clicks in silence.
TEST_F(FilterDialogsTest, RcTimeConstantWithoutAFiniteCutOffIsRefusedAndTheDialogGoesOn)
{
    m_Shell.Commands().UpdateAll();
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CFilterRCDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        // Typed over and left with Tab, the box given the focus in its active dialog first.
        const auto type = [](QLineEdit* box, const QString& text) {
            // Key events sent to a box without the focus would not end in the loss of focus that
            // the check depends on.
            ASSERT_TRUE(FocusInto(box));
            box->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
        };
        // Kept as text, to show later that the refused time constant left the other box of the
        // pair exactly as it was.
        const QString cutOff = dlg->m_pCutOff->text();
        {
            // This catcher ends with its block, so the expected refusal isn't counted by the
            // second one, which has to stay empty.
            CMessageCatcher messages;
            type(dlg->m_pTimeConstant, QStringLiteral("0"));
            ASSERT_TRUE(messages.WaitFor(1));
            EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Please enter a number between ")))
                << messages.Last().toStdString();
            EXPECT_EQ(dlg->m_pTimeConstant->text().toStdString(), "10");
            EXPECT_EQ(dlg->m_pCutOff->text(), cutOff);
        }
        CMessageCatcher messages;
        // A valid entry in the same box straight after the refusal: the cut-off must follow again,
        // 1000 / (2 pi 0.5) = 318.31, without a further message.
        type(dlg->m_pTimeConstant, QStringLiteral("0.5"));
        Pump();
        EXPECT_EQ(dlg->m_pCutOff->text().left(6).toStdString(), "318.31");
        // A simulated mouse click goes through event delivery, unlike click() on the button, so it
        // would show a dialog left unresponsive after the refusal.
        QTest::mouseClick(dlg->m_pLowPass, Qt::LeftButton);
        Pump();
        EXPECT_TRUE(dlg->m_pLowPass->isChecked());
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
        dlg->reject();
    });
    m_Shell.Commands().Action(ID_FILTER_RC)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

// Each filter takes a trace of its own, so the second run doesn't build on the values of the first
// and both can be compared with the source formula.
TEST_F(FilterDialogsTest, RemoveLocalDCAndIntegrateRunFromTheMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    // Transform > Filter > Remove local DC, half window 2 samples, trace 1 in place.
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CRemoveLocalDC*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Remove Local DC"));
        // This dialog has no iterations box and leaves the pointer null, so code that handles it
        // must not take the box for granted.
        EXPECT_EQ(dlg->m_pIterations, nullptr);
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->m_pHalfSamples->SetIntValue(2, true);
        dlg->accept();
    });
    commands.Action(ID_FILTER_REMOVE_LOCAL_DC)->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        double sum = 0;
        // A half window of 2 gives 2 * 2 + 1 = 5 samples: for sample 10 these are 8 to 12. The
        // filter takes their mean from the sample itself, hence the division by 5.
        for (int i = 8; i <= 12; ++i) sum += double(Sample(0, i));
        EXPECT_NEAR(v[0][10], Sample(0, 10) - sum / 5, 1e-5);
        EXPECT_EQ(out->GetTraceInfo(0), "L1Remove local DC; ");
    }
    // Transform > Integrate: cumulative, amplitude x ms, trace 2.
    commands.UpdateAll();
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CIntegrate*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->m_Mode[0]->isChecked());
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("2"));
        // Choice 1 multiplies the running sum by the sample interval in ms; the expected value
        // below therefore carries the factor 0.1.
        dlg->m_Scaling[1]->setChecked(true);
        dlg->accept();
    });
    commands.Action(ID_TRANSFORM_INTEGRATE)->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        double sum = 0;
        // The running integral includes its own sample, so index 99 holds the sum of 100 samples.
        // These lie near 100, which makes the result about 1000 and calls for a wider tolerance
        // than the local DC check.
        for (int i = 0; i < 100; ++i) sum += double(Sample(1, i));
        EXPECT_NEAR(v[1][99], sum * 0.1, 1e-3);
    }
    EXPECT_TRUE(m_Forward->messages.empty());
}

// Integrate at 0.1 ms: a bin of 0.3 ms holds 3 samples and a reset after 2 ms comes on the 21st
// sample, although 0.3 / 0.1 is not exactly 3 in binary and twenty steps of 0.1 add up to more than 2.
TEST_F(FilterDialogsTest, IntegrateBinsAndResetTimesCountWholeSampleIntervals)
{
    // Runs Integrate once in place on the given trace, with set() supplying what differs between
    // the runs. The second run works on the file the first one has already changed, but on the
    // other trace.
    const auto run = [this](int trace, const std::function<void(CIntegrate*)>& set) {
        m_Shell.Commands().UpdateAll();
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CIntegrate*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->m_pWriteNewFile->setChecked(false);
            dlg->m_pReplace->setChecked(true);
            dlg->m_pTraceList->setText(QString::number(trace));
            set(dlg);
            dlg->accept();
        });
        m_Shell.Commands().Action(ID_TRANSFORM_INTEGRATE)->trigger();
        QApplication::processEvents();
    };
    run(1, [](CIntegrate* dlg) {
        // The bin mode is chosen before the width is typed, and the handler is then called by hand
        // because setText() doesn't move the focus.
        dlg->m_Mode[1]->click();
        dlg->m_pBinWidth->setText(QStringLiteral("0.3"));
        dlg->OnEditKillFocus();
    });
    run(2, [](CIntegrate* dlg) {
        dlg->m_Reset[1]->click();
        dlg->m_pResetTime->setText(QStringLiteral("2"));
        dlg->OnEditKillFocus();
    });
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    for (int i = 0; i < 2000; ++i) {
        // Rounds down to the first sample of the bin, and every sample of a bin carries the whole
        // bin's sum: for i = 7, bin is 6 and the sum runs over samples 6, 7 and 8.
        const int bin = i - i % 3;
        // 2,000 is not a multiple of 3. The last bin starts at 1998 and holds two samples, so the
        // third term must become 0 instead of standing for a sample beyond the end.
        const double binSum = double(Sample(0, bin)) + Sample(0, bin + 1) + (bin + 2 < 2000 ? Sample(0, bin + 2) : 0.0);
        ASSERT_NEAR(v[0][std::size_t(i)], binSum, 1e-4) << i;
        // 2 ms are passed on the 21st sample (index 20), which starts the sum anew; then every 21st.
        const int start = i < 20 ? 0 : 20 + 21 * ((i - 20) / 21);
        // Adds up from the latest reset to the sample itself. For i = 19 the start is still 0; for
        // i = 20 it is 20; for i = 45 it is 20 + 21 * (25 / 21) = 41, so samples 41 to 45 are
        // summed. No scaling is chosen, so these are plain sums.
        double sum = 0.0;
        for (int j = start; j <= i; ++j) sum += double(Sample(1, j));
        ASSERT_NEAR(v[1][std::size_t(i)], sum, 1e-3) << i;
    }
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
}

// Covers the order check, the list of coefficients and the filter's output. The output is compared
// with a convolution written out here from fixed taps, so a mistake in the design code can't
// cancel itself out.
TEST_F(FilterDialogsTest, FirRefusesOddOrdersListsItsTapsAndRunsFromTheMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    OnNextModal([this](QWidget* w) {
        auto* dlg = qobject_cast<CDigitalFIR*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("FIR Filter"));
        EXPECT_EQ(dlg->m_pNyquist->text(), QStringLiteral("5000"));
        // An odd order must not stay in the box: the handler reports it and puts back 200, the
        // order in force before.
        dlg->m_pOrder->setText(QStringLiteral("21"));
        dlg->OnOrderKillFocus();
        EXPECT_EQ(m_Forward->LastMessage(), "Filter order must be an even number. Resetting.");
        EXPECT_EQ(dlg->m_pOrder->text(), QStringLiteral("200"));
        // An order of 20 means 21 taps, matching the table below. The cut-offs 500 and 1500 Hz
        // pass a band of 1000 Hz, which at 10,000 Hz gives the centre tap 2 * 1000 / 10000 = 0.2.
        dlg->m_pOrder->setText(QStringLiteral("20"));
        dlg->m_pLower->setText(QStringLiteral("500"));
        dlg->m_pUpper->setText(QStringLiteral("1500"));
        dlg->OnUpperKillFocus();
        dlg->OnBnClickedCoeffs();
        // rfind() with position 0 can match at the very start alone, so this is a test for a
        // prefix; the rest of the list is left open.
        EXPECT_EQ(m_Forward->LastMessage().rfind("Coefficients\r\n  0\t", 0), 0u);
        // The refusal and the coefficient list were expected. Dropping them here lets the final
        // check catch any message from the run itself.
        m_Forward->messages.clear();
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->accept();
    });
    commands.Action(ID_FILTER_FIR)->trigger();
    QApplication::processEvents();
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    std::vector<float> raw(2000);
    for (int i = 0; i < 2000; ++i) raw[std::size_t(i)] = Sample(0, i);
    // The taps as the design's formula gives them, not normalised (numpy 1.24.2; equal to
    // scipy.signal.firwin(21, [500, 1500], pass_zero=False, window='blackman', fs=10000, scale=False)).
    const double taps[21] = {
        -1.081960031e-34, 0.0001625697256, 0.0005812409083, -0.002305155048, -0.0163904913, -0.04329014452,
        -0.06242707338,   -0.03656167124,  0.04909942782,   0.1528284733,    0.2,           0.1528284733,
        0.04909942782,    -0.03656167124,  -0.06242707338,  -0.04329014452,  -0.0163904913, -0.002305155048,
        0.0005812409083,  0.0001625697256, -1.081960031e-34};
    // Tap j weighs raw[k + 10 - j], so the centre tap 10 falls on raw[k]. At k = 0 the taps 0 to
    // 10 meet samples 10 to 0 and the others fall before the run; at k = 1989 the first tap meets
    // sample 1999, the last one there is.
    for (int k = 0; k < 2000; ++k) {
        double acc = 0.0;   // the delay of 10 samples removed, zeros beyond the run, the last 10 zero
        for (int j = 0; j <= 20 && k < 1990; ++j)
            if (k + 10 - j >= 0 && k + 10 - j < 2000) acc += taps[j] * double(raw[std::size_t(k + 10 - j)]);
        ASSERT_NEAR(v[0][std::size_t(k)], acc, 1e-5) << k;
    }
    EXPECT_TRUE(m_Forward->messages.empty());
}

// Typing the lower cut-off first, above the upper one still in its box: what was typed stays and
// nothing interrupts; OK with the pair crossed says which box to change and keeps the dialog open;
// with the upper one typed next the filter runs with both.
TEST_F(FilterDialogsTest, FirKeepsALowerCutOffTypedFirstAndChecksThePairOnOK)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    bool stayedOpen = false;
    OnNextModal([this, &stayedOpen](QWidget* w) {
        auto* dlg = qobject_cast<CDigitalFIR*>(w);
        ASSERT_NE(dlg, nullptr);
        // The upper box opens at 100, so the 300 typed next into the lower box is bound to cross
        // it.
        EXPECT_EQ(dlg->m_pUpper->text(), QStringLiteral("100"));
        dlg->m_pOrder->setText(QStringLiteral("20"));
        dlg->m_pLower->setFocus();
        dlg->m_pLower->selectAll();
        QTest::keyClicks(dlg->m_pLower, QStringLiteral("300"));
        dlg->m_pUpper->setFocus();   // the lower box loses the focus
        // Called directly as well, so the check runs even where the window system gives the test
        // window no focus events.
        dlg->OnLowerKillFocus();
        EXPECT_TRUE(m_Forward->messages.empty()) << m_Forward->LastMessage();
        EXPECT_EQ(dlg->m_pLower->text(), QStringLiteral("300"));
        // Red text marks the crossed pair without a message; it has to disappear once the upper
        // cut-off is 1500.
        EXPECT_EQ(dlg->m_pLower->palette().color(QPalette::Text), QColor(Qt::red));
        // OK now: refused, naming the box to change, which gets the focus.
        dlg->accept();
        // Taken here, while the dialog is still in the state after the refused OK, because the
        // second accept() below closes it.
        stayedOpen = dlg->isVisible() && dlg->result() != QDialog::Accepted;
        EXPECT_EQ(m_Forward->LastMessage(),
                  "Lower cutoff frequency should be below upper cutoff frequency.\n\nChange \"Upper cutoff (Hz)\", "
                  "which reads 100, or \"Lower cutoff (Hz)\", which reads 300.");
        // The message names the upper box first, and the focus goes there too, since the lower one
        // holds what was just typed.
        EXPECT_EQ(dlg->focusWidget(), dlg->m_pUpper);
        EXPECT_EQ(dlg->m_pLower->text(), QStringLiteral("300"));
        m_Forward->messages.clear();
        dlg->m_pUpper->selectAll();
        QTest::keyClicks(dlg->m_pUpper, QStringLiteral("1500"));
        dlg->OnUpperKillFocus();
        EXPECT_NE(dlg->m_pLower->palette().color(QPalette::Text), QColor(Qt::red));
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->accept();
    });
    commands.Action(ID_FILTER_FIR)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    std::vector<float> raw(2000);
    for (int i = 0; i < 2000; ++i) raw[std::size_t(i)] = Sample(0, i);
    // Fields not set here keep their defaults. The dialog must have left the same ones alone, or
    // the exact comparison below fails.
    CDigitalFIRSettings design;
    design.m_Order = 20;
    design.m_LowerCutOff = 300.0f;
    design.m_UpperCutOff = 1500.0f;
    // Design() takes the sampling rate in Hz: 10000 for samples 0.1 ms apart.
    const std::vector<float> expected = CFIRFilter(design.Design(10000.0)).Apply(raw);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(v[0][std::size_t(i)], expected[std::size_t(i)]) << i;
}

// Two traces are filtered at once with the results added, not replaced, so the copies shift the
// traces behind them and their names have to be settled anew.
TEST_F(FilterDialogsTest, AddedFilteredTracesCarryTheirSourcesUnitsAndNoNameTwice)
{
    m_Doc->SetTraceName(0, "mV");   // units of the first trace; the others keep their places' names
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CDigitalFIR*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pAdd->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1,2"));
        dlg->accept();
    });
    m_Shell.Commands().UpdateAll();
    m_Shell.Commands().Action(ID_FILTER_FIR)->trigger();
    QApplication::processEvents();
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    // An ASSERT, because the loop below reads four names and would reach past the last trace if a
    // copy were lacking.
    ASSERT_EQ(out->GetNumTraces(), 4) << Messages();
    // Each filtered trace follows its source: trace 1's copy takes its units, trace 2 ("Ax 2") moves
    // to the third place and its copy to the fourth, each with its place's name.
    const char* names[] = {"mV", "mV", "Ax 3", "Ax 4"};
    for (int t = 0; t < 4; ++t) EXPECT_EQ(out->GetTraceName(t), names[t]) << t;
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
}

// An added trace takes its source's display range and colour, the traces after it keep theirs:
// Remove local DC added after trace 1 (+5.4 / -5.34, blue) while trace 2 is shown on 150 / 50 in green.
TEST_F(FilterDialogsTest, AddedTraceTakesItsSourcesRangeAndColour)
{
    CSkelmora* view = CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(m_Doc).front()->GetView());
    ASSERT_NE(view, nullptr);
    const double max[2] = {5.4, 150.0}, min[2] = {-5.34, 50.0};
    // COLORREF keeps blue in the high byte and red in the low one, so 0xFF0000 is blue and
    // 0x00FF00 green.
    const COLORREF colour[2] = {0xFF0000, 0x00FF00};
    for (int t = 0; t < 2; ++t) {
        CVertAxis* axis = view->GetAxis(view->GetTraceAxis(t));
        ASSERT_NE(axis, nullptr);
        // The range is set on the view's axis and the colour on the document, so the filter
        // command has to gather both to hand them on to the added trace.
        axis->m_Max = max[t];
        axis->m_Min = min[t];
        m_Doc->SetTraceColour(t, colour[t]);
    }
    auto out = Run(ID_FILTER_REMOVE_LOCAL_DC, [](QWidget* w) {
        auto* dlg = qobject_cast<CRemoveLocalDC*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pAdd->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->m_pHalfSamples->SetIntValue(2, true);
    });
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 3) << Messages();
    const int source[3] = {0, 0, 1};   // trace 1, its added copy, trace 2
    // source maps each place in the new file to the original trace. Place 1, the copy, must show
    // 5.4 / -5.34 in blue like place 0; place 2 must keep 150 / 50 in green, although that trace
    // moved up by one.
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(out->GetTraceMax(t), max[source[t]]) << t;
        EXPECT_EQ(out->GetTraceMin(t), min[source[t]]) << t;
        EXPECT_EQ(out->GetTraceColour(t), colour[source[t]]) << t;
    }
    // The reopened window draws the added trace on its source's range.
    CSkelmora* reopened = CSkelmora::FromWidget(m_Shell.MainFrame()->GetActiveChildFrame()->GetView());
    ASSERT_NE(reopened, nullptr);
    // Checked before the axes are asked for, as the last query uses trace index 2.
    ASSERT_EQ(reopened->GetTraceViewDocument()->GetNumTraces(), 3);
    EXPECT_EQ(reopened->GetTraceAxisMax(1), 5.4);
    EXPECT_EQ(reopened->GetTraceAxisMin(1), -5.34);
    EXPECT_EQ(reopened->GetTraceAxisMax(2), 150.0);
}

// Opens the preview from the FIR dialog and checks where it lands and that it becomes the active
// window.
TEST_F(FilterDialogsTest, FilterPreviewOpensBesideItsDialogInFront)
{
    // The check for the active window below means nothing unless the application's own window was
    // active to begin with.
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    bool checked = false;
    OnNextModal([&checked](QWidget* w) {
        auto* dlg = qobject_cast<CDigitalFIR*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->m_pPreviewButton->click();
        // Lets the preview be created, shown and activated before its state is read.
        QApplication::processEvents();
        CTransformPreview* preview = dlg->GetPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), preview);
        const QRect screen = dlg->screen()->availableGeometry();
        // Two windows can sit side by side only if their widths fit together. With 500 and 400
        // pixels on a screen 800 wide an overlap is unavoidable, so the test then leaves that
        // point out.
        if (screen.width() >= dlg->frameGeometry().width() + preview->frameGeometry().width()) {
            EXPECT_FALSE(preview->frameGeometry().intersects(dlg->frameGeometry()));
        }
        // The top left corner is what must be on the screen; the preview may still reach beyond
        // the right or lower edge.
        EXPECT_TRUE(screen.contains(preview->frameGeometry().topLeft()));
        checked = true;
        dlg->reject();
    });
    m_Shell.Commands().UpdateAll();
    m_Shell.Commands().Action(ID_FILTER_FIR)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(checked);
}

// Transform > Local Energy with the preview open: a post-smoothing window longer than the stretch the
// preview shows is refused with the true numbers for each energy function, and the dialog stays.
TEST_F(FilterDialogsTest, LocalEnergyPreviewRefusesASmoothingWindowLongerThanItsStretch)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    bool checked = false;
    OnNextModal([this, &checked](QWidget* w) {
        auto* dlg = qobject_cast<CLocalEnergy*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->m_pIterations->SetIntValue(1, true);
        dlg->m_pPreviewButton->click();
        QApplication::processEvents();
        CTransformPreview* preview = dlg->GetPreview();
        ASSERT_NE(preview, nullptr);
        // The length of the preview's stretch is read, not assumed, and goes into the expected
        // message, so the numbers must match what is really shown.
        const std::size_t n = preview->GetRawData().size();
        ASSERT_GT(n, 10u);
        // A half window of 1 s (10,000 samples at 0.1 ms): a window of 20,001 samples on the 200 ms of
        // the recording at most.
        const std::string refusal =
            "The smoothing window (20001 samples) is longer than the data (" + std::to_string(n) + " samples).";
        m_Forward->messages.clear();
        // 1000 ms at 0.1 ms are 10,000 samples on either side, and with the centre 2 * 10,000 + 1
        // = 20,001. The whole recording has 2,000 samples, so no stretch of it can hold the
        // window.
        dlg->m_pHalfTime->SetFloatValue(1000.0f, true);
        EXPECT_EQ(m_Forward->LastMessage(), refusal);
        // Function 0 comes last, after 2, so that choosing it is a real change whichever function
        // the dialog opened with.
        for (int function : {1, 2, 0}) {
            m_Forward->messages.clear();
            dlg->m_pFunction[function]->click();
            QApplication::processEvents();
            // One click may bring one refusal and no more; a count of 2 would mean that the same
            // fault is reported twice.
            ASSERT_EQ(m_Forward->messages.size(), 1u) << function;
            EXPECT_EQ(m_Forward->LastMessage(), refusal) << function;
        }
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(preview->isVisible());
        checked = true;
        dlg->reject();
    });
    m_Shell.Commands().UpdateAll();
    m_Shell.Commands().Action(ID_TRANSFORM_LOCAL_ENERGY)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(checked);
}

// A 50 Hz sine at 48 kHz, in which a 0-100 Hz low pass of order 200 cannot reach its cut-off.
class FirReachTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 1; }
    // The interval is in ms: 1 / 48 ms is 48,000 samples a second.
    double SourceInterval() const override { return 1.0 / 48.0; }
    // A period of 48000 / 50 = 960 samples and an amplitude of 1, so the peak after filtering can
    // be read directly as the filter's gain at 50 Hz.
    float SourceSample(int, int i) const override { return float(std::sin(2.0 * M_PI * 50.0 * i / 48000.0)); }
};

// Accepts the dialog twice against the same warning, with the answers queued beforehand: the first
// is Cancel, the second OK. The filter must then run with the order as it stands, not with the
// larger one the warning suggests.
TEST_F(FirReachTest, LowPassWarnsThatTheOrderCannotReachTheCutOffAndFiltersWithTheDesignAsItIs)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    // Cancel on the warning keeps the dialog open; OK then filters.
    m_Forward->answers = {IDCANCEL, IDOK};
    bool stayedOpen = false;
    OnNextModal([this, &stayedOpen](QWidget* w) {
        auto* dlg = qobject_cast<CDigitalFIR*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->accept();
        // After Cancel the dialog must be open and not accepted. This is noted before the second
        // accept(), which uses up the OK answer.
        stayedOpen = dlg->isVisible() && dlg->result() != QDialog::Accepted;
        dlg->accept();
    });
    commands.Action(ID_FILTER_FIR)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(stayedOpen);
    // Both attempts must warn. The numbers in the text follow from rate over order: 48000 / 200 =
    // 240 Hz, and reaching 100 Hz takes 48000 / 100 = 480.
    ASSERT_EQ(m_Forward->messages.size(), 2u);
    for (const auto& m : m_Forward->messages)
        EXPECT_EQ(m.text.rfind("At this sample rate (48000 Hz) an order of 200 gives a transition about 240 Hz wide, "
                               "wider than the 100 Hz the cut-offs ask for: the filter will not reach its cut-offs.\n"
                               "An order of about 480 would reach them",
                               0),
                  0u)
            << m.text;
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    // Away from the run's ends (100 samples each) the sine takes the design's gain at 50 Hz, short of 1
    // as the warning said: abs(scipy.signal.freqz(firwin(201, 100, window='blackman', fs=48000,
    // scale=False), worN=[50], fs=48000)) = 0.333061 (scipy 1.10.1).
    float peak = 0.0f;
    // The filter reaches 100 samples to either side, so starting at 300 and ending at 1700 keeps
    // clear of both ends. The 1,400 samples between hold more than one period of 960, so a full
    // peak is sure to be among them.
    for (std::size_t i = 300; i < 1700; ++i) peak = std::max(peak, std::abs(v[0][i]));
    EXPECT_NEAR(peak, 0.333061f, 2e-3f);
}

// Opens the dialog twice. The first pass clicks through the F0 sources and is rejected, so the
// file is unchanged when the second pass normalizes trace 2.
TEST_F(FilterDialogsTest, NormalizeEnablesBySourceAndRunsFromTheMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    // Transform > Normalize > delta F/F0: only the F0 controls of the chosen source are enabled.
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CNormalize*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Normalize"));
        // The menu command presets the range choice: delta F/F0 arrives with button 3 already
        // checked.
        EXPECT_TRUE(dlg->m_Range[3]->isChecked());
        EXPECT_FALSE(dlg->m_pTreatSections->isEnabled());   // neither episodic nor gapped
        EXPECT_TRUE(dlg->m_Source[0]->isEnabled());
        EXPECT_FALSE(dlg->m_pStart->isEnabled());
        EXPECT_FALSE(dlg->m_pPercentile->isEnabled());
        EXPECT_TRUE(dlg->m_pCamera->isEnabled());
        // A click on a source enables the controls it needs and greys those it doesn't: this one
        // takes a percentile and a half window, the next one a value entered by the user.
        dlg->m_Source[3]->click();
        EXPECT_TRUE(dlg->m_pPercentile->isEnabled());
        EXPECT_TRUE(dlg->m_pHalfTime->isEnabled());
        // The default follows the recording: 50 intervals of 0.1 ms are 5 ms.
        EXPECT_FLOAT_EQ(dlg->m_pHalfTime->GetFloatValue(), 5.0f);   // 50 sample intervals
        dlg->m_Source[2]->click();
        EXPECT_TRUE(dlg->m_pUserF0->isEnabled());
        EXPECT_FALSE(dlg->m_pCamera->isEnabled());
        // This range choice needs no F0, so the sources themselves are greyed too.
        dlg->m_Range[0]->click();
        EXPECT_FALSE(dlg->m_Source[0]->isEnabled());
        dlg->reject();
    });
    commands.Action(ID_NORMALIZE_DELTA_F)->trigger();
    QApplication::processEvents();

    // Transform > Normalize > min : max -> 0 : 1 on trace 2 in place.
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CNormalize*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("2"));
        dlg->accept();
        EXPECT_EQ(dlg->m_Settings.GetBatchName(), "Normalize: min : max -> 0 : 1");
    });
    commands.Action(ID_NORMALIZE_MIN_MAX_0_1)->trigger();
    QApplication::processEvents();
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    // The expected minimum and maximum come from the source formula. Trace 2 runs from about 99 to
    // about 101.6, so its first sample, exactly 100, should land near 1 / 2.6, about 0.38.
    float lo = Sample(1, 0), hi = lo;
    for (int i = 0; i < 2000; ++i) lo = std::min(lo, Sample(1, i)), hi = std::max(hi, Sample(1, i));
    for (int i : {0, 7, 1999}) EXPECT_FLOAT_EQ(v[1][std::size_t(i)], (Sample(1, i) - lo) / (hi - lo)) << i;
    EXPECT_TRUE(m_Forward->messages.empty());
}

// Three transforms in a row on one recording. The local energy at the end works on what the
// de-noising wrote to trace 1, so the order of the blocks matters.
TEST_F(FilterDialogsTest, WaveletDenoiseUnitaryAndLocalEnergyRunFromTheMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    std::vector<float> raw0(2000), raw1(2000);
    for (int i = 0; i < 2000; ++i) raw0[std::size_t(i)] = Sample(0, i), raw1[std::size_t(i)] = Sample(1, i);

    // Transform > Filter > Wavelet de-noise: the quantile edit only for the quantile origin; "Sym-8",
    // hard, quantile 30 on trace 1.
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CWaveletDenoise*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("De-Noise with DWT"));
        EXPECT_EQ(dlg->m_pWavelet->count(), 22);
        EXPECT_EQ(dlg->m_pWavelet->currentText(), QStringLiteral("Daub-6"));
        EXPECT_TRUE(dlg->m_pMethod[1]->isChecked());
        EXPECT_TRUE(dlg->m_pQuantile->isEnabled());
        EXPECT_FALSE(dlg->m_pSigma->isEnabled());
        // Goes through the three threshold origins: 0 enables the quantile, 1 the sigma, 2
        // neither. The return to 0 below is needed, as the quantile of 30 is meant to count.
        dlg->m_pOrigin[1]->click();
        EXPECT_FALSE(dlg->m_pQuantile->isEnabled());
        EXPECT_TRUE(dlg->m_pSigma->isEnabled());
        dlg->m_pOrigin[2]->click();
        EXPECT_FALSE(dlg->m_pSigma->isEnabled());
        dlg->m_pOrigin[0]->click();
        dlg->m_pMethod[0]->click();
        // The position in the list is also the wavelet type in the settings: the expected result
        // below is computed with m_WaveletType 17. Reordering the list would choose another
        // wavelet.
        dlg->m_pWavelet->setCurrentIndex(17);
        dlg->m_pQuantile->setText(QStringLiteral("30"));
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->accept();
    });
    commands.Action(ID_FILTER_WAVELET_DENOISE)->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        CWaveletDenoiseSettings s;
        s.m_WaveletType = 17;
        s.m_ThresholdMethod = CWaveletDenoiseSettings::kHard;
        s.m_Quantile = 30;
        const std::vector<float> expected = WaveletDenoise(raw0, s);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(v[0][std::size_t(i)], expected[std::size_t(i)]) << i;
        // One sample of the second trace is enough to show that the de-noising kept to the trace
        // in its list.
        EXPECT_EQ(v[1][5], raw1[5]);
    }

    // Transform > Unitary transform: scale 2 first, then offset 1, on trace 2.
    commands.UpdateAll();
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CUnitaryTransform*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Transform Data"));
        // The order boxes decide the result: scaling first gives 2x + 1, offsetting first would
        // give 2 (x + 1). For the sample of 100 that is 201 against 202, so the check below tells
        // them apart.
        dlg->m_pScaleOrder->setText(QStringLiteral("1"));
        dlg->m_pOffsetOrder->setText(QStringLiteral("2"));
        dlg->m_pScale->setText(QStringLiteral("2"));
        dlg->m_pOffset->setText(QStringLiteral("1"));
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("2"));
        dlg->accept();
    });
    commands.Action(ID_TRANSFORM_UNITARY)->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        for (int i : {0, 333, 1999}) EXPECT_FLOAT_EQ(v[1][std::size_t(i)], 2 * raw1[std::size_t(i)] + 1) << i;
        EXPECT_EQ(out->GetTraceInfo(1), "L2Unitary transform; ");
    }

    // Transform > Local Energy: k-TEO with k = 3 samples, no smoothing, added after trace 1.
    commands.UpdateAll();
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CLocalEnergy*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Local Energy"));
        EXPECT_EQ(dlg->m_pWindowLabel->text(), QStringLiteral("Half window"));
        dlg->m_pFunction[2]->click();
        EXPECT_EQ(dlg->m_pWindowLabel->text(), QStringLiteral("K-window"));
        EXPECT_EQ(dlg->m_Settings.GetBatchName(), "Local energy - Teager energy operator");
        dlg->m_pEnergySamples->SetIntValue(3, true);
        // The two boxes show one quantity: 3 samples at 0.1 ms are 0.3 ms.
        EXPECT_FLOAT_EQ(dlg->m_pEnergyTime->GetFloatValue(), 0.3f);
        // A half window of 0 switches the smoothing off, so the output can be compared with the
        // bare energy operator.
        dlg->m_pHalfTime->SetFloatValue(0.0f, true);
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pAdd->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->accept();
    });
    commands.Action(ID_TRANSFORM_LOCAL_ENERGY)->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->GetNumTraces(), 3);
        const auto v = ReadAllSamples(*out);
        // Read from the file, not taken from raw0, which no longer describes trace 1. The added
        // result sits at index 1 and pushes the former trace 2 to index 2.
        const std::vector<float> source(v[0].begin(), v[0].end());   // trace 1 as the de-noise left it
        const std::vector<float> expected = CTeagerFilter(3).Apply(source);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(v[1][std::size_t(i)], expected[std::size_t(i)]) << i;
    }
    EXPECT_TRUE(m_Forward->messages.empty());
}

// The Derivative dialog's half-window labels grey with their boxes, and so does every label of it
// that names a box (the heading above the two boxes too).
TEST_F(FilterDialogsTest, DerivativeLabelsGreyWithTheirBoxes)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    bool checked = false;
    OnNextModal([&checked](QWidget* w) {
        auto* dlg = qobject_cast<CDerivs*>(w);
        ASSERT_NE(dlg, nullptr);
        QList<QLabel*> half;
        for (QLabel* l : dlg->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("Half window"))) half << l;
        // Fixes the number of labels found, so that a renamed label can't slip out of the checks
        // below unnoticed.
        ASSERT_EQ(half.size(), 3);
        const auto expectLabels = [&](bool enabled, const char* when) {
            for (QLabel* l : half) EXPECT_EQ(l->isEnabled(), enabled) << when << ": " << l->text().toStdString();
            // The second pass takes in the dialog's other labels too: where a label names a box,
            // its state must equal that box's. NamedControl() gives null for labels that name
            // none, and these are passed over.
            for (QLabel* l : dlg->findChildren<QLabel*>())
                if (QWidget* box = NamedControl(l)) {
                    EXPECT_EQ(l->isEnabled(), box->isEnabled()) << when << ": " << l->text().toStdString();
                }
        };
        // The 4th-order stencil: no half window.
        EXPECT_FALSE(dlg->m_pHalfSamples->isEnabled());
        expectLabels(false, "stencil");
        dlg->m_pMethod[1]->click();   // Savitzky-Golay
        expectLabels(true, "Savitzky-Golay");
        dlg->m_pType[0]->click();   // adjacent difference: no method, no window
        expectLabels(false, "adjacent difference");
        checked = true;
        dlg->reject();
    });
    commands.Action(ID_TRANSFORM_DERIVATIVE)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(checked);
}

// A settings file loaded with the Load button of an open dialog brings the controls that follow the
// loaded choices along (greyed boxes, labels), as when the dialog opens from a file.
TEST_F(FilterDialogsTest, LoadedSettingsEnableTheControlsOfTheLoadedChoice)
{
    // The settings files go into the test's temporary directory; their base names must match the
    // file column of the table below, from which the paths are put together.
    const std::string dir = m_Dir.path().toStdString();
    CGenSmoothSettings gaussian;
    gaussian.m_SmoothType = CGenSmoothSettings::kGaussian;
    StoreSettingsFile(gaussian, dir + "/gaussian.skmr-cfg");
    CDerivsSettings savGol;   // first derivative by Savitzky-Golay: degree and half window
    savGol.m_Method = CDerivsSettings::kSavitzkyGolay;
    StoreSettingsFile(savGol, dir + "/savgol.skmr-cfg");
    CLocalEnergySettings teager;
    teager.m_EnergyFunction = CLocalEnergySettings::kTeager;
    StoreSettingsFile(teager, dir + "/teager.skmr-cfg");
    CMultiProcessSettings userTimes;   // de-mean over user times
    userTimes.m_DeMean = 1;
    userTimes.m_DatumSource = CMultiProcessSettings::kUserTime;
    StoreSettingsFile(userTimes, dir + "/usertimes.skmr-cfg");
    CNormalizeSettings timeF0;   // delta F/F0 with F0 averaged over a time span
    timeF0.m_RangeChoice = CNormalizeSettings::kDeltaF;
    timeF0.m_F0Source = CNormalizeSettings::kTimeAverage;
    StoreSettingsFile(timeF0, dir + "/timef0.skmr-cfg");

    // A row names the command that opens the dialog, the file to load into it and the check that
    // follows. The loaded choice may differ from the one the command presets: the first row opens
    // on the moving average and loads a Gaussian.
    const struct Case {
        int id;
        const char* file;
        std::function<void(QWidget*)> check;
    } cases[] = {
        {ID_SMOOTH_MOVING_AVERAGE, "gaussian",
         [](QWidget* w) {
             auto* dlg = qobject_cast<CGenSmooth*>(w);
             EXPECT_TRUE(dlg->m_TypeButtons[CGenSmoothSettings::kGaussian]->isChecked());
             EXPECT_TRUE(dlg->m_pCutOff->isEnabled());
             EXPECT_FALSE(dlg->m_pHalfSamples->isEnabled());
             EXPECT_FALSE(dlg->m_pIterations->isEnabled());
         }},
        {ID_TRANSFORM_DERIVATIVE, "savgol",
         [](QWidget* w) {
             auto* dlg = qobject_cast<CDerivs*>(w);
             EXPECT_TRUE(dlg->m_pMethod[CDerivsSettings::kSavitzkyGolay]->isChecked());
             EXPECT_TRUE(dlg->m_pDegree->isEnabled());
             EXPECT_TRUE(dlg->m_pHalfSamples->isEnabled());
         }},
        {ID_TRANSFORM_LOCAL_ENERGY, "teager",
         [](QWidget* w) {
             auto* dlg = qobject_cast<CLocalEnergy*>(w);
             EXPECT_TRUE(dlg->m_pFunction[CLocalEnergySettings::kTeager]->isChecked());
             EXPECT_EQ(dlg->m_pWindowLabel->text(), QStringLiteral("K-window"));
         }},
        {ID_TRANSFORM_MULTI_PROCESS, "usertimes",
         [](QWidget* w) {
             auto* dlg = qobject_cast<CMultiProcess*>(w);
             EXPECT_TRUE(dlg->m_pSource[CMultiProcessSettings::kUserTime]->isChecked());
             EXPECT_TRUE(dlg->m_pStart->isEnabled());
             EXPECT_TRUE(dlg->m_pKind[1]->isEnabled());
         }},
        {ID_NORMALIZE_DELTA_F, "timef0",
         [](QWidget* w) {
             auto* dlg = qobject_cast<CNormalize*>(w);
             EXPECT_TRUE(dlg->m_Source[CNormalizeSettings::kTimeAverage]->isChecked());
             EXPECT_TRUE(dlg->m_pStart->isEnabled());
         }},
    };
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    for (const Case& c : cases) {
        bool seen = false;
        OnNextModal([&](QWidget* w) {
            // The Load button belongs to the base class these dialogs share, so one loop can serve
            // all the rows; the row's check casts to the actual dialog.
            auto* dlg = dynamic_cast<CBatchBaseDlg*>(w);
            ASSERT_NE(dlg, nullptr) << c.file;
            seen = true;
            {
                // A host of its own answers the file dialog for the load and records its messages.
                // It ends with the block, before the row's check runs.
                CScriptedHost host;
                // The path is queued before the click, because the click is what asks for a file.
                host.fileChoices.push_back({dir + "/" + c.file + ".skmr-cfg"});
                dlg->m_pLoadButton->click();
                EXPECT_TRUE(host.messages.empty()) << c.file;
            }
            c.check(w);
            dlg->reject();
        });
        commands.Action(c.id)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(seen) << c.file;
    }
}

// Three transforms in a row. The derivative changes trace 1; the multi-process and the LOWESS both
// change trace 2, so the last one needs the intermediate values as its input.
TEST_F(FilterDialogsTest, DerivativeMultiProcessAndLowessRunFromTheMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    std::vector<float> raw0(2000), raw1(2000);
    for (int i = 0; i < 2000; ++i) raw0[std::size_t(i)] = Sample(0, i), raw1[std::size_t(i)] = Sample(1, i);

    // Transform > Derivative (slope): the method only for the stencil types, the half window and
    // degree only for Savitzky-Golay; the 2nd derivative by the O4 stencil on trace 1.
    commands.UpdateAll();
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CDerivs*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Derivative"));
        EXPECT_TRUE(dlg->m_pType[2]->isChecked());
        EXPECT_EQ(dlg->m_pHalfSamples->GetIntValue(), 6);
        EXPECT_TRUE(dlg->m_pMethod[0]->isEnabled());
        EXPECT_FALSE(dlg->m_pDegree->isEnabled());
        dlg->m_pMethod[1]->click();
        EXPECT_TRUE(dlg->m_pDegree->isEnabled());
        EXPECT_TRUE(dlg->m_pHalfTime->isEnabled());
        dlg->m_pType[0]->click();
        EXPECT_FALSE(dlg->m_pMethod[0]->isEnabled());
        EXPECT_FALSE(dlg->m_pDegree->isEnabled());
        // The type has to change before the method: type 0 greyed the method buttons, and click()
        // does nothing on a disabled button.
        dlg->m_pType[3]->click();
        dlg->m_pMethod[0]->click();
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->accept();
    });
    commands.Action(ID_TRANSFORM_DERIVATIVE)->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        // The arguments are the order of the derivative and the sample interval in ms, so the
        // result is in amplitude per ms squared.
        const std::vector<float> expected = CStencilDerivativeFilter(2, 0.1f).Apply(raw0);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(v[0][std::size_t(i)], expected[std::size_t(i)]) << i;
        EXPECT_EQ(out->GetTraceInfo(0), "L1Trace derivative; ");
    }

    // Transform > De-mean/median, rectify, smooth: de-mean and full-wave rectify of trace 2.
    commands.UpdateAll();
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CMultiProcess*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Multi-Process Transform"));
        EXPECT_FALSE(dlg->m_pKind[0]->isEnabled());
        EXPECT_FALSE(dlg->m_pSource[3]->isEnabled());
        EXPECT_FALSE(dlg->m_pHalfTime->isEnabled());
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("2"));
        // The datum controls are greyed until de-mean is on, so this click must come before the
        // ones on the sources.
        dlg->m_pDeMean->click();
        EXPECT_TRUE(dlg->m_pKind[0]->isEnabled());
        EXPECT_TRUE(dlg->m_pSource[2]->isEnabled());
        EXPECT_FALSE(dlg->m_pSource[3]->isEnabled());   // no channel holds events
        EXPECT_FALSE(dlg->m_pStart->isEnabled());
        dlg->m_pSource[2]->click();
        EXPECT_TRUE(dlg->m_pStart->isEnabled());
        // Back to source 0 after the look at the user times, so that the mean is taken over the
        // whole trace, as the expected value assumes.
        dlg->m_pSource[0]->click();
        dlg->m_pRectify->click();
        dlg->accept();
    });
    commands.Action(ID_TRANSFORM_MULTI_PROCESS)->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        // The sum is kept in float on purpose of the comparison: a mean near 100 that is off by
        // one float step, about 8e-6, would miss by far more than EXPECT_FLOAT_EQ allows on
        // differences of about 0.3.
        float sum = 0.0f;
        for (float x : raw1) sum += x;
        const float mean = sum / 2000.0f;
        // The mean is about 100.3 and sample 0 is 100, so the difference is negative there and the
        // rectifying shows.
        for (int i : {0, 100, 1999}) EXPECT_FLOAT_EQ(v[1][std::size_t(i)], std::fabs(raw1[std::size_t(i)] - mean)) << i;
    }

    // Transform > Filter > Smooth > Robust LOWESS: degree 1, one round, half window 0.5 ms on trace 2
    // (as the multi-process left it).
    commands.UpdateAll();
    std::vector<float> before;
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        // The copy must be taken before the command runs, since Replace overwrites these values in
        // the file.
        before.assign(v[1].begin(), v[1].end());
    }
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CGenSmooth*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->m_TypeButtons[4]->isChecked());
        dlg->m_pHalfSamples->SetIntValue(5, true);
        dlg->m_pIterations->SetIntValue(1, true);
        dlg->m_pDegree->SetIntValue(1, true);
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("2"));
        dlg->accept();
    });
    commands.Action(ID_SMOOTH_LOWESS)->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        // The 5 samples are the 0.5 ms half window, the two ones the round and the degree. The 6.0
        // was not entered in the dialog, so it must agree with the dialog's default outlier
        // setting.
        const std::vector<float> expected = CLowessFilter(5, 1, 1, 6.0).Apply(before);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(v[1][std::size_t(i)], expected[std::size_t(i)]) << i;
    }
    EXPECT_TRUE(m_Forward->messages.empty());
}


// Works through the dialog's counts, graph, limits and both exports, then accepts it and compares
// the whole of both traces with a correction computed here.
TEST_F(FilterDialogsTest, DebuzzDrawsItsCyclesExportsTheGraphAndRunsFromTheMenu)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    const QString emfPath = m_Dir.filePath(QStringLiteral("graph.emf"));
    const QString pngPath = m_Dir.filePath(QStringLiteral("graph.png"));
    // Transform > Filter > De-buzz: trace 2, 60 Hz lowers the average, back to 50 Hz, 3 cycles.
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDebuzz*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("De-Buzz"));
        dlg->m_pTrace->setText(QStringLiteral("2"));
        dlg->OnTraceKillFocus();
        // 2,000 samples at 0.1 ms: 10 cycles of 20 ms, so at most 5 in the average.
        EXPECT_EQ(dlg->m_pMaxCycles->text(), QStringLiteral("10"));
        EXPECT_EQ(dlg->m_pCyclesInAverage->text(), QStringLiteral("5"));
        dlg->OnBnClicked60Hz();
        // 1000 / 60 ms for one cycle of 60 Hz; the 200 ms of the recording hold 12 of them, as the
        // next check expects.
        EXPECT_EQ(dlg->m_Settings.m_NoiseInterval, 16.666666666666668);
        EXPECT_EQ(dlg->m_pMaxCycles->text(), QStringLiteral("12"));
        dlg->OnBnClicked50Hz();
        // The average is set after the return to 50 Hz, because a change of the frequency works
        // the counts out again.
        dlg->m_pCyclesInAverage->setText(QStringLiteral("3"));
        dlg->OnCountKillFocus();
        // The graph: three sweeps of 201 samples of trace 2, all accepted.
        EXPECT_EQ(dlg->m_Sweeps.length, 201);
        EXPECT_EQ(dlg->m_Sweeps.numAccepted, 3);
        EXPECT_FLOAT_EQ(dlg->m_Sweeps.first, Sample(1, 0));
        // The limit levels at 5 % and 95 % of the axis' range, inside the first value.
        dlg->m_pUseLimits->setChecked(true);
        dlg->OnBnClickedUseLimits();
        EXPECT_EQ(dlg->m_Settings.m_UseLimitCursors, 1);
        EXPECT_GT(dlg->m_Settings.m_UpperLimit, dlg->m_Settings.m_LowerLimit);
        // From 5 % to 95 % leaves 90 % of the axis' range between the two levels.
        EXPECT_NEAR(dlg->m_Settings.m_UpperLimit - dlg->m_Settings.m_LowerLimit, 0.9 * (dlg->m_Top - dlg->m_Bottom), 1e-3);
        // Switched off again so that the limits can't exclude a cycle from the average in the run
        // that follows.
        dlg->m_pUseLimits->setChecked(false);
        dlg->OnBnClickedUseLimits();
        // Save metafile and Save bitmap.
        m_Forward->fileChoices.push_back({emfPath.toStdString()});
        // Choice 2 writes the metafile and choice 1 the bitmap; each takes the file name queued
        // just before it, so the pairs must stay together.
        dlg->OnCopyChoice(2);
        m_Forward->fileChoices.push_back({pngPath.toStdString()});
        dlg->OnCopyChoice(1);
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->accept();
    });
    commands.Action(ID_FILTER_DEBUZZ)->trigger();
    QApplication::processEvents();
    // The metafile starts with its header record (type 1) and the " EMF" signature at byte 40.
    QFile emf(emfPath);
    ASSERT_TRUE(emf.open(QIODevice::ReadOnly));
    // 44 bytes reach just to the end of the four-byte signature at offset 40.
    const QByteArray head = emf.read(44);
    ASSERT_EQ(head.size(), 44);
    EXPECT_EQ(head[0], 1);
    EXPECT_EQ(head.mid(40, 4), QByteArray(" EMF"));
    const QImage png(pngPath);
    EXPECT_FALSE(png.isNull());
    EXPECT_GT(png.width(), 200);

    // Trace 2 corrected cycle by cycle (cycle m from sample 200 m, 201 samples, the next cycle's
    // value standing where they overlap) with the mean of cycles lo .. lo + 2, lo = clamp(m - 1, 0,
    // 6) (cycles 0 .. 8 fit before sample 2,000), plus that template's mean; trace 1 untouched.
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    for (int i = 0; i < 2000; ++i) {
        // For i = 450, m is 2, j is 50 and cycles 1 to 3 are averaged. At the start m = 0 is held
        // at lo = 0; at i = 1999, m is 9 and lo is held at 6, so cycles 6 to 8 are used. Sample
        // 200 counts as the first of cycle 1, not the last of cycle 0.
        const int m = i / 200, j = i - 200 * m, lo = std::clamp(m - 1, 0, 6);
        double tmpl[201], mean = 0;
        for (int k = 0; k < 201; ++k) {
            tmpl[k] = 0;
            // The highest index read is 200 * 8 + 200 = 1800, well inside the trace; a cycle 9
            // would need a sample 2000, which doesn't exist.
            for (int c = lo; c < lo + 3; ++c) tmpl[k] += double(Sample(1, 200 * c + k)) / 3.0;
            mean += tmpl[k] / 201.0;
        }
        // Taking the template away alone would pull the trace from about 100 down to about 0;
        // adding its mean back removes the shape of the hum and keeps the level.
        ASSERT_NEAR(v[1][std::size_t(i)], double(Sample(1, i)) - tmpl[j] + mean, 1e-4) << i;
        ASSERT_EQ(v[0][std::size_t(i)], Sample(0, i)) << i;
    }
    EXPECT_EQ(out->GetTraceInfo(1), "L2Debuzz; ");
    EXPECT_TRUE(m_Forward->messages.empty());
}
