#pragma once
// Shared pieces of the shell tests: a temporary settings folder, small test documents registered
// under the program's document class names, a started shell with a scripted host, and (from
// ModalAnswers.h) the answers to the modal dialogs the code under test opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/DocManager.h"
#include "app/Globals.h"
#include "app/Shell.h"
#include "platform/Document.h"
#include "support/ModalAnswers.h"
#include "support/ScriptedHost.h"

// A document over a one-line text file: "fail" refuses to open, "throw" throws while opening.
class CTestDoc : public CDocument {
public:
    static inline int s_QuietOpenSeen = -1;
    static inline int s_GapsSeen = -1;
    static inline int s_Closed = 0;

    bool OnOpenDocument(const std::string& path) override
    {
        s_QuietOpenSeen = QuietOpen;
        s_GapsSeen = GapsNoticeSuppressed;
        std::ifstream in(path);
        if (!in) return CDocument::OnOpenDocument(path);   // reports the missing file
        std::getline(in, m_Content);
        if (m_Content == "fail") return false;
        if (m_Content == "throw") throw std::runtime_error("broken test file");
        SetPathName(path);
        return true;
    }
    void OnCloseDocument() override { ++s_Closed; }
    std::string m_Content;
};

inline void RegisterTestDocs(CDocManager& m)
{
    for (const char* name : {"CMultiChanDoc", "CFloatDoc", "CAscDoc", "CAxonDoc"}) m.RegisterDocClass<CTestDoc>(name);
}

// Points QSettings at a folder of its own for the test's lifetime.
class CTempSettings {
public:
    CTempSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_Dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_Dir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Pendrell Applications"));
        QCoreApplication::setApplicationName(QStringLiteral("Skelmora"));
    }
    QString Path() const { return m_Dir.path(); }

private:
    QTemporaryDir m_Dir;
};

// Writes a small file and returns its path.
inline std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::string& content)
{
    const std::string path = (std::filesystem::path(dir.path().toStdString()) / name).string();
    std::ofstream(path) << content << "\n";
    return path;
}

inline std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return s;
}

// A menu item by its path as the menus read ("File/Open options/Load hdr if available"), the marks
// of mnemonics and the keys after a tab left out; null when there is none.
inline QString MenuText(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

inline QAction* FindMenuItem(QMainWindow* frame, const QStringList& path)
{
    QList<QAction*> actions = frame->menuBar()->actions();
    for (int i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : actions)
            if (!a->isSeparator() && MenuText(a->text()) == path[i]) {
                found = a;
                break;
            }
        if (!found) return nullptr;
        if (i + 1 == path.size()) return found;
        if (!found->menu()) return nullptr;
        actions = found->menu()->actions();
    }
    return nullptr;
}

// A started shell with test documents; a scripted host answers every message.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramValues();
        CShell::SStartOptions options;
        options.showFrame = false;
        options.registerClasses = m_Register;
        ASSERT_TRUE(m_Shell.InitInstance(m_StartFiles, options));
        m_Host = std::make_unique<CScriptedHost>();
    }
    void TearDown() override { m_Host.reset(); }

    static void ResetProgramValues()
    {
        QuietOpen = 0;
        GapsNoticeSuppressed = 0;
        TemplateOpenMode = 0;
        LoadHeaderIfAvailable = 1;
        CTestDoc::s_QuietOpenSeen = CTestDoc::s_GapsSeen = -1;
        CTestDoc::s_Closed = 0;
    }

    CTempSettings m_Settings;
    QTemporaryDir m_Dir;
    std::function<void(CDocManager&)> m_Register = RegisterTestDocs;
    QStringList m_StartFiles;
    CShell m_Shell;
    std::unique_ptr<CScriptedHost> m_Host;
};
