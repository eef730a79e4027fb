// Text tables: numbers and labels under both decimal separators, the layout offered and taken, the
// traces read into temporary files and refilled from them, and every refusal with the row it names.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormatTestUtil.h"
#include "formats/AscDoc.h"
#include "formats/AscLineParser.h"
#include "support/ScriptedReaderQuestions.h"

namespace {

TEST(AscLineParserTest, NumbersUnderEitherDecimalSeparator)
{
    const struct {
        const char* separator;
        const char* line;
        std::vector<float> values;
    } cases[] = {
        // A comma locale: ';', tab and space separate numbers.
        {",", "1,5;2,5", {1.5f, 2.5f}},
        {",", "1;2", {1.0f, 2.0f}},
        {",", " 1;;2\t 3; ", {1.0f, 2.0f, 3.0f}},   // runs count as one, ends are ignored
        {",", "-0,25;1,5e2", {-0.25f, 150.0f}},
        // The point locale: ',', tab and space separate numbers.
        {".", "1;2", {1.0f}},                       // one token, read up to the ';'
        {".", "1,5;2,5", {1.0f, 5.0f, 5.0f}},
        {".", "1.5,2.5", {1.5f, 2.5f}},
        {".", "1,,2\t\t3  4", {1.0f, 2.0f, 3.0f, 4.0f}},
        {".", "abc,+2,1e3,-2.5E-1,.5", {0.0f, 2.0f, 1000.0f, -0.25f, 0.5f}},
        {".", "", {}},
        {".", " ,\t", {}},
    };
    for (const auto& c : cases) {
        CScriptedHost host;
        CAscLineParser parser(c.separator);
        EXPECT_EQ(parser.ParseNumbers(c.line), c.values) << c.separator << " " << c.line;
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST(AscLineParserTest, PointDecimalsUnderACommaLocaleAskOnce)
{
    CScriptedHost host;
    CAscLineParser parser(",");
    host.answers.push_back(IDYES);
    EXPECT_EQ(parser.ParseNumbers("1.5;2.5"), (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(parser.ParseNumbers("3.5;4,5"), (std::vector<float>{3.5f, 4.0f}));   // ',' now ends a number
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "This file seems to use '.' as the decimal separator (the locale uses ','). "
                                     "Continue, using '.' as separator?");
    EXPECT_EQ(host.messages[0].type, unsigned(MB_YESNO));

    // No: the line yields no values at all.
    CAscLineParser refused(",");
    host.answers.push_back(IDNO);
    EXPECT_TRUE(refused.ParseNumbers("1;2.5").empty());
    EXPECT_FALSE(refused.ReadsPointDecimals());
}

TEST(AscLineParserTest, LabelsKeepTheirSpacesAndHeaderLinesAreFound)
{
    EXPECT_EQ(CAscLineParser(".").TokenizeLabels("Time,Trace A\t\tB,"),
              (std::vector<std::string>{"Time", "Trace A", "B"}));
    EXPECT_EQ(CAscLineParser(",").TokenizeLabels("a;b c;;d"), (std::vector<std::string>{"a", "b c", "d"}));
    EXPECT_EQ(CAscLineParser(".").TokenizeLabels("\xB5V,x"), (std::vector<std::string>{"\xC2\xB5V", "x"}));
    const struct {
        const char* line;
        bool header;
    } cases[] = {{"1.5, -2;3\t", false}, {"", false}, {"Time", true}, {"1e3", true}, {"+1", true}, {"1:2", true}};
    for (const auto& c : cases) EXPECT_EQ(CAscLineParser::IsNonDataLine(c.line), c.header) << c.line;
}

TEST(ReadAscSettingsTest, LabelRowWithinTheHeaderRowsAndTabStops)
{
    const struct {
        int rows, labelRow;
        bool refused;
    } cases[] = {{0, 0, false}, {3, 3, false}, {3, 4, true}, {0, 2, false}, {1, 0, false}};
    for (const auto& c : cases) {
        CReadAscSettings s;
        s.m_NonDataRows = c.rows;
        s.m_LabelRow = c.labelRow;
        EXPECT_EQ(s.CheckOnOK(), c.refused ? "The label row must be within the specified non-data rows." : "");
        EXPECT_EQ(s.IsLabelRowEnabled(), c.rows >= 1);
    }
    CReadAscSettings tabs;
    tabs.WidenTabs();
    tabs.WidenTabs();
    EXPECT_EQ(tabs.m_TabWidth, 48);
    for (int i = 0; i < 4; ++i) tabs.NarrowTabs();
    EXPECT_EQ(tabs.m_TabWidth, 16);

    CReadDataFormatSettings f;
    f.m_Source = {{"a", "b", "c"}, {"1", "2", "3"}};
    f.SetDeepLabCut();
    EXPECT_EQ((std::vector<int>{f.m_TopRows, f.m_LeftColumns, f.m_BeforeX, f.m_BetweenXY, f.m_AfterY}),
              (std::vector<int>{3, 1, 0, 0, 1}));
    EXPECT_EQ(f.GetNumSourceRows(), 2);
    EXPECT_EQ(f.GetNumSourceColumns(), 3);
}

class AscDocTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        AscReadDefaults = CAscReadDefaults{};
        m_Separator = DecimalSeparator;
        DecimalSeparator = ".";
        // Temporary trace files go to a folder of their own, so that the test can see them go.
        const char* old = std::getenv("TMPDIR");
        m_OldTmp = old ? old : "";
        m_HadTmp = old != nullptr;
        setenv("TMPDIR", tmp.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_HadTmp)
            setenv("TMPDIR", m_OldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        DecimalSeparator = m_Separator;
        AscReadDefaults = CAscReadDefaults{};
        ReaderTest::TearDown();
    }
    // Opens a new document on path; null after a failed open, which must leave nothing behind.
    std::unique_ptr<CAscDoc> OpenAsc(const std::string& path)
    {
        const std::vector<std::string> before = tmp.Entries();
        auto doc = std::make_unique<CAscDoc>();
        if (doc->OnOpenDocument(path)) return doc;
        EXPECT_EQ(doc->GetNumTraces(), 0);
        EXPECT_EQ(tmp.Entries(), before) << "temporary trace files left behind";
        return nullptr;
    }
    // The layout the user leaves in "Text File Properties".
    void Answer(int nonDataRows, int skipColumns, float interval, int labelRow = 0)
    {
        CReadAscSettings s;
        s.m_NonDataRows = nonDataRows;
        s.m_SkipColumns = skipColumns;
        s.m_SampleInterval = interval;
        s.m_LabelRow = labelRow;
        questions.textAnswers.push_back(s);
    }

    CScriptedReaderQuestions questions;
    TempDir tmp;
    std::string m_Separator, m_OldTmp;
    bool m_HadTmp = false;
};

TEST_F(AscDocTest, HeaderRowsLabelsSkippedColumnsAndTheInterval)
{
    const std::string path = Write("Run 1.TXT", "Recorded 2024\r\nbath 2 mM Ca\r\nTime,Vm (mV),I (pA)\r\n"
                                                "0,1.5,-2\r\n0.1,2.5,-3\r\n0.2,3.5,-4\r\n");
    Answer(3, 1, 0.1f, 3);
    auto doc = OpenAsc(path);
    ASSERT_TRUE(doc);
    // Offered: the three text lines as non-data rows, and the preview.
    ASSERT_EQ(questions.textOffered.size(), 1u);
    EXPECT_EQ(questions.textOffered[0].m_NonDataRows, 3);
    EXPECT_EQ(questions.textOffered[0].m_Preview.substr(0, 30), "Recorded 2024\r\nbath 2 mM Ca\r\nT");
    EXPECT_EQ(doc->GetFileType(), 1);
    EXPECT_EQ(doc->GetPathName(), path);
    ASSERT_EQ(doc->GetNumTraces(), 2);
    EXPECT_EQ(doc->GetNumSamples(0), 3);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), double(0.1f));
    EXPECT_EQ(doc->GetTraceInfo(0), "Vm (mV)");
    EXPECT_EQ(doc->GetTraceInfo(1), "I (pA)");
    EXPECT_EQ(doc->GetFileComment(), "Recorded 2024\r\nbath 2 mM Ca\r\n");
    EXPECT_EQ(Samples(*doc, 0, 0, 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(Samples(*doc, 1, 0, 3), (std::vector<float>{-2.0f, -3.0f, -4.0f}));
    EXPECT_EQ(doc->GetTraceFlag(1), 1);
    EXPECT_EQ(doc->GetFrameSize(), 8);
    ASSERT_EQ(dialogs.details.size(), 1u);   // the details dialog after the read
    EXPECT_EQ(dialogs.details[0].m_NumSamples, 3);

    // The next file is offered the same columns and interval, and no fewer header rows.
    const std::string plain = Write("b.csv", "1,2\n3,4\n");
    Answer(0, 1, 0.1f);
    ASSERT_TRUE(OpenAsc(plain));
    EXPECT_EQ(questions.textOffered[1].m_NonDataRows, 3);
    EXPECT_EQ(questions.textOffered[1].m_SkipColumns, 1);
    EXPECT_FLOAT_EQ(questions.textOffered[1].m_SampleInterval, 0.1f);

    // The trace files have no name in the temporary folder (they go with the document, or with the
    // process however it ends); the document reads them while it is open.
    EXPECT_TRUE(tmp.Entries().empty());
    EXPECT_EQ(Samples(*doc, 1, 2, 1), std::vector<float>{-4.0f});
    doc.reset();
    EXPECT_TRUE(tmp.Entries().empty());
}

TEST_F(AscDocTest, NamesAreTestedIgnoringCaseAnywhereInThePath)
{
    for (const char* name : {"a.ASC", "b.asc.bak", "c.Csv"}) {
        Answer(0, 0, 1.0f);
        EXPECT_TRUE(OpenAsc(Write(name, "1\n2\n"))) << name;
    }
    EXPECT_FALSE(OpenAsc(Write("d.dat", "1\n2\n")));
    EXPECT_EQ(host.LastMessage(), "You must select a .asc, .csv or .txt file");
}

TEST_F(AscDocTest, ExponentsParseButMakeAHeaderLineInTheSuggestion)
{
    Answer(0, 0, 1.0f);
    auto doc = OpenAsc(Write("e.txt", "1e3,2\n-2.5E-1,4\n"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(questions.textOffered[0].m_NonDataRows, 2);
    EXPECT_EQ(Samples(*doc, 0, 0, 2), (std::vector<float>{1000.0f, -0.25f}));
}

TEST_F(AscDocTest, RowsOfAnotherLengthAreRefusedNamingTheRow)
{
    const struct {
        const char* text;
        int headerRows;
        int row;   // named in the message; 0: opens
    } cases[] = {
        {"t\n1,2\n3,4\n", 1, 0},          // a final line break is fine
        {"t\n1,2\n3,4\n\n5,6\n", 1, 4},   // an empty line inside the data
        {"1,2\n3\n", 0, 2},
        {"a\nb\n1,2\n3,4\n5,6,7\n", 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.messages.clear();
        Answer(c.headerRows, 0, 1.0f);
        auto doc = OpenAsc(Write("rows.txt", c.text));
        if (c.row == 0) {
            EXPECT_TRUE(doc);
            continue;
        }
        EXPECT_FALSE(doc);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text,
                  "The number of samples in file row " + std::to_string(c.row) +
                      " is different from previous rows.\nAll rows must have the same number of samples. Aborting "
                      "load.");
        EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONERROR));
    }
}

// Text as other programs and damaged disks leave it: a byte-order mark, CR-only and mixed line ends
// read as plain tables; a NUL byte or a line longer than 64 MiB refuses the file naming the row.
TEST_F(AscDocTest, ByteOrderMarksLineEndsNulBytesAndOverlongLines)
{
    const struct {
        const char* what;
        std::string text;
        int headerRows;
        std::vector<float> trace2;   // opens with these values of the second column
        std::string message;         // else refused with this message (a part of it)
    } cases[] = {
        {"byte-order mark and CR-only line ends", "\xEF\xBB\xBFt\r1,2\r3,4\r", 1, {2, 4}, ""},
        {"mixed line ends, none at the end", "1,2\r\n3,4\r5,6\n7,8", 0, {2, 4, 6, 8}, ""},
        {"CR LF split across the read buffer", std::string(16380, ' ') + "1,2\r\n3,4\r\n", 0, {2, 4}, ""},
        {"NUL in a data row", std::string("t\n1,2\n3,\0 4\n", 12), 1, {},
         "File row 3 holds a NUL byte: the file is not a text table, or it is damaged. Aborting load."},
        {"NUL in a header row", std::string("a\0b\n1,2\n", 8), 1, {}, "File row 1 holds a NUL byte"},
        {"NUL as the whole file", std::string(40, '\0'), 0, {}, "File row 1 holds a NUL byte"},
        {"line longer than 64 MiB", "1,2\n" + std::string((std::size_t(64) << 20) + 1, '7'), 0, {},
         "Line 2 is longer than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        Answer(c.headerRows, 0, 1.0f);
        auto doc = OpenAsc(Write("hostile.txt", c.text));
        if (c.message.empty()) {
            ASSERT_TRUE(doc) << host.LastMessage();
            EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
            ASSERT_EQ(doc->GetNumTraces(), 2);
            EXPECT_EQ(Samples(*doc, 1, 0, int(c.trace2.size())), c.trace2);
            EXPECT_EQ(doc->GetNumSamples(0), int(c.trace2.size()));
            if (c.headerRows == 1) {
                EXPECT_EQ(doc->GetFileComment(), "t\r\n");
            }
            continue;
        }
        EXPECT_FALSE(doc);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].text.find(c.message), std::string::npos) << host.messages[0].text;
    }
}

TEST_F(AscDocTest, TraceCountLimitsAndEmptyTables)
{
    std::string wide;
    for (int i = 0; i < 130; ++i) wide += std::to_string(i) + (i < 129 ? "," : "\n");
    const std::string path = Write("wide.txt", wide + wide);
    Answer(0, 1, 1.0f);
    EXPECT_FALSE(OpenAsc(path));
    EXPECT_EQ(host.LastMessage(), "WARNING: There appear to be 129 traces in this file, Skelmora cannot handle more "
                                  "than 128.\n(Make sure your traces are in column format, with each row a sample.)");
    Answer(0, 2, 1.0f);
    auto doc = OpenAsc(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumTraces(), 128);
    EXPECT_EQ(doc->GetSampleValue(127, 1), 129.0f);

    const std::string noData = "WARNING: no data channels read. Check skip rows or skip columns.";
    Answer(2, 0, 1.0f);
    EXPECT_FALSE(OpenAsc(Write("header.txt", "a\nb\n")));
    EXPECT_EQ(host.LastMessage(), noData);
    Answer(0, 2, 1.0f);
    EXPECT_FALSE(OpenAsc(Write("narrow.txt", "1,2\n")));
    EXPECT_EQ(host.LastMessage(), noData);
}

TEST_F(AscDocTest, LabelCountMismatchWarnsAndGoesOn)
{
    Answer(1, 0, 1.0f, 1);
    auto doc = OpenAsc(Write("l.txt", "A,B,C\n1,2\n"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(host.messages.back().type, unsigned(MB_ICONWARNING));
    EXPECT_EQ(host.messages.back().text.substr(0, 50), "The number of trace labels read from the specified");
    EXPECT_EQ(doc->GetTraceInfo(0), "A");
    EXPECT_EQ(doc->GetTraceInfo(1), "B");
}

TEST_F(AscDocTest, CommaLocaleTables)
{
    DecimalSeparator = ",";
    Answer(0, 0, 1.0f);
    auto doc = OpenAsc(Write("c.csv", "1,5;2,5\r\n3,5;4,5\r\n"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Samples(*doc, 1, 0, 2), (std::vector<float>{2.5f, 4.5f}));
    EXPECT_TRUE(host.messages.empty());

    // Points ask once for the whole open; No ends it at the first row.
    Answer(0, 0, 1.0f);
    host.answers.push_back(IDYES);
    doc = OpenAsc(Write("p.csv", "1.5;2.5\n3.5;4.5\n"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Samples(*doc, 0, 0, 2), (std::vector<float>{1.5f, 3.5f}));
    EXPECT_EQ(host.messages.size(), 1u);
    Answer(0, 0, 1.0f);
    host.answers.push_back(IDNO);
    EXPECT_FALSE(OpenAsc(Write("q.csv", "1.5;2.5\n")));
    EXPECT_EQ(host.LastMessage(), "WARNING: no data channels read. Check skip rows or skip columns.");
}

TEST_F(AscDocTest, LongTablesRefillAtAnyPositionAndDivideByTheGain)
{
    std::string text;
    for (int i = 0; i < 70000; ++i) text += std::to_string(i) + "\t" + std::to_string(-i) + "\n";
    Answer(0, 0, 1.0f);
    auto doc = OpenAsc(Write("long.asc", text));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumSamples(0), 70000);
    doc->SetReadPosition(40000);
    doc->FillCacheBlock();
    EXPECT_EQ(doc->GetCacheBlockStart(), 40000);
    EXPECT_EQ(doc->GetSampleValue(1, 40000), -40000.0f);
    EXPECT_EQ(doc->GetSampleValue(0, 69999), 69999.0f);
    doc->SetTraceGain(0, 2.0);
    EXPECT_EQ(doc->GetSampleValue(0, 40001), 20000.5f);
    EXPECT_EQ(doc->GetSampleValue(1, 40001), -40001.0f);
}

TEST_F(AscDocTest, CancelAbortsSilentlyAndLeavesNoFiles)
{
    questions.textAnswers.push_back(std::nullopt);
    auto doc = std::make_unique<CAscDoc>();
    EXPECT_FALSE(doc->OnOpenDocument(Write("x.txt", "1\n2\n")));
    EXPECT_TRUE(doc->IsOpenAborted());
    EXPECT_TRUE(host.messages.empty());

    // Cancel in the details dialog after the table was read: the trace files go at once.
    Answer(0, 0, 1.0f);
    dialogs.detailsAnswers.push_back({true, std::nullopt});
    EXPECT_FALSE(OpenAsc(Write("y.txt", "1\n2\n")));
}

} // namespace
