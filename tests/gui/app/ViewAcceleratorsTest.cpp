// The trace view's jumps and cursors through the program's own menus and keys: a native file with
// events and markers opens in its view, Ctrl+E / Alt+E and Ctrl+M / Alt+M move the window, and the
// Cursors menu's items reach the view.
#include "ShellFixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <cmath>

#include "../kit/KitTestSupport.h"
#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/ViewJumps.h"

namespace {

// Two traces of 20,000 samples at 0.1 ms, events in channel a at 100, 300 and 1,500 ms, markers at
// 250 and 1,200 ms; the stored window 0 to 400 ms.
void WriteRecording(const std::string& path)
{
    class CSineDoc : public CDataDoc {
    public:
        CSineDoc()
        {
            SetNumTraces(2);
            SetSampleInterval(0.1);
            SetNumSamples(20000);
            for (int t = 0; t < 2; ++t) {
                SetTraceMax(t, 2.0);
                SetTraceMin(t, -2.0);
                SetTraceFlag(t, 1);
                SetTraceNumber(t, t);
            }
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = float(std::sin((r.start + k) / 300.0 + t));
            EndCacheBlock();
        }
    } doc;
    for (int start : {1000, 3000, 15000})
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(start, start + 50, 0.0f, 0, 0xFF0000));
    doc.AddMarker(new CMarker(250.0, "m1"));
    doc.AddMarker(new CMarker(1200.0, "m2"));
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(400.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

class ViewAcceleratorsTest : public ShellTest {
protected:
    ViewAcceleratorsTest()
    {
        m_Register = nullptr;
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        ExpandContractFocus = 1;
        g_NavEventChan = -1;
        QuietOpen = 1;
    }
};

TEST_F(ViewAcceleratorsTest, JumpKeysAndCursorItemsReachTheActiveView)
{
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.skmr-dat").string();
    WriteRecording(path);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    CMainFrame* frame = m_Shell.MainFrame();
    ASSERT_TRUE(ShowActive(frame));
    CSkelmora* v = GetActiveSkelmora();
    ASSERT_NE(v, nullptr);
    ASSERT_DOUBLE_EQ(v->m_StartTime, 0.0);

    struct Row {
        Qt::Key key;
        Qt::KeyboardModifier mod;
        double start;
    } rows[] = {
        {Qt::Key_E, Qt::ControlModifier, 100.0}, {Qt::Key_E, Qt::ControlModifier, 300.0},
        {Qt::Key_E, Qt::ControlModifier, 1500.0}, {Qt::Key_E, Qt::AltModifier, 300.0},
        {Qt::Key_M, Qt::ControlModifier, 1200.0}, {Qt::Key_M, Qt::AltModifier, 250.0},
    };
    for (const Row& r : rows) {
        m_Shell.Commands().UpdateAll();
        QTest::keyClick(frame, r.key, r.mod);
        EXPECT_DOUBLE_EQ(v->m_StartTime, r.start) << r.key << "/" << r.mod;
    }

    // The Cursors menu: Add vert, then a click in the view adds the line there.
    QMenu* cursors = frame->Actions().FindMenu(QStringLiteral("Cursors"));
    ASSERT_NE(cursors, nullptr);
    QAction* addVert = m_Shell.Commands().Action(ID_CURSOR_ADD_VERT);
    ASSERT_NE(addVert, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(addVert->isEnabled());
    addVert->trigger();
    const QPoint at(v->TimeToX(v->m_StartTime + 100.0), (v->m_rDrawArea.top + v->m_rDrawArea.bottom) / 2);
    QTest::mouseClick(v, Qt::LeftButton, {}, at);
    ASSERT_EQ(v->GetNumVertCursors(), 1);
    EXPECT_NEAR(v->GetVertCursorTime(0), v->m_StartTime + 100.0, 0.6);
    m_Shell.Commands().UpdateAll();
    EXPECT_TRUE(m_Shell.Commands().Action(ID_CURSOR_DEL_ALL)->isEnabled());
}

}   // namespace
