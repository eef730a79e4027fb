// Traces > Experimental gain, through its menu item, on a recording of every reader shown in a view:
// with the gain of every trace set to 0.5 ("Rep 1st", OK) the view draws every trace at twice its size
// (a recording that keeps gains of its own, g, at 2 g times), as the values read from the file are
// divided by the gains. A gain saved with File > Save holds when the file is closed and opened again
// from the recent-file list: the view and File > Save As show the values divided by it once. (The
// board recording ".dtb" opens in no view; its reader's formula takes the gain in itself.)
#include "support/Fixtures.h"
#include "support/ShellFixture.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "core/formats/AxgxTestFiles.h"
#include "core/formats/ReaderRecordings.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "formats/BinaryDoc.h"
#include "formats/MultiChanDoc.h"
#include "formats/SKMDoc.h"
#include "kit/FileComment.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedReaderQuestions.h"
#include "view/PreAmpGain.h"
#include "view/Skelmora.h"

namespace {

using namespace readerfiles;

// AxoGraph X with float columns, whose values the gain divides (a scaled column's offset is not
// divided by it: the format's rule).
std::string MakeAxgx(const TempDir& dir)
{
    axgxtest::Layout l;
    l.columns = {{6, u"Vm (mV)", axgxtest::Series(3000, -40.0, 0.01)},
                 {6, u"Im (pA)", axgxtest::Series(3000, 5.0, -0.003)}};
    l.ids = {1, 2};
    return Put(dir, "cell.axgx", axgxtest::Build(l));
}

// A Neuroshare recording of the test library's text form.
std::string MakeMcd(const TempDir& dir)
{
    return Put(dir, "rec.mcd",
               "NSTEST\nresolution 0.001\nanalog El_01 3000 -1 1 V 0 0.01\nanalog El_02 3000 -2 2 V 0 0.01\n");
}

// A board recording of 32-bit floats, one trace after another.
std::string MakeDtxFloats(const TempDir& dir)
{
    labfiles::cDtx dtx;
    dtx.dataKind = 1;
    dtx.coding = 2;
    dtx.samples = 3000;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3000; ++i) {
            const float v = float(std::sin(i * 0.01) * 100.0 + t);
            std::uint8_t b[4];
            std::memcpy(b, &v, 4);
            dtx.data.insert(dtx.data.end(), b, b + 4);
        }
    const std::string path = dir.File("floats.dtx");
    dtx.Write(path);
    return path;
}

// Besides the recordings every table takes: AxoGraph X (float and scaled columns), board floats,
// Neuroshare.
const std::vector<cReaderRecording> kGainReaders = EveryReader({
    {"AxoGraph", nullptr, MakeAxgx},
    {"AxoGraphScaled", nullptr, MakeAxgxScaled},
    {"DTXFloats", nullptr, MakeDtxFloats},
    {"Neuroshare", nullptr, MakeMcd},
});

class ExperimentalGainTable : public ShellTest, public ::testing::WithParamInterface<cReaderRecording> {
protected:
    ExperimentalGainTable() { m_Register = nullptr; }   // the program's own document classes
    void SetUp() override
    {
        if (GetParam().fixture) SKM_REQUIRE_FIXTURES();
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        QuietBoardFileDetails = 1;
        BinaryDefaults = CBinaryFormatSettings{2, 0.1f, kBinaryInt16, 1};
        NeuroshareLibraryPath = SKM_NS_TEST_LIBRARY;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        QuietBoardFileDetails = 0;
        BinaryDefaults = m_Binary;
        NeuroshareLibraryPath.clear();
        ShellTest::TearDown();
    }
    std::string Source() { return GetParam().Write(m_Files); }
    // Every trace's envelope maxima and minima as the view holds them.
    static std::vector<float> Shown(const CSkelmora& view)
    {
        std::vector<float> points;
        for (int t = 0; t < view.GetNumTraces(); ++t) {
            points.insert(points.end(), view.GetEnvMax(t), view.GetEnvMax(t) + 4000);
            points.insert(points.end(), view.GetEnvMin(t), view.GetEnvMin(t) + 4000);
        }
        return points;
    }

    // Traces > Experimental gain: gain in box 1, "Rep 1st", OK.
    void SetGainByMenu(const QString& gain)
    {
        WhenShown<CPreAmpGain>([gain](CPreAmpGain* d) {
            d->GainEdit(0)->setText(gain);
            d->RepeatFirst();
            d->accept();
        });
        ASSERT_TRUE(Menu({QStringLiteral("Traces"), QStringLiteral("Experimental gain")}));
    }
    // Runs a menu item as a click does; false when it is missing or disabled.
    bool Menu(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), path);
        if (!item || !item->isEnabled()) return false;
        item->trigger();
        QApplication::processEvents();
        return true;
    }
    // Every sample of every trace, as the document reads them.
    static std::vector<std::vector<float>> Samples(CDataDoc& doc)
    {
        std::vector<std::vector<float>> all;
        for (int t = 0; t < doc.GetNumTraces(); ++t) {
            all.emplace_back(std::size_t(doc.GetNumSamples(t)));
            doc.ReadSamples(t, 0, doc.GetNumSamples(t), all.back().data());
        }
        return all;
    }

    TempDir m_Files;

private:
    CBinaryFormatSettings m_Binary = BinaryDefaults;
};

TEST_P(ExperimentalGainTable, AGainOfOneHalfDrawsEveryTraceTwiceAsLarge)
{
    CScriptedReaderQuestions questions;   // the readers' questions answered as offered
    CDocument* doc = m_Shell.OpenDocumentFile(Source());
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    QApplication::processEvents();
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDocument(), doc->AsDataDoc());
    const std::vector<float> before = Shown(*view);
    CDataDoc* data = doc->AsDataDoc();
    std::vector<float> scale;   // of each row of Shown
    for (int t = 0; t < view->GetNumTraces(); ++t) scale.insert(scale.end(), 2, data->GetTraceGain(t) / 0.5f);

    WhenShown<CPreAmpGain>([](CPreAmpGain* d) {
        d->GainEdit(0)->setText(QStringLiteral("0.5"));
        d->RepeatFirst();
        d->accept();
    });
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("Traces"), QStringLiteral("Experimental gain")});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(data->GetTraceGain(0), 0.5f);

    const std::vector<float> after = Shown(*view);
    ASSERT_EQ(after.size(), before.size());
    int drawn = 0, wrong = 0;
    std::size_t firstWrong = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (std::isnan(before[i]) && std::isnan(after[i])) continue;
        ++drawn;
        const float want = before[i] * scale[i / 4000];
        if (!(std::fabs(after[i] - want) <= 1e-6f * std::fabs(want)) && wrong++ == 0) firstWrong = i;
    }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(wrong, 0) << "first at point " << firstWrong % 4000 << " of row " << firstWrong / 4000 << ": "
                        << before[firstWrong] << " became " << after[firstWrong];
    // Something was drawn that the gain can change.
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](float v) { return v != 0.0f && !std::isnan(v); }));
}

// Values that should be want x scale of each row, to the precision of floats; NaN (past the end,
// unread) where want is NaN. The first difference, or empty.
std::string Scaled(const std::vector<float>& got, const std::vector<float>& want, const std::vector<float>& scale,
                   std::size_t rowLength, const char* what)
{
    if (got.size() != want.size())
        return std::string(what) + ": " + std::to_string(got.size()) + " values, not " + std::to_string(want.size());
    // To float precision, relative to the row's largest value.
    std::vector<double> largest(scale.size(), 0.0);
    for (std::size_t i = 0; i < want.size(); ++i)
        if (std::isfinite(want[i]))
            largest[i / rowLength] =
                std::max(largest[i / rowLength], std::fabs(double(want[i]) * scale[i / rowLength]));
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i]) && std::isnan(got[i])) continue;
        const double w = double(want[i]) * scale[i / rowLength];
        if (!(std::fabs(got[i] - w) <= 1e-5 * largest[i / rowLength]))
            return std::string(what) + ": value " + std::to_string(i % rowLength) + " of row " +
                   std::to_string(i / rowLength) + " is " + std::to_string(got[i]) + ", not " + std::to_string(w) +
                   " (" + std::to_string(want[i]) + " x " + std::to_string(scale[i / rowLength]) + ")";
    }
    return {};
}

TEST_P(ExperimentalGainTable, ASavedGainHoldsWhenTheFileIsOpenedAgain)
{
    CScriptedReaderQuestions questions;   // the readers' questions answered as offered
    const std::string source = Source();
    CDocument* doc = m_Shell.OpenDocumentFile(source);
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    QApplication::processEvents();
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    CDataDoc* data = doc->AsDataDoc();
    const std::vector<float> shown = Shown(*view);
    const std::vector<std::vector<float>> samples = Samples(*data);
    std::vector<float> shownScale, sampleScale;   // the recording's own gain g over the gain set, 0.1
    for (int t = 0; t < view->GetNumTraces(); ++t) shownScale.insert(shownScale.end(), 2, data->GetTraceGain(t) / 0.1f);
    for (int t = 0; t < data->GetNumTraces(); ++t) sampleScale.push_back(data->GetTraceGain(t) / 0.1f);

    SetGainByMenu(QStringLiteral("0.1"));
    ASSERT_TRUE(Menu({QStringLiteral("File"), QStringLiteral("Save")}));
    ASSERT_TRUE(Menu({QStringLiteral("File"), QStringLiteral("Close")}));
    ASSERT_EQ(m_Shell.DocManager().FindDocumentExact(source), nullptr) << "still open";
    const QList<QAction*>& recent = m_Shell.MainFrame()->Actions().RecentFileActions();
    ASSERT_FALSE(recent.isEmpty());
    ASSERT_EQ(recent.front()->data().toString().toStdString(), source);
    recent.front()->trigger();
    QApplication::processEvents();
    doc = m_Shell.DocManager().FindDocumentExact(source);
    ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
    data = doc->AsDataDoc();
    view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Scaled(Shown(*view), shown, shownScale, 4000, "shown"), "");

    // File > Save As of the reopened file writes the values divided by the gain.
    const std::string copy = m_Files.File("copy.skmr-dat");
    m_Host->fileChoices.push_back({copy});
    m_Host->filterChoices.push_back(1);
    {
        CModalSequence dialogs({[](QWidget* w) {
            auto* dlg = qobject_cast<CFileComment*>(w);
            ASSERT_NE(dlg, nullptr) << w->windowTitle().toStdString();
            dlg->accept();
        }});
        ASSERT_TRUE(Menu({QStringLiteral("File"), QStringLiteral("Save As...")}));
    }
    std::unique_ptr<CFloatDoc> written = OpenNativeDataFile(copy);
    ASSERT_NE(written, nullptr) << m_Host->LastMessage();
    ASSERT_EQ(written->GetNumTraces(), int(samples.size()));
    std::vector<float> got, want;
    const std::vector<std::vector<float>> saved = Samples(*written);
    const std::size_t length = samples.empty() ? 0 : samples[0].size();
    for (std::size_t t = 0; t < samples.size(); ++t) {
        ASSERT_EQ(saved[t].size(), length);
        got.insert(got.end(), saved[t].begin(), saved[t].end());
        want.insert(want.end(), samples[t].begin(), samples[t].end());
    }
    EXPECT_EQ(Scaled(got, want, sampleScale, length, "Save As"), "");
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ExperimentalGainTable, ::testing::ValuesIn(kGainReaders),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
