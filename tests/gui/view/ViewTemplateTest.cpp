// Native data files open in the main trace view through the shell's templates, and the view's
// commands reach the active view.
#include "support/ShellFixture.h"

#include <QAction>
#include <QMdiArea>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "doc/FloatDoc.h"
#include "doc/NativeFileHeader.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "view/Skelmora.h"
#include "commands/CommandIds.h"

namespace {

// A native file of traces x samples at 0.1 ms: trace t holds t + i / 1000.
std::string WriteNativeFile(const QTemporaryDir& dir, const std::string& name, int traces, int samples)
{
    const std::string path = (std::filesystem::path(dir.path().toStdString()) / name).string();
    CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
    CArchive ar(file, CArchive::store);
    cNativeFileHeader h;
    h.m_Version = kCurrentFileVersion;
    h.m_SampleInterval = 0.1;
    h.m_NumTraces = traces;
    // Every trace gets one run that spans all its samples, so none has a gap.
    h.m_RunLists.assign(std::size_t(traces), std::vector<int>{samples});
    h.Store(ar);
    for (int t = 0; t < traces; ++t)
        for (int i = 0; i < samples; ++i) {
            // The ramp makes each value show where it came from: trace 2, sample 10 is 2 + 10/1000
            // = 2.01.
            const float v = float(t) + float(i) / 1000.0f;
            ar.Write(&v, sizeof v);
        }
    // This document only serves to write the tail after the samples. Its trace count must equal
    // the one in the header.
    CFloatDoc tail;
    tail.SetNumTraces(traces);
    tail.WriteFloatTailAll(ar);
    ar.Close();
    file.Close();
    return path;
}

class ViewTemplateTest : public ShellTest {
protected:
    ViewTemplateTest() { m_Register = nullptr; }   // the program's own classes only
};

TEST_F(ViewTemplateTest, NativeFilesOpenInTheTraceView)
{
    QuietOpen = 1;
    // Both names get the same contents, so only the file name differs between the two passes.
    for (const char* name : {"rec.skmr-dat", "old.flt"}) {
        const std::string path = WriteNativeFile(m_Dir, name, 3, 5000);
        CDocument* doc = m_Shell.OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr) << name;
        const QList<CChildFrame*> frames = m_Shell.MainFrame()->GetChildFrames(doc);
        // This has to stop the test on failure, because front() on an empty list is undefined.
        ASSERT_EQ(frames.size(), 1);
        CSkelmora* view = CSkelmora::FromWidget(frames.front()->GetView());
        ASSERT_NE(view, nullptr) << name;
        EXPECT_EQ(view->GetDocument(), doc->AsDataDoc());
        EXPECT_EQ(view->GetNumTraces(), 3);
        EXPECT_TRUE(view->IsInitialised());
        // The first window: 1,000 samples; the envelope holds the file's values.
        EXPECT_DOUBLE_EQ(view->GetEndTime(), 100.0);
        // The ramp rises, so the maximum is 2.01 only if entry 10 ends at sample 10. An entry that
        // also took in sample 11 would give 2.011.
        EXPECT_FLOAT_EQ(view->GetEnvMax(2)[10], 2.01f);
    }
}

TEST_F(ViewTemplateTest, ViewCommandsActOnTheActiveView)
{
    QuietOpen = 1;
    // 50,000 samples at 0.1 ms last 5,000 ms, far more than the 100 ms first window the test above
    // expects, so showing all must move the end time.
    CDocument* doc = m_Shell.OpenDocumentFile(WriteNativeFile(m_Dir, "a.skmr-dat", 1, 50000));
    ASSERT_NE(doc, nullptr);
    m_Shell.MainFrame()->show();
    QApplication::processEvents();
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc->AsDataDoc());
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    ASSERT_TRUE(commands.HasHandler(ID_NAV_SHOW_ALL));
    commands.Execute(ID_NAV_SHOW_ALL);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), doc->AsDataDoc()->GetDuration());
    // Update rules: Autoscale needs a selected axis.
    commands.UpdateAll();
    // The action is fetched once and read again after the selection changes, so the pointer must
    // stay valid across UpdateAll().
    QAction* autoscale = commands.Action(ID_TRACE_AUTOSCALE);
    ASSERT_NE(autoscale, nullptr);
    EXPECT_TRUE(autoscale->isEnabled());
    view->ApplyAxisSelection("");
    // The enabled state is read only after another update pass, which applies the rule to the
    // changed selection.
    commands.UpdateAll();
    EXPECT_FALSE(autoscale->isEnabled());
    m_Shell.MainFrame()->hide();
}

} // namespace
