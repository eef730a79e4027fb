// The Window menu's switch between two recordings holds whatever the window system does around it:
// with every window that follows the active recording open, a text that is no number typed into boxes
// of some of them (left with Tab, so that it is refused, or not left), and the switch made while the
// main window is active, while a following window still is, or while a late activation of one is on
// its way. Each switch must leave the chosen recording active, and it must stay so once everything
// the switch set off has run. Runs under the X platform, whose activations arrive late as a window
// system's do (ctest test_gui_app_windows_x).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <string>
#include <vector>

#include "ShellDriver.h"
#include "kit/DataExchange.h"

namespace {

// How the window system stands when the Window menu's entry is used.
enum EOrder {
    kMainActive,            // the main window made active and settled first, as a click on its menu does
    kAtOnce,                // the entry used at once after the typing, the last following window active
    kLateActivation,        // a following window asked to be active just before the main window's turn
    kLateActivationRun,     // the same, with the events it set off run before the main window's turn
    kNoWaitForMain,         // the entry triggered with a following window still the active one
    kActivationWithEntry,   // a following window asked to be active as the entry is triggered
    kOrders
};

const char* Name(int order)
{
    static const char* const names[] = {
        "main window active",       "at once", "late activation", "late activation run", "no wait for the main window",
        "activation with the entry"};
    return names[order];
}

}   // namespace

TEST(WindowMenuSwitch, HoldsWhateverTheActivationOrder)
{
    CShellDriver driver;
    ASSERT_TRUE(driver.Start());
    CDataDoc* b = driver.Open("wav/BYB_Recording_2022-01-13_13.18.29.wav", false);
    ASSERT_NE(b, nullptr);
    CDataDoc* a = driver.Open("smr/physiology.smr", true);
    ASSERT_NE(a, nullptr);

    // Every window that follows the active recording, opened on the first through its menu item.
    CCommandTable& commands = driver.Commands();
    std::vector<QPointer<QWidget>> open;
    for (int id : commands.Ids()) {
        const EOwnedWnd slot = commands.WindowOf(id);
        if (slot == kNoOwnedWnd || commands.Actions(id).empty() || commands.Host().OwnedWindow(slot)) continue;
        if (driver.Shell().GetActiveDocument() != a) {
            ASSERT_TRUE(driver.Activate(a));
        }
        const std::vector<QWidget*> before = driver.Windows();
        if (!driver.Click(id)) continue;
        for (QWidget* w : driver.NewWindows(before))
            if (!qobject_cast<CChildFrame*>(w) && !qobject_cast<QMdiSubWindow*>(w)) open.push_back(w);
        driver.Frame().activateWindow();
        CShellDriver::Settle();
    }
    ASSERT_FALSE(open.empty());
    if (driver.Shell().GetActiveDocument() != a) {
        ASSERT_TRUE(driver.Activate(a));
    }

    CMainFrame& frame = driver.Frame();
    CDataDoc* target = b;
    // Each order four times: the text left and not left, typed into every other window in turn.
    for (int round = 0; round < 4 * kOrders; ++round) {
        const int order = round % kOrders;
        const bool leave = (round / kOrders) % 2 == 0;
        SCOPED_TRACE(std::string(Name(order)) + (leave ? ", text left" : ", text not left") + ", round " +
                     std::to_string(round));
        QPointer<QWidget> last;
        for (std::size_t k = (round / kOrders) % 2; k < open.size(); k += 2) {
            const QPointer<QWidget>& window = open[k];
            if (!window || !window->isVisible()) continue;
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                if (!box->isVisibleTo(window) || !box->isEnabled() || box->isReadOnly() || !IsExchangedNumberBox(box))
                    continue;
                if (CShellDriver::TypeNoNumber(window, box, leave)) last = window;
                break;
            }
        }
        const auto lateActivation = [&last] {
            if (last) last->activateWindow();
        };
        bool switched = false;
        switch (order) {
        case kMainActive:
            frame.activateWindow();
            CShellDriver::Settle();
            switched = driver.Activate(target);
            break;
        case kAtOnce: switched = driver.Activate(target); break;
        case kLateActivation:
            lateActivation();
            switched = driver.Activate(target);
            break;
        case kLateActivationRun:
            lateActivation();
            QCoreApplication::processEvents();
            switched = driver.Activate(target);
            break;
        case kNoWaitForMain: switched = driver.ActivateNow(target); break;
        case kActivationWithEntry: switched = driver.ActivateNow(target, lateActivation); break;
        default: break;
        }
        EXPECT_TRUE(switched) << "the Window menu did not switch: " << driver.ActivationState();
        // What the switch set off (refusals, activations the window system sends late) has run.
        QTest::qWait(20);
        CShellDriver::Settle();
        EXPECT_EQ(driver.Shell().GetActiveDocument(), target)
            << "the switch did not hold: " << driver.ActivationState();
        target = driver.Shell().GetActiveDocument() == a ? b : a;
    }
}
