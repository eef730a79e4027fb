// Traces > Experimental gain, through its menu item, on a recording of every reader shown in a view:
// with the gain of every trace set to 0.5 ("Rep 1st", OK) the view draws every trace at twice its size
// (a recording that keeps gains of its own, g, at 2 g times), as the values read from the file are
// divided by the gains. (The board recording ".dtb" opens in no view; its reader's formula takes the
// gain in itself.)
#include "support/Fixtures.h"
#include "support/ShellFixture.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/MainFrame.h"
#include "core/formats/AxgxTestFiles.h"
#include "core/formats/ReaderRecordings.h"
#include "doc/DataDoc.h"
#include "formats/BinaryDoc.h"
#include "formats/MultiChanDoc.h"
#include "formats/SKMDoc.h"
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

// Besides the recordings every table takes: AxoGraph X (float columns), board floats, Neuroshare.
const std::vector<cReaderRecording> kGainReaders = EveryReader({
    {"AxoGraph", nullptr, MakeAxgx},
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

INSTANTIATE_TEST_SUITE_P(EveryReader, ExperimentalGainTable, ::testing::ValuesIn(kGainReaders),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
