// Analyse > Estimate time constant re events: relaxations after five events recover their time
// constant from the averaged stretch and event by event, and the reduced average is reported.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "commands/CommandHost.h"
#include "doc/EventSK.h"
#include "fitting/TimeConstLog.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "kit/EditEnter.h"
#include "support/KitTestSupport.h"
#include "support/TransformShellFixture.h"
#include "view/Skelmora.h"

namespace {
const int kRelaxEvents[] = {200, 500, 800, 1100, 1400};

void TimeConstEnter(CEditEnter* edit, const QString& text)
{
    edit->setText(text);
    emit edit->KillFocus(0);
}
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
    // Analyse > Estimate time constant re events, with an event at each relaxation's start.
    CTimeConstLog* OpenOnRelaxations()
    {
        for (int s : kRelaxEvents) m_Doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(s, s + 10, 0.0f, 0, 0));
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Estimate time constant re events"});
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        QApplication::processEvents();
        return qobject_cast<CTimeConstLog*>(m_Shell.Commands().Host().OwnedWindow(kTimeConstLog));
    }
};

TEST_F(TimeConstLogMenuTest, AveragedAndScannedRelaxationsGiveTau)
{
    QPointer<CTimeConstLog> dlg = OpenOnRelaxations();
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

TEST_F(TimeConstLogMenuTest, CentreEventReferenceResetDragsAndCopies)
{
    QPointer<CTimeConstLog> dlg = OpenOnRelaxations();
    ASSERT_NE(dlg, nullptr);
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);

    // "Centre event" highlights the start event and follows a new start event; off clears it.
    dlg->m_pCentre->click();
    EXPECT_EQ(view->GetHighlightChan(), 0);
    EXPECT_EQ(view->GetHighlightEvent(), 0);
    TimeConstEnter(dlg->m_pStartId, QStringLiteral("4"));
    EXPECT_EQ(view->GetHighlightEvent(), 3);
    dlg->m_pCentre->click();
    EXPECT_EQ(view->GetHighlightEvent(), -1);

    // "Off time" frees every level and the S.D. and returns to one exponential.
    dlg->m_pModel[1]->click();
    dlg->m_pFixV0->click();
    EXPECT_FALSE(dlg->m_pAvgStart->isEnabled());
    dlg->m_pFixSD->click();
    dlg->m_pOff->click();
    EXPECT_EQ(dlg->m_nReference, 1);
    EXPECT_EQ(dlg->m_Params.model, 0);
    EXPECT_FALSE(dlg->m_Params.fixV0 || dlg->m_Guess.fixSD || dlg->m_pFixV0->isChecked());
    EXPECT_TRUE(dlg->m_pAvgStart->isEnabled());
    EXPECT_FALSE(dlg->m_pTau1->isEnabled());
    dlg->m_pOn->click();

    // Dragging: V(0) to a new level, the fit start beyond the fit end (they swap), a held level stays.
    dlg->OnGuess();
    dlg->show();
    dlg->m_pFitArea->repaint();
    QWidget* area = dlg->m_pFitArea;
    dlg->m_pModel[1]->click();   // two exponentials: the semilog display shows the peeled component too
    auto drag = [area](QPoint from, QPoint to) {
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(area->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
    };
    const int x0 = dlg->TimeToX(5.0);
    const QPoint onV0(x0, dlg->LevelToY(dlg->m_Params.v0));
    EXPECT_EQ(dlg->HitTest(onV0), CFitTimeConstBase::DragV0);
    const int newY = onV0.y() + 20;
    drag(onV0, QPoint(x0, newY));
    EXPECT_FLOAT_EQ(dlg->m_Params.v0, float(dlg->YToLevel(newY)));
    EXPECT_NE(dlg->m_Params.v0, -60.0f);

    const double end = dlg->m_Fit.fitEnd;
    const int between = (dlg->LevelToY(dlg->m_Params.v0) + dlg->LevelToY(dlg->m_Params.vinf)) / 2;
    const QPoint onStart(dlg->TimeToX(dlg->m_Fit.fitStart), between);
    ASSERT_EQ(dlg->HitTest(onStart), CFitTimeConstBase::DragFitStart);
    const int beyond = dlg->TimeToX(end) + 30;
    drag(onStart, QPoint(beyond, between));
    EXPECT_DOUBLE_EQ(dlg->m_Fit.fitStart, end);
    EXPECT_GT(dlg->m_Fit.fitEnd, end);
    EXPECT_EQ(dlg->TimeToX(dlg->m_Fit.fitEnd), beyond);

    dlg->m_pFixVinf->click();
    EXPECT_NE(dlg->HitTest(QPoint(x0, dlg->LevelToY(dlg->m_Params.vinf))), CFitTimeConstBase::DragVinf);

    // The two displays' copy menus: pixels of each display on the clipboard.
    for (const char* name : {"copyUpper", "copyLower"}) {
        auto* copy = dlg->findChild<CGraphCopyButton*>(QString::fromLatin1(name));
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_EQ(copy->Action(ID_GRAPH_COPY_TEXT), nullptr);
        copy->Action(ID_GRAPH_COPY_BITMAP)->trigger();
        EXPECT_EQ(
            QApplication::clipboard()->image().size(),
            (std::string(name) == "copyUpper" ? dlg->m_pFitArea : static_cast<QWidget*>(dlg->m_pLogGraph))->size());
    }
    dlg->close();
}

// "Prev" puts back start V, end V and the time constants from before the last fit (the guess of
// the averaged stretch with tau 0 typed as 5 ms here), and clears the fit's results.
TEST_F(TimeConstLogMenuTest, PrevRestoresTheParametersBeforeTheLastFit)
{
    QPointer<CTimeConstLog> dlg = OpenOnRelaxations();
    ASSERT_NE(dlg, nullptr);
    QPushButton* prev = nullptr;
    QPushButton* fit = nullptr;
    for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Prev")) prev = b;
        if (b->text() == QStringLiteral("Curve fit")) fit = b;
    }
    ASSERT_NE(prev, nullptr);
    ASSERT_NE(fit, nullptr);
    TimeConstEnter(dlg->m_pTau0, QStringLiteral("5"));
    TimeConstEnter(dlg->m_pStep, QStringLiteral("1"));
    const SExpParams guessed = dlg->m_Params;
    ASSERT_EQ(guessed.tau0, 5.0f);
    fit->click();
    EXPECT_NEAR(dlg->m_Params.tau0, 3.0, 1e-3);
    EXPECT_GT(dlg->m_State.iterDone, 0);
    prev->click();
    EXPECT_EQ(dlg->m_Params.v0, guessed.v0);
    EXPECT_EQ(dlg->m_Params.vinf, guessed.vinf);
    EXPECT_EQ(dlg->m_Params.tau0, guessed.tau0);
    EXPECT_EQ(dlg->m_Params.tau1, guessed.tau1);
    EXPECT_EQ(dlg->m_Params.wt0, guessed.wt0);
    EXPECT_NEAR(dlg->m_pTau0->text().toDouble(), guessed.tau0, 1e-4);
    EXPECT_EQ(dlg->m_State.iterDone, 0);
    dlg->close();
}

// The time averaged at the ends takes at most four fifths of the stretch: 25 ms of a 30 ms stretch is
// refused aloud and the time kept; 24 ms is taken.
TEST_F(TimeConstLogMenuTest, TimeToAverageStaysWithinFourFifthsOfTheStretch)
{
    QPointer<CTimeConstLog> dlg = OpenOnRelaxations();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->m_pWidth->text(), QStringLiteral("30"));
    TimeConstEnter(dlg->m_pAvgTime, QStringLiteral("1"));
    ASSERT_DOUBLE_EQ(dlg->m_Guess.avgTime, 1.0);
    {
        CMessageCatcher messages;
        TimeConstEnter(dlg->m_pAvgTime, QStringLiteral("25"));
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Last(), QStringLiteral("Please enter a number between 0 and 24."));
    }
    EXPECT_DOUBLE_EQ(dlg->m_Guess.avgTime, 1.0);
    TimeConstEnter(dlg->m_pAvgTime, QStringLiteral("24"));
    EXPECT_DOUBLE_EQ(dlg->m_Guess.avgTime, 24.0);
    dlg->close();
}
