// A read of samples that fails never becomes a written file, for every reader: with the k-th read of
// the recording failing (an I/O error), File > Save As, a transform and a step of the multi-process
// batch write nothing, leave an older file of the output's name as it was, and say so once, naming
// the recording and the step; the batch counts the file failed. Reads are failed at the first, a
// middle and the last read the operation makes of the recording.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "TransformTestUtil.h"
#include "app/FileUtils.h"
#include "core/formats/AbfTestFiles.h"
#include "doc/DataDocSaveAs.h"
#include "filters/GenSmoothSettings.h"
#include "formats/FormatRegistry.h"
#include "registry/MultiBatch.h"
#include "support/Fixtures.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

namespace {

// The reads of one file, counted; the read numbered failAt (from 0) fails with EIO.
class CReadFaults {
public:
    CReadFaults(std::string path, int failAt)
    {
        const std::lock_guard<std::mutex> lock(s_Mutex);
        s_Path = std::move(path);
        s_FailAt = failAt;
        s_Reads = 0;
        s_Injected = false;
        SetFileCallHook(&Hook);
    }
    ~CReadFaults() { SetFileCallHook(nullptr); }
    CReadFaults(const CReadFaults&) = delete;
    CReadFaults& operator=(const CReadFaults&) = delete;
    static int Reads() { return s_Reads; }
    static bool Injected() { return s_Injected; }

private:
    static int Hook(eFileCall call, const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(s_Mutex);
        if (call != eFileCall::read || path != s_Path) return 0;
        if (s_Reads++ != s_FailAt) return 0;
        s_Injected = true;
        return EIO;
    }
    static inline std::mutex s_Mutex;
    static inline std::string s_Path;
    static inline int s_FailAt = -1, s_Reads = 0;
    static inline bool s_Injected = false;
};

struct cFaultReader {
    const char* name;
    const char* fixture;   // in the fixture folder; null: a file made here
};

const cFaultReader kFaultReaders[] = {
    {"ABF1", "abf/multichannelAbf1WithTags.abf"},
    // The ABF 2 fixtures are smaller than the reader's read-ahead: a longer recording is made here.
    {"ABF2", nullptr},
    {"AxoGraph", "axgx/AxoGraph X File.axgx"},
    {"CFS", "cfs/test_file.cfs"},
    {"EDF", "edf/short_psg.edf"},
    {"Spike2", "smr/motor_units.smr"},
    {"WAV", "wav/BYB_Recording_2022-01-13_13.18.29.wav"},
    {"WinDaq", "wdq/AUTO.WDQ"},
    {"native", nullptr},
};

constexpr const char* kOlderFileBytes = "an older file of that name";

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class ReadFaultTable : public ::testing::TestWithParam<cFaultReader> {
protected:
    void SetUp() override
    {
        if (GetParam().fixture) SKM_REQUIRE_FIXTURES();
    }
    // The recording in the test's folder, under its own name.
    std::string Source()
    {
        const cFaultReader& r = GetParam();
        if (!r.fixture && std::string(r.name) == "ABF2") {
            // Two channels, 600,000 frames of 16 bits: 2.4 MB, beyond the reader's read-ahead of 1 MB.
            abftest::Recording rec;
            rec.channels = {abftest::Channel{}, abftest::Channel{1, "IN 1", "pA"}};
            rec.values.resize(1200000);
            for (std::size_t i = 0; i < rec.values.size(); ++i) rec.values[i] = std::int16_t(i % 4000);
            const std::string path = dir.File("long.abf");
            const std::vector<std::uint8_t> bytes = abftest::BuildAbf2(rec);
            TempDir::WriteAll(path, std::string(bytes.begin(), bytes.end()));
            return path;
        }
        if (!r.fixture) {
            CMemDoc doc(2, 70000, 0.1, [](int t, int i) { return float(std::sin(i * 0.01) + t); });
            const std::string path = dir.File("rec.skmr-dat");
            WriteNativeCopy(doc, path);
            return path;
        }
        const std::string path = dir.File(fs::path(r.fixture).filename().string());
        fs::copy_file(fs::path(skmtest::FixturesDir()) / r.fixture, path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        return path;
    }
    // The reads an operation makes of the recording when none fails, and the ones to fail: the first,
    // one in the middle and the last.
    static std::vector<int> ReadsToFail(int reads)
    {
        std::vector<int> ks{0, reads / 2, reads - 1};
        std::sort(ks.begin(), ks.end());
        ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
        return ks;
    }
    // One message that names the recording and the step, and nothing else said (besides the question
    // whether the older file may be replaced).
    static void ExpectOneMessage(const CScriptedHost& host, const std::string& source, const std::string& step)
    {
        std::vector<std::string> said;
        for (const auto& m : host.messages)
            if ((m.type & 0xF) != MB_YESNO) said.push_back(m.text);
        ASSERT_EQ(said.size(), 1u) << (said.empty() ? std::string() : said.back());
        const std::string& text = said[0];
        EXPECT_NE(text.find(source), std::string::npos) << text;
        EXPECT_NE(text.find(step), std::string::npos) << text;
        EXPECT_NE(text.find("unchanged"), std::string::npos) << text;
    }

    CTransformGlobals globals;
    TempDir dir;
};

TEST_P(ReadFaultTable, SaveAsWritesNothing)
{
    const std::string source = Source();
    const std::string target = dir.File("copy.skmr-dat");
    const auto saveAs = [&](int failAt, CScriptedHost& host) {
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(source);
        if (!doc) {
            ADD_FAILURE() << host.LastMessage();
            return -1;
        }
        doc->InvalidateCache();   // the samples are read from the file, as in a recording longer than the cache
        host.messages.clear();
        CReadFaults faults(source, failAt);
        SaveAsChosenFile(*doc, target, kSaveAsNativeFilter, "copy");
        EXPECT_EQ(CReadFaults::Injected(), failAt >= 0);
        return CReadFaults::Reads();
    };
    int reads = 0;
    {
        CTransformTestHost host;
        reads = saveAs(-1, host);
        ASSERT_TRUE(fs::exists(target)) << host.LastMessage();
        ASSERT_GT(reads, 0) << "Save As read nothing of the recording";
    }
    for (const int k : ReadsToFail(reads)) {
        SCOPED_TRACE("read " + std::to_string(k) + " of " + std::to_string(reads) + " fails");
        TempDir::WriteAll(target, kOlderFileBytes);
        CTransformTestHost host;
        saveAs(k, host);
        EXPECT_TRUE(TempDir::ReadAll(target) == kOlderFileBytes) << "the older file was replaced";
        EXPECT_EQ(dir.Entries(), Sorted({"copy.skmr-dat", fs::path(source).filename().string()}));
        ExpectOneMessage(host, source, "Couldn't save file " + target);
    }
}

TEST_P(ReadFaultTable, TransformWritesNothing)
{
    const std::string source = Source();
    const std::string target = dir.File("smoothed.skmr-dat");
    CGenSmoothSettings smooth;
    smooth.m_HalfWindowTime = 0.5f;
    smooth.m_WriteNewFile = 1;
    smooth.m_TraceList = "1";
    cTransformRunOptions options;
    options.outputs = {target};
    const auto run = [&](int failAt, CTransformTestHost& host, int& written) {
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(source);
        if (!doc) {
            ADD_FAILURE() << host.LastMessage();
            return -1;
        }
        doc->InvalidateCache();
        host.userDocs[source] = doc.get();
        CTestDocShell shell(host);
        host.messages.clear();
        CReadFaults faults(source, failAt);
        written = RunTransform(doc.get(), smooth, {source}, options);
        EXPECT_EQ(CReadFaults::Injected(), failAt >= 0);
        return CReadFaults::Reads();
    };
    int reads = 0, written = 0;
    {
        CTransformTestHost host;
        reads = run(-1, host, written);
        ASSERT_EQ(written, 1) << host.LastMessage();
        ASSERT_GT(reads, 0);
    }
    for (const int k : ReadsToFail(reads)) {
        SCOPED_TRACE("read " + std::to_string(k) + " of " + std::to_string(reads) + " fails");
        TempDir::WriteAll(target, kOlderFileBytes);
        CTransformTestHost host;
        run(k, host, written);
        EXPECT_EQ(written, 0);
        EXPECT_TRUE(TempDir::ReadAll(target) == kOlderFileBytes) << "the older file was replaced";
        EXPECT_EQ(dir.Entries(), Sorted({fs::path(source).filename().string(), "smoothed.skmr-dat"}));
        ExpectOneMessage(host, source, "Smooth: the transform of");
    }
}

TEST_P(ReadFaultTable, BatchCountsTheFileFailed)
{
    const std::string source = Source();
    const std::string output = RemovePathExtension(source) + "_tr.skmr-dat";
    CGenSmoothSettings smooth;
    smooth.m_HalfWindowTime = 0.5f;
    smooth.m_TraceList = "1";
    smooth.m_Batch = 1;
    const auto run = [&](int failAt, cMultiBatchSummary& s) {
        CReadFaults faults(source, failAt);
        s = RunMultiBatch({&smooth}, {source}, true, 1);
        EXPECT_EQ(CReadFaults::Injected(), failAt >= 0);
        return CReadFaults::Reads();
    };
    cMultiBatchSummary s;
    int reads = 0;
    {
        CTransformTestHost host;
        CTestDocShell shell(host);
        reads = run(-1, s);
        ASSERT_EQ(s.written, 1) << s.report;
    }
    for (const int k : ReadsToFail(reads)) {
        SCOPED_TRACE("read " + std::to_string(k) + " of " + std::to_string(reads) + " fails");
        TempDir::WriteAll(output, kOlderFileBytes);
        CTransformTestHost host;
        host.answers.push_back(IDYES);   // the older output may be replaced
        CTestDocShell shell(host);
        run(k, s);
        EXPECT_EQ(s.written, 0) << s.report;
        EXPECT_EQ(s.failed, 1);
        EXPECT_TRUE(TempDir::ReadAll(output) == kOlderFileBytes) << "the older file was replaced";
        // The report names the file, the step and the reason (a read of the open's, or of the samples).
        const std::string name = fs::path(source).filename().string();
        EXPECT_NE(s.report.find(name + "\r\n\tSmooth: "), std::string::npos) << s.report;
        EXPECT_NE(s.report.find("read"), std::string::npos) << s.report;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ReadFaultTable, ::testing::ValuesIn(kFaultReaders),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
