// The region chooser of View > Event-triggered scope view on real recordings: its "n Data" is the
// number of trigger events gathered from the recording the scope now shows, rewritten when that
// recording's trigger channel holds no events, when the recording it counted is closed, and when the
// region changes.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "graphs/AnalysisRgn.h"
#include "kit/DoubleEdit.h"
#include "scopes/DrawStack.h"
#include "support/RecordingShellFixture.h"
#include "view/Skelmora.h"

class ScopeRegionCountTest : public RecordingShellTest {};

TEST_F(ScopeRegionCountTest, DataCountFollowsTheRecordingShown)
{
    CDataDoc* physiology = Open("smr/physiology.smr");
    ASSERT_NE(physiology, nullptr);
    CDataDoc* psg = Open("edf/short_psg.edf");
    ASSERT_NE(psg, nullptr);
    ASSERT_TRUE(SwitchTo(physiology));
    auto* view = dynamic_cast<CSkelmora*>(GetActiveTraceView());
    ASSERT_NE(view, nullptr);
    auto* scope = qobject_cast<CDrawStack*>(
        Launch({QStringLiteral("View"), QStringLiteral("Event-triggered scope view")}, kDrawStack));
    ASSERT_NE(scope, nullptr);
    scope->findChild<QRadioButton*>(QStringLiteral("selRegion"))->click();
    Pump();
    CAnalysisRgn* region = scope->RegionDlg();
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->GetMode(), int(kRegionVisible));
    auto* count = region->findChild<QLineEdit*>(QStringLiteral("regionCount"));
    ASSERT_NE(count, nullptr);
    // The screen from 24 s holds one event of physiology's trigger channel.
    ASSERT_TRUE(FocusInto(view->GetStartEdit()));
    TypeAndPress(view->GetStartEdit(), QStringLiteral("24000"), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->text() == QLatin1String("1"); }, 5000))
        << "count " << count->text().toStdString() << " with the view from " << view->GetStartTime() << " ms";
    ASSERT_EQ(scope->SweepEvents().size(), 1u);

    // short_psg's trigger channel holds no events: nothing is counted there.
    ASSERT_TRUE(SwitchTo(psg));
    ASSERT_EQ(psg->GetNumEvents(scope->GetChan1()), 0);
    EXPECT_EQ(count->text(), QStringLiteral("0")) << "after the switch to short_psg.edf";
    EXPECT_TRUE(scope->SweepEvents().empty());

    // Back on physiology, then physiology closed: short_psg is shown again, and counted.
    ASSERT_TRUE(SwitchTo(physiology));
    ASSERT_EQ(count->text(), QStringLiteral("1"));
    ASSERT_TRUE(CloseActive());
    ASSERT_EQ(m_Shell.GetActiveDocument(), psg);
    ASSERT_EQ(scope->RegionDlg(), region);
    EXPECT_EQ(count->text(), QStringLiteral("0")) << "after closing physiology.smr";

    // The whole file of short_psg holds no events of the channel either.
    region->ModeCombo()->setCurrentIndex(int(kRegionWholeFile));
    emit region->ModeCombo()->activated(int(kRegionWholeFile));
    Pump();
    EXPECT_EQ(count->text(), QStringLiteral("0")) << "after choosing Whole file";
}
