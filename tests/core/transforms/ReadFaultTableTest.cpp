// A read that fails never becomes a written file, for every reader; nor does a gain saved with the
// file get lost or applied twice when it is opened again, nor a file cut short while open show what
// it no longer holds.
//
// Reads of samples: with the k-th read of the recording failing (an I/O error), File > Save As, a
// transform and a step of the multi-process batch write nothing, leave an older file of the output's
// name as it was, and say so once, naming the recording and the step; the batch counts the file
// failed. Reads are failed at the first, a middle and the last read the operation makes of the
// recording.
//
// Reads of the open: with the k-th read of the recording or of a file beside it (its companion files,
// its side-car header) failing while it opens, the recording either does not open, saying so once with
// the system's reason, or opens whole: its events, markers, annotations, texts and samples are those
// an open without the fault gives (a failed read of the first block of samples is read again). So no
// document that lost part of the file can be saved, exported or transformed as if it were complete;
// and what the view draws and the measurements read after such an open, also after a page away and
// back, are the file's samples, never what the failed read left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <sstream>

#include "TransformTestUtil.h"
#include "app/FileUtils.h"
#include "core/formats/AbfTestFiles.h"
#include "core/formats/FormatTestUtil.h"
#include "core/formats/LabTestFiles.h"
#include "core/formats/ReaderRecordings.h"
#include "doc/Annotation.h"
#include "doc/DataDocSaveAs.h"
#include "doc/Marker.h"
#include "filters/GenSmoothSettings.h"
#include "formats/FormatRegistry.h"
#include "registry/MultiBatch.h"
#include "support/Fixtures.h"
#include "support/TestWav.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

namespace {

// The reads of the files a filter takes (one path, or a folder's files), counted; the read numbered
// failAt (from 0) fails with EIO.
class CReadFaults {
public:
    CReadFaults(std::string path, int failAt)
        : CReadFaults([path = std::move(path)](const std::string& p) { return p == path; }, failAt)
    {}
    CReadFaults(std::function<bool(const std::string&)> files, int failAt)
    {
        const std::lock_guard<std::mutex> lock(s_Mutex);
        s_Files = std::move(files);
        s_FailAt = failAt;
        s_Reads = 0;
        s_Injected = false;
        SetFileCallHook(&Hook);
    }
    ~CReadFaults()
    {
        SetFileCallHook(nullptr);
        const std::lock_guard<std::mutex> lock(s_Mutex);
        s_Files = {};
    }
    CReadFaults(const CReadFaults&) = delete;
    CReadFaults& operator=(const CReadFaults&) = delete;
    static int Reads() { return s_Reads; }
    static bool Injected() { return s_Injected; }

private:
    static int Hook(eFileCall call, const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(s_Mutex);
        if (call != eFileCall::read || !s_Files(path)) return 0;
        if (s_Reads++ != s_FailAt) return 0;
        s_Injected = true;
        return EIO;
    }
    static inline std::mutex s_Mutex;
    static inline std::function<bool(const std::string&)> s_Files;
    static inline int s_FailAt = -1, s_Reads = 0;
    static inline bool s_Injected = false;
};

using readerfiles::cReaderRecording;

// Two channels, 600,000 frames of 16 bits: 2.4 MB, beyond the reader's read-ahead of 1 MB.
std::string MakeLongAbf2(const TempDir& dir)
{
    abftest::Recording rec;
    rec.channels = {abftest::Channel{}, abftest::Channel{1, "IN 1", "pA"}};
    rec.values.resize(1200000);
    for (std::size_t i = 0; i < rec.values.size(); ++i) rec.values[i] = std::int16_t(i % 4000);
    return readerfiles::Put(dir, "long.abf", abftest::BuildAbf2(rec));
}

std::string MakeLongNative(const TempDir& dir)
{
    CMemDoc doc(2, 70000, 0.1, [](int t, int i) { return float(std::sin(i * 0.01) + t); });
    const std::string path = dir.File("rec.skmr-dat");
    WriteNativeCopy(doc, path);
    return path;
}

const cReaderRecording kFaultReaders[] = {
    {"ABF1", "abf/multichannelAbf1WithTags.abf", nullptr},
    // The ABF 2 fixtures are smaller than the reader's read-ahead: a longer recording is made here.
    {"ABF2", nullptr, MakeLongAbf2},
    {"AxoGraph", "axgx/AxoGraph X File.axgx", nullptr},
    {"AxoGraphScaled", nullptr, readerfiles::MakeAxgxScaled},
    {"CFS", "cfs/test_file.cfs", nullptr},
    {"EDF", "edf/short_psg.edf", nullptr},
    {"Spike2", "smr/motor_units.smr", nullptr},
    {"WAV", "wav/BYB_Recording_2022-01-13_13.18.29.wav", nullptr},
    {"WinDaq", "wdq/AUTO.WDQ", nullptr},
    {"native", nullptr, MakeLongNative},
};

constexpr const char* kOlderFileBytes = "an older file of that name";

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class ReadFaultTable : public ::testing::TestWithParam<cReaderRecording> {
protected:
    void SetUp() override
    {
        if (GetParam().fixture) SKM_REQUIRE_FIXTURES();
    }
    // The recording in the test's folder, under its own name.
    std::string Source() { return GetParam().Write(dir); }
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

// Every sample of every trace as the document reads them.
std::vector<std::vector<float>> AllSamples(CDataDoc& doc)
{
    std::vector<std::vector<float>> all;
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        all.emplace_back(std::size_t(doc.GetNumSamples(t)));
        doc.ReadSamples(t, 0, doc.GetNumSamples(t), all.back().data());
    }
    return all;
}

// The first sample of got that is not want[t] x scale[t] to the precision of floats; empty when none.
std::string NotScaled(const std::vector<std::vector<float>>& got, const std::vector<std::vector<float>>& want,
                      const std::vector<double>& scale, const char* what)
{
    if (got.size() != want.size()) return std::string(what) + ": " + std::to_string(got.size()) + " traces";
    for (std::size_t t = 0; t < want.size(); ++t) {
        if (got[t].size() != want[t].size())
            return std::string(what) + ": trace " + std::to_string(t) + " has " + std::to_string(got[t].size()) +
                   " samples, not " + std::to_string(want[t].size());
        // To float precision, relative to the trace's largest value.
        double largest = 0.0;
        for (const float v : want[t])
            if (std::isfinite(v)) largest = std::max(largest, std::fabs(double(v) * scale[t]));
        for (std::size_t i = 0; i < want[t].size(); ++i) {
            const double w = double(want[t][i]) * scale[t];
            if (std::isnan(w) && std::isnan(got[t][i])) continue;
            if (!(std::fabs(got[t][i] - w) <= 1e-5 * largest)) {
                std::ostringstream out;
                out.precision(9);
                out << what << ": sample " << i << " of trace " << t << " is " << got[t][i] << ", not " << w << " ("
                    << want[t][i] << " x " << scale[t] << ")";
                return out.str();
            }
        }
    }
    return {};
}

// The display envelope from sample first, one sample per point, of every trace as one row of
// maxima followed by one of minima.
std::vector<std::vector<float>> Envelope(CDataDoc& doc, int first)
{
    const int traces = doc.GetNumTraces();
    std::vector<std::vector<float>> rows(std::size_t(2 * traces), std::vector<float>(4000));
    const auto valid = std::make_unique<bool[]>(std::size_t(traces) * 4000);
    float* out[2][kMaxTraces] = {};
    bool* validRows[kMaxTraces] = {};
    for (int t = 0; t < traces; ++t) {
        out[0][t] = rows[std::size_t(2 * t)].data();
        out[1][t] = rows[std::size_t(2 * t + 1)].data();
        validRows[t] = valid.get() + std::size_t(t) * 4000;
    }
    EXPECT_TRUE(doc.FillDisplayEnvelope(out, validRows, first * doc.GetSampleInterval(), 0, false));
    // With gaps a point not valid is drawn as none (gap or unread): NaN here.
    if (doc.HasGaps())
        for (int t = 0; t < traces; ++t)
            for (int i = 0; i < 4000; ++i)
                if (!validRows[t][i]) out[0][t][i] = out[1][t][i] = std::numeric_limits<float>::quiet_NaN();
    return rows;
}

// A gain set, saved with the file (its side-car header, or the native file's samples) and the file
// opened again: what is shown, read, written by Save As and by a transform is what the document gave
// with the gain just set, and that is the value read before divided by the gain once (value x own
// gain / 0.1; the AxoGraph fixture's scaled columns keep their offset undivided, the format's rule).
TEST_P(ReadFaultTable, ASavedGainDividesEveryValueOnceWhenTheFileIsOpenedAgain)
{
    const std::string source = Source();
    CGenSmoothSettings smooth;
    smooth.m_HalfWindowTime = 0.5f;
    smooth.m_WriteNewFile = 1;
    smooth.m_TraceList = "1";
    cTransformRunOptions options;
    int run = 0;
    const auto transform = [&](CDataDoc& doc, CTransformTestHost& host) {
        host.userDocs[source] = &doc;
        CTestDocShell shell(host);
        const std::string output = dir.File("smoothed" + std::to_string(run++) + ".skmr-dat");
        options.outputs = {output};
        EXPECT_EQ(RunTransform(&doc, smooth, {source}, options), 1) << host.LastMessage();
        std::unique_ptr<CDataDoc> written = OpenDataDocumentQuietly(output);
        EXPECT_TRUE(written) << host.LastMessage();
        return written ? AllSamples(*written) : std::vector<std::vector<float>>();
    };
    std::vector<std::vector<float>> shown, samples, smoothed;
    std::vector<double> scale, shownScale, once;
    {
        CTransformTestHost host;
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(source);
        ASSERT_TRUE(doc) << host.LastMessage();
        const std::vector<std::vector<float>> before = Envelope(*doc, 0);
        for (int t = 0; t < doc->GetNumTraces(); ++t) {
            scale.push_back(doc->GetTraceGainD(t) / double(0.1f));
            shownScale.insert(shownScale.end(), 2, scale.back());
        }
        // Traces > Experimental gain, 0.1, "Rep 1st", OK; what the document then gives; File > Save.
        for (int t = 0; t < kMaxTraces; ++t) doc->SetTraceGain(t, 0.1f);
        shown = Envelope(*doc, 0);
        samples = AllSamples(*doc);
        smoothed = transform(*doc, host);
        once.assign(std::max(samples.size(), smoothed.size()), 1.0);
        if (std::string(GetParam().name) != "AxoGraph") {
            EXPECT_EQ(NotScaled(shown, before, shownScale, "the gain set"), "");
        }
        ASSERT_TRUE(doc->OnFileSave()) << host.LastMessage();
    }
    CTransformTestHost host;
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(source);
    ASSERT_TRUE(doc) << host.LastMessage();
    EXPECT_EQ(NotScaled(Envelope(*doc, 0), shown, std::vector<double>(shown.size(), 1.0), "shown"), "");
    EXPECT_EQ(NotScaled(AllSamples(*doc), samples, once, "read"), "");
    const std::string copy = dir.File("copy.skmr-dat");
    ASSERT_EQ(SaveAsChosenFile(*doc, copy, kSaveAsNativeFilter, "copy"), copy) << host.LastMessage();
    {
        std::unique_ptr<CDataDoc> written = OpenDataDocumentQuietly(copy);
        ASSERT_TRUE(written) << host.LastMessage();
        EXPECT_EQ(NotScaled(AllSamples(*written), samples, once, "Save As"), "");
    }
    EXPECT_EQ(NotScaled(transform(*doc, host), smoothed, once, "transform"), "");
}

// The file cut short (truncated to half its size) or replaced by a shorter one while it is open,
// with the samples read from the file again (as in a recording longer than the cache): no sample the
// file no longer holds is shown, read or measured as a value (each is what the file held, or unread),
// the user is told once, and Save As writes nothing it does not hold.
TEST_P(ReadFaultTable, AFileCutShortShowsNothingItNoLongerHolds)
{
    const std::string source = Source();
    const std::uintmax_t size = fs::file_size(source);
    std::vector<std::vector<float>> whole, lastPage;
    std::vector<double> means;
    int last = 0;
    {
        CTransformTestHost host;
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(source);
        ASSERT_TRUE(doc) << host.LastMessage();
        whole = AllSamples(*doc);
        last = std::max(0, doc->GetNumSamples(0) - 4000);
        lastPage = Envelope(*doc, last);
        for (int t = 0; t < doc->GetNumTraces(); ++t) {
            double mean = 0.0, sd = 0.0;
            doc->GetSegmentMeanSD(t, 0, doc->GetNumSamples(t), mean, sd);
            means.push_back(mean);
        }
    }
    const std::string original = TempDir::ReadAll(source);
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "truncated" : "replaced by a shorter file");
        TempDir::WriteAll(source, original);
        CTransformTestHost host;
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(source);
        ASSERT_TRUE(doc) << host.LastMessage();
        if (inPlace) {
            fs::resize_file(source, size / 2);
        } else {
            TempDir::WriteAll(source + ".new", original.substr(0, size / 2));
            fs::rename(source + ".new", source);
        }
        doc->InvalidateCache();
        host.messages.clear();
        // A value is what the file held there, or unread (NaN).
        const auto held = [](const std::vector<std::vector<float>>& got, const std::vector<std::vector<float>>& want,
                             const char* what, int& unread) {
            for (std::size_t r = 0; r < want.size() && r < got.size(); ++r)
                for (std::size_t i = 0; i < want[r].size() && i < got[r].size(); ++i) {
                    unread += std::isnan(got[r][i]) && !std::isnan(want[r][i]);
                    if (!std::isnan(got[r][i]) && got[r][i] != want[r][i])
                        return std::string(what) + ": value " + std::to_string(i) + " of row " + std::to_string(r) +
                               " is " + std::to_string(got[r][i]) + ", the file held " + std::to_string(want[r][i]);
                }
            return std::string();
        };
        int unread = 0;
        EXPECT_EQ(held(Envelope(*doc, last), lastPage, "the last page", unread), "");
        EXPECT_EQ(held(AllSamples(*doc), whole, "read", unread), "");
        for (int t = 0; t < doc->GetNumTraces(); ++t) {
            double mean = 0.0, sd = 0.0;
            doc->GetSegmentMeanSD(t, 0, doc->GetNumSamples(t), mean, sd);
            EXPECT_TRUE(std::isnan(mean) || mean == means[std::size_t(t)])
                << "trace " << t << " mean " << mean << ", the file's " << means[std::size_t(t)];
        }
        // Truncated, the file lost samples that were read again: unread, said once. Replaced, the
        // file open here is still the one opened.
        EXPECT_EQ(unread > 0, inPlace);
        EXPECT_EQ(host.messages.size(), inPlace ? 1u : 0u) << host.LastMessage();
        if (!inPlace) continue;
        const std::string copy = dir.File("copy.skmr-dat");
        EXPECT_EQ(SaveAsChosenFile(*doc, copy, kSaveAsNativeFilter, "copy"), "");
        EXPECT_FALSE(fs::exists(copy));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ReadFaultTable, ::testing::ValuesIn(kFaultReaders),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace

// ---------------------------------------------------------------------------------------------------
// Reads of the open

namespace {

using namespace readerfiles;   // the recordings of the readers without a fixture

// A WAV recording with a side-car header that holds events and a comment.
std::string MakeWavWithHeader(const TempDir& dir)
{
    const std::string path = dir.File("nerve.wav");
    WriteTestWav(path, 20000);
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
    if (!doc) throw std::runtime_error("the WAV recording did not open: " + host.LastMessage());
    for (int s = 10; s < 20000; s += 300)
        doc->GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(s, s + 20, 1.5f, 0, 0));
    doc->SetEventChanName(2, "spikes");
    doc->SetFileComment("kept in the side-car header");
    if (!doc->WriteHeaderFile(false)) throw std::runtime_error("no side-car header: " + host.LastMessage());
    return path;
}

const std::vector<cReaderRecording> kOpenFaultReaders = EveryReader({
    {"AxoGraph", "axgx/AxoGraph X File.axgx", nullptr},
    // EDF+ with annotations: most of its open reads the annotation signal, twice through.
    {"EDFPlusAnnotations", "edf/test_generator.edf", nullptr},
    {"DTB", nullptr, MakeDtb},
    {"SideCarHeader", nullptr, MakeWavWithHeader},
});

// FNV-1a over bytes.
void Hash(std::uint64_t& hash, const void* data, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<const std::uint8_t*>(data)[i]) * 1099511628211ull;
}

std::string EventText(const CEventSK& e)
{
    return std::to_string(e.GetStart()) + "-" + std::to_string(e.GetEnd()) + " " + std::to_string(e.GetValue()) + " '" +
           e.GetLabel() + "'";
}

// Everything an open keeps, as lines of text: traces with their texts, ranges and samples (read from
// the file as it is now, not from a block a failed read left), events, markers, annotations and the
// comment.
std::vector<std::string> Fingerprint(CDataDoc& doc)
{
    std::ostringstream out;
    out.precision(10);
    out << doc.GetRuntimeClassName() << " traces " << doc.GetNumTraces() << " interval " << doc.GetSampleInterval()
        << " episodic " << doc.IsEpisodic() << "\ncomment: " << doc.GetFileComment() << "\n";
    doc.InvalidateCache();
    std::vector<float> v;
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        const int n = doc.GetNumSamples(t);
        v.resize(std::size_t(n));
        doc.ReadSamples(t, 0, n, v.data());
        std::uint64_t hash = 14695981039346656037ull;
        Hash(hash, v.data(), v.size() * sizeof(float));
        out << "trace " << t << " '" << doc.GetTraceInfo(t) << "' '" << doc.GetTraceName(t) << "' "
            << doc.GetTraceMin(t) << " .. " << doc.GetTraceMax(t) << ", " << n << " samples, hash " << hash << "\n";
        for (int a = 0; a < doc.GetNumTraceAnnotations(t); ++a) {
            const CAnnotation* note = doc.GetTraceAnnotation(t, a);
            out << "  annotation " << note->m_Time << " '" << note->m_Label << "' " << note->m_Value << "\n";
        }
    }
    for (int c = 0; c < kMaxEventChans; ++c) {
        const int count = doc.GetNumEvents(c);
        if (count == 0) continue;
        std::uint64_t hash = 14695981039346656037ull;
        for (int i = 0; i < count; ++i) {
            const std::string text = EventText(*doc.GetEvent(c, i));
            Hash(hash, text.data(), text.size() + 1);
        }
        out << "channel " << c << " '" << doc.GetEventChanName(c) << "' " << count << " events, first "
            << EventText(*doc.GetEvent(c, 0)) << ", last " << EventText(*doc.GetEvent(c, count - 1)) << ", hash "
            << hash << "\n";
    }
    for (int i = 0; i < doc.GetNumMarkers(); ++i)
        out << "marker " << doc.GetMarker(i)->m_Time << " '" << doc.GetMarker(i)->m_Label << "'\n";
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What the document shows right after the open, before anything else reads it: the view's display
// envelope of every trace over its first 4,000 samples (one sample per point), the extremes and mean of
// its first block as the measurements read them, and the envelope again after a read at the far end of
// the recording (a page away and back).
std::vector<std::string> Shown(CDataDoc& doc)
{
    constexpr int kPoints = 4000;
    const int traces = doc.GetNumTraces();
    std::vector<std::vector<float>> store(std::size_t(2 * traces), std::vector<float>(kPoints));
    const auto validStore = std::make_unique<bool[]>(std::size_t(traces) * kPoints);
    float* rows[2][kMaxTraces] = {};
    bool* valid[kMaxTraces] = {};
    for (int t = 0; t < traces; ++t) {
        rows[0][t] = store[std::size_t(2 * t)].data();
        rows[1][t] = store[std::size_t(2 * t + 1)].data();
        valid[t] = validStore.get() + std::size_t(t) * kPoints;
    }
    std::ostringstream out;
    out.precision(10);
    const auto envelope = [&](const char* when) {
        if (!doc.FillDisplayEnvelope(rows, valid, 0.0, 0, false)) out << when << ": envelope cancelled\n";
        for (int t = 0; t < traces; ++t) {
            std::uint64_t hash = 14695981039346656037ull;
            int zeros = 0;
            for (int i = 0; i < kPoints; ++i) zeros += rows[0][t][i] == 0.0f;
            Hash(hash, rows[0][t], kPoints * sizeof(float));
            Hash(hash, rows[1][t], kPoints * sizeof(float));
            out << when << " trace " << t << " envelope hash " << hash << ", " << zeros << " points 0\n";
        }
    };
    envelope("shown");
    const int n = doc.GetNumSamples(0);
    for (int t = 0; t < traces; ++t) {
        const int count = std::min(n, kCacheBlockSize);
        double mean = 0.0, sd = 0.0, max = 0.0, min = 0.0, maxTime = 0.0, minTime = 0.0;
        doc.GetSegmentMeanSD(t, 0, count, mean, sd);
        doc.FindExtremesInTimeRange(0.0, (count - 1) * doc.GetSampleInterval(), max, min, maxTime, minTime, t);
        out << "measured trace " << t << " mean " << mean << " sd " << sd << " max " << max << " at " << maxTime
            << " min " << min << " at " << minTime << "\n";
    }
    if (n > 0) doc.GetSampleValue(0, n - 1);
    envelope("back");
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first line where two fingerprints differ, both ways; empty when they are equal.
std::string FirstDifference(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "(nothing)", w = i < want.size() ? want[i] : "(nothing)";
        if (g != w) return "got:    " + g + "\nwanted: " + w;
    }
    return {};
}

// The reads to fail: every one of a short open; of a longer one the first ones, the last ones and
// three between.
std::vector<int> OpenReadsToFail(int reads)
{
    std::vector<int> ks;
    if (reads <= 16) {
        for (int k = 0; k < reads; ++k) ks.push_back(k);
        return ks;
    }
    ks = {0, 1, 2, reads / 4, reads / 2, 3 * reads / 4, reads - 2, reads - 1};
    std::sort(ks.begin(), ks.end());
    ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
    return ks;
}

class OpenReadFaultTable : public ::testing::TestWithParam<cReaderRecording> {
protected:
    void SetUp() override
    {
        if (GetParam().fixture) SKM_REQUIRE_FIXTURES();
        LoadHeaderIfAvailable = 1;   // as the program starts
        BinaryDefaults = CBinaryFormatSettings{2, 0.1f, kBinaryInt16, 0};
    }
    void TearDown() override
    {
        LoadHeaderIfAvailable = m_LoadHeader;
        BinaryDefaults = m_Binary;
    }
    std::string Source() { return GetParam().Write(dir); }
    // Opens path as the document factory does (quietly), counting the reads of every file in the
    // test's folder; the one numbered failAt fails.
    std::unique_ptr<CDataDoc> Open(const std::string& path, int failAt, int& reads)
    {
        const fs::path folder = dir.Path();
        CReadFaults faults([&folder](const std::string& p) { return fs::path(p).parent_path() == folder; }, failAt);
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
        reads = CReadFaults::Reads();
        EXPECT_EQ(CReadFaults::Injected(), failAt >= 0);
        return doc;
    }

    CTransformGlobals globals;
    TempDir dir;

private:
    int m_LoadHeader = LoadHeaderIfAvailable;
    CBinaryFormatSettings m_Binary = BinaryDefaults;
};

TEST_P(OpenReadFaultTable, AnOpenWhoseReadFailsOpensNothingOrTheWholeFile)
{
    const std::string source = Source();
    std::vector<std::string> whole, shown;
    int reads = 0;
    {
        CScriptedHost host;
        std::unique_ptr<CDataDoc> doc = Open(source, -1, reads);
        ASSERT_TRUE(doc) << host.LastMessage();
        ASSERT_GT(reads, 0) << "the open read nothing";
        shown = Shown(*doc);
        whole = Fingerprint(*doc);
    }
    for (const int k : OpenReadsToFail(reads)) {
        SCOPED_TRACE("read " + std::to_string(k) + " of " + std::to_string(reads) + " fails");
        CScriptedHost host;
        int ignored = 0;
        std::unique_ptr<CDataDoc> doc = Open(source, k, ignored);
        if (doc) {
            // A read of the first block of samples: what the view and the measurements read is read
            // again from the file, never what the failed read left; nothing else lost.
            EXPECT_EQ(FirstDifference(Shown(*doc), shown), "") << "the document shows what a failed read left";
            EXPECT_EQ(FirstDifference(Fingerprint(*doc), whole), "") << "the open kept what a failed read left";
            continue;
        }
        // It says so once, with the system's reason.
        std::string said;
        for (const auto& m : host.messages) said += "[" + m.text + "] ";
        EXPECT_EQ(host.messages.size(), 1u) << said;
        EXPECT_NE(said.find(std::strerror(EIO)), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, OpenReadFaultTable, ::testing::ValuesIn(kOpenFaultReaders),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
