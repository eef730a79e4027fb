#pragma once
// The program as a user has it, for the tables that drive its menus under the X platform on a
// 1,280 x 800 screen: the shell started with its main window shown, real recordings opened from copies
// in a folder of the driver's own, every modal window answered as the driver's policy says (Cancel
// by default), messages recorded by a scripted host that leaves documents to the program. It lists the
// windows a user sees beside the main window (modeless windows and document windows) and closes them.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/Globals.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventChans.h"
#include "support/Fixtures.h"
#include "support/ShellFixture.h"

// Messages recorded and answered by default; documents from the program's own factory; files to
// write go to the driver's folder (with withExtension, under the extension the command proposes);
// files to open are refused (Cancel).
class CDriverHost : public CScriptedHost {
public:
    CDriverHost(IHost& program, std::string folder, bool withExtension = false)
        : m_Program(program), m_Folder(std::move(folder)), m_bWithExtension(withExtension)
    {}
    CDataDoc* FindOpenDocument(const std::string& path) override { return m_Program.FindOpenDocument(path); }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        return m_Program.FindOrCreateDocument(path, opened);
    }
    void CloseTempDocument(CDataDoc* doc) override { m_Program.CloseTempDocument(doc); }
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override
    {
        fileDialogs.push_back(spec);
        return m_Folder + "/written" + std::to_string(++m_Written) +
               (m_bWithExtension ? Extension(spec) : std::string());
    }
    std::optional<std::pair<std::string, int>> ChooseSaveFileAndFilter(const FileDialogSpec& spec) override
    {
        return std::make_pair(*ChooseSaveFile(spec), 1);
    }
    // Everything the host was asked to show or do so far.
    std::size_t Shown() const
    {
        return messages.size() + notices.size() + fileDialogs.size() + progressTexts.size() + logTexts.size();
    }

private:
    // ".ext" of the dialog's default extension, else of its first filter; empty without either.
    static std::string Extension(const FileDialogSpec& spec)
    {
        std::string ext = spec.defaultExt;
        if (ext.empty()) {
            const std::size_t star = spec.filter.find("*.");
            if (star != std::string::npos)
                ext = spec.filter.substr(star + 2, spec.filter.find_first_of(";|", star) - star - 2);
        }
        ext.erase(std::remove(ext.begin(), ext.end(), ' '), ext.end());
        if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
        return ext.empty() || ext == "*" ? std::string() : "." + ext;
    }
    IHost& m_Program;
    std::string m_Folder;
    bool m_bWithExtension;
    int m_Written = 0;
};

class CShellDriver {
public:
    // What becomes of a modal window: by default Cancel (a dialog rejected, another window closed).
    std::function<void(QWidget*)> onModal;

    CShellDriver()
    {
        m_Modal.setInterval(5);
        QObject::connect(&m_Modal, &QTimer::timeout, [this] { AnswerModal(); });
    }
    ~CShellDriver()
    {
        m_Modal.stop();
        if (!m_bStarted) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_Shell.MainFrame() && w->isVisible()) w->close();
        for (CDocument* d : m_Shell.DocManager().GetAllDocuments()) d->SetModifiedFlag(false);
        m_Shell.CloseAllDocuments();
        QApplication::processEvents();
        m_pHost.reset();
    }

    // Why the driver cannot run here (empty when it can): it needs the X platform and the recordings.
    static std::string CannotRun()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return "runs under the X platform only (the test test_gui_app_x runs it in Xvfb at 1280 x 800)";
        if (!skmtest::HaveFixtures()) return skmtest::FixturesMissingText();
        return {};
    }

    // Starts the shell with its main window over the whole screen; false when it does not start.
    bool Start()
    {
        m_Folder = m_Dir.path().toStdString();
        CShell::SStartOptions options;
        options.showFrame = true;
        if (!m_Shell.InitInstance({}, options)) return false;
        m_bStarted = true;
        m_pHost = std::make_unique<CDriverHost>(*m_Shell.QtHost(), m_Folder);
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        CMainFrame* frame = m_Shell.MainFrame();
        frame->setGeometry(frame->screen()->availableGeometry());
        frame->show();
        frame->activateWindow();
        (void)QTest::qWaitForWindowExposed(frame);
        m_Modal.start();
        return true;
    }

    CShell& Shell() { return m_Shell; }
    CCommandTable& Commands() { return m_Shell.Commands(); }
    CDriverHost& Host() { return *m_pHost; }
    CMainFrame& Frame() { return *m_Shell.MainFrame(); }

    // A copy of the fixture recording (its path below the fixtures folder) opened as a user opens it;
    // null when it does not open. With events, channels a to c hold events (that many added where
    // empty).
    CDataDoc* Open(const std::string& fixture, bool withEvents, int events = 40)
    {
        const std::filesystem::path from = skmtest::FixturesDir() + "/" + fixture;
        const std::string to = (std::filesystem::path(m_Folder) / from.filename()).string();
        std::error_code ec;
        if (!std::filesystem::exists(to)) std::filesystem::copy_file(from, to, ec);
        // The questions a recording asks as it opens are answered as their default buttons answer them.
        const std::function<void(QWidget*)> policy = onModal;
        onModal = [](QWidget* w) {
            if (auto* dlg = qobject_cast<QDialog*>(w))
                dlg->accept();
            else
                w->close();
        };
        CDocument* d = m_Shell.OpenDocumentFile(to);
        onModal = policy;
        CDataDoc* doc = d ? d->AsDataDoc() : nullptr;
        if (!doc) return nullptr;
        if (withEvents)
            for (int c = 0; c < 3; ++c)
                if (doc->GetNumEvents(c) == 0)
                    for (int k = 0; k < events; ++k) {
                        const int at = (k + 1) * int(doc->GetNumSamples(0) / (events + 2)) + 17 * c;
                        doc->EventChans().AddEvent(c, std::make_unique<CEventSK>(at, at + 20, float(k), k % 3, 0));
                    }
        doc->SetModifiedFlag(false);
        Settle();
        return doc;
    }

    // The windows a user sees beside the main window: visible top-level windows (no menus, popups or
    // tool tips) and the main window's document windows.
    std::vector<QWidget*> Windows() const
    {
        std::vector<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_Shell.MainFrame() && w->isVisible() && w->windowType() != Qt::Popup &&
                w->windowType() != Qt::ToolTip && !qobject_cast<QMenu*>(w))
                windows.push_back(w);
        for (QMdiSubWindow* sub : m_Shell.MainFrame()->MdiArea()->subWindowList()) windows.push_back(sub);
        return windows;
    }
    // The windows of now that were not in before.
    std::vector<QWidget*> NewWindows(const std::vector<QWidget*>& before) const
    {
        std::vector<QWidget*> now = Windows(), added;
        for (QWidget* w : now)
            if (std::find(before.begin(), before.end(), w) == before.end()) added.push_back(w);
        return added;
    }
    // Closes a window as its close box does (a document window without asking to save).
    static void Close(QWidget* w)
    {
        QPointer<QWidget> window(w);
        if (auto* child = qobject_cast<CChildFrame*>(w)) {
            if (child->GetDocument()) child->GetDocument()->SetModifiedFlag(false);
            child->CloseQuietly();
        } else if (window) {
            window->close();
        }
        Settle();
    }

    // Runs a command as a click on its menu item does; false when the item is disabled.
    bool Click(int id)
    {
        Commands().UpdateAll();
        QAction* item = Commands().Action(id);
        if (!item || !item->isEnabled()) return false;
        item->trigger();
        Settle();
        return true;
    }

    // Each enabled push button of window but those that close it (Close, Cancel, OK, Done, Exit),
    // given to press while the window stays open.
    static void PressButtons(QWidget* window, const std::function<void(QPushButton*)>& press)
    {
        const QStringList closers{QStringLiteral("Close"), QStringLiteral("Cancel"), QStringLiteral("OK"),
                                  QStringLiteral("Done"), QStringLiteral("Exit")};
        QPointer<QWidget> w(window);
        QList<QPointer<QPushButton>> buttons;
        for (QPushButton* b : window->findChildren<QPushButton*>()) buttons << b;
        for (const QPointer<QPushButton>& b : buttons) {
            if (!w || !w->isVisible()) return;
            if (!b || !b->isVisibleTo(w) || !b->isEnabled() || closers.contains(MenuText(b->text()))) continue;
            press(b);
        }
    }

    // The menu path of the command's item ("Event edit/Burst detect"), else the command's name.
    std::string Where(int id)
    {
        const QAction* item = Commands().Action(id);
        QStringList parts;
        if (item) {
            parts << MenuText(item->text());
            for (auto* menu = qobject_cast<const QMenu*>(item->parent()); menu;
                 menu = qobject_cast<const QMenu*>(menu->parentWidget()))
                parts.prepend(MenuText(menu->title()));
        }
        if (parts.size() > 1) return parts.join(QLatin1Char('/')).toStdString();
        const char* name = CommandIdName(id);
        return name ? name : std::to_string(id);
    }

    // Brings the main window forward with the document window of doc active, as a click on the
    // Window menu's entry for it does; false when it has none.
    bool Activate(CDocument* doc)
    {
        CMainFrame& frame = Frame();
        // A click on the main window's menu makes it the active window first: the menu is used once
        // the window system has made it so (a box of another window is left then, as a user leaves it).
        (void)QTest::qWaitFor(
            [&] {
                if (!frame.isActiveWindow()) frame.activateWindow();
                return frame.isActiveWindow();
            },
            5000);
        return ActivateNow(doc);
    }
    // Triggers the Window menu's entry for doc at once, whichever window is active (before runs just
    // ahead of the trigger); false when doc has no window or it is not the active document after.
    bool ActivateNow(CDocument* doc, const std::function<void()>& before = {})
    {
        for (CChildFrame* child : Frame().GetChildFrames())
            if (child->GetDocument() == doc) {
                // The Window menu lists the document windows as it is about to show.
                QAction* entry = WindowMenuEntry(child->windowTitle());
                if (!entry) return false;
                if (before) before();
                entry->trigger();
                Settle();
                return m_Shell.GetActiveDocument() == doc;
            }
        return false;
    }

    // Types "abc" into box of window as a user does (the box given the focus, its text selected),
    // leaving it with Tab when leave; false when the box cannot have the focus.
    static bool TypeNoNumber(QWidget* window, QLineEdit* box, bool leave)
    {
        const bool focused = QTest::qWaitFor(
            [&] {
                if (!window->isActiveWindow()) window->activateWindow();
                box->setFocus(Qt::TabFocusReason);
                return box->hasFocus();
            },
            2000);
        if (!focused) return false;
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("abc"));
        if (leave) QTest::keyClick(box, Qt::Key_Tab);
        Settle();
        return true;
    }

    // Where the activation stands, for a message: the active document, the area's current and active
    // document windows, the active top-level window and the widget with the keyboard focus.
    std::string ActivationState()
    {
        const auto title = [](const QWidget* w) {
            return w ? std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\""
                     : std::string("none");
        };
        CDocument* doc = m_Shell.GetActiveDocument();
        QWidget* focus = QApplication::focusWidget();
        return "active document " + (doc ? doc->GetTitle() : std::string("none")) + ", current window " +
               title(Frame().MdiArea()->currentSubWindow()) + ", active window " +
               title(Frame().MdiArea()->activeSubWindow()) + ", active top-level window " +
               title(QApplication::activeWindow()) + ", focus in " +
               (focus ? std::string(focus->metaObject()->className()) + " of " + title(focus->window()) : "none");
    }

    // Lets what a step set off run to its end: the posted and queued calls, the deletions it asked
    // for, and what the window system sends back about the windows (shown, moved, activated), which
    // sync waits for.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QGuiApplication::sync();
        QApplication::processEvents();
    }

private:
    // The Window menu's entry of the document window titled title, as the menu shows it.
    QAction* WindowMenuEntry(const QString& title)
    {
        QMenu* window = nullptr;
        for (QAction* a : Frame().menuBar()->actions())
            if (a->menu() && a->isVisible() && MenuText(a->text()) == QLatin1String("Window")) window = a->menu();
        if (!window) return nullptr;
        emit window->aboutToShow();
        for (QAction* a : window->actions()) {
            const QString text = MenuText(a->text());
            if (a->isCheckable() && (text == title || text.section(QLatin1Char(' '), 1) == title)) return a;
        }
        return nullptr;
    }

    void AnswerModal()
    {
        // Popups and mouse modes a command starts end as Escape ends them.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* grabber = QWidget::mouseGrabber()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(grabber, &escape);
        }
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == m_pAnswering) return;
        m_pAnswering = w;
        QPointer<QWidget> window(w);
        if (onModal)
            onModal(w);
        else if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        if (window && window->isVisible()) m_pAnswering = nullptr;   // answered again at the next tick
    }

    const modal_answers::CStandingAnswer m_Standing;   // every modal window is answered by onModal
    CTempSettings m_Settings;
    QTemporaryDir m_Dir;
    std::string m_Folder;
    CShell m_Shell;
    std::unique_ptr<CDriverHost> m_pHost;
    QTimer m_Modal;
    QPointer<QWidget> m_pAnswering;
    bool m_bStarted = false;
};
