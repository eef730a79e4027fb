// Raw binary files: layouts, conversions, the remainder notice, the layout dialog and its defaults,
// and the refill contract on a reader that reads frames from its file.
#include <cmath>
#include <filesystem>
#include <limits>

#include "FormatTestUtil.h"
#include "formats/BinaryDoc.h"

namespace {

constexpr const char* kRemainderNotice =
    "It seems that not all channels contain the same number of samples. Discarding remainder.";

class BinaryDocTest : public ReaderTest {
protected:
    std::unique_ptr<CDataDoc> OpenAs(const std::string& path, int traces, int type, float interval = 1.0f)
    {
        dialogs.binaryAnswers.push_back(CBinaryFormatSettings{traces, interval, type, 0});
        return Open(path);
    }
};

// A reader whose cache rows the tests can look at.
class CBinaryProbe : public CBinaryDoc {
public:
    using CDataDoc::CacheRow;
};

TEST_F(BinaryDocTest, LayoutsAndConversions)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct cCase {
        const char* name;
        std::string bytes;
        int traces, type;
        int frames;
        bool notice;
        std::vector<std::vector<float>> values;   // per trace, from sample 0
    };
    const cCase cases[] = {
        // 1,000 bytes of 3 x int16 frames (6 bytes): 166 frames, 4 bytes left over.
        {"remainder", std::string(1000, '\0'), 3, kBinaryInt16, 166, true, {{0, 0}, {0, 0}, {0, 0}}},
        {"whole frames", std::string(996, '\0'), 3, kBinaryInt16, 166, false, {{0}, {0}, {0}}},
        {"int16 extremes", CLeBytes().put<std::uint16_t>(0x8000).put<std::uint16_t>(0x7FFF).put<std::int16_t>(-1).str(),
         1, kBinaryInt16, 3, false, {{-32768.0f, 32767.0f, -1.0f}}},
        {"int16 interleaved", CLeBytes().put<std::int16_t>(1).put<std::int16_t>(-2).put<std::int16_t>(3)
                                  .put<std::int16_t>(-4).str(),
         2, kBinaryInt16, 2, false, {{1, 3}, {-2, -4}}},
        // Beyond 2^24 a 32-bit integer loses its last bits in the float.
        {"int32", CLeBytes().put<std::int32_t>(16777217).put<std::int32_t>(-2147483647 - 1).put<std::int32_t>(7).str(),
         1, kBinaryInt32, 3, false, {{16777216.0f, -2147483648.0f, 7.0f}}},
        {"float", CLeBytes().put(1.5f).put(-0.25f).str(), 1, kBinaryFloat, 2, false, {{1.5f, -0.25f}}},
        {"double", CLeBytes().put(1e300).put(-1e300).put(0.1).str(), 1, kBinaryDouble, 3, false,
         {{inf, -inf, 0.1f}}},
        {"empty file", std::string(), 2, kBinaryInt16, 0, false, {{}, {}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        auto doc = OpenAs(Write(std::string(c.name) + ".bin", c.bytes), c.traces, c.type);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetFileType(), kFileTypeBinary);
        EXPECT_EQ(doc->GetNumTraces(), c.traces);
        EXPECT_EQ(doc->GetNumSamples(0), c.frames);
        EXPECT_EQ(doc->GetFrameSize(), c.traces * BinarySampleBytes(c.type));
        EXPECT_EQ(Shown(kRemainderNotice), c.notice);
        for (int t = 0; t < c.traces; ++t) {
            EXPECT_EQ(doc->GetTraceFlag(t), 1);
            const auto& want = c.values[std::size_t(t)];
            const auto got = Samples(*doc, t, 0, int(want.size()));
            for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "trace " << t << " sample " << i;
        }
    }
}

TEST_F(BinaryDocTest, DialogOffersOneTraceAndCancelFailsTheOpen)
{
    const std::string path = Write("a.bin", std::string(8, '\0'));
    dialogs.binaryAnswers.push_back(std::nullopt);
    EXPECT_FALSE(Open(path));
    ASSERT_EQ(dialogs.binaryOffered.size(), 1u);
    EXPECT_EQ(dialogs.binaryOffered[0].m_NumTraces, 1);
    EXPECT_FLOAT_EQ(dialogs.binaryOffered[0].m_SampleInterval, 1.0f);
    EXPECT_EQ(dialogs.binaryOffered[0].m_SampleType, kBinaryInt16);
    EXPECT_TRUE(host.messages.empty());   // Cancel says nothing

    // The document is left closed, not aborted by a dialog of its own.
    CBinaryDoc doc;
    dialogs.binaryAnswers.push_back(std::nullopt);
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_FALSE(doc.GetDataFile().IsOpen());
    EXPECT_EQ(doc.GetNumTraces(), 0);
}

TEST_F(BinaryDocTest, MakeDefaultOpensLaterFilesSilentlyWithThatLayout)
{
    const std::string path = Write("b.bin", CLeBytes().put<std::int32_t>(5).put<std::int32_t>(6).str());
    dialogs.binaryAnswers.push_back(CBinaryFormatSettings{2, 0.5f, kBinaryInt32, 1});
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(BinaryDefaults.m_MakeDefault, 1);

    auto doc = Open(path);   // no answer queued: the dialog must not be asked again
    ASSERT_TRUE(doc);
    EXPECT_EQ(dialogs.binaryOffered.size(), 1u);
    EXPECT_EQ(doc->GetNumTraces(), 2);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.5);
    EXPECT_EQ(Samples(*doc, 1, 0, 1)[0], 6.0f);

    // Clearing the flag (the defaults command) brings the dialog back.
    BinaryDefaults.m_MakeDefault = 0;
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(dialogs.binaryOffered.size(), 2u);
    EXPECT_EQ(dialogs.binaryOffered[1].m_MakeDefault, 0);
}

TEST_F(BinaryDocTest, RefusesWrongNamesAndLayouts)
{
    const std::string path = Write("c.dat", std::string(4, '\0'));
    CBinaryDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_EQ(host.LastMessage(), "You must select a .bin file");

    // A layout outside the dialog's limits never reaches the reader's frame buffers.
    dialogs.binaryAnswers.push_back(CBinaryFormatSettings{17, 1.0f, kBinaryInt16, 0});
    EXPECT_FALSE(Open(Write("d.bin", std::string(64, '\0'))));
    EXPECT_NE(host.LastMessage().find("17 traces"), std::string::npos);

    EXPECT_FALSE(Open(dir.File("missing.bin")));
}

TEST_F(BinaryDocTest, KeepsThePathAsGivenAndTakesUpperCaseExtensions)
{
    const std::string path = Write("Mixed Case.BIN", CLeBytes().put<std::int16_t>(9).str());
    auto doc = OpenAs(path, 1, kBinaryInt16);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(Samples(*doc, 0, 0, 1)[0], 9.0f);
}

TEST_F(BinaryDocTest, RefillFollowsTheBlockContract)
{
    // 2 traces, 80,000 frames: trace 0 holds i % 30,000, trace 1 -(i % 30,000).
    const int n = 80000;
    CLeBytes b;
    for (int i = 0; i < n; ++i) b.put<std::int16_t>(std::int16_t(i % 30000)).put<std::int16_t>(std::int16_t(-(i % 30000)));
    const std::string path = Write("long.bin", b.str());
    CBinaryProbe doc;
    dialogs.binaryAnswers.push_back(CBinaryFormatSettings{2, 0.05f, kBinaryInt16, 0});
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetCacheBlockStart(), 0);   // the first block is read by the open

    // Reading sample 40,000 after sample 0 refills with samples 40,000 to 72,767.
    doc.SetReadPosition(40000);
    doc.FillCacheBlock();
    EXPECT_EQ(doc.GetCacheBlockStart(), 40000);
    EXPECT_EQ(doc.CacheRow(0)[0], float(40000 % 30000));
    EXPECT_EQ(doc.CacheRow(1)[kCacheBlockSize - 1], -float(72767 % 30000));

    // The last block is zero beyond the last sample; a position at the end changes nothing.
    doc.SetReadPosition(75000);
    doc.FillCacheBlock();
    EXPECT_EQ(doc.GetCacheBlockStart(), 75000);
    EXPECT_EQ(doc.CacheRow(0)[n - 75000 - 1], float((n - 1) % 30000));
    EXPECT_EQ(doc.CacheRow(0)[n - 75000], 0.0f);
    EXPECT_EQ(doc.CacheRow(1)[kCacheBlockSize - 1], 0.0f);
    doc.SetReadPosition(n);
    doc.FillCacheBlock();
    EXPECT_EQ(doc.GetCacheBlockStart(), 75000);

    // The gain divides the values read.
    doc.SetTraceGain(0, 2.0);
    EXPECT_EQ(Samples(doc, 0, 1001, 1)[0], 500.5f);
}

TEST_F(BinaryDocTest, ShortReadShowsZerosNotAnEarlierBlock)
{
    const int n = 70000;
    CLeBytes b;
    for (int i = 0; i < n; ++i) b.put<std::int16_t>(1000);
    const std::string path = Write("cut.bin", b.str());
    CBinaryProbe doc;
    dialogs.binaryAnswers.push_back(CBinaryFormatSettings{1, 1.0f, kBinaryInt16, 0});
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.SetReadPosition(40000);
    doc.FillCacheBlock();
    ASSERT_EQ(doc.CacheRow(0)[100], 1000.0f);

    // The file loses its end while open: what is gone reads as 0.
    std::filesystem::resize_file(path, 2 * 20000);
    doc.SetReadPosition(0);
    doc.FillCacheBlock();
    EXPECT_EQ(doc.CacheRow(0)[19999], 1000.0f);
    EXPECT_EQ(doc.CacheRow(0)[20000], 0.0f);
    EXPECT_EQ(doc.CacheRow(0)[kCacheBlockSize - 1], 0.0f);
    doc.SetReadPosition(40000);
    doc.FillCacheBlock();
    EXPECT_EQ(doc.CacheRow(0)[100], 0.0f);
    EXPECT_EQ(doc.CacheRow(0)[29999], 0.0f);
}

} // namespace
