// What the File and Edit commands of a document do in core: the batch conversion to text over a set of
// files (open ones used as they are, the others opened and closed again, Cancel removing the output in
// hand), File > Save of a document without a data file, and the checks of the two trace pastes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "support/TempDir.h"
#include "GeneratedDoc.h"
#include "NativeTestUtil.h"
#include "app/GeneralUtils.h"
#include "doc/BatchConvert.h"
#include "doc/FloatDoc.h"
#include "doc/TracePaste.h"
#include "support/ScriptedHost.h"

namespace {

// A host whose document factory opens native files and remembers what it opened and closed.
class CFactoryHost : public CScriptedHost {
public:
    CDataDoc* FindOpenDocument(const std::string& path) override
    {
        auto it = open.find(path);
        return it == open.end() ? nullptr : it->second;
    }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        if (opened) *opened = false;
        if (std::filesystem::path(path).extension() != ".skmr-dat") {
            MessageBox("Unrecognised file type: abandoning", MB_ICONEXCLAMATION, {});
            return nullptr;
        }
        made.push_back(OpenNativeDataFile(path));
        if (!made.back()) return nullptr;
        if (opened) *opened = true;
        return made.back().get();
    }
    void CloseTempDocument(CDataDoc* doc) override { closed.push_back(doc); }

    std::map<std::string, CDataDoc*> open;   // documents the user has open
    std::vector<std::unique_ptr<CFloatDoc>> made;
    std::vector<CDataDoc*> closed;
};

std::string NativeFile(const TempDir& dir, const std::string& name, int traces, int samples)
{
    CGeneratedDoc doc(traces, {samples}, 0.5);
    const std::string path = dir.File(name);
    WriteNativeFile(doc, path);
    return path;
}

TEST(BatchConvert, EveryFileBecomesTextBesideItAndOnlyFilesOpenedForItAreClosed)
{
    CGlobalsGuard globals;
    CFactoryHost host;
    TempDir dir;
    const std::string a = NativeFile(dir, "a.skmr-dat", 2, 30);
    const std::string b = NativeFile(dir, "b.skmr-dat", 1, 7);
    const std::string unknown = dir.File("c.smrx");
    TempDir::WriteAll(unknown, "x");
    CGeneratedDoc userDoc(1, {5});   // b is open in a window: its document is used as it stands
    userDoc.SetFileComment("open one");
    host.open[b] = &userDoc;

    EXPECT_EQ(BatchConvertToText({a, unknown, b}), 2);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::string text = TempDir::ReadAll(dir.File("a.txt")), line;
        for (char ch : text)
            if (ch == '\n') out.push_back(line), line.clear();
            else if (ch != '\r') line += ch;
        return out;
    }();
    ASSERT_EQ(lines.size(), 6u + 30u);
    EXPECT_EQ(lines[2], "Number of data channels:\t2");
    EXPECT_EQ(lines[3], "Number of samples per data channel:\t30");
    EXPECT_EQ(TempDir::ReadAll(dir.File("b.txt")).rfind("open one\r\n", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.txt")));
    // Only a's document was made for the conversion, and it was closed again.
    ASSERT_EQ(host.made.size(), 1u);
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], host.made[0].get());
    // The progress window and the unknown file's message.
    ASSERT_FALSE(host.progressTexts.empty());
    EXPECT_EQ(host.progressTexts[0], "Convert to txt format");
    EXPECT_NE(std::find(host.progressTexts.begin(), host.progressTexts.end(), "Converting file: c.smrx"),
              host.progressTexts.end());
    EXPECT_EQ(host.LastMessage(), "Unrecognised file type: abandoning");
}

TEST(BatchConvert, CancelRemovesTheOutputInHandAndKeepsThoseBefore)
{
    CGlobalsGuard globals;
    CFactoryHost host;
    TempDir dir;
    const std::string a = NativeFile(dir, "a.skmr-dat", 1, 10);
    const std::string b = NativeFile(dir, "b.skmr-dat", 1, 10);
    const std::string c = NativeFile(dir, "c.skmr-dat", 1, 10);
    // Each file polls twice (at its first row and after it); Cancel comes at b's second poll.
    host.cancelAfterPolls = 4;
    EXPECT_EQ(BatchConvertToText({a, b, c}), 2);
    EXPECT_TRUE(std::filesystem::exists(dir.File("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.txt")));
    EXPECT_EQ(host.made.size(), 2u);    // c was never opened
    EXPECT_EQ(host.closed.size(), 2u);  // b, opened for the conversion, was closed before stopping
}

TEST(FileSave, ADocumentWithoutADataFileHasNothingToSaveTo)
{
    CGlobalsGuard globals;
    CScriptedHost host;
    CGeneratedDoc doc(1, {10});
    EXPECT_FALSE(doc.CanFileSave());
    EXPECT_FALSE(doc.OnFileSave());
    EXPECT_TRUE(host.messages.empty());
}

// ---------------------------------------------------------------------------------------------------
// Trace paste

TEST(TracePaste, ContiguousTitleLineAndTheSampleCountNotices)
{
    CGlobalsGuard globals;
    CGeneratedDoc doc(1, {4});
    const struct {
        const char* text;
        bool ok;
        bool title;
        int count;
        const char* message;   // "" for none
    } cases[] = {
        {"Volts\n1 2\n3\t4\n", true, true, 4, ""},
        {"1 2 3 4 5", true, false, 5,
         "There are more samples in the clipboard data than there are in existing traces.\nThe clipboard data will "
         "be truncated."},
        {"1e-3\n-2.5", true, false, 2,
         "There are fewer samples in the clipboard data than there are in existing traces.\nMissing samples in the "
         "new trace will be zero-filled or marked inactive (select in subsequent dialog)."},
        {"title\n1 2 x 4", false, true, 0, "Encountered non-numeric character in clipboard data. Abandoning paste."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CScriptedHost host;
        cContiguousPaste out;
        EXPECT_EQ(PrepareContiguousPaste(doc, c.text, out), c.ok);
        EXPECT_EQ(host.LastMessage(), c.message);
        if (!c.ok) continue;
        EXPECT_EQ(out.m_TitleLine, c.title);
        EXPECT_EQ(out.m_Count, c.count);
    }
}

TEST(TracePaste, SparseLinesHeadersColumnsAndTimes)
{
    CGlobalsGuard globals;
    CGeneratedDoc doc(1, {100}, 0.5);   // 0.5 ms per sample
    {
        CScriptedHost host;
        cSparsePaste out;
        ASSERT_TRUE(PrepareSparsePaste(doc, "file\r\ntime,Vm\r\n\r\n1,10,0\r\n2.2,20,0\n4,30,1\n", ".", out));
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(out.m_Positions, (std::vector<int>{2, 4, 8}));
        EXPECT_EQ(out.m_Values, (std::vector<double>{10.0, 20.0, 30.0}));
        EXPECT_EQ(out.m_TraceLabel, "Vm");
        EXPECT_EQ(out.m_Text, "file\r\ntime,Vm\r\n1,10,0\r\n2.2,20,0\r\n4,30,1\r\n");
    }
    {
        // A decimal comma: ';' separates, "10,1.5" is one token and so a header line.
        CScriptedHost host;
        cSparsePaste out;
        ASSERT_TRUE(PrepareSparsePaste(doc, "10,1.5\n10;1,5\n", ",", out));
        EXPECT_EQ(out.m_Positions, std::vector<int>{20});
        EXPECT_EQ(out.m_Values, std::vector<double>{1.5});
        EXPECT_EQ(out.m_TraceLabel, "10,1.5");   // no separator in it: the whole line
    }
    const struct {
        const char* text;
        const char* message;
    } refusals[] = {
        {"-1,2\n", "Time values in clipboard data must be non-negative. Abandoning paste."},
        {"h\n1,2,3\n2,4\n",
         "Number of columns (2) in row 3 of clipboard data does not match first data row with 3 columns. Abandoning "
         "paste."},
        // 1.1 and 1.2 ms both round to sample 2.
        {"1.1,5\n1.2,6\n", "Time at row 2 is not greater than previous time. Time must be strictly increasing. "
                           "Abandoning paste."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        CScriptedHost host;
        cSparsePaste out;
        EXPECT_FALSE(PrepareSparsePaste(doc, r.text, ".", out));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.LastMessage(), r.message);
        EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONSTOP));
    }
    // No data line at all: the dialog still opens, with empty lists.
    CScriptedHost host;
    cSparsePaste out;
    EXPECT_TRUE(PrepareSparsePaste(doc, "only a header\n", ".", out));
    EXPECT_TRUE(out.m_Positions.empty());
    EXPECT_EQ(out.m_TraceLabel, "only a header");
}

TEST(TracePaste, SplitLineToDoublesCountsTokensReadOrNot)
{
    std::vector<double> v;
    EXPECT_EQ(SplitLineToDoubles("1,,2.5\tx,7abc", ",\t", v), 4);
    EXPECT_EQ(v, (std::vector<double>{1.0, 2.5, 7.0}));
    EXPECT_EQ(SplitLineToDoubles("3,25;-1,5", ";", v, ","), 2);
    EXPECT_EQ(v, (std::vector<double>{3.25, -1.5}));
    EXPECT_EQ(SplitLineToDoubles("", ",", v), 0);
    EXPECT_TRUE(v.empty());
}

}  // namespace
