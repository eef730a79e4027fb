// Analyse > Estimate time constant re events: relaxations after five events recover their time
// constant from the averaged stretch and event by event, and the reduced average is reported.
#include <QApplication>
#include <cmath>

#include "commands/CommandHost.h"
#include "doc/EventSK.h"
#include "fitting/TimeConstLog.h"
#include "kit/EditEnter.h"
#include "support/TransformShellFixture.h"

namespace {
const int kRelaxEvents[] = {200, 500, 800, 1100, 1400};
}   // namespace

class TimeConstLogMenuTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 1; }
    // After each event the trace steps to -60 mV and relaxes to -70 mV with tau 3 ms.
    float SourceSample(int, int i) const override
    {
        int e = -1;
        for (int s : kRelaxEvents)
            if (s <= i) e = s;
        return e < 0 ? -70.0f : float(-70.0 + 10.0 * std::exp(-(i - e) * 0.1 / 3.0));
    }
};

TEST_F(TimeConstLogMenuTest, AveragedAndScannedRelaxationsGiveTau)
{
    for (int s : kRelaxEvents) m_Doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(s, s + 10, 0.0f, 0, 0));
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Estimate time constant re events"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    QPointer<CTimeConstLog> dlg = qobject_cast<CTimeConstLog*>(m_Shell.Commands().Host().OwnedWindow(kTimeConstLog));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Estimate Membrane Time Constant");
    ASSERT_EQ(dlg->m_NumEvents, 5);
    // 30 ms from 5 ms before the event: the guess finds the levels and about tau.
    EXPECT_EQ(dlg->m_Waveform.size(), 301u);
    EXPECT_EQ(dlg->m_Params.v0, -60.0f);
    EXPECT_NEAR(dlg->m_Params.tau0, 3.0f, 0.2f);

    // Start id 3 and 5 to average: events 3 to 5, with the reduction reported.
    dlg->m_pStartId->setText(QStringLiteral("3"));
    dlg->m_pCount->setText(QStringLiteral("5"));
    m_Forward->messages.clear();
    dlg->RetrieveData();
    EXPECT_EQ(m_Forward->LastMessage(), kRelaxationTooFewEventsText);
    dlg->m_pStep->setText(QStringLiteral("1"));
    dlg->OnCurveFit();
    EXPECT_NEAR(dlg->m_Params.tau0, 3.0, 1e-3);
    EXPECT_NEAR(dlg->m_Params.vinf, -70.0, 1e-3);

    // Scan from event 2: one row per event to the channel's last.
    dlg->m_pStartId->setText(QStringLiteral("2"));
    dlg->m_pScan->setChecked(true);
    dlg->RetrieveData();
    dlg->OnCurveFit();
    EXPECT_EQ(dlg->m_ScanTable.substr(0, dlg->m_ScanTable.find("\r\n") + 2), RelaxationHeader(0));
    for (int id : {2, 3, 4, 5})
        EXPECT_NE(dlg->m_ScanTable.find(std::to_string(id) + "\t-60.000\t-70.000\t3.000\t"), std::string::npos) << id;
    EXPECT_EQ(dlg->m_ScanTable.find("\r\n6\t"), std::string::npos);
    dlg->close();
}
