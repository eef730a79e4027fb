// Memory of opening: a channel of 10^7 events (File > Open and Save in place of a native file holding
// it: the rise of the resident set over what the process held before, and the bytes held in memory
// per event next to the event record's size in the file), and a text table whose one line is 60 MB
// (the peak while its numbers are parsed, next to the line's size). The files are generated in a
// temporary folder and removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "BenchNativeFile.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "formats/AscLineParser.h"

namespace {

constexpr int kMemEvents = 10000000;

// Resident and peak resident set of this process, in bytes (Linux /proc).
double ProcStatusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0) return std::stod(line.substr(k.size())) * 1024.0;
    return 0.0;
}

// Starts a new peak: the peak resident set becomes the current one.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct cEventMemFile {
    CBenchDir dir{"skm-event-mem"};
    std::string path = dir.File("events.skmr-dat");
    double fileBytesPerEvent = 0.0;
    cEventMemFile()
    {
        QuietOpen = 1;
        // Written by a child process, so that the events made for it leave no memory behind in this one.
        const pid_t child = ::fork();
        if (child < 0) std::abort();
        if (child == 0) {
            Write();
            std::_Exit(0);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        fileBytesPerEvent = double(std::filesystem::file_size(path) - EmptyLength()) / kMemEvents;
    }
    std::uintmax_t EmptyLength() const
    {
        const std::string empty = dir.File("empty.skmr-dat");
        WriteBenchNativeFile(empty, 1, std::int64_t(1) << 20, 0.05, [](int, std::int64_t j) { return float(j % 100); });
        return std::filesystem::file_size(empty);
    }
    void Write() const
    {
        WriteBenchNativeFile(path, 1, std::int64_t(1) << 20, 0.05, [](int, std::int64_t j) { return float(j % 100); });
        CFloatDoc doc;
        if (!doc.OnOpenDocument(path)) std::abort();
        std::vector<std::unique_ptr<CEventSK>> events;
        events.reserve(kMemEvents);
        for (int i = 0; i < kMemEvents; ++i)
            events.push_back(std::make_unique<CEventSK>(4 * i, 4 * i + 2, float(i % 977), i % 3, 0));
        doc.GetEventChan(0)->AddEvents(std::move(events));
        if (!doc.OnFileSave()) std::abort();
    }
};

cEventMemFile& EventMemFile()
{
    static cEventMemFile f;
    return f;
}

void BM_OpenTenMillionEvents(benchmark::State& state)
{
    cEventMemFile& f = EventMemFile();
    double held = 0.0, peak = 0.0;
    for (auto _ : state) {
        const double before = ProcStatusBytes("VmRSS");
        ResetPeak();
        auto doc = std::make_unique<CFloatDoc>();
        if (!doc->OnOpenDocument(f.path)) state.SkipWithError("open failed");
        held = ProcStatusBytes("VmRSS") - before;
        peak = ProcStatusBytes("VmHWM") - before;
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["held_MB"] = held / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["bytes_per_event"] = held / kMemEvents;
    state.counters["file_bytes_per_event"] = f.fileBytesPerEvent;
}
BENCHMARK(BM_OpenTenMillionEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SaveInPlaceTenMillionEvents(benchmark::State& state)
{
    cEventMemFile& f = EventMemFile();
    auto doc = std::make_unique<CFloatDoc>();
    if (!doc->OnOpenDocument(f.path)) state.SkipWithError("open failed");
    double peak = 0.0;
    int k = 0;
    for (auto _ : state) {
        char comment[32];
        std::snprintf(comment, sizeof comment, "save %06d", ++k);   // a change, the same length
        doc->SetFileComment(comment);
        const double before = ProcStatusBytes("VmRSS");
        ResetPeak();
        if (!doc->OnFileSave()) state.SkipWithError("save failed");
        peak = ProcStatusBytes("VmHWM") - before;
    }
    state.counters["peak_MB"] = peak / 1e6;
}
BENCHMARK(BM_SaveInPlaceTenMillionEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_TextLine60MB(benchmark::State& state)
{
    CBenchDir dir("skm-text-line");
    const std::string path = dir.File("line.txt");
    std::size_t lineBytes = 0;
    {
        std::ofstream out(path, std::ios::binary);
        std::string cell;
        for (int i = 0; lineBytes < 60000000; ++i) {
            cell = std::to_string(i % 100000) + "." + std::to_string(i % 7) + ",";
            out << cell;
            lineBytes += cell.size();
        }
        out << "\n";
    }
    std::size_t values = 0;
    double peak = 0.0;
    for (auto _ : state) {
        const double before = ProcStatusBytes("VmRSS");
        ResetPeak();
        std::ifstream in(path, std::ios::binary);
        std::string line;
        std::getline(in, line);
        CAscLineParser parser(".");
        values = parser.ParseNumbers(line).size();
        peak = ProcStatusBytes("VmHWM") - before;
    }
    state.counters["line_MB"] = double(lineBytes) / 1e6;
    state.counters["values_M"] = double(values) / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_line_byte"] = peak / double(lineBytes);
}
BENCHMARK(BM_TextLine60MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}   // namespace
