// Template recognition and multi-trace template recognition through their Event edit menu items
// on the fixture recording (cockroach nerve, 10 kHz), and the error histogram dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/EventChan.h"
#include "events/detect/MultiTracePatternRecognition.h"
#include "events/detect/PatternRecognition.h"
#include "events/detect/PatternRecognitionSettings.h"
#include "events/detect/TemplateErrorHist.h"
#include "graphs/HistWithCursors.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "platform/Host.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

// The text of a line edit each time it is painted.
class CPaintedTexts : public QObject {
public:
    std::vector<QString> texts;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) texts.push_back(static_cast<QLineEdit*>(watched)->text());
        return false;
    }
};

class TemplateMenuTest : public ShellTest {
protected:
    TemplateMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        m_pQuestions = std::make_unique<CScriptedReaderQuestions>();
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    }
    CDataDoc* OpenFixture()
    {
        CDocument* d = m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav");
        Pump();
        return d ? d->AsDataDoc() : nullptr;
    }
    template <typename D>
    D* Open(const char* text, EOwnedWnd slot)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("Event edit"), QString::fromLatin1(text)});
        if (!a || !a->isEnabled()) return nullptr;
        a->trigger();
        Pump();
        return qobject_cast<D*>(m_Shell.Commands().Host().OwnedWindow(slot));
    }
    // Event edit > Template recognition with the template captured between cursors at 100 and 104 ms
    // of the active view; null when it does not open.
    CPatternRecognition* OpenWithTemplate()
    {
        auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
        auto* dlg = Open<CPatternRecognition>("Template recognition", kPatternRecognition);
        if (!view || !dlg) return nullptr;
        view->AddVertCursorAtTime(100.0);
        view->AddVertCursorAtTime(104.0);
        dlg->m_pCaptureButton->click();
        return dlg;
    }
    CMultiTracePatternRecognition* OpenMultiTrace()
    {
        return Open<CMultiTracePatternRecognition>("Multi-Trace Template", kMultiTracePatternRecognition);
    }
    std::unique_ptr<CScriptedReaderQuestions> m_pQuestions;
};

TEST_F(TemplateMenuTest, TemplateRecognitionCapturesBetweenCursorsAndFindsMatches)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenFixture();
    ASSERT_NE(doc, nullptr);
    auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
    ASSERT_NE(view, nullptr);
    auto* dlg = Open<CPatternRecognition>("Template recognition", kPatternRecognition);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Open<CPatternRecognition>("Template recognition", kPatternRecognition), dlg);   // one of its kind
    // Without cursors nothing is captured.
    dlg->m_pCaptureButton->click();
    ASSERT_FALSE(m_Host->messages.empty());
    EXPECT_EQ(m_Host->messages.back().text, "Must have at least 2 cursors on screen to mark capture boundry");
    // Cursors 0.3 ms apart at 0.1 ms: 4 samples, refused.
    view->AddVertCursorAtTime(100.0);
    view->AddVertCursorAtTime(100.3);
    dlg->m_pCaptureButton->click();
    EXPECT_EQ(m_Host->messages.back().text, "You need at least 5 data points in the template: make it longer.");
    EXPECT_FALSE(dlg->m_pAnalyseButton->isEnabled());
    while (view->GetNumVertCursors() > 0) view->DeleteVertCursor(0);
    view->AddVertCursorAtTime(100.0);
    view->AddVertCursorAtTime(104.0);
    dlg->m_pCaptureButton->click();
    // The cursors sit on pixels: the template spans the samples between their times.
    const float t0 = float(view->GetVertCursorTime(0)), t1 = float(view->GetVertCursorTime(1));
    const int len = int(std::lround(t1 / 0.1) - std::lround(t0 / 0.1)) + 1;
    ASSERT_GE(len, 30);
    EXPECT_EQ(dlg->Settings().m_nTemplateLen, len);
    EXPECT_EQ(dlg->Settings().m_nTemplateStart, std::lround(t0 / 0.1));
    EXPECT_EQ(dlg->Settings().m_fTemplate.size(), std::size_t(len));
    ASSERT_TRUE(dlg->m_pAnalyseButton->isEnabled());
    dlg->m_pDestEdit->SetChan(4, true);
    Pump();
    // The count is repainted while the scan runs, before the event loop runs again: 2, 3, ... up to
    // the number of matches (the first match is counted with the second).
    CPaintedTexts painted;
    dlg->m_pCount->installEventFilter(&painted);
    dlg->m_pAnalyseButton->click();
    // (Counts only: a progress window may let the label paint its old text as well.)
    std::vector<QString> duringScan;
    for (const QString& t : painted.texts)
        if (t.toInt() >= 2 && (duringScan.empty() || duringScan.back() != t)) duringScan.push_back(t);
    Pump();
    dlg->m_pCount->removeEventFilter(&painted);
    const CEventChan* chan = doc->GetEventChan(4);
    ASSERT_GE(chan->GetNumEvents(), 3);
    std::vector<QString> expectedCounts;
    for (int c = 2; c <= chan->GetNumEvents(); ++c) expectedCounts.push_back(QString::number(c));
    EXPECT_EQ(duringScan, expectedCounts);
    EXPECT_EQ(chan->GetType(), 1);
    // The template's own occurrence: a perfect match, labelled.
    const int start = dlg->Settings().m_nTemplateStart;
    const int own = chan->FindEventAtOrAfter(start, 0);
    ASSERT_GE(own, 0);
    EXPECT_EQ(chan->GetEventStart(own), start);
    EXPECT_EQ(chan->GetEvent(own)->GetValue(), 0.0f);
    EXPECT_EQ(chan->GetEvent(own)->GetLabel(), "template");
    EXPECT_EQ(chan->GetEventTag(own), 1);
    for (int i = 0; i < chan->GetNumEvents(); ++i) EXPECT_LT(chan->GetEvent(i)->GetValue(), 25.0f);
    EXPECT_EQ(int(dlg->Settings().m_matches.size()), chan->GetNumEvents());
    EXPECT_TRUE(dlg->m_pErrorHistButton->isEnabled());
    EXPECT_NE(doc->GetHistoryText().find(
                  StrFormat("Template of %d bins, captured from trace 1,  from time = %f to %f\r\n", len, t0, t1)),
              std::string::npos);
    // Leaving the allowed error at 50 sets the goodness-of-fit to 2.
    dlg->m_pAllowedError->setText(QStringLiteral("50"));
    emit static_cast<CEditEnter*>(dlg->m_pAllowedError)->KillFocus(0);
    EXPECT_FLOAT_EQ(dlg->Settings().m_fGoodnessOfFit, 2.0f);
    // Retrieve reads the channel's template back.
    dlg->Settings().m_fTemplate.clear();
    dlg->m_pRetrieveButton->click();
    EXPECT_EQ(dlg->Settings().m_fTemplate, chan->GetTemplate());
    EXPECT_EQ(dlg->Settings().m_nTemplateStart, start);
    dlg->close();
}

// The match-only file alone and with the diagnostic traces: every file the run writes opens in the
// program with each event once and the samples it was given.
TEST_F(TemplateMenuTest, TemplateRecognitionFilesOpenWithTheirEventsAndSamples)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenFixture();
    ASSERT_NE(doc, nullptr);
    auto* dlg = OpenWithTemplate();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->m_pAnalyseButton->isEnabled());
    const std::vector<float> templ = dlg->Settings().m_fTemplate;
    const int n = int(templ.size());
    dlg->m_pDestEdit->SetChan(4, true);
    Pump();
    const int samples = doc->GetNumSamples(0);
    const auto read = [](CDataDoc* d, int trace, int start, int count) {
        std::vector<float> v(static_cast<std::size_t>(count));
        d->ReadSamples(trace, start, count, v.data());
        return v;
    };
    struct cCase {
        bool goodness, templateTrace;
    };
    const cCase cases[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const auto [goodness, templateTrace] = cases[c];
        SCOPED_TRACE(testing::Message() << "goodness " << goodness << " template " << templateTrace);
        ASSERT_EQ(m_Shell.GetActiveDocument(), doc);
        const std::string match = m_Dir.filePath(QStringLiteral("match%1.skmr-dat").arg(c)).toStdString();
        const std::string diag = m_Dir.filePath(QStringLiteral("diag%1.skmr-dat").arg(c)).toStdString();
        const bool diagnostic = goodness || templateTrace;
        dlg->m_pGoodnessTrace->setChecked(goodness);
        dlg->m_pTemplateTrace->setChecked(templateTrace);
        dlg->m_pMatchOnly->setChecked(true);
        // The match-only file is asked for before the scan, the diagnostic file after it.
        m_Host->fileChoices.push_back({match});
        if (diagnostic) m_Host->fileChoices.push_back({diag});
        dlg->m_pAnalyseButton->click();
        Pump();
        EXPECT_FALSE(dlg->m_pMatchOnly->isChecked());
        const CEventChan* chan = doc->GetEventChan(4);
        const int events = chan->GetNumEvents();
        ASSERT_GE(events, 3);

        // The match-only file: one trace at the recording's rate, data only where the matches are,
        // each match an event of channel a over its samples.
        CDocument* matchDoc = m_Shell.Factory().FindOpenDocument(match);
        ASSERT_NE(matchDoc, nullptr);
        CDataDoc* mo = matchDoc->AsDataDoc();
        ASSERT_NE(mo, nullptr);
        ASSERT_EQ(mo->GetNumTraces(), 1);
        EXPECT_EQ(mo->GetNumSamples(0), samples);
        EXPECT_EQ(mo->GetTraceName(0), "match");
        EXPECT_TRUE(mo->HasGaps());
        ASSERT_EQ(mo->GetEventChan(0)->GetNumEvents(), events);
        for (int i = 0; i < events; ++i) {
            const int start = chan->GetEventStart(i);
            ASSERT_EQ(mo->GetEventStart(0, i), start) << i;
            EXPECT_EQ(mo->GetEventEnd(0, i), start + n) << i;
            EXPECT_EQ(read(mo, 0, start, n), read(doc, 0, start, n)) << i;
        }
        EXPECT_EQ(mo->GetEventChan(0)->GetTemplate(), templ);

        // The diagnostic file: the recording's trace and the traces asked for, the events once.
        CDataDoc* dd = nullptr;
        if (diagnostic) {
            CDocument* d = m_Shell.Factory().FindOpenDocument(diag);
            ASSERT_NE(d, nullptr);
            dd = d->AsDataDoc();
            ASSERT_NE(dd, nullptr);
            ASSERT_EQ(dd->GetNumTraces(), 1 + int(goodness) + int(templateTrace));
            ASSERT_EQ(dd->GetEventChan(4)->GetNumEvents(), events);
            for (int i = 0; i < events; ++i) EXPECT_EQ(dd->GetEventStart(4, i), chan->GetEventStart(i)) << i;
            EXPECT_EQ(read(dd, 0, 0, samples), read(doc, 0, 0, samples));
            const int own = chan->FindEventAtOrAfter(dlg->Settings().m_nTemplateStart, 0);
            ASSERT_GE(own, 0);
            const int at = chan->GetEventStart(own);
            int k = 1;
            if (goodness) {
                EXPECT_EQ(dd->GetTraceInfo(k), "goodness-of-fit");
                EXPECT_EQ(read(dd, k, at, 1)[0], 100.0f);   // a perfect match
                ++k;
            }
            if (templateTrace) {
                EXPECT_EQ(dd->GetTraceInfo(k), "template");
                EXPECT_EQ(read(dd, k, at, n), templ);
                EXPECT_EQ(read(dd, k, 0, 1)[0], 0.0f);
            }
        } else {
            EXPECT_EQ(m_Shell.Factory().FindOpenDocument(diag), nullptr);
        }
        // Back to the recording for the next run.
        if (dd) m_Shell.CloseDocument(m_Shell.Factory().FindOpenDocument(diag));
        m_Shell.CloseDocument(matchDoc);
        Pump();
    }
    dlg->close();
}

// With the Batch option on, the match-only file is asked for on the batch's first file and written,
// and the box clears after the run as it does without the option.
TEST_F(TemplateMenuTest, TemplateRecognitionBatchWritesTheMatchOnlyFileAndClearsTheBox)
{
    SKM_REQUIRE_FIXTURES();
    // A copy: a batch keeps its results beside the file it ran on.
    const QString copy = m_Dir.filePath(QStringLiteral("byb.wav"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav"), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    CDocument* opened = m_Shell.OpenDocumentFile(copy.toStdString());
    Pump();
    ASSERT_NE(opened, nullptr);
    CDataDoc* doc = opened->AsDataDoc();
    auto* dlg = OpenWithTemplate();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->m_pAnalyseButton->isEnabled());
    dlg->m_pDestEdit->SetChan(4, true);
    Pump();
    dlg->m_pBatchCheck->setChecked(true);
    dlg->m_pMatchOnly->setChecked(true);
    const std::string match = m_Dir.filePath(QStringLiteral("batchmatch.skmr-dat")).toStdString();
    m_Host->fileChoices.push_back({copy.toStdString()});   // the files of the batch
    m_Host->fileChoices.push_back({match});                // the match-only file
    dlg->m_pAnalyseButton->click();
    Pump();
    EXPECT_FALSE(dlg->m_pMatchOnly->isChecked());
    EXPECT_EQ(dlg->Settings().m_bMatchOnlyFile, 0);
    EXPECT_TRUE(m_Host->fileChoices.empty());
    const int events = doc->GetEventChan(4)->GetNumEvents();
    ASSERT_GE(events, 3);
    CDocument* matchDoc = m_Shell.Factory().FindOpenDocument(match);
    ASSERT_NE(matchDoc, nullptr);
    ASSERT_NE(matchDoc->AsDataDoc(), nullptr);
    EXPECT_EQ(matchDoc->AsDataDoc()->GetEventChan(0)->GetNumEvents(), events);
    dlg->close();
}

TEST_F(TemplateMenuTest, MultiTraceTemplateFromAnEventChannel)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenFixture();
    ASSERT_NE(doc, nullptr);
    auto* dlg = OpenMultiTrace();
    ASSERT_NE(dlg, nullptr);
    dlg->m_pCaptureButton->click();
    EXPECT_EQ(m_Host->messages.back().text, "No event channels specified to define templates");
    CEventChan* src = doc->GetEventChan(0);
    src->AddEvent(std::make_unique<CEventSK>(2000, 2030, 0.0f, 0, 0));
    dlg->m_pSourceChans->setText(QStringLiteral("a"));
    emit static_cast<CEditEnter*>(dlg->m_pSourceChans)->KillFocus(0);
    dlg->m_pCaptureButton->click();
    EXPECT_EQ(m_Host->messages.back().text,
              "All event channels specifying templates must have a parent trace. Channel a (1) does not.");
    src->SetParentTrace(0);
    dlg->m_pCaptureButton->click();
    ASSERT_TRUE(dlg->m_pAnalyseButton->isEnabled());
    EXPECT_EQ(dlg->m_pPrimary->count(), 1);
    EXPECT_EQ(dlg->m_pPrimary->itemText(0), QStringLiteral("a (1)"));
    dlg->m_pDestEdit->SetChan(5, true);
    Pump();
    dlg->m_pAnalyseButton->click();
    Pump();
    const CEventChan* chan = doc->GetEventChan(5);
    EXPECT_EQ(chan->GetType(), 16);
    EXPECT_EQ(chan->GetParentTrace(), -1);
    ASSERT_GE(chan->GetNumEvents(), 1);
    EXPECT_EQ(chan->GetEventStart(chan->FindEventAtOrAfter(2000, 0)), 2000);
    EXPECT_EQ(dlg->m_pPrimaryCount->text().toInt(), chan->GetNumEvents());
    // Changing the source text disables Analyse until the next capture.
    dlg->m_pSourceChans->setText(QStringLiteral("ab"));
    emit static_cast<CEditEnter*>(dlg->m_pSourceChans)->KillFocus(0);
    EXPECT_FALSE(dlg->m_pAnalyseButton->isEnabled());
    dlg->close();
}

// The scaled secondary search with a slack of 30 ms at 32 times the rate (search data of 20,000
// values, longer than one correlation): a secondary template equal to the primary's (same first
// event, so no offset) finds each primary match within the slack, so the run keeps the matches of a
// run without secondaries (those clearly above the goodness: the secondary's own upsampling differs
// a little from the scan's), and nothing else.
TEST_F(TemplateMenuTest, MultiTraceScaledSecondaryWithLargeSlackAndMultiplier)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenFixture();
    ASSERT_NE(doc, nullptr);
    auto* dlg = OpenMultiTrace();
    ASSERT_NE(dlg, nullptr);
    // The largest spike of the recording, marked in two channels of trace 1.
    for (int c : {0, 1}) {
        doc->GetEventChan(c)->AddEvent(std::make_unique<CEventSK>(57213, 57243, 0.0f, 0, 0));
        doc->GetEventChan(c)->SetParentTrace(0);
    }
    dlg->m_pRegion[2]->click();
    dlg->m_pStartEdit->setText(QStringLiteral("5650"));
    emit static_cast<CEditEnter*>(dlg->m_pStartEdit)->KillFocus(0);
    dlg->m_pEndEdit->setText(QStringLiteral("5800"));
    emit static_cast<CEditEnter*>(dlg->m_pEndEdit)->KillFocus(0);
    dlg->m_pScaled->click();
    dlg->m_pGoodness->setText(QStringLiteral("7"));
    emit static_cast<CEditEnter*>(dlg->m_pGoodness)->KillFocus(0);
    dlg->m_pSlack->setText(QStringLiteral("30"));
    dlg->m_pDestEdit->SetChan(5, true);
    Pump();
    const auto analyse = [&](const char* sources) {
        dlg->m_pSourceChans->setText(QString::fromLatin1(sources));
        emit static_cast<CEditEnter*>(dlg->m_pSourceChans)->KillFocus(0);
        dlg->m_pCaptureButton->click();
        // 32 times the rate: the last entry of the multiplier list.
        dlg->m_pFreqMult->setFocus();
        QTest::keyClick(dlg->m_pFreqMult, Qt::Key_End);
        EXPECT_EQ(dlg->m_pFreqMult->currentIndex(), 5);
        EXPECT_EQ(dlg->Settings().m_nFreqMult, 32);
        EXPECT_EQ(dlg->Settings().m_fTemplate.size(), 30u * 32u);
        dlg->m_pAnalyseButton->click();
        Pump();
        std::vector<std::pair<int, float>> events;
        const CEventChan* chan = doc->GetEventChan(5);
        for (int i = 0; i < chan->GetNumEvents(); ++i)
            events.emplace_back(chan->GetEventStart(i), chan->GetEvent(i)->GetValue());
        return events;
    };
    const std::vector<std::pair<int, float>> primary = analyse("a");
    ASSERT_GE(primary.size(), 3u);
    EXPECT_EQ(doc->GetEventChan(5)->GetType(), 17);
    const std::vector<std::pair<int, float>> both = analyse("ab");
    EXPECT_EQ(dlg->m_pPrimaryCount->text().toInt(), int(primary.size()));
    for (const auto& e : both) EXPECT_NE(std::find(primary.begin(), primary.end(), e), primary.end()) << e.first;
    for (const auto& e : primary)
        if (e.second > 7.0f * 1.01f) {
            EXPECT_NE(std::find(both.begin(), both.end(), e), both.end()) << e.first << " " << e.second;
        }
    dlg->close();
}

// A run that finds nothing still leaves its error histogram to look at, and "From avg" says why it
// has no average to take.
TEST_F(TemplateMenuTest, RunWithoutMatchesOffersItsErrorHistogram)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenFixture();
    ASSERT_NE(doc, nullptr);
    auto* dlg = OpenWithTemplate();
    ASSERT_NE(dlg, nullptr);
    dlg->m_pDestEdit->SetChan(4, true);
    Pump();
    // 200 - 5000 ms leaves out the template's own occurrence (100 ms); nothing else is that close.
    dlg->m_pRegion[2]->click();
    for (auto [edit, text] : {std::pair{dlg->m_pStartEdit, "200"},
                              {dlg->m_pEndEdit, "5000"},
                              {static_cast<CEditEnter*>(dlg->m_pAllowedError), "0.001"}}) {
        edit->setText(QString::fromLatin1(text));
        emit edit->KillFocus(0);
    }
    m_Host->messages.clear();
    dlg->m_pAnalyseButton->click();
    Pump();
    ASSERT_TRUE(m_Host->messages.empty()) << m_Host->messages.front().text;
    ASSERT_EQ(doc->GetNumEvents(4), 0);
    const auto& counts = dlg->Settings().m_nErrorHist;
    EXPECT_GT(std::accumulate(counts.begin(), counts.end(), 0), 0);
    EXPECT_TRUE(dlg->m_pErrorHistButton->isEnabled());
    ASSERT_TRUE(dlg->m_pFromAvgButton->isEnabled());
    dlg->m_pFromAvgButton->click();
    ASSERT_FALSE(m_Host->messages.empty());
    EXPECT_EQ(m_Host->messages.back().text,
              "Analyse the trace before attempting to replace the template with the average");
    // The scaled type has no error histogram; back to fixed, the run's counts are there again.
    dlg->m_pType[2]->click();
    EXPECT_FALSE(dlg->m_pErrorHistButton->isEnabled());
    dlg->m_pType[0]->click();
    EXPECT_TRUE(dlg->m_pErrorHistButton->isEnabled());
    dlg->close();
}

// The histogram shows the bins its x range covers: 2.5 times the allowed error, at most 500 with
// counts; beyond them to a first x maximum past 500, empty ones.
TEST_F(TemplateMenuTest, ErrorHistogramBinsAndCursor)
{
    std::vector<int> counts(500);
    for (int i = 0; i < 500; ++i) counts[std::size_t(i)] = i % 7;
    const struct {
        float error;
        int fed, bins;
    } cases[] = {{25.0f, 63, 63}, {0.1f, 0, 0}, {300.0f, 500, 750}};
    for (const auto& [error, fed, bins] : cases) {
        CTemplateErrorHist dlg;
        dlg.m_pCounts = counts.data();
        dlg.m_nCounts = 500;
        dlg.m_fCursorError = error;
        dlg.show();
        Pump();
        EXPECT_EQ(dlg.FedBins(), fed) << error;
        if (bins > 0) {
            EXPECT_EQ(dlg.Graph()->GetNumBins(), bins) << error;
        }
        dlg.reject();
    }
    CTemplateErrorHist dlg;
    dlg.m_pCounts = counts.data();
    dlg.m_nCounts = 500;
    const std::string list = dlg.ListText();
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 500);
    EXPECT_EQ(list.substr(0, 14), "  0\t0\r\n  1\t1\r\n");
}

// From the template dialog's "Error hist" button after a run: the x axis runs to 2.5 times the
// allowed error even beyond the 500 bins that exist (the axis' range is limited to 500 only after),
// and every bin with counts is drawn over its errors on the axis, also when there are more bins
// than pixels for them.
TEST_F(TemplateMenuTest, ErrorHistogramFromTheMenuShowsItsRangeAndEveryBinWithCounts)
{
    SKM_REQUIRE_FIXTURES();
    ASSERT_NE(OpenFixture(), nullptr);
    auto* dlg = OpenWithTemplate();
    ASSERT_NE(dlg, nullptr);
    dlg->m_pDestEdit->SetChan(4, true);
    Pump();
    dlg->m_pAnalyseButton->click();
    Pump();
    ASSERT_TRUE(dlg->m_pErrorHistButton->isEnabled());
    const auto& counts = dlg->Settings().m_nErrorHist;
    const struct {
        const char* error;
        double xmax;
        int bins;
    } cases[] = {{"25", 62.5, 63}, {"190", 475.0, 475}, {"300", 750.0, 500}};
    for (const auto& c : cases) {
        dlg->m_pAllowedError->setText(QString::fromLatin1(c.error));
        emit static_cast<CEditEnter*>(dlg->m_pAllowedError)->KillFocus(0);
        double xmax = 0.0;
        int fed = 0, shown = 0, unseen = 0;
        WhenShown<CTemplateErrorHist>([&](CTemplateErrorHist* hist) {
            xmax = hist->Graph()->GetXMax();
            fed = hist->FedBins();
            // Bin k counts the errors from k to k + 1: its bar, when tall enough to reach the plot's
            // bottom row, has its colour there between those errors on the axis, give or take 2 pixels.
            const QImage image = hist->Graph()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const CRect plot = hist->Graph()->GetPlotRect();
            const double ymax = hist->Graph()->GetYMax();
            const auto pixel = [&](double error) { return plot.left + int(error / xmax * plot.Width()); };
            for (int k = 0; k < fed; ++k) {
                if (counts[std::size_t(k)] * double(plot.Height()) / ymax < 1.0) continue;
                ++shown;
                bool drawn = false;
                for (int x = pixel(k) - 2; x <= pixel(k + 1) + 2; ++x)
                    drawn = drawn || image.pixel(x, plot.bottom - 1) == qRgb(0, 128, 128);
                unseen += !drawn;
            }
            hist->reject();
        });
        dlg->m_pErrorHistButton->click();
        EXPECT_DOUBLE_EQ(xmax, c.xmax) << c.error;
        EXPECT_EQ(fed, c.bins) << c.error;
        EXPECT_GT(shown, 2) << c.error;
        EXPECT_EQ(unseen, 0) << "allowed error " << c.error << ": bars of bins with counts not drawn over their errors";
    }
    dlg->close();
}

}   // namespace
