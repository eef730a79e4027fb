// The JPSTH dialog opened from "Event analyse/JPSTH" on a recording with three event channels:
// three stimuli at 10, 20 and 30 ms, five bins of 1 ms (10 samples at 0.1 ms). The joint counts,
// worked out by hand (rows reference bins from the bottom, columns target bins):
//   target 105 (bin 0), 125 (bin 2) | 215 (bin 1) | 345 (bin 4);  reference 112 (bin 1) | 205 (bin 0), 233 (bin 3)
// give raw cells (1,0) (1,2) (0,1) (3,1); PSTHs target 1 1 1 0 1, reference 1 1 0 1 0, so the
// predictor is 1/3 in rows 0, 1, 3 except column 3.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/transforms/TransformTestUtil.h"
#include "support/ShellFixture.h"
#include "support/KitTestSupport.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/EventChan.h"
#include "events/analysis/JPSTH.h"
#include "graphs/ColourMatrix.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/EditEnter.h"

#include "kit/ColourMap.h"

class JPSTHMenuTest : public ShellTest {
protected:
    JPSTHMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CMemDoc source(1, 2000, 0.1, [](int, int) { return 0.0f; });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "jpsth.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        CDocument* doc = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(doc, nullptr);
        m_Doc = doc->AsDataDoc();
        auto put = [this](int chan, std::initializer_list<int> starts) {
            for (int s : starts) m_Doc->EventChans().AddEvent(chan, std::make_unique<CEventSK>(s, s + 2, 0.0f, 0, 0));
        };
        put(0, {100, 200, 300});
        put(1, {105, 125, 215, 345});
        put(2, {112, 205, 233});
        QApplication::processEvents();
    }
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
};

TEST_F(JPSTHMenuTest, RawAndCorrectedMatricesFromTheMenuItem)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "JPSTH"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CJPSTH*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        // Before an analysis the matrix is empty and the channels' event counts are shown.
        EXPECT_EQ(dlg->MatrixWnd()->GetDataAsText(), "");
        auto set = [dlg](const char* name, const char* text) {
            auto* e = dlg->findChild<CEditEnter*>(QString::fromLatin1(name));
            ASSERT_NE(e, nullptr) << name;
            e->setText(QString::fromLatin1(text));
        };
        set("binNumber", "5");
        set("binWidth", "1");
        set("upperDiag", "1");
        set("lowerDiag", "-1");
        set("smooth", "0");
        QPushButton* analyse = nullptr;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Analyse")) analyse = b;
        ASSERT_NE(analyse, nullptr);
        analyse->click();
        EXPECT_EQ(dlg->MatrixWnd()->GetDataAsText(),
                  "0\t1\t0\t0\t0\t\n1\t0\t1\t0\t0\t\n0\t0\t0\t0\t0\t\n0\t1\t0\t0\t0\t\n0\t0\t0\t0\t0\t\n");
        // "Copy text" of the matrix window (the default copy target): the same rows, bottom row first.
        dlg->OnBnClickedCopy(ID_GRAPH_COPY_TEXT);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), dlg->MatrixWnd()->GetDataAsText());
        EXPECT_EQ(dlg->HistWnd(CJPSTH::kTargetPsth)->GetCount(2), 1.0f);
        EXPECT_EQ(dlg->HistWnd(CJPSTH::kRefPsth)->GetCount(2), 0.0f);
        // Band -1..1 of the raw counts: bins 1 and 2.
        EXPECT_EQ(dlg->HistWnd(CJPSTH::kCoincidence)->GetCount(1), 2.0f);
        // The post-stimulus time: 5 bins of 1 ms.
        EXPECT_EQ(dlg->findChild<QLineEdit*>(QStringLiteral("postStim"))->text(), QStringLiteral("5.000"));

        QRadioButton* corrected = nullptr;
        for (QRadioButton* r : dlg->findChildren<QRadioButton*>())
            if (r->text() == QStringLiteral("Corrected")) corrected = r;
        ASSERT_NE(corrected, nullptr);
        corrected->click();
        EXPECT_EQ(dlg->MatrixWnd()->GetDataAsText(),
                  "-0.333333\t0.666667\t-0.333333\t0\t-0.333333\t\n"
                  "0.666667\t-0.333333\t0.666667\t0\t-0.333333\t\n"
                  "0\t0\t0\t0\t0\t\n"
                  "-0.333333\t0.666667\t-0.333333\t0\t-0.333333\t\n"
                  "0\t0\t0\t0\t0\t\n");
        dlg->accept();
    });
    item->trigger();
    EXPECT_TRUE(seen);
}

// At 0.1 ms samples a typed bin width of 4.03 ms becomes 40 samples (4 ms), and a pre-stimulus time
// of 9 ms becomes 2 bins (8 ms); the post-stimulus time of 50 bins follows.
TEST_F(JPSTHMenuTest, BinWidthAndPreStimulusTimeSnapToWholeSamplesAndBins)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "JPSTH"});
    ASSERT_NE(item, nullptr);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CJPSTH*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        auto* width = dlg->findChild<CEditEnter*>(QStringLiteral("binWidth"));
        auto* pre = dlg->findChild<CEditEnter*>(QStringLiteral("preStim"));
        auto* post = dlg->findChild<QLineEdit*>(QStringLiteral("postStim"));
        ASSERT_TRUE(width && pre && post);
        width->setText(QStringLiteral("4.03"));
        emit width->KillFocus(0);
        EXPECT_EQ(width->text(), QStringLiteral("4"));
        EXPECT_EQ(post->text(), QStringLiteral("200.000"));
        pre->setText(QStringLiteral("9"));
        emit pre->KillFocus(0);
        EXPECT_EQ(pre->text(), QStringLiteral("8"));
        EXPECT_EQ(post->text(), QStringLiteral("192.000"));
        dlg->OnBnClickedAnalyse();
        EXPECT_DOUBLE_EQ(dlg->HistWnd(CJPSTH::kTargetPsth)->GetXMin(), -8.0);
        // A pre-stimulus time of more bins than an int holds stays positive (it is cut to what
        // the window can reach) and Analyse refuses it.
        pre->setText(QStringLiteral("1e10"));
        emit pre->KillFocus(0);
        EXPECT_GT(pre->text().toDouble(), 0.0);
        dlg->OnBnClickedAnalyse();
        EXPECT_EQ(m_Host->LastMessage(), "The bins span too many samples.");
        dlg->accept();
    });
    item->trigger();
    EXPECT_TRUE(seen);
}

// "Colour map" opens the colour-table editor with the end labels "Max" and "Min" and no other caption
// (the editor's own default caption describes another analysis).
TEST_F(JPSTHMenuTest, ColourMapShowsOnlyMaxAndMin)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "JPSTH"});
    ASSERT_NE(item, nullptr);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CJPSTH*>(w);
        ASSERT_NE(dlg, nullptr);
        QTimer::singleShot(100, [&seen] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* map = qobject_cast<CColourMap*>(t); map && map->isVisible()) {
                    seen = true;
                    EXPECT_EQ(map->m_pUnderTop->text(), QStringLiteral("Max"));
                    EXPECT_EQ(map->m_pOverBottom->text(), QStringLiteral("Min"));
                    EXPECT_TRUE(map->m_pLabel->text().trimmed().isEmpty()) << map->m_pLabel->text().toStdString();
                    map->reject();
                }
        });
        dlg->OnBnClickedColourMap();
        dlg->accept();
    });
    item->trigger();
    EXPECT_TRUE(seen);
}

// Windows of 15 ms round stimuli 10 ms apart overlap: the notice saying so takes three lines above
// the matrix, and the window grows so that the whole matrix stays inside it.
TEST_F(JPSTHMenuTest, OverlapNoticeLeavesTheWholeMatrixInTheWindow)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "JPSTH"});
    ASSERT_NE(item, nullptr);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CJPSTH*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        dlg->findChild<CEditEnter*>(QStringLiteral("binNumber"))->setText(QStringLiteral("5"));
        dlg->findChild<CEditEnter*>(QStringLiteral("binWidth"))->setText(QStringLiteral("3"));
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Analyse")) b->click();
        QApplication::processEvents();
        bool notice = false;
        for (const QLabel* l : dlg->findChildren<QLabel*>())
            notice = notice || l->text().startsWith(QStringLiteral("Stimulus windows overlap"));
        EXPECT_TRUE(notice);
        const QWidget* matrix = dlg->MatrixWnd();
        const QRect r(matrix->mapTo(dlg, QPoint(0, 0)), matrix->size());
        EXPECT_GE(r.height(), 211);
        EXPECT_LE(r.bottom(), dlg->height() - 1) << r.bottom() << " in a window " << dlg->height() << " high";
        dlg->accept();
    });
    item->trigger();
    EXPECT_TRUE(seen);
}
