// The windowed event-detection dialog base through a minimal detector: the analysis region in samples
// (whole file, visible screen, user times corrected and held within the recording), the region
// controls and their hook, the dialog following the active view, and the configure-only mode.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "../view/ViewTestSupport.h"
#include "events/detect/EventWndBaseDlg.h"
#include "events/detect/EventWndBaseSettings.h"
#include "kit/EditEnter.h"

namespace {

// The smallest detector: the region block, an Analyse button and the button row; it counts the calls
// of its region hook.
class CTestDetectDlg : public CEventWndBaseDlg {
public:
    explicit CTestDetectDlg(CDataDoc* doc)
        : CEventWndBaseDlg(std::make_unique<CEventWndBaseSettings>(), EAnalysisWnd::EventThreshold)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(CreateRegionBox());
        m_pAnalyseButton = new QPushButton(QStringLiteral("Analyse"), this);
        layout->addWidget(m_pAnalyseButton);
        layout->addLayout(CreateBatchButtonRow());
        SetDoc(doc);
    }
    int regionChanges = 0;

protected:
    void OnAnalysisRegionChanged() override { ++regionChanges; }
};

}   // namespace

struct EventWndBaseDlgTest : ::testing::Test {
    CScriptedHost host;
    // 1,000 samples at 0.1 ms: 100 ms.
    CViewTestDoc doc{2, 1000, 0.1, [](int, int i) { return float(i); }};
};

TEST_F(EventWndBaseDlgTest, RegionInSamplesIsCorrectedAndHeldWithinTheRecording)
{
    CTestDetectDlg dlg(&doc);
    dlg.show();
    CEventWndBaseSettings& s = dlg.RegionSettings();
    EXPECT_EQ(dlg.GetAnalysisRgnSamples(), std::make_pair(0, 1000));

    // A start not before the end: message 921, the end moved 10 ms on and shown.
    s.m_nAnalysisRgn = CEventWndBaseSettings::kUserTime;
    s.m_dAnalStart = s.m_dAnalEnd = 5.0;
    EXPECT_EQ(dlg.GetAnalysisRgnSamples(), std::make_pair(50, 150));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The start time must be before the end time.");
    EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONERROR));
    EXPECT_EQ(s.m_dAnalEnd, 15.0);
    EXPECT_EQ(dlg.m_pEndEdit->text(), QStringLiteral("15"));

    // Times before the recording's start and past its end read only the recording.
    struct Case {
        double start, end;
        int first, last;
    };
    for (const Case c : {Case{-5.0, 1e6, 0, 1000}, Case{-5.0, 2.0, 0, 20}, Case{90.0, 1e12, 900, 1000},
                         Case{150.0, 200.0, 1000, 1000}, Case{2.04, 2.06, 20, 21}}) {
        s.m_dAnalStart = c.start;
        s.m_dAnalEnd = c.end;
        EXPECT_EQ(dlg.GetAnalysisRgnSamples(), std::make_pair(c.first, c.last)) << c.start << " " << c.end;
    }
    EXPECT_EQ(host.messages.size(), 1u);

    // The visible screen: the document's first view; without a view, the display times it stored.
    s.m_nAnalysisRgn = CEventWndBaseSettings::kVisibleScreen;
    {
        auto view = MakeView(doc);
        view->SetTimeWindow({10.0, 20.0});
        EXPECT_EQ(dlg.GetAnalysisRgnSamples(), std::make_pair(100, 200));
        EXPECT_EQ(dlg.GetRegionLogText(),
                  "Analysis region: visible screen:\r\n\tStart = 10.000000, End = 20.000000\r\n");
    }
    doc.SetDisplayStartTime(30.0);
    doc.SetDisplayEndTime(40.0);
    EXPECT_EQ(dlg.GetAnalysisRgnSamples(), std::make_pair(300, 400));

    dlg.SetDoc(nullptr);
    EXPECT_EQ(dlg.GetAnalysisRgnSamples(), std::make_pair(-1, -1));
}

TEST_F(EventWndBaseDlgTest, RegionControlsCallTheHookOnRealChanges)
{
    CTestDetectDlg dlg(&doc);
    dlg.show();
    EXPECT_EQ(dlg.m_pOkButton->text(), QStringLiteral("Close"));
    dlg.m_pRegion[2]->click();
    EXPECT_EQ(dlg.GetAnalysisRgn(), CEventWndBaseSettings::kUserTime);
    EXPECT_TRUE(dlg.m_pStartEdit->isEnabled());
    EXPECT_EQ(dlg.regionChanges, 1);

    dlg.m_pStartEdit->setText(QStringLiteral("1"));
    emit dlg.m_pStartEdit->KillFocus(CEventWndBaseDlg::kStartItem);
    EXPECT_EQ(dlg.regionChanges, 2);
    dlg.m_pStartEdit->setText(QStringLiteral("1.00000001"));   // less than 1e-7 away: no call
    emit dlg.m_pStartEdit->KillFocus(CEventWndBaseDlg::kStartItem);
    EXPECT_EQ(dlg.regionChanges, 2);
    dlg.m_pEndEdit->setText(QStringLiteral("12.5"));
    emit dlg.m_pEndEdit->KillFocus(CEventWndBaseDlg::kEndItem);
    EXPECT_EQ(dlg.regionChanges, 3);
    EXPECT_EQ(dlg.RegionSettings().m_dAnalEnd, 12.5);
    EXPECT_EQ(dlg.GetRegionLogText(), "Analysis region: user set:\r\n\tStart = 1.000000, End = 12.500000\r\n");

    dlg.m_pRegion[0]->click();
    EXPECT_FALSE(dlg.m_pStartEdit->isEnabled());
    EXPECT_FALSE(dlg.m_pEndEdit->isEnabled());
    EXPECT_EQ(dlg.regionChanges, 4);
    EXPECT_EQ(dlg.GetRegionLogText(), "Analysis region: whole file\r\n");
}

TEST_F(EventWndBaseDlgTest, FollowsTheActiveViewOncePerChange)
{
    auto dlg = std::make_unique<CTestDetectDlg>(&doc);
    dlg->show();
    EXPECT_EQ(AnalysisWindows().Get(EAnalysisWnd::EventThreshold), static_cast<IAnalysisWindow*>(dlg.get()));
    auto view = MakeView(doc);
    view->OnActivateView(true);   // another view followed: one refresh
    EXPECT_EQ(dlg->regionChanges, 1);
    EXPECT_EQ(dlg->GetActiveViewFollowed(), view.get());
    EXPECT_FALSE(dlg->CheckChangeView());
    view->OnActivateView(true);   // the same view again: nothing
    EXPECT_EQ(dlg->regionChanges, 1);

    // A new time window changes a visible-screen region only.
    view->SetTimeWindow({20.0, 30.0});
    EXPECT_EQ(dlg->regionChanges, 1);
    dlg->SetAnalysisRgn(CEventWndBaseSettings::kVisibleScreen);
    view->SetTimeWindow({30.0, 40.0});
    EXPECT_EQ(dlg->regionChanges, 2);
    EXPECT_EQ(dlg->GetAnalysisRgnSamples(), std::make_pair(300, 400));

    view->OnActivateView(false);
    dlg.reset();
    EXPECT_EQ(AnalysisWindows().Get(EAnalysisWnd::EventThreshold), nullptr);
}

TEST_F(EventWndBaseDlgTest, ConfigureOnlyOffersNoAnalysis)
{
    CTestDetectDlg dlg(&doc);
    dlg.SetConfigureOnly(true);
    dlg.show();
    EXPECT_FALSE(dlg.m_pAnalyseButton->isEnabled());
    EXPECT_EQ(dlg.m_pOkButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(AnalysisWindows().Get(EAnalysisWnd::EventThreshold), nullptr);   // it follows no view
}
