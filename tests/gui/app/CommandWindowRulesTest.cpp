// Commands and the windows they open, as a table over the whole program: every command that a menu,
// toolbar or key carries is run on a real recording with events, as a click on its item (dialogs
// cancelled; a command that asks for a device first is given the simulated board or a pseudo-terminal
// port), and each window it leaves open is held against the window rule of its row in the command
// table: disabled while its window is open and enabled again once it has closed; or still enabled,
// bringing the open window forward (restored when minimised) without opening another; or still
// enabled, opening another window at each use (or saying why not, as when the one board is held by
// the first window). A command that opens a window without a rule in its row
// fails too, so a new window command cannot come without one. Every window a command opens, modal
// or not, opens clear of the main window's menu bar, and the second window of a command that opens
// one at each use not exactly over the first. The windows a command's window opens from inside
// itself (through its buttons) close with it. Runs under the X platform (ctest
// test_gui_app_windows_x).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <iostream>

#include "ShellDriver.h"
#include "acquisition/arduino/ComPortID.h"
#include "support/FakeArduino.h"
#include "support/ResultLine.h"
#include "view/Skelmora.h"

namespace command_window_rules {

// Commands that would end the program or open a recent file of the user's.
bool NotRun(int id)
{
    return id == ID_APP_EXIT || id == ID_FILE_MRU_FILE1;
}

std::string Titles(const std::vector<QWidget*>& windows)
{
    std::string s;
    for (QWidget* w : windows)
        s += (s.empty() ? "\"" : ", \"") +
             (w->windowTitle().isEmpty() ? std::string(w->metaObject()->className()) : w->windowTitle().toStdString()) +
             "\"";
    return s;
}

class CWindowRules {
public:
    std::vector<std::string> faults;      // commands whose windows do not keep their row's rule
    std::vector<std::string> checked;     // "command: rule" of each command whose window was held to its rule
    std::vector<std::string> unopened;    // commands with a rule that opened no window on this recording
    std::vector<std::string> misplaced;   // windows that open over the menu bar or over their twin
    std::vector<std::string> placed;      // "command: window" of each window whose place was looked at

    void Run()
    {
        ASSERT_TRUE(m_Driver.Start());
        ASSERT_TRUE(Ready());
        CCommandTable& commands = m_Driver.Commands();
        for (int id : commands.Ids()) {
            if (NotRun(id) || commands.Actions(id).empty()) continue;
            ASSERT_TRUE(Ready()) << "the recording did not open again before " << m_Driver.Where(id);
            RunCommand(id);
        }
    }

private:
    // The recording open, active, unchanged and alone; opened again when a command changed it.
    bool Ready()
    {
        const auto docs = m_Driver.Shell().DocManager().GetAllDocuments();
        if (m_pDoc && docs.size() == 1 && docs.front() == m_pDoc && m_Driver.Shell().GetActiveDocument() == m_pDoc &&
            !m_pDoc->IsModified() && m_Driver.Windows().size() == 1)
            return true;
        for (QWidget* w : m_Driver.Windows())
            if (!qobject_cast<CChildFrame*>(w)) CShellDriver::Close(w);
        for (CDocument* d : docs) d->SetModifiedFlag(false);
        m_Driver.Shell().CloseAllDocuments();
        CShellDriver::Settle();
        TemplateOpenMode = 0;
        LoadHeaderIfAvailable = 1;
        m_pDoc = m_Driver.Open("smr/motor_units.smr", true);
        return m_pDoc != nullptr;
    }

    // A command that asks for its device first gets one: the simulated board in the board chooser,
    // the pseudo-terminal's path in the port chooser; its other dialogs are accepted.
    void AcceptWithDevices(QWidget* w)
    {
        if (auto* ports = qobject_cast<CComPortID*>(w))
            ports->Combo()->setEditText(QString::fromStdString(m_Arduino.SlavePath()));
        for (QComboBox* combo : w->findChildren<QComboBox*>()) {
            const int demo = combo->findText(QStringLiteral("Simulated board (demonstration)"));
            if (demo >= 0) combo->setCurrentIndex(demo);
        }
        if (auto* d = qobject_cast<QDialog*>(w))
            d->accept();
        else
            w->close();
    }

    // Where a window lies on the screen (a document window inside the main window as well).
    static QRect OnScreen(const QWidget* w)
    {
        return w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    // A window of the command, modal or not, where the user first sees it: clear of the main
    // window's menu bar.
    void LookAtPlace(QWidget* w, const std::string& where)
    {
        placed.push_back(where + ": " + Titles({w}));
        const QMenuBar* bar = m_Driver.Frame().menuBar();
        if (OnScreen(w).intersects(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())))
            misplaced.push_back(where + ": " + Titles({w}) + " opens over the main window's menu bar");
    }
    static void Cancel(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }

    // A mouse mode the command started ends as Escape ends it; a toggle is put back.
    void Tidy(int id, bool checkable, bool wasChecked)
    {
        auto* view = qobject_cast<CSkelmora*>(m_Driver.Commands().Host().ActiveMainView());
        if (view && !m_Driver.Frame().StatusPane(1)->text().isEmpty()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(view, &escape);
            CShellDriver::Settle();
        }
        m_Driver.Commands().UpdateAll();
        QAction* item = m_Driver.Commands().Action(id);
        if (checkable && item->isEnabled() && item->isChecked() != wasChecked) m_Driver.Click(id);
    }

    void RunCommand(int id)
    {
        CCommandTable& commands = m_Driver.Commands();
        const EWindowRule rule = commands.WindowRuleOf(id);
        const std::string where = m_Driver.Where(id);
        commands.UpdateAll();
        QAction* item = commands.Action(id);
        const bool checkable = item->isCheckable(), wasChecked = item->isChecked();
        const std::vector<QWidget*> before = m_Driver.Windows();
        if (qEnvironmentVariableIsSet("SKM_TOUR_LIST")) std::cerr << "running: " << where << std::endl;
        m_Driver.onModal = [this, where](QWidget* w) {
            LookAtPlace(w, where);
            Cancel(w);
        };
        if (!m_Driver.Click(id)) {
            m_Driver.onModal = {};
            return;
        }
        std::vector<QWidget*> opened = m_Driver.NewWindows(before);
        if (opened.empty() && rule != EWindowRule::None) {
            // Cancel in a chooser opens nothing: a device chosen, it opens its window.
            m_Driver.onModal = [this, where](QWidget* w) {
                LookAtPlace(w, where);
                AcceptWithDevices(w);
            };
            m_Driver.Click(id);
            opened = m_Driver.NewWindows(before);
        }
        for (QWidget* w : opened) LookAtPlace(w, where);
        if (opened.empty()) {
            m_Driver.onModal = {};
            if (rule != EWindowRule::None) unopened.push_back(where);
            Tidy(id, checkable, wasChecked);
            return;
        }
        if (rule == EWindowRule::None)
            faults.push_back(where + ": opens " + Titles(opened) + ", and its row gives no window rule");
        else
            Check(id, where, rule, opened);
        m_Driver.onModal = {};
        CheckInnerWindowsCloseWithTheirs(where, before);
        for (QWidget* w : m_Driver.NewWindows(before)) CShellDriver::Close(w);
        Tidy(id, checkable, wasChecked);
    }

    // The windows a command's window opens from inside itself (its buttons' windows that stay open
    // beside it: a heat plot, a kernel density, a partition) close with it: none outlives the window
    // it belongs to.
    void CheckInnerWindowsCloseWithTheirs(const std::string& where, const std::vector<QWidget*>& before)
    {
        const std::vector<QWidget*> opened = m_Driver.NewWindows(before);
        std::vector<QPointer<QWidget>> inner;
        for (QWidget* window : opened) {
            if (qobject_cast<CChildFrame*>(window) || qobject_cast<QMdiSubWindow*>(window)) continue;
            CShellDriver::PressButtons(window, [&](QPushButton* b) {
                const std::vector<QWidget*> now = m_Driver.Windows();
                b->click();
                CShellDriver::Settle();
                for (QWidget* added : m_Driver.NewWindows(now))
                    if (!qobject_cast<CChildFrame*>(added) && !qobject_cast<QMdiSubWindow*>(added))
                        inner.emplace_back(added);
                    else
                        CShellDriver::Close(added);
            });
        }
        for (QWidget* w : opened)
            if (std::find(inner.begin(), inner.end(), QPointer<QWidget>(w)) == inner.end()) CShellDriver::Close(w);
        for (const QPointer<QWidget>& w : inner) {
            if (!w) {
                checked.push_back(where + ": a window opened from inside it closes with it");
                continue;
            }
            if (w->isVisible())
                faults.push_back(where + ": \"" + w->windowTitle().toStdString() + "\", opened from inside " +
                                 Titles(opened) + ", stays open after it closed");
            CShellDriver::Close(w);
        }
    }

    void Check(int id, const std::string& where, EWindowRule rule, const std::vector<QWidget*>& opened)
    {
        CCommandTable& commands = m_Driver.Commands();
        const std::string row = std::string("; its row: ") + WindowRuleName(rule);
        checked.push_back(where + ": " + WindowRuleName(rule));
        // The table knows the window as the command's.
        const std::vector<QWidget*> known = commands.OpenWindowsOf(id);
        if (std::none_of(known.begin(), known.end(),
                         [&](QWidget* w) { return std::find(opened.begin(), opened.end(), w) != opened.end(); }))
            faults.push_back(where + ": opens " + Titles(opened) +
                             ", which the command table does not hold as its window");
        commands.UpdateAll();
        const bool enabled = commands.Action(id)->isEnabled();
        switch (rule) {
        case EWindowRule::None: break;
        case EWindowRule::DisabledWhileOpen: {
            if (enabled) faults.push_back(where + ": enabled while " + Titles(opened) + " is open" + row);
            for (QWidget* w : opened) CShellDriver::Close(w);
            commands.UpdateAll();
            if (!commands.Action(id)->isEnabled())
                faults.push_back(where + ": still disabled after " + Titles(opened) + " closed" + row);
            break;
        }
        case EWindowRule::RaisesOpen: {
            if (!enabled) {
                faults.push_back(where + ": disabled while " + Titles(opened) + " is open" + row);
                break;
            }
            QPointer<QWidget> window(opened.front());
            window->showMinimized();
            CShellDriver::Settle();
            const std::vector<QWidget*> open = m_Driver.Windows();
            m_Driver.Click(id);
            const std::vector<QWidget*> added = m_Driver.NewWindows(open);
            if (!added.empty())
                faults.push_back(where + ": a second use opened " + Titles(added) + " beside the open one" + row);
            if (!window || !window->isVisible() || window->isMinimized())
                faults.push_back(where + ": a second use left " + Titles(opened) + " minimised or closed" + row);
            break;
        }
        case EWindowRule::NewEachUse: {
            if (!enabled) {
                faults.push_back(where + ": disabled while " + Titles(opened) + " is open" + row);
                break;
            }
            const std::vector<QWidget*> open = m_Driver.Windows();
            const std::size_t said = m_Driver.Host().messages.size();
            m_Driver.Click(id);
            // Another window, or a message that says why not (the one board held by the first window).
            const std::vector<QWidget*> second = m_Driver.NewWindows(open);
            if (second.empty() && m_Driver.Host().messages.size() == said)
                faults.push_back(where + ": a second use opened no new window and said nothing" + row);
            for (QWidget* w : second) {
                LookAtPlace(w, where + " (again)");
                if (OnScreen(w).topLeft() == OnScreen(opened.front()).topLeft())
                    misplaced.push_back(where + ": a second use opens " + Titles({w}) + " exactly over the first");
            }
            break;
        }
        }
    }

    CFakeArduino m_Arduino{CFakeArduino::cScript{}};
    CShellDriver m_Driver;
    CDataDoc* m_pDoc = nullptr;
};

TEST(CommandWindowRules, EveryCommandThatOpensAWindowKeepsTheRuleOfItsRow)
{
    if (const std::string why = CShellDriver::CannotRun(); !why.empty()) GTEST_SKIP() << why;
    CWindowRules table;
    table.Run();
    if (HasFatalFailure()) return;
    if (qEnvironmentVariableIsSet("SKM_TOUR_LIST")) {
        for (const std::string& c : table.checked) std::cout << "checked: " << c << "\n";
        for (const std::string& c : table.unopened) std::cout << "not opened here: " << c << "\n";
    }
    // Among the commands held to their rules: one of each rule, the recording commands among them.
    const auto held = [&](const std::string& part) {
        return std::any_of(table.checked.begin(), table.checked.end(),
                           [&](const std::string& c) { return c.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(held("Record/Stimulate/DT board: disabled while"));
    EXPECT_TRUE(held("Record/Stimulate/Arduino: disabled while"));
    EXPECT_TRUE(held("Event edit/Filter/Time filter: disabled while"));
    EXPECT_TRUE(held("View/Event-triggered scope view: brings"));
    EXPECT_TRUE(held(": a new window at each use"));
    EXPECT_TRUE(held("View/Event-triggered scope view: a window opened from inside it closes with it"));
    EXPECT_GT(table.checked.size(), 40u);
    skmtest::PrintResult("commands held to their window rule: " + std::to_string(table.checked.size()) +
                         ", not opened here: " + std::to_string(table.unopened.size()));
    for (const std::string& f : table.faults) ADD_FAILURE() << f;
    // Among the windows whose place was looked at: modal ones and the second of a new window at each use.
    const auto placed = [&](const std::string& part) {
        return std::any_of(table.placed.begin(), table.placed.end(),
                           [&](const std::string& c) { return c.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(placed("Analyse/Discrete wavelet transform: "));
    EXPECT_TRUE(placed("Event edit/Outlier detection (again): "));
    for (const std::string& f : table.misplaced) ADD_FAILURE() << f;
}

}   // namespace command_window_rules
