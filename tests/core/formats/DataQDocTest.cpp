// The DataQ document: the open's layout and details on the recording and on a scripted one, its
// messages, and the refill through the document against the reader on its own.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormatFixtures.h"
#include "FormatTestUtil.h"
#include "ScriptedDataQSource.h"
#include "ScriptedDoc.h"
#include "formats/DataQDoc.h"
#include "formats/WinDaqFile.h"

namespace {

class DataQDocTest : public ReaderTest {
protected:
    std::unique_ptr<CDataQDoc> OpenScripted(const CScriptedDataQ& q)
    {
        return OpenScriptedDoc<CDataQDoc, IDataQSource>(q, Write("scripted.wdq", ""));
    }
    const std::string fixture = fmtfix::FixturePath("wdq/AUTO.WDQ");
};

TEST_F(DataQDocTest, RecordingOpensWithLabelledCalibratedTraces)
{
    SKM_REQUIRE_FIXTURES();
    auto doc = Open(fixture);
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->GetRuntimeClassName(), "CDataQDoc");
    EXPECT_EQ(doc->GetFileType(), 14);
    ASSERT_EQ(doc->GetNumTraces(), 6);
    EXPECT_EQ(doc->GetNumSamples(0), 4067);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 1000.0 / 9.375);
    EXPECT_EQ(doc->GetTraceInfo(0), "DUTY CYCLE");
    EXPECT_EQ(doc->GetTraceInfo(5), "TURBINE SPEED");
    for (int t = 0; t < 6; ++t) EXPECT_EQ(doc->GetTraceFlag(t), 1);
    EXPECT_FALSE(doc->HasGaps());
    EXPECT_EQ(doc->GetNumEvents(0), 0);   // the file's event marks are not events of the document
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(dialogs.details.size(), 1u);
    EXPECT_EQ(dialogs.details[0].m_Template, "File Information");
    EXPECT_EQ(dialogs.details[0].m_NumTraces, 6);
    EXPECT_EQ(dialogs.details[0].m_NumSamples, 4067);
    EXPECT_TRUE(dialogs.details[0].m_ShowCancel);

    // Every block equals the reader's own, and the end of the last one is 0.
    CWinDaqFile file(fixture);
    CDataQReader reader(file);
    reader.Open();
    std::vector<std::vector<float>> rows(6, std::vector<float>(CDataQReader::kBlockSize, -1.0f));
    std::vector<float*> p;
    for (auto& row : rows) p.push_back(row.data());
    for (const int start : {0, 1234, 4066}) {
        const int count = reader.FillBlock(start, p.data());
        ASSERT_EQ(count, 4067 - start);
        for (int t = 0; t < 6; ++t) EXPECT_EQ(Samples(*doc, t, start, count), std::vector<float>(rows[std::size_t(t)].begin(), rows[std::size_t(t)].begin() + count));
    }
}

TEST_F(DataQDocTest, ScriptedRecordingRefillsFromThePositionAsked)
{
    CScriptedDataQ q;   // 4 channels, 100,000 samples at 1,000 per second
    auto doc = OpenScripted(q);
    ASSERT_TRUE(doc);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 1.0);
    EXPECT_EQ(doc->GetTraceInfo(0), "Vm");   // without its trailing zero character
    EXPECT_EQ(doc->GetTraceInfo(1), "");
    EXPECT_EQ(doc->GetTraceInfo(2), "I");
    doc->SetReadPosition(90000);
    doc->FillCacheBlock();
    EXPECT_EQ(doc->GetCacheBlockStart(), 90000);
    EXPECT_EQ(doc->GetSampleValue(2, 90000), 92000.0f);
    EXPECT_EQ(doc->GetSampleValue(3, 99999), 3000.0f + 99999.0f);
    const auto* source = dynamic_cast<const CScriptedDataQ*>(doc->GetSource());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->m_Counts, (std::vector<std::int32_t>{32768, 10000}));   // the open's block, then this one
    // The experimental gain divides DataQ samples as it divides every reader's.
    doc->SetTraceGain(2, 4.0);
    EXPECT_EQ(doc->GetSampleValue(2, 90000), 23000.0f);

    // With QuietOpen set no details are shown.
    QuietOpen = 1;
    dialogs.details.clear();
    EXPECT_TRUE(OpenScripted(q));
    EXPECT_TRUE(dialogs.details.empty());
}

TEST_F(DataQDocTest, RefusalsShowWhyAndLeaveNoDocument)
{
    SKM_REQUIRE_FIXTURES();
    EXPECT_FALSE(Open(Write("not.wdq", std::string(40, 'x'))));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.LastMessage().find("is not a WinDaq recording, or it is damaged"), std::string::npos);
    EXPECT_EQ(host.messages.back().type & 0xF0u, unsigned(MB_ICONERROR));

    CScriptedDataQ empty;
    empty.m_Samples = 0;
    EXPECT_FALSE(OpenScripted(empty));
    EXPECT_EQ(host.LastMessage(), "This DataQ file holds no samples.");

    dialogs.detailsAnswers.push_back({true, std::nullopt});
    EXPECT_FALSE(Open(fixture));
}

} // namespace
