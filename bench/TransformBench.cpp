// The transform runner on a 1-hour recording of 16 traces at 20 kHz (72,000,000 samples per trace,
// 4.6 GB): trace arithmetic "x1*1" replacing trace 1 (one trace evaluated sample by sample, fifteen
// copied) written as a new native file, next to a plain copy of the same file (read and write in
// 1 MiB pieces) in the same run. Both report the recording's bytes per second; the goal is the
// transform within 2x of the copy. The recording is generated in a temporary folder at the first
// use and removed at exit; the figures are for a warm page cache. Needs about 14 GB of free disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchNativeFile.h"
#include "app/Globals.h"
#include "doc/FloatDoc.h"
#include "platform/ScriptedHost.h"
#include "registry/CoreRegistry.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/TransformRunner.h"

namespace {

constexpr int kTraces = 16;
constexpr std::int64_t kSamples = std::int64_t(3600) * 20000;   // 1 hour at 20 kHz

// Hands out the recording quietly, as the document factory does.
class CBenchHost : public CScriptedHost {
public:
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        m_Docs[path] = OpenNativeDataFile(path);
        if (opened) *opened = m_Docs[path] != nullptr;
        return m_Docs[path].get();
    }
    void CloseTempDocument(CDataDoc* doc) override
    {
        for (auto it = m_Docs.begin(); it != m_Docs.end(); ++it)
            if (it->second.get() == doc) {
                m_Docs.erase(it);
                return;
            }
    }

private:
    std::map<std::string, std::unique_ptr<CFloatDoc>> m_Docs;
};

class CRecording {
public:
    CRecording() : m_Dir("skm-transform-bench")
    {
        m_Path = m_Dir.File("hour.skmr-dat");
        WriteBenchNativeFile(m_Path, kTraces, kSamples, 0.05,
                             [](int t, std::int64_t i) { return float((i * 31 + t * 7) % 2001) - 1000.0f; });
        RegisterCoreClasses();
    }
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Dir.File(name); }
    std::int64_t Bytes() const { return std::int64_t(std::filesystem::file_size(m_Path)); }

private:
    CBenchDir m_Dir;
    std::string m_Path;
};

CRecording& Recording()
{
    static CRecording recording;
    return recording;
}

// sync: the copy is flushed to the disk before it counts as done, as the transform's output is
// before it replaces anything.
void PlainCopy(benchmark::State& state, bool sync)
{
    CRecording& rec = Recording();
    const std::string out = rec.File("copy.bin");
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int in = ::open(rec.Path().c_str(), O_RDONLY);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n <= 0) break;
            if (::write(fd, buffer.data(), std::size_t(n)) != n) state.SkipWithError("write failed");
        }
        if (sync) ::fsync(fd);
        ::close(in);
        ::close(fd);
        std::filesystem::remove(out);
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
}

void BM_PlainCopy(benchmark::State& state) { PlainCopy(state, false); }
void BM_PlainCopySynced(benchmark::State& state) { PlainCopy(state, true); }

void BM_TraceArithmeticIdentity(benchmark::State& state)
{
    CRecording& rec = Recording();
    CBenchHost host;
    QuietOpen = 1;
    GapsNoticeSuppressed = 1;
    for (auto _ : state) {
        CArbitraryArithSettings s;
        s.m_Expression = "x1*1";
        s.m_TargetTrace = 1;
        s.m_AddMode = 0;
        s.m_Batch = 1;
        s.m_WriteNewFile = 1;
        s.SetTraceListToTarget();
        if (RunTransform(nullptr, s, {rec.Path()}) != 1) state.SkipWithError("the transform wrote nothing");
        state.PauseTiming();
        std::filesystem::remove(rec.File("hour_tr.skmr-dat"));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainCopySynced)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_TraceArithmeticIdentity)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
