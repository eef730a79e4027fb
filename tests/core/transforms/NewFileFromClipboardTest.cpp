// File > New > From clipboard, From average and User-defined: the private block checked against its
// bytes, sparse rows parsed and resampled, tab-separated columns read, traces averaged over files;
// the files written and read back.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "platform/File.h"
#include "transforms/NewFileFromAverage.h"
#include "transforms/NewFileFromClipboard.h"

// Writes new files from clipboard text, equations and averaged documents, then reads them back
// through the native reader. Most tests parse or prepare their input first, pass the result to a
// writer inside WriteAndRead, and check the reopened document. What the code tells the user lands
// in the scripted host's messages, and answers or file choices must be queued there before the
// call that asks for them. The decimal separator is a global that tests change, so the fixture
// saves it and the destructor puts it back, also after a failed assertion.
struct NewFileFromClipboardTest : ::testing::Test {
    CTransformGlobals globals;
    CTransformTestHost host;
    TempDir dir;
    std::string decimal = DecimalSeparator;
    ~NewFileFromClipboardTest() override { DecimalSeparator = decimal; }

    template <class W> std::unique_ptr<CFloatDoc> WriteAndRead(W write)
    {
        // The same path serves every call in a test. In "doc = WriteAndRead(...)" the file is
        // rewritten while the previous document still exists, so take what you need from a
        // document before the next call.
        const std::string path = dir.File("new.skmr-dat");
        {
            // The inner scope ends the file object's life before the reader opens the path.
            CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
            write(file);
            file.Close();
        }
        return OpenNativeDataFile(path);
    }
};

TEST_F(NewFileFromClipboardTest, TheBlockLengthIsCheckedAgainstTheBytesThere)
{
    // The length comes first in four bytes, low byte first: here 3. Four bytes follow, and the
    // fourth, 'd', lies past the length and is left out without an error.
    const std::vector<std::uint8_t> good{3, 0, 0, 0, 'a', 'b', 'c', 'd'};
    std::vector<std::uint8_t> payload;
    ASSERT_TRUE(ExtractClipboardFileImage(good, payload));
    EXPECT_EQ(payload, (std::vector<std::uint8_t>{'a', 'b', 'c'}));

    // A length of 1,000 over 4 bytes, a truncated length, and a length past 2^31 - 1: nothing read.
    const std::vector<std::vector<std::uint8_t>> bad{{0xE8, 3, 0, 0, 1, 2, 3, 4}, {5, 0}, {0, 0, 0, 0x80, 1}};
    for (const auto& block : bad) {
        // Cleared for each block, so that the count of one below belongs to this block alone.
        host.messages.clear();
        EXPECT_FALSE(ExtractClipboardFileImage(block, payload));
        // The payload still holds "abc" from the good block at the first pass, so this also shows
        // that a refusal empties the caller's vector.
        EXPECT_TRUE(payload.empty());
        EXPECT_EQ(host.messages.size(), 1u);
    }
    // This is the message of the last block, whose length bytes 0, 0, 0, 0x80 make 2^31.
    EXPECT_EQ(host.LastMessage(), "file too large to open");
}

TEST_F(NewFileFromClipboardTest, SparseRowsGiveOneTracePerColumnOnTheGrid)
{
    DecimalSeparator = ".";
    SSparseNewFileData data;
    ASSERT_TRUE(ParseSparseNewFileText("time,a,b\r\n0,1,5\r\n1.5,2,5\r\n4,3,5\r\n", ".", data));
    EXPECT_EQ(data.m_Times, (std::vector<double>{0, 1.5, 4}));
    ASSERT_EQ(data.m_Columns.size(), 2u);
    // The count includes the sample at time 0: 4 ms at 1 ms gives samples 0 to 4.
    EXPECT_EQ(SparseDefaultSampleCount(data.m_Times.back(), 1.0), 5);
    // The steps are 1.5 and 2.5.
    EXPECT_DOUBLE_EQ(SparseSmallestTimeStep(data.m_Times), 1.5);

    SSparseNewFileSettings s;
    // The method keeps its default here, which the history text below shows to be linear
    // interpolation.
    s.m_NumSamples = 5;
    s.m_UseLabels = 1;
    s.m_Comment = "made here";
    auto doc = WriteAndRead([&](CFile& f) { WriteSparseNewFile(f, data, s); });
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumTraces(), 2);
    // Column labels go to the trace info; the trace name stays a numbered default.
    EXPECT_EQ(doc->GetTraceInfo(0), "a");
    EXPECT_EQ(doc->GetTraceInfo(1), "b");
    EXPECT_EQ(doc->GetTraceName(1), "Ax 2");
    // Linear: 1.5 ms rounds to sample 2 (halves away from zero).
    const auto v = ReadAllSamples(*doc);
    // The rows land on samples 0, 2 and 4, and samples 1 and 3 lie halfway between them.
    // Interpolating from the unrounded 1.5 ms would give about 1.67 at sample 1 instead of 1.5.
    EXPECT_EQ(v[0], (std::vector<float>{1, 1.5f, 2, 2.5f, 3}));
    // A constant 5 widened by a twentieth.
    EXPECT_FLOAT_EQ(float(doc->GetTraceMax(1)), 5.25f);
    EXPECT_FLOAT_EQ(float(doc->GetTraceMin(1)), 4.75f);
    EXPECT_EQ(doc->GetFileComment(), "made here");
    EXPECT_NE(doc->GetHistoryText().find("File: New: From clipboard: Sparse data\r\n\tGap fill: Linear interpolation\r\n"
                                         "\t\tExtrapolate OoR: no\r\n"),
              std::string::npos);

    // Inactive gaps: only the data times are valid, drawn as dots.
    s.m_Method = 0;
    doc = WriteAndRead([&](CFile& f) { WriteSparseNewFile(f, data, s); });
    ASSERT_TRUE(doc);
    // Segment lengths alternate, valid run first: samples 0, 2 and 4 are valid, 1 and 3 are gaps.
    EXPECT_EQ(doc->GetTraceSegments(0), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(doc->GetTraceLineMode(0), 0);

    // Three rows 10 ms apart at 1 ms: 21 samples; every 10th equals its row.
    ASSERT_TRUE(ParseSparseNewFileText("0\t4\n10\t-2\n20\t8\n", ".", data));
    // The settings carry over from the earlier writes, so the method goes back to linear, and
    // labels go off because this text has no header row.
    s.m_Method = 1;
    s.m_UseLabels = 0;
    s.m_NumSamples = SparseDefaultSampleCount(20, 1.0);
    EXPECT_EQ(s.m_NumSamples, 21);
    doc = WriteAndRead([&](CFile& f) { WriteSparseNewFile(f, data, s); });
    ASSERT_TRUE(doc);
    const auto w = ReadAllSamples(*doc)[0];
    ASSERT_EQ(w.size(), 21u);
    EXPECT_FLOAT_EQ(w[10], -2.0f);
    EXPECT_FLOAT_EQ(w[20], 8.0f);
    // Halfway between -2 at sample 10 and 8 at sample 20.
    EXPECT_FLOAT_EQ(w[15], 3.0f);
}

TEST_F(NewFileFromClipboardTest, SparseRefusalsAndTheDecimalComma)
{
    // Apart from the first, each text has three rows, so the minimum row count cannot be what
    // refuses it. Rows in the messages count from 1.
    struct SCase {
        const char* text;
        const char* message;
    } cases[] = {
        {"0,1\n1,2\n", "Clipboard data must contain at least 3 valid time and data values. Abandoning paste."},
        {"-1,1\n1,2\n2,3\n", "Time values in clipboard data must be non-negative. Abandoning paste."},
        {"0,1\n1,2\n1,3\n", "Time at row 3 (1.000) is not greater than previous time (1.000). Time must be strictly "
                            "increasing. Abandoning paste."},
        {"0,1\n1,2,3\n2,3\n", "Number of columns (3) in row 2 of clipboard data does not match first data row with 2 "
                              "columns. Abandoning paste."},
        {"0,1\nnan,2\n2,3\n", "Time at row 2 of clipboard data is not a number. Abandoning paste."},
    };
    SSparseNewFileData data;
    for (const SCase& c : cases) {
        EXPECT_FALSE(ParseSparseNewFileText(c.text, ".", data)) << c.text;
        EXPECT_EQ(host.LastMessage(), c.message);
    }
    // Times in milliseconds since 1970 at a 1 ms interval lie beyond the last sample a file can hold.
    EXPECT_FALSE(SparseTimesFitInterval(1700000000002.0, 1.0));
    EXPECT_NE(host.LastMessage().find("Choose a larger sample interval."), std::string::npos) << host.LastMessage();
    // The same last time at 1,000 ms needs about 1.7e9 samples, below 2^31 - 1; at 1 ms it needs
    // 1.7e12.
    EXPECT_TRUE(SparseTimesFitInterval(1700000000002.0, 1000.0));
    // With a decimal comma, semicolons separate the columns.
    ASSERT_TRUE(ParseSparseNewFileText("0;1,5\n1;2,5\n2;3,5\n", ",", data));
    EXPECT_EQ(data.m_Columns[0], (std::vector<double>{1.5, 2.5, 3.5}));
    // Labels that do not fit the columns are dropped after a notice.
    ASSERT_TRUE(ParseSparseNewFileText("t,only\n0,1,2\n1,2,3\n2,3,4\n", ".", data));
    EXPECT_TRUE(SparseTraceLabels(data).empty());
    EXPECT_EQ(host.LastMessage(),
              "Number of trace labels in header line does not match number of data columns. Trace labels will not be "
              "used.");
}

TEST_F(NewFileFromClipboardTest, TabSeparatedColumnsMakeOneTraceEach)
{
    DecimalSeparator = ".";
    SContiguousNewFileData data;
    const std::string text = "recorded today\r\ntime\tV1\tV2\r\n0\t1.5\t-1\r\n1\t2.5\t-2\r\n\r\n2\t3.5\t-3\r\n";
    // Skips one column (the times) and two rows, and takes the labels from row 2, counted from 1;
    // a label row of 0 means none. The skipped row that holds no labels ends up in the comment,
    // and the blank line among the data is passed over.
    ASSERT_TRUE(ParseContiguousNewFileText(text, 1, 2, 2, data));
    ASSERT_EQ(data.m_Traces.size(), 2u);
    EXPECT_EQ(data.m_Traces[0], (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(data.m_Labels, (std::vector<std::string>{"V1", "V2"}));
    EXPECT_EQ(data.m_Comment, "Data from clipboard.\r\nrecorded today\r\n");
    // The interval comes from this argument: the time column steps by 1, yet the file gets 0.5.
    auto doc = WriteAndRead([&](CFile& f) { WriteContiguousNewFile(f, data, 0.5); });
    ASSERT_TRUE(doc);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.5);
    EXPECT_EQ(ReadAllSamples(*doc)[1], (std::vector<float>{-1, -2, -3}));
    EXPECT_EQ(doc->GetTraceInfo(1), "V2");
    EXPECT_DOUBLE_EQ(doc->GetTraceMax(0), 3.5);

    // Commas do not separate cells: one value per row.
    ASSERT_TRUE(ParseContiguousNewFileText("1,2\n3,4\n", 0, 0, 0, data));
    EXPECT_EQ(data.m_Traces, (std::vector<std::vector<float>>{{1, 3}}));

    struct SCase {
        const char* text;
        // The first count is of columns to skip, the second of rows.
        int skip, rows;
        const char* message;
    } cases[] = {
        {"1\t2\n3\n", 0, 0, "Row 2 has 1 columns, previous rows had 2 columns. Need same number in each row. Abandoning."},
        {"a\nb\n", 0, 2, "You have skipped all the data rows! Abandoning."},
        {"1\t2\n", 2, 0, "You have skipped all the data columns! Abandoning."},
        {"1\tx\n", 0, 0, "Error reading datum as float: row 1, text: 'x'"},
    };
    for (const SCase& c : cases) {
        EXPECT_FALSE(ParseContiguousNewFileText(c.text, c.skip, c.rows, 0, data)) << c.text;
        EXPECT_EQ(host.LastMessage(), c.message);
    }
}

TEST_F(NewFileFromClipboardTest, UserDefinedFileFromAnEquationOrEventsOnly)
{
    SUserDefinedNewFile s;
    s.m_Equation = "5";
    s.m_NumSamples = 10;
    s.m_SampleInterval = 0.5;
    s.m_Comment = "user";
    auto doc = WriteAndRead([&](CFile& f) { EXPECT_TRUE(WriteUserDefinedNewFile(f, s)); });
    ASSERT_TRUE(doc);
    EXPECT_FLOAT_EQ(float(doc->GetTraceMax(0)), 5.25f);
    EXPECT_FLOAT_EQ(float(doc->GetTraceMin(0)), 4.75f);
    EXPECT_EQ(doc->GetTraceInfo(0), "5; ");
    EXPECT_EQ(doc->GetFileComment(), "user");
    EXPECT_NE(doc->GetHistoryText().find("File: New: User defined\r\n\r\n"), std::string::npos);

    s.m_Equation = "2*t - 1";
    doc = WriteAndRead([&](CFile& f) { EXPECT_TRUE(WriteUserDefinedNewFile(f, s)); });
    ASSERT_TRUE(doc);
    const auto v = ReadAllSamples(*doc)[0];
    ASSERT_EQ(v.size(), 10u);
    EXPECT_FLOAT_EQ(v[0], -1.0f);
    // The equation gets the time, not the sample index: 2 x 4.5 - 1 = 8, where index 9 would give
    // 17.
    EXPECT_FLOAT_EQ(v[9], 8.0f);   // t = 4.5 ms
    // The end is the time of the last sample, 9 x 0.5, not the sample count times the interval.
    EXPECT_DOUBLE_EQ(doc->GetDisplayEndTime(), 4.5);

    s.m_Equation = "0";
    doc = WriteAndRead([&](CFile& f) { EXPECT_TRUE(WriteUserDefinedNewFile(f, s)); });
    ASSERT_TRUE(doc);
    // A twentieth of 0 is 0 and would leave an empty display range, so a constant zero gets a
    // fixed margin.
    EXPECT_FLOAT_EQ(float(doc->GetTraceMax(0)), 0.1f);

    s.m_Dummy = 1;
    doc = WriteAndRead([&](CFile& f) { EXPECT_TRUE(WriteUserDefinedNewFile(f, s)); });
    ASSERT_TRUE(doc);
    // The leading valid run has length 0, so all ten samples form one gap.
    EXPECT_EQ(doc->GetTraceSegments(0), (std::vector<int>{0, 10}));
    EXPECT_TRUE(doc->HasGaps());
}

TEST_F(NewFileFromClipboardTest, AverageOverOpenFilesAgreesWithNumpy)
{
    // File f, trace t, sample i: cos(0.2 i (f + 1) + t) (f + 2) as float.
    std::vector<std::unique_ptr<CMemDoc>> files;
    for (int f = 0; f < 3; ++f)
        files.push_back(std::make_unique<CMemDoc>(3, 8, 0.5, [f](int t, int i) {
            return float(std::cos(0.2 * i * (f + 1) + t) * (f + 2));
        }));
    // Only trace 3 of the first file gets these settings, so finding them on the second new trace
    // shows which source trace they were copied from.
    files[0]->SetTraceColour(2, 0x00FF00);
    files[0]->SetTraceInfo(2, "third");
    files[0]->SetPathName(dir.File("first.skmr-dat"));
    // The value 1000 would swamp the means if this file were averaged in. It stands mid-list, so
    // the file after it must survive its removal.
    auto odd = std::make_unique<CMemDoc>(3, 8, 0.25, [](int, int) { return 1000.0f; });   // another interval
    std::vector<CDataDoc*> docs{files[0].get(), files[1].get(), odd.get(), files[2].get()};
    std::array<int, 128> flags{};
    int count = 0;
    host.answers.push_back(IDOK);   // skip the odd one
    // The trace list counts from 1, so "1 3" selects indexes 0 and 2. The call also edits docs,
    // dropping the skipped file, and the writer below relies on that shortened list.
    ASSERT_TRUE(PrepareAverageNewFile(docs, "1 3", flags, count));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_NE(host.LastMessage().find("Inconsistent channels, rate or length in file"), std::string::npos);
    auto doc = WriteAndRead([&](CFile& f) { WriteAverageNewFile(f, docs, flags, "avg"); });
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumTraces(), 2);
    // numpy 1.24: mean over the three files (float32 samples) of traces 1 and 3.
    const double mean1[] = {3, 2.6748862, 1.793891, 0.60964537, -0.54792003, -1.3759353, -1.6914998, -1.482592};
    const double mean3[] = {-1.2484405, -2.2722461, -2.7648779, -2.6241775, -1.9346838, -0.93542234, 0.061225096,
                            0.77168965};
    const auto v = ReadAllSamples(*doc);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(v[0][std::size_t(i)], mean1[i], 1e-6) << i;
        EXPECT_NEAR(v[1][std::size_t(i)], mean3[i], 1e-6) << i;
    }
    // The second new trace carries the settings of trace 3, the one it averages.
    EXPECT_EQ(doc->GetTraceInfo(1), "Avg: third");
    EXPECT_EQ(doc->GetTraceColour(1), 0x00FF00u);
    EXPECT_NE(doc->GetHistoryText().find("File: New: From average\r\nTraces: 1 3 \r\nFiles\r\n\tfirst\r\n"),
              std::string::npos);

    // Cancel to the question ends the command; a file with gaps is refused.
    docs = {files[0].get(), odd.get()};
    host.answers.push_back(IDCANCEL);
    EXPECT_FALSE(PrepareAverageNewFile(docs, "1", flags, count));
    CMemDoc gapped(3, 8, 0.5, [](int, int) { return 0.0f; }, {4, 4});
    docs = {files[0].get(), &gapped};
    EXPECT_FALSE(PrepareAverageNewFile(docs, "1", flags, count));
    EXPECT_EQ(host.LastMessage(), "This file has gaps in it, and the process cannot handle gaps. Re-open in gap-free mode.");
}

TEST_F(NewFileFromClipboardTest, TabTextWithADecimalComma)
{
    // This parser takes no separator argument, unlike the sparse one, and follows the global. The
    // comma now belongs to the number, so "1,5" gives 1.5 rather than 1.
    DecimalSeparator = ",";
    SContiguousNewFileData data;
    ASSERT_TRUE(ParseContiguousNewFileText("1,5\t-2,25\n3,5\t4\n", 0, 0, 0, data));
    EXPECT_EQ(data.m_Traces, (std::vector<std::vector<float>>{{1.5f, 3.5f}, {-2.25f, 4.0f}}));
}

TEST_F(NewFileFromClipboardTest, ANewFileNeverReplacesTheRecordingItIsMadeFrom)
{
    const std::string source = dir.File("rec.skmr-dat");
    {
        std::ofstream out(source, std::ios::binary);
        out << "the recording";
    }
    // The flag shows whether the writer ran at all; the contents read back show that the recording
    // was not emptied by being opened for writing either.
    bool written = false;
    const auto write = [&](CFile& file) {
        written = true;
        file.Write("new", 3);
        return true;
    };
    // The user picks the recording itself as the name of the new file.
    host.fileChoices.push_back({source});
    EXPECT_FALSE(CreateAndOpenNewDataFile(write, source));
    EXPECT_FALSE(written);
    std::ifstream in(source, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the recording");
    EXPECT_NE(host.LastMessage().find("cannot replace"), std::string::npos) << host.LastMessage();
    // Another name is written.
    host.fileChoices.push_back({dir.File("other.skmr-dat")});
    EXPECT_TRUE(CreateAndOpenNewDataFile(write, source));
    EXPECT_TRUE(written);
    // Three bytes are exactly what the writer put in, so nothing else was added.
    EXPECT_EQ(std::filesystem::file_size(dir.File("other.skmr-dat")), 3u);
}
