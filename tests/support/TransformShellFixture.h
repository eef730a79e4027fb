#pragma once
// The shell with one native file open (three traces of 2,000 samples at 0.1 ms, trace t sample i =
// 100 t + i % 100), messages recorded by a host that hands documents to the program's factory: the
// fixture of the transform commands' tests.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <algorithm>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>

#include "core/transforms/TransformTestUtil.h"
#include "support/ShellFixture.h"
#include "support/KitTestSupport.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "commands/CommandTable.h"
#include "doc/FloatDoc.h"
#include "transforms/TransformDlg.h"

// Messages are recorded and answered; documents come from the program's own factory.
class CForwardingHost : public CScriptedHost {
public:
    explicit CForwardingHost(IHost& program) : m_Program(program) {}
    CDataDoc* FindOpenDocument(const std::string& path) override { return m_Program.FindOpenDocument(path); }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        return m_Program.FindOrCreateDocument(path, opened);
    }
    void CloseTempDocument(CDataDoc* doc) override { m_Program.CloseTempDocument(doc); }
    // With programLog set, progress logs are the program's own windows.
    std::unique_ptr<IProgressLog> BeginProgressLog(const std::string& title) override
    {
        return programLog ? m_Program.BeginProgressLog(title) : CScriptedHost::BeginProgressLog(title);
    }
    bool programLog = false;

private:
    IHost& m_Program;
};

class TransformShellTest : public ShellTest {
protected:
    TransformShellTest() { m_Register = nullptr; }
    // The recording the tests open: by default three traces of 2,000 samples at 0.1 ms, trace t
    // sample i = 100 t + i % 100.
    virtual int SourceTraces() const { return 3; }
    virtual float SourceSample(int t, int i) const { return float(100 * t + i % 100); }
    virtual double SourceInterval() const { return 0.1; }   // ms
    void SetUp() override
    {
        ShellTest::SetUp();
        m_Host.reset();
        m_Forward = std::make_unique<CForwardingHost>(*m_Shell.QtHost());
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CMemDoc source(SourceTraces(), 2000, SourceInterval(), [this](int t, int i) { return SourceSample(t, i); });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        CDocument* doc = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(doc, nullptr);
        m_Doc = doc->AsDataDoc();
        QApplication::processEvents();
        m_Forward->messages.clear();
    }
    // Runs the command id with the dialog filled by fill (OK, in place) or cancelled; the file reread.
    std::unique_ptr<CFloatDoc> Run(int id, const std::function<void(QWidget*)>& fill, bool ok = true,
                                   const std::string& path = {})
    {
        CCommandTable& commands = m_Shell.Commands();
        commands.UpdateAll();
        QAction* action = commands.Action(id);
        EXPECT_NE(action, nullptr);
        EXPECT_TRUE(action && action->isEnabled()) << id;
        if (!action) return nullptr;
        OnNextModal([fill, ok](QWidget* w) {
            auto* dlg = qobject_cast<CTransformDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->m_pWriteNewFile->setChecked(false);
            fill(w);
            if (ok)
                dlg->accept();
            else
                dlg->reject();
        });
        action->trigger();
        QApplication::processEvents();
        DropViewNotices();
        return OpenNativeDataFile(path.empty() ? m_Path : path);
    }
    // The view's notice for a reopened file whose traces are all hidden (as the test files are).
    void DropViewNotices()
    {
        auto& m = m_Forward->messages;
        m.erase(std::remove_if(m.begin(), m.end(),
                               [](const auto& x) { return x.text.find("no axes are displayed") != std::string::npos; }),
                m.end());
    }
    std::string Messages() const
    {
        std::string all;
        for (const auto& m : m_Forward->messages) all += m.text + " | ";
        return all;
    }
    void TearDown() override
    {
        m_Forward.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CForwardingHost> m_Forward;
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
};
