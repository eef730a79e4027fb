// No exception leaves an event handler: a read of the recording that throws in the middle of a menu
// command, of a modeless window's button and of a preview's navigation is reported in a message;
// the program goes on with its windows and its document open, and File > Save still writes the
// document. The reads throw through the recording's own reader (a native file's reader that throws
// while armed), as a failing disk or a reader's bug would.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <stdexcept>

#include "app/GuardedApplication.h"
#include "doc/EventChan.h"
#include "doc/FloatDoc.h"
#include "events/detect/EventThreshold.h"
#include "support/TransformShellFixture.h"
#include "transforms/TransformPreview.h"
#include "transforms/TransformTraceDlg.h"

namespace {

// The native reader, whose refills throw while s_Throw names what.
class CThrowingFloatDoc : public CFloatDoc {
public:
    enum class EThrow { none, runtimeError, unknown };
    static inline EThrow s_Throw = EThrow::none;
    static constexpr const char* kText = "Injected read failure at block 0";
    void FillCacheBlock() override
    {
        if (s_Throw == EThrow::runtimeError) throw std::runtime_error(kText);
        if (s_Throw == EThrow::unknown) throw 42;
        CFloatDoc::FillCacheBlock();
    }
};

class EventGuardTest : public TransformShellTest {
protected:
    EventGuardTest()
    {
        m_Register = [](CDocManager& m) { m.RegisterDocClass<CThrowingFloatDoc>("CFloatDoc"); };
    }
    void TearDown() override
    {
        CThrowingFloatDoc::s_Throw = CThrowingFloatDoc::EThrow::none;
        TransformShellTest::TearDown();
    }
    // From now on every read of the recording throws.
    void Arm(CThrowingFloatDoc::EThrow how)
    {
        CThrowingFloatDoc::s_Throw = how;
        m_Doc->InvalidateCache();
    }
    static void Disarm() { CThrowingFloatDoc::s_Throw = CThrowingFloatDoc::EThrow::none; }
    // Clicks w through the mouse's events, as a user does (the dispatch of events runs the handler).
    static void Click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        Pump(50);
    }
    bool Shown(const std::string& text) const
    {
        for (const auto& m : m_Forward->messages)
            if (m.text.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(EventGuardTest, AThrowFromACommandAButtonOrAPreviewIsReportedAndTheDocumentStaysSavable)
{
    ASSERT_NE(dynamic_cast<CThrowingFloatDoc*>(m_Doc), nullptr);
    auto* app = qobject_cast<CGuardedApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr) << "the test program runs in the program's guarded application";
    using EThrow = CThrowingFloatDoc::EThrow;
    const std::string unknownText = "An unexpected error stopped this action.";
    struct SCase {
        const char* where;
        EThrow how;
        std::string shows;
        std::function<void()> act;   // acts as the user does, the reads throwing from its start
    };
    CCommandTable& commands = m_Shell.Commands();
    const SCase cases[] = {
        {"a menu command (File > Save As...)", EThrow::runtimeError, CThrowingFloatDoc::kText,
         [&] {
             m_Forward->fileChoices.push_back({m_Dir.filePath(QStringLiteral("copy.skmr-dat")).toStdString()});
             CModalSequence comment({[](QWidget* w) { static_cast<QDialog*>(w)->accept(); }});
             Arm(EThrow::runtimeError);
             commands.UpdateAll();
             commands.Action(ID_FILE_SAVE_AS)->trigger();
         }},
        {"a modeless window's button (Event edit > Threshold, Analyse)", EThrow::runtimeError, CThrowingFloatDoc::kText,
         [&] {
             commands.UpdateAll();
             commands.Action(ID_EVENT_THRESHOLD)->trigger();
             Pump();
             auto* dlg = qobject_cast<CEventThreshold*>(commands.Host().OwnedWindow(kEventThreshold));
             ASSERT_NE(dlg, nullptr);
             Arm(EThrow::runtimeError);
             Click(dlg->m_pAnalyseButton);
             EXPECT_TRUE(dlg->isVisible());
             Disarm();
             dlg->close();
         }},
        {"the same button, a throw of no standard kind", EThrow::unknown, unknownText,
         [&] {
             commands.UpdateAll();
             commands.Action(ID_EVENT_THRESHOLD)->trigger();
             Pump();
             auto* dlg = qobject_cast<CEventThreshold*>(commands.Host().OwnedWindow(kEventThreshold));
             ASSERT_NE(dlg, nullptr);
             Arm(EThrow::unknown);
             Click(dlg->m_pAnalyseButton);
             EXPECT_TRUE(dlg->isVisible());
             Disarm();
             dlg->close();
         }},
        {"a preview's navigation (Transform > Filter > RC-type, Preview, Right page)", EThrow::runtimeError,
         CThrowingFloatDoc::kText,
         [&] {
             bool looked = false;
             OnNextModal([&](QWidget* w) {
                 auto* dlg = qobject_cast<CTransformTraceDlg*>(w);
                 ASSERT_NE(dlg, nullptr);
                 Click(dlg->m_pPreviewButton);
                 auto* preview = dlg->findChild<CTransformPreview*>();
                 ASSERT_NE(preview, nullptr);
                 Arm(EThrow::runtimeError);
                 Click(preview->ToolBar()->widgetForAction(preview->CommandAction(ID_PREVIEW_PAGE_RIGHT)));
                 Click(preview->ToolBar()->widgetForAction(preview->CommandAction(ID_PREVIEW_SHOW_ALL)));
                 looked = preview->isVisible() && dlg->isVisible();
                 Disarm();
                 dlg->reject();
             });
             commands.UpdateAll();
             commands.Action(ID_FILTER_RC)->trigger();
             EXPECT_TRUE(looked) << "the dialog and its preview stay open";
         }},
    };
    int events = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.where);
        m_Forward->messages.clear();
        const int stoppedBefore = app->StoppedCount();
        c.act();
        Disarm();
        Pump(50);
        EXPECT_TRUE(Shown(c.shows)) << Messages();
        // A command's own boundary reports what its handler lets out; the rest reaches the dispatch.
        if (c.how == EThrow::unknown) {
            EXPECT_GT(app->StoppedCount(), stoppedBefore);
        }
        // The document is still open in its window and saves what it holds.
        ASSERT_EQ(m_Shell.GetActiveDocument(), m_Doc);
        m_Doc->EventChans().AddEvent(7, std::make_unique<CEventSK>(100 + events, 110 + events, 0.0f, 0, 0));
        ++events;
        m_Forward->messages.clear();
        commands.UpdateAll();
        commands.Action(ID_FILE_SAVE)->trigger();
        Pump();
        DropViewNotices();
        EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
        EXPECT_FALSE(m_Doc->IsModified());
        std::unique_ptr<CFloatDoc> saved = OpenNativeDataFile(m_Path);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->GetNumEvents(7), events);
        EXPECT_EQ(saved->GetNumSamples(0), 2000);
    }
}

TEST(GuardedApplication, ReportsTheCauseAndThatTheDocumentsAreKept)
{
    EXPECT_EQ(CGuardedApplication::ReportText(QStringLiteral("The file could not be read.")),
              QStringLiteral("The file could not be read.\n\nThe action was stopped. Your open documents are kept "
                             "and can be saved."));
    EXPECT_TRUE(CGuardedApplication::ReportText(QString()).startsWith(
        QStringLiteral("An unexpected error stopped this action.\n\n")));
}

}   // namespace
