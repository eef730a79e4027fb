// Transform > Remove exponential drop: a synthetic drift fitted and removed leaves a flat trace; a
// batch keeps the better of one and two exponentials per trace; cancelling the save leaves nothing.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/InterruptOutput.h"
#include "fitting/FittedTraceFile.h"
#include "fitting/RemoveExpDrift.h"
#include "graphs/ChartWnd.h"
#include "graphs/XYGraph.h"
#include "kit/EditEnter.h"
#include "platform/UiRequests.h"
#include "support/KitTestSupport.h"
#include "support/TransformShellFixture.h"
#include "transforms/TransformPreview.h"

class RemoveExpDriftMenuTest : public TransformShellTest {
protected:
    void SetUp() override
    {
        TransformShellTest::SetUp();
        // The new file's comment: the one offered is kept and m_NewComment, when set, given back.
        m_Requests.Handle<SFittedFileComment>([this](SFittedFileComment& c) {
            ++m_CommentsAsked;
            m_OfferedComment = c.m_Comment;
            if (!m_NewComment.empty()) c.m_Comment = m_NewComment;
            return true;
        });
    }
    CUiRequestScope m_Requests;
    int m_CommentsAsked = 0;
    std::string m_OfferedComment, m_NewComment;

    int SourceTraces() const override { return 2; }
    // Trace 0 drifts from 15 to 10 with tau 50 ms; trace 1 from 8 to 3 with 60 and 6 ms (weights 0.4, 0.6).
    float SourceSample(int t, int i) const override
    {
        const double ms = i * 0.1;
        return t == 0 ? float(10.0 + 5.0 * std::exp(-ms / 50.0))
                      : float(3.0 + 5.0 * (0.4 * std::exp(-ms / 60.0) + 0.6 * std::exp(-ms / 6.0)));
    }

    // The dialog's button with this text.
    static QPushButton* Button(CRemoveExpDrift& dlg, const char* text)
    {
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text)) return b;
        return nullptr;
    }
    // Runs the command with act on the dialog (which closes it).
    void RunDrift(const std::function<void(CRemoveExpDrift&)>& act)
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Transform", "Remove exponential drop"});
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        bool ran = false;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CRemoveExpDrift*>(w);
            ASSERT_NE(dlg, nullptr);
            ran = true;
            act(*dlg);
            if (dlg->isVisible()) dlg->reject();
        });
        item->trigger();
        QApplication::processEvents();
        DropViewNotices();
        EXPECT_TRUE(ran);
    }
};

TEST_F(RemoveExpDriftMenuTest, FittedDriftRemovedLeavesAFlatTrace)
{
    const std::string sourceComment = m_Doc->GetFileComment();
    m_NewComment = "Drift removed from trace 1";
    RunDrift([](CRemoveExpDrift& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Estimate and Remove Exponential Drop");
        EXPECT_NEAR(dlg.m_Fit.fitEnd, 180.0, 1e-9);   // nine tenths of 2,000 samples at 0.1 ms
        EXPECT_EQ(dlg.m_Params.v0, 15.0f);            // the guess: the first sample
        dlg.m_pStep->setText(QStringLiteral("1"));
        dlg.m_pLinear->setChecked(true);
        dlg.m_pWriteNew->setChecked(false);
        dlg.OnCurveFit();
        EXPECT_NEAR(dlg.m_Params.tau0, 50.0, 1e-3);
        EXPECT_NEAR(dlg.m_Params.vinf, 10.0, 1e-4);
        // The preview beside the dialog: the shown stretch without its drift, flat at the first sample.
        dlg.OnPreview();
        CTransformPreview* preview = dlg.GetPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->m_NavigationAllowed, 0);
        // Beside the dialog and wholly on the screen.
        EXPECT_TRUE(dlg.screen()->availableGeometry().contains(preview->frameGeometry()))
            << preview->frameGeometry().left() << " " << preview->frameGeometry().right();
        const std::vector<float> shown = preview->Chart()->GetSweepData(1);
        ASSERT_EQ(int(shown.size()), preview->GetNumPoints());
        ASSERT_GT(shown.size(), 10u);
        const std::vector<float> whole = dlg.MakeDriftFreeTrace();
        for (std::size_t i = 0; i < shown.size(); i += 37) {
            EXPECT_EQ(shown[i], whole[std::size_t(preview->GetStartSample()) + i]) << i;
            EXPECT_NEAR(shown[i], 15.0f, 1e-3f) << i;
        }
        dlg.OnTransform();
        EXPECT_EQ(dlg.GetPreview(), nullptr);
    });
    EXPECT_EQ(Messages(), "");
    const std::unique_ptr<CFloatDoc> out = OpenNativeDataFile(m_Path);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetNumTraces(), 3);   // the flattened trace after its source
    for (int i = 0; i < 2000; i += 111) EXPECT_NEAR(out->GetSampleValue(1, i), 15.0f, 1e-3f) << i;
    EXPECT_EQ(out->GetTraceInfo(1), out->GetTraceInfo(0) + " minus exp drift");
    EXPECT_NE(out->GetHistoryText().find("Remove Exponential Drift: trace 1, add trace mode\r\nSingle exponential."),
              std::string::npos);
    // The comment is asked for, offered as the recording's, and written as the user left it.
    EXPECT_EQ(m_CommentsAsked, 1);
    EXPECT_EQ(m_OfferedComment, sourceComment);
    EXPECT_EQ(out->GetFileComment(), m_NewComment);
}

TEST_F(RemoveExpDriftMenuTest, BatchKeepsTheBetterModelAndCancelWritesNothing)
{
    const auto before = std::filesystem::last_write_time(m_Path);
    // "Write new file" with the save dialog cancelled: nothing is written.
    m_Forward->fileChoices.push_back({""});
    RunDrift([](CRemoveExpDrift& dlg) {
        dlg.m_pWriteNew->setChecked(true);
        dlg.OnTransform();
    });
    EXPECT_EQ(std::filesystem::last_write_time(m_Path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(m_Path).parent_path()),
                            std::filesystem::directory_iterator()),
              1);   // no temporary file left beside it

    const std::string info0 = m_Doc->GetTraceInfo(0);
    std::string table;
    RunDrift([&table](CRemoveExpDrift& dlg) {
        dlg.m_pBatchList->setText(QStringLiteral("2 1"));
        dlg.m_pReplace->setChecked(true);
        dlg.m_pWriteNew->setChecked(false);
        dlg.OnTransform();
        table = dlg.m_BatchTable;
    });
    // Trace 1 is one exponential (a tie in fit goes to two, the criterion's penalty to one); trace 2
    // needs two.
    EXPECT_EQ(table.substr(0, table.find("\r\n") + 2), "Trace\tBIC 1\titer\tBIC 2\titer\ttransform\r\n");
    EXPECT_NE(table.find("\r\n1\t"), std::string::npos);
    EXPECT_NE(table.find("exp 2\r\n"), std::string::npos);
    const std::unique_ptr<CFloatDoc> out = OpenNativeDataFile(m_Path);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetNumTraces(), 2);
    // A batch that replaces its traces appends the words without a space.
    EXPECT_EQ(out->GetTraceInfo(0), info0 + "minus exp drift");
    for (int i = 0; i < 2000; i += 173) {
        EXPECT_NEAR(out->GetSampleValue(0, i), 15.0f, 1e-2f) << i;
        EXPECT_NEAR(out->GetSampleValue(1, i), 8.0f, 1e-2f) << i;
    }
}

// Skip and Cancel are read while a fit runs, not only between traces: a Skip pressed at the third
// look (inside trace 1's first fit) leaves trace 1 as it is and the batch goes on with trace 2; a
// Cancel inside a fit writes nothing.
TEST_F(RemoveExpDriftMenuTest, BatchSkipAndCancelReachARunningFit)
{
    m_Forward->logPress = [](long poll) { return poll == 3 ? 1 : 0; };
    std::string table;
    RunDrift([&table](CRemoveExpDrift& dlg) {
        dlg.m_pBatchList->setText(QStringLiteral("1 2"));
        dlg.m_pReplace->click();
        dlg.m_pWriteNew->setChecked(false);
        Button(dlg, "Transform")->click();
        table = dlg.m_BatchTable;
    });
    EXPECT_NE(table.find("\r\n1\tuser skipped\r\n2\t"), std::string::npos) << table;
    EXPECT_NE(table.find("exp 2\r\n"), std::string::npos) << table;
    std::unique_ptr<CFloatDoc> out = OpenNativeDataFile(m_Path);
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(out->GetSampleValue(0, 1000), SourceSample(0, 1000), 1e-6f);   // skipped: as it was
    EXPECT_NEAR(out->GetSampleValue(1, 1000), 8.0f, 1e-2f);                    // flattened

    const auto before = std::filesystem::last_write_time(m_Path);
    m_Forward->logPolls = 0;
    m_Forward->logPress = [](long poll) { return poll == 2 ? 2 : 0; };
    RunDrift([&table](CRemoveExpDrift& dlg) {
        dlg.m_pBatchList->setText(QStringLiteral("1 2"));
        dlg.m_pWriteNew->setChecked(false);
        Button(dlg, "Transform")->click();
        table = dlg.m_BatchTable;
    });
    EXPECT_EQ(table, "Trace\tBIC 1\titer\tBIC 2\titer\ttransform\r\n1\t");
    EXPECT_EQ(std::filesystem::last_write_time(m_Path), before);
}

// One exponential fitted keeps the time constant it found, whatever tau 1 holds (tau 1 is not fitted
// then, so it must not take the fitted one's place); two exponentials fitted are put in order, the
// slower first.
TEST_F(RemoveExpDriftMenuTest, SingleFitKeepsItsTimeConstantAndADoubleFitPutsTheSlowerFirst)
{
    RunDrift([](CRemoveExpDrift& dlg) {
        dlg.m_pModel[1]->click();
        dlg.m_pTau1->setText(QStringLiteral("500"));
        emit dlg.m_pTau1->KillFocus(0);
        dlg.m_pModel[0]->click();
        dlg.m_pStep->setText(QStringLiteral("1"));
        Button(dlg, "Curve fit")->click();
        EXPECT_NEAR(dlg.m_Params.tau0, 50.0, 1e-3);
        EXPECT_NEAR(dlg.m_Params.tau1, 500.0, 1e-3);
        EXPECT_EQ(dlg.m_pTau0->text().toDouble(), double(dlg.m_Params.tau0));

        // Trace 2 (60 ms at 0.4, 6 ms at 0.6) fitted from the fast component first.
        dlg.m_pTrace->setText(QStringLiteral("2"));
        emit dlg.m_pTrace->KillFocus(0);
        dlg.m_pModel[1]->click();
        for (auto [edit, text] : {std::pair{dlg.m_pV0, "8"},
                                  {dlg.m_pVinf, "3"},
                                  {dlg.m_pTau0, "6"},
                                  {dlg.m_pTau1, "60"},
                                  {dlg.m_pWt0, "0.6"}}) {
            edit->setText(QString::fromLatin1(text));
            emit edit->KillFocus(0);
        }
        Button(dlg, "Curve fit")->click();
        EXPECT_NEAR(dlg.m_Params.tau0, 60.0, 1e-2);
        EXPECT_NEAR(dlg.m_Params.tau1, 6.0, 1e-2);
        EXPECT_NEAR(dlg.m_Params.wt0, 0.4, 1e-3);
    });
}

class RemoveExpDriftFullTest : public RemoveExpDriftMenuTest {
protected:
    int SourceTraces() const override { return 127; }
};

// Adding two traces to a recording of 127 would pass the 128 a document holds: the message comes
// before any fit runs, and the file stays as it was.
TEST_F(RemoveExpDriftFullTest, TraceLimitIsCheckedBeforeTheFits)
{
    const auto before = std::filesystem::last_write_time(m_Path);
    std::string table = "not run";
    RunDrift([&table](CRemoveExpDrift& dlg) {
        dlg.m_pBatchList->setText(QStringLiteral("1-2"));
        dlg.m_pAdd->click();
        dlg.m_pWriteNew->setChecked(false);
        Button(dlg, "Transform")->click();
        table = dlg.m_BatchTable;
    });
    EXPECT_EQ(Messages(), "The final trace count will exceed the maximum allowed (128).\r\nTry copying file and then "
                          "select Replace rather than Add Trace. | ");
    EXPECT_EQ(table, "");   // no fit ran
    EXPECT_EQ(m_Forward->logPolls, 0);
    EXPECT_EQ(std::filesystem::last_write_time(m_Path), before);
}

// A fit end typed before the end of the averaging window that ends at it is refused, the fit end in
// force put back; one after it is taken.
TEST_F(RemoveExpDriftMenuTest, FitEndBeforeTheAveragingTimeIsRefused)
{
    QStringList refusals;
    RunDrift([&refusals](CRemoveExpDrift& dlg) {
        ASSERT_NEAR(dlg.m_Fit.fitEnd, 180.0, 1e-9);
        CMessageCatcher catcher;
        dlg.m_pAvgTime->setText(QStringLiteral("100"));
        emit dlg.m_pAvgTime->KillFocus(0);
        EXPECT_EQ(dlg.m_FitEndAvg, 100.0f);
        dlg.m_pFitEnd->setText(QStringLiteral("50"));
        emit dlg.m_pFitEnd->KillFocus(0);
        catcher.WaitFor(1, 1000);
        EXPECT_NEAR(dlg.m_Fit.fitEnd, 180.0, 1e-9);
        EXPECT_EQ(dlg.m_pFitEnd->text(), QStringLiteral("180"));
        dlg.m_pFitEnd->setText(QStringLiteral("150"));
        emit dlg.m_pFitEnd->KillFocus(0);
        QApplication::processEvents();
        EXPECT_NEAR(dlg.m_Fit.fitEnd, 150.0, 1e-9);
        refusals = catcher.texts;
    });
    EXPECT_EQ(refusals, QStringList{QStringLiteral("The time to average is greater than the fit region. Resetting.")});
}

// The semilog graph has its axes titled "time" and "ln mV"; after a fit of trace 1 (15 to 10 with tau
// 50 ms) the data's ln |V - V(inf)| and the model's lie on the line ln 5 - t / 50; two exponentials
// add the peeled component.
TEST_F(RemoveExpDriftMenuTest, SemilogGraphShowsTheDataAndModelOnTitledAxes)
{
    const std::string svg = (std::filesystem::path(m_Path).parent_path() / "semilog.svg").string();
    RunDrift([&svg](CRemoveExpDrift& dlg) {
        auto* graph = dlg.findChild<CXYGraph*>();
        ASSERT_NE(graph, nullptr) << "no semilog graph";
        dlg.m_pStep->setText(QStringLiteral("1"));
        Button(dlg, "Curve fit")->click();
        ASSERT_NEAR(dlg.m_Params.tau0, 50.0, 1e-3);
        ASSERT_EQ(graph->GetNumSeries(), 2);
        int checked = 0;
        for (int j = 0; j < graph->Data().Series(0).m_nPoints; j += 97) {
            const double t = graph->GetPointX(0, j), line = std::log(5.0) - t / 50.0;
            if (line < std::log(0.05)) continue;   // float samples: the distance's last digits are noise
            EXPECT_NEAR(graph->GetPointY(0, j), line, 1e-3) << t;
            EXPECT_NEAR(graph->GetPointY(1, j), line, 1e-4) << t;
            ++checked;
        }
        EXPECT_GT(checked, 10);
        EXPECT_EQ(graph->GetXMin(), 0.0);
        EXPECT_EQ(graph->GetYMin(), -4.0);
        ASSERT_TRUE(graph->CopyImageWithTitle(QString::fromStdString(svg)));
        dlg.m_pModel[1]->click();
        EXPECT_EQ(graph->GetNumSeries(), 4);
    });
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(">time<"), std::string::npos);
    EXPECT_NE(text.find(">ln mV<"), std::string::npos);
}

// The batch's "Progress" log can be enlarged, never made smaller than it opened.
TEST_F(RemoveExpDriftMenuTest, BatchLogGrowsButNeverShrinksBelowItsOpeningSize)
{
    m_Forward->programLog = true;
    QSize opened, shrunk, grown;
    bool seen = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* log = qobject_cast<CInterruptOutput*>(w);
            if (seen || !log || !log->isVisible()) continue;
            QPushButton* close = nullptr;
            for (QPushButton* b : log->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Close") && b->isVisible()) close = b;
            if (!close) continue;   // still working
            seen = true;
            opened = log->size();
            log->resize(opened - QSize(100, 100));
            QApplication::processEvents();
            shrunk = log->size();
            log->resize(opened + QSize(100, 50));
            QApplication::processEvents();
            grown = log->size();
            close->click();
        }
    });
    watch.start();
    RunDrift([](CRemoveExpDrift& dlg) {
        dlg.m_pBatchList->setText(QStringLiteral("1"));
        dlg.m_pWriteNew->setChecked(false);
        Button(dlg, "Transform")->click();
    });
    watch.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(shrunk, opened);
    EXPECT_EQ(grown, opened + QSize(100, 50));
}
