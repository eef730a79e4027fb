#pragma once
// A started shell with the program's own document classes for tests on the real recordings: it opens
// them as File > Open does, runs menu items as a click does, makes a recording active through the
// Window menu as a user picks it there, and closes a recording with File > Close. Skips when the
// recordings are absent.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <string>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/ShellFixture.h"

class RecordingShellTest : public ShellTest {
protected:
    RecordingShellTest() { m_Register = nullptr; }
    void SetUp() override
    {
        if (!skmtest::HaveFixtures()) GTEST_SKIP() << skmtest::FixturesMissingText();
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        m_pQuestions = std::make_unique<CScriptedReaderQuestions>();   // a reader's questions answered with OK
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_Shell.MainFrame() && w->isVisible()) w->close();
        for (CDocument* d : m_Shell.DocManager().GetAllDocuments()) d->SetModifiedFlag(false);
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    // The recording (its path below the fixtures folder) opened as File > Open opens it.
    CDataDoc* Open(const std::string& fixture)
    {
        CDocument* d = m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/" + fixture);
        Pump();
        return d ? d->AsDataDoc() : nullptr;
    }
    // The menu item (its path), enabled, or null.
    QAction* Item(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path);
        return a && a->isEnabled() ? a : nullptr;
    }
    // The window of a menu item, opened as a click on it does.
    QWidget* Launch(const QStringList& path, EOwnedWnd slot)
    {
        QAction* a = Item(path);
        if (!a) return nullptr;
        a->trigger();
        Pump();
        QWidget* w = m_Shell.Commands().Host().OwnedWindow(slot);
        if (w) (void)ShowActive(w);
        return w;
    }
    // The document window of doc made active through the Window menu, as a user picks it there.
    bool SwitchTo(CDataDoc* doc)
    {
        QMenu* window = nullptr;
        for (QAction* a : m_Shell.MainFrame()->menuBar()->actions())
            if (a->menu() && a->isVisible() && MenuText(a->text()) == QLatin1String("Window")) window = a->menu();
        if (!window) return false;
        emit window->aboutToShow();
        for (CChildFrame* child : m_Shell.MainFrame()->GetChildFrames()) {
            if (child->GetDocument() != doc) continue;
            for (QAction* a : window->actions())
                if (a->isCheckable() && MenuText(a->text()).section(QLatin1Char(' '), 1) == child->windowTitle()) {
                    a->trigger();
                    Pump();
                    return m_Shell.GetActiveDocument() == doc;
                }
        }
        return false;
    }
    // The active recording closed as File > Close closes it (unchanged, so nothing is asked).
    bool CloseActive()
    {
        CDocument* doc = m_Shell.GetActiveDocument();
        if (!doc) return false;
        doc->SetModifiedFlag(false);
        QAction* close = Item({QStringLiteral("File"), QStringLiteral("Close")});
        if (!close) return false;
        close->trigger();
        Pump();
        return m_Shell.GetActiveDocument() != doc;
    }
    std::unique_ptr<CScriptedReaderQuestions> m_pQuestions;
};
