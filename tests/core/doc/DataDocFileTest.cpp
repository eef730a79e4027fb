// The document's open, save and close, the file-version check, the sample writers and the run lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "GeneratedDoc.h"
#include "app/FileTypes.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"

namespace fs = std::filesystem;

namespace {

TEST(DataDocFile, CheckFileVersion)
{
    const struct { int version; bool ok; const char* text; } rows[] = {
        {0, true, ""},
        {48, true, ""},
        {49, false,
         "Problem: The file version you are trying to read is 49, which is greater than the current maximum file "
         "version (48) supported by this version of Skelmora.\nTry updating to the most recent version of Skelmora by "
         "downloading it from the support website."},
        {-1, false, "Problem: file version read as -1, which is not on the recognised list (1 - 48)."},
    };
    for (const auto& r : rows) {
        CScriptedHost host;
        EXPECT_EQ(r.ok, CDataDoc::CheckFileVersion(r.version)) << r.version;
        if (r.ok) {
            EXPECT_TRUE(host.messages.empty());
        } else {
            ASSERT_EQ(1u, host.messages.size());
            EXPECT_EQ(r.text, host.LastMessage());
            EXPECT_EQ(unsigned(MB_ICONEXCLAMATION), host.messages[0].type & 0xF0);
        }
    }
}

TEST(DataDocFile, SaveModifiedAsksOnlyWhenModified)
{
    CScriptedHost host;
    CDataDoc doc;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(host.messages.empty());
    doc.SetModifiedFlag(true);
    host.answers = {IDOK, IDCANCEL};
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.SaveModified());
    ASSERT_EQ(2u, host.messages.size());
    // The question names the document; one without a file to save to offers no save.
    EXPECT_EQ("You have made changes to \"Untitled\" which have not been saved.", host.messages[0].text);
    EXPECT_EQ(unsigned(MB_OKCANCEL | MB_ICONEXCLAMATION), host.messages[0].type);
}

// A document of a chosen file type whose load reads nothing (as the base) or aborts.
class CTypedDoc : public CDataDoc {
public:
    explicit CTypedDoc(int type, bool abort = false) : m_type(type), m_abort(abort) {}
    int GetFileType() const override { return m_type; }
    void Serialize(CArchive& ar) override
    {
        if (m_abort) SetOpenAborted(true);
    }
    int m_type;
    bool m_abort;
};

class DataDocOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("skm_datadoc_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "data.bin").string();
        std::ofstream(path, std::ios::binary) << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST_F(DataDocOpen, NativeKeepsChannelPositionsOthersGetTheDefaultLayout)
{
    CScriptedHost host;
    CTypedDoc native(kFileTypeFloat), foreign(kFileTypeSpike2);
    native.SetEventChanDisplayPos(3, 0.9);
    foreign.SetEventChanDisplayPos(3, 0.9);
    EXPECT_TRUE(native.OnOpenDocument(path));
    EXPECT_TRUE(foreign.OnOpenDocument(path));
    EXPECT_EQ(0.9, native.GetEventChanDisplayPos(3));
    EXPECT_NEAR(4 / 18.0, foreign.GetEventChanDisplayPos(3), 1e-12);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DataDocOpen, AbortedOrMissingFileFails)
{
    CScriptedHost host;
    CTypedDoc aborted(kFileTypeFloat, true);
    EXPECT_FALSE(aborted.OnOpenDocument(path));
    CTypedDoc missing(kFileTypeFloat);
    EXPECT_FALSE(missing.OnOpenDocument((dir / "none.bin").string()));
    EXPECT_EQ(1u, host.messages.size());
}

TEST_F(DataDocOpen, ForeignSaveWritesOnlyTheSideCarHeader)
{
    CScriptedHost host;
    CTypedDoc doc(kFileTypeSpike2);
    doc.SetNumTraces(1);
    doc.SetNumSamples(10);
    doc.SetDataFilePath(path);
    doc.SetPathName(path);
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.OnSaveDocument(path));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ("x", std::string(std::istreambuf_iterator<char>(in), {}));   // the data file is untouched
    bool header = false;
    for (const auto& e : fs::directory_iterator(dir)) header |= e.path().extension() == ".skmr-hdr";
    EXPECT_TRUE(header);
}

// Bytes a storing archive wrote.
std::vector<std::uint8_t> Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Data();
}

std::vector<float> AsFloats(const std::vector<std::uint8_t>& bytes)
{
    std::vector<float> v(bytes.size() / 4);
    std::memcpy(v.data(), bytes.data(), v.size() * 4);
    return v;
}

TEST(DataDocFile, WriteTraceSamplesWithoutGaps)
{
    CGeneratedDoc doc(2, {70000});
    doc.SetTraceGain(1, 2.0);
    const std::vector<float> v = AsFloats(Store([&](CArchive& ar) { doc.WriteTraceSamples(ar, 1); }));
    ASSERT_EQ(70000u, v.size());   // two blocks of 32,768 and one of 4,464
    for (int p = 0; p < 70000; ++p) ASSERT_EQ(doc.Expected(1, p), v[std::size_t(p)]) << p;
}

TEST(DataDocFile, WriteTraceSamplesWithGapsWritesTheValidRuns)
{
    CGeneratedDoc doc(1, {100, 50, 30});
    const std::vector<float> v = AsFloats(Store([&](CArchive& ar) { doc.WriteAllTraceSamples(ar); }));
    ASSERT_EQ(130u, v.size());
    for (int j = 0; j < 130; ++j) EXPECT_EQ(CGeneratedDoc::StoredValue(0, j), v[std::size_t(j)]);
}

// All traces in one pass through the cache: each block is refilled once for every trace, and the
// bytes are those of the traces written one after another (with and without gaps, runs crossing
// block boundaries, bytes of the archive before and after).
TEST(DataDocFile, WriteAllTraceSamplesReadsEachBlockOnce)
{
    const struct { const char* name; int traces; std::vector<CSegmentList> runs; int blocks; } rows[] = {
        {"no gaps", 5, {{3 * kCacheBlockSize + 17}}, 4},
        {"gaps across blocks", 3,
         {{40000, 30000, 5}, {70005}, {1, 1, 32766, 37237}}, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CGeneratedDoc doc(r.traces, r.runs[0]);
        for (int t = 1; t < r.traces; ++t) doc.SetTraceSegments(t, r.runs[std::size_t(t) % r.runs.size()]);
        doc.SetHasGaps(r.runs.size() > 1 ? 1 : 0);
        std::vector<float> expected{-1.0f};
        for (int t = 0; t < r.traces; ++t) {
            std::int64_t p = 0;
            const CSegmentList& runs = doc.GetTraceSegments(t);
            for (std::size_t i = 0; i < runs.size(); p += runs[i], ++i)
                if (i % 2 == 0)
                    for (std::int64_t k = p; k < p + runs[i]; ++k) expected.push_back(doc.Expected(t, k));
        }
        expected.push_back(-2.0f);
        doc.refills = 0;
        const std::vector<float> v = AsFloats(Store([&](CArchive& ar) {
            ar << -1.0f;
            doc.WriteAllTraceSamples(ar);
            ar << -2.0f;
        }));
        EXPECT_EQ(r.blocks, doc.refills);
        ASSERT_EQ(expected.size(), v.size());
        for (std::size_t i = 0; i < v.size(); ++i) ASSERT_EQ(expected[i], v[i]) << i;
    }
}

TEST(DataDocFile, WriteTraceSamplesValidOnly)
{
    // Exactly 32,768 valid samples: one full buffer and nothing after it.
    CGeneratedDoc doc(1, {30000, 10, 2768});
    const std::vector<float> v = AsFloats(Store([&](CArchive& ar) { doc.WriteTraceSamplesValidOnly(ar, 0, 32778); }));
    ASSERT_EQ(32768u, v.size());
    for (int j = 0; j < 32768; ++j) ASSERT_EQ(CGeneratedDoc::StoredValue(0, j), v[std::size_t(j)]);
    // A count short of the end takes only the valid samples among the first count.
    const std::vector<float> part = AsFloats(Store([&](CArchive& ar) { doc.WriteTraceSamplesValidOnly(ar, 0, 30005); }));
    EXPECT_EQ(30000u, part.size());
}

TEST(DataDocFile, TraceSegmentsRoundTrip)
{
    CDataDoc doc;
    doc.SetNumTraces(2);
    doc.SetTraceSegments(0, {10, 5, 20});
    doc.SetTraceSegments(1, {35});
    CMemFile file(Store([&](CArchive& ar) { doc.SerializeTraceSegments(ar); }));
    CDataDoc back;
    back.SetNumTraces(2);
    CArchive ar(file, CArchive::load);
    back.SerializeTraceSegments(ar);
    EXPECT_EQ(doc.GetTraceSegments(0), back.GetTraceSegments(0));
    EXPECT_EQ(doc.GetTraceSegments(1), back.GetTraceSegments(1));
    EXPECT_EQ(35, back.GetNumSamples(0));
}

TEST(DataDocFile, DamagedTraceSegmentsAreRefusedAndChangeNothing)
{
    const struct { const char* name; std::vector<CSegmentList> lists; int traces; const char* text; } rows[] = {
        {"negative run", {{10, -5, 20}, {25}}, 2, "trace 1 has a run of negative length"},
        {"lengths differ", {{10, 5, 20}, {36}}, 2, "trace 2 holds 36 samples, trace 1 35"},
        {"too long", {{2000000000, 5, 2000000000}}, 1, "trace 1 holds 4000000005 samples"},
    };
    for (const auto& r : rows) {
        std::vector<std::uint8_t> bytes = Store([&](CArchive& ar) {
            for (const auto& l : r.lists) ar.WriteIntList(l);
        });
        CDataDoc doc;
        doc.SetNumTraces(r.traces);
        doc.SetTraceSegments(0, {7});
        CMemFile file(bytes);
        CArchive ar(file, CArchive::load);
        try {
            doc.SerializeTraceSegments(ar);
            ADD_FAILURE() << r.name << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(r.text)) << r.name << ": " << e.what();
        }
        EXPECT_EQ(CSegmentList{7}, doc.GetTraceSegments(0)) << r.name;
    }
    // A count that claims more entries than the bytes hold.
    CMemFile file(Store([](CArchive& ar) {
        ar.WriteCount(1000000);
        ar << std::int32_t(5);
    }));
    CArchive ar(file, CArchive::load);
    CDataDoc doc;
    doc.SetNumTraces(1);
    EXPECT_THROW(doc.SerializeTraceSegments(ar), CArchiveException);
    // A trace count beyond the model's 128.
    CDataDoc many;
    many.SetNumTraces(129);
    CMemFile empty;
    CArchive ar2(empty, CArchive::load);
    EXPECT_THROW(many.SerializeTraceSegments(ar2), CArchiveException);
}

} // namespace
