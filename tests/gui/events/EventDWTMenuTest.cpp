// The wavelet classification window from Event analyse > Shape classification/clustering > Wavelet
// on a recording with two planted event shapes: the least normal coefficient splits the shapes, the
// cursors and their list follow the ranking, colouring a selection, the added-cursor limit, the text
// export and the errors.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "events/analysis/EventDWT.h"
#include "graphs/Hist.h"
#include "graphs/XYGraph.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "scopes/ScopeWnd.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

// 3,000 samples at 0.1 ms of a small irregular wave; channel a: 20 events 120 samples apart from
// sample 100, even ones a Gaussian bump 2 exp(-u^2), odd ones a biphasic -3 u exp(-u^2),
// u = (i - start - 8) / 3, over the 30 samples from the event's start.
void WritePlantedShapes(const std::string& path)
{
    class CShapesDoc : public CDataDoc {
    public:
        CShapesDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(3000);
            SetTraceMax(0, 3.0);
            SetTraceMin(0, -3.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) {
                const int i = r.start + k;
                double v = 0.05 * std::sin(0.37 * i) + 0.03 * std::sin(1.91 * i + 0.5);
                const int e = (i - 100) / 120, s = 100 + 120 * e;
                if (i >= 100 && e < 20 && i < s + 30) {
                    const double u = (i - s - 8) / 3.0;
                    v += e % 2 == 0 ? 2.0 * std::exp(-u * u) : -3.0 * u * std::exp(-u * u);
                }
                CacheRow(0)[k] = float(v);
            }
            EndCacheBlock();
        }
    } doc;
    for (int e = 0; e < 20; ++e)
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(100 + 120 * e, 110 + 120 * e, 0.0f, 0, 0));
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(300.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

}   // namespace

class EventDWTMenuTest : public ShellTest {
protected:
    EventDWTMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "shapes.skmr-dat").string();
        WritePlantedShapes(m_Path);
        CDocument* d = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    CEventDWT* Open()
    {
        m_Shell.Commands().UpdateAll();
        QAction* item =
            FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "Shape classification/clustering", "Wavelet"});
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        return qobject_cast<CEventDWT*>(m_Shell.Commands().Host().OwnedWindow(kEventDWT));
    }
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
};

// Reference for the coefficients and the ranking: tests/core/frequency/EventDWTTest.cpp (PyWavelets
// 'db4' of the 64 samples from 1 ms before each event, scipy's kstest on the trimmed columns).
TEST_F(EventDWTMenuTest, RankedCoefficientsSplitTheShapesAndTheCursorsFollow)
{
    CEventDWT* w = Open();
    ASSERT_NE(w, nullptr);
    // Without a parent trace there is nothing to cut.
    EXPECT_EQ(w->GetCaption(), QString::fromLatin1(kDWTNeedParentText));
    m_Doc->SetEventChanParent(0, 0);
    w->RetrieveData();
    EXPECT_EQ(w->windowTitle(), "Wavelet Classification");
    EXPECT_EQ(w->TypeCombo()->currentText(), "Daub-8");
    EXPECT_EQ(w->GetN(), 64);
    EXPECT_EQ(w->Scope()->GetSweepStartSamples(), -10);
    ASSERT_EQ(w->Coefficients().size(), 20u * 64u);
    EXPECT_NEAR(w->Coefficients()[1], 1.59680514, 2e-5);
    EXPECT_NEAR(w->Coefficients()[64 + 20], 0.92950634, 2e-5);
    ASSERT_GE(w->RankedBins().size(), 3u);
    EXPECT_EQ(std::vector<int>(w->RankedBins().begin(), w->RankedBins().begin() + 3), (std::vector<int>{4, 20, 1}));
    // The count of 25 shows all 20 events; cursors A, B, C on the three least normal bins.
    EXPECT_EQ(w->DisplayedEvents().size(), 20u);
    EXPECT_EQ(w->DWTGraph()->GetNumSeries(), 20);
    EXPECT_EQ(w->ListedBins(), (std::vector<int>{4, 20, 1}));
    ASSERT_EQ(w->BinList()->count(), 3);
    EXPECT_EQ(w->BinList()->item(0)->text(), "4");
    EXPECT_EQ(w->BinList()->item(0)->data(Qt::UserRole).toInt(), 3);
    EXPECT_EQ(w->LocFreqEdit()->GetIntValue(), 4);
    // Cursor A's coefficient: the bumps near 2.16, the biphasic events near -0.57; the histogram of
    // the 20 values holds them all in its end bins.
    for (int e = 0; e < 20; ++e) EXPECT_EQ(w->GetDWTValA(e) > 1.0, e % 2 == 0) << e;
    EXPECT_EQ(w->GetDWTValA(20), 0.0);   // outside the rows
    EXPECT_EQ(w->Histogram()->GetTotal(), 20);
    EXPECT_EQ(w->Histogram()->GetCount(0), 10.0f);
    EXPECT_EQ(w->Histogram()->GetCount(19), 10.0f);
    // Tracking cursor B moves the histogram to bin 20.
    w->TrackRadio(1)->click();
    EXPECT_EQ(w->LocFreqEdit()->GetIntValue(), 20);
    // A start at event 11 with a count of 3 shows events 11 to 13 (0-based 10 to 12).
    w->StartEdit()->SetIntValue(11, true);
    w->CountEdit()->setText("3");
    emit w->CountEdit()->KillFocus(0);
    EXPECT_EQ(w->DisplayedEvents(), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(w->DWTGraph()->GetNumSeries(), 3);
    // Another wavelet recomputes the coefficients.
    const float before = w->Coefficients()[1];
    w->TypeCombo()->setCurrentIndex(0);
    w->OnWaveletChanged();
    EXPECT_NE(w->Coefficients()[1], before);
    // A channel set by another window counts from 0, as the channel edit does.
    w->SetEventChan(1);
    QApplication::processEvents();
    EXPECT_EQ(w->GetChan1(), 1);
    EXPECT_EQ(w->GetCaption(), QString::fromLatin1(kDWTNeedEventsText));
    EXPECT_EQ(w->GetDWTValA(0), 0.0);
    w->SetEventChan(0);
    QApplication::processEvents();
    EXPECT_EQ(w->GetChan1(), 0);
    w->close();
}

TEST_F(EventDWTMenuTest, AddedCursorsStopAtTheBinCountAndTheTextExport)
{
    m_Doc->SetEventChanParent(0, 0);
    CEventDWT* w = Open();
    ASSERT_NE(w, nullptr);
    // Four bins: cursors on all four, then "Add x cur" adds none.
    w->BinSpin()->setValue(2);
    EXPECT_EQ(w->GetN(), 4);
    ASSERT_EQ(w->RankedBins().size(), 4u);
    w->OnAddCursor();
    EXPECT_EQ(w->DWTGraph()->GetNumVertCursors(), 4);
    EXPECT_EQ(w->ListedBins()[3], w->RankedBins()[3]);
    w->OnAddCursor();
    EXPECT_EQ(w->DWTGraph()->GetNumVertCursors(), 4);
    EXPECT_EQ(w->BinList()->count(), 4);
    w->OnDelCursors();
    EXPECT_EQ(w->DWTGraph()->GetNumVertCursors(), 3);
    w->OnDelCursors();   // three only: nothing changes
    EXPECT_EQ(w->DWTGraph()->GetNumVertCursors(), 3);

    // "Save DWT" as a table of all 20 events.
    const std::string saved = (std::filesystem::path(m_Dir.path().toStdString()) / "dwt.txt").string();
    m_Host->answers.push_back(IDYES);
    m_Host->fileChoices.push_back({saved});
    w->OnSaveDWT();
    std::ifstream in(saved, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());   // lines may end in CR LF
    EXPECT_EQ(s.rfind("Event channel 1, shapes.skmr-dat\nEvent #\tr-1,0:\tr-1,1:\td-1,0:\td-1,1:\t\n1\t", 0), 0u)
        << s.substr(0, 120);
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 22);
    // Cancel writes nothing.
    m_Host->answers.push_back(IDCANCEL);
    const std::size_t choices = m_Host->fileChoices.size();
    w->OnSaveDWT();
    EXPECT_EQ(m_Host->fileChoices.size(), choices);

    // Colouring the events inside a selection rectangle drawn around every curve.
    w->SetTargetColour(0x00FF00);
    w->DWTGraph()->ZoomToRect(w->DWTGraph()->GetPlotRect());
    w->OnColourSel();   // no selection: the message
    EXPECT_EQ(m_Host->LastMessage(), "No data points selected.");
    w->close();
}
