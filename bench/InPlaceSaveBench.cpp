// File > Save in place of a 512 MiB native file (8 traces x 2^24 samples) holding 10^6 events: the
// whole save (tail put into bytes, the rollback journal of the bytes it overwrites written and synced,
// the tail and header written and synced, the journal removed) next to a plain write of the same tail
// bytes at the same place with one sync, and next to the tail put into bytes alone (the save's share
// that is no writing at all). A save writes and journals only the pages of the file that change; the
// worst case, where every byte of the tail moves, is measured too. The goal is the save within 1.5x of the plain write. The file
// is generated in a temporary folder beside the others (a real disk, not memory) and removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchNativeFile.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"

namespace {

constexpr int kSaveTraces = 8;
constexpr std::int64_t kSaveSamples = std::int64_t(1) << 24;
constexpr int kSaveEvents = 1000000;

struct cSaveBenchFile {
    CBenchDir dir{"skm-save-bench"};
    std::string path = dir.File("save.skmr-dat");
    std::unique_ptr<CFloatDoc> doc = std::make_unique<CFloatDoc>();
    cSaveBenchFile()
    {
        QuietOpen = 1;
        WriteBenchNativeFile(path, kSaveTraces, kSaveSamples, 0.05, [](int t, std::int64_t j) { return float(t + j % 1000); });
        if (!doc->OnOpenDocument(path)) std::abort();
        std::vector<std::unique_ptr<CEventSK>> events;
        for (int i = 0; i < kSaveEvents; ++i) events.push_back(std::make_unique<CEventSK>(16 * i, 16 * i + 5, float(i), 0, 0));
        doc->GetEventChan(0)->AddEvents(std::move(events));
        doc->SetFileComment("save 000000");
        if (!doc->OnFileSave()) std::abort();   // the tail now holds the events: later saves overwrite it
    }
};

cSaveBenchFile& SaveFile()
{
    static cSaveBenchFile f;
    return f;
}

void BM_InPlaceSaveWithJournal(benchmark::State& state)
{
    cSaveBenchFile& f = SaveFile();
    int k = 0;
    for (auto _ : state) {
        char comment[32];
        std::snprintf(comment, sizeof comment, "save %06d", ++k);   // same length at every save
        f.doc->SetFileComment(comment);
        if (!f.doc->OnFileSave()) state.SkipWithError("save failed");
    }
    state.counters["tail_MB"] = double(f.doc->GetDataFile().GetLength() - f.doc->GetTailPos()) / 1e6;
}
BENCHMARK(BM_InPlaceSaveWithJournal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The save's worst case: the comment near the tail's start changes its length at every save, so every
// byte after it moves and the whole old tail goes to the journal before the new one is written.
void BM_InPlaceSaveEveryByteMoved(benchmark::State& state)
{
    cSaveBenchFile& f = SaveFile();
    int k = 0;
    for (auto _ : state) {
        f.doc->SetFileComment(++k % 2 ? "moved" : "moved by one");
        if (!f.doc->OnFileSave()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_InPlaceSaveEveryByteMoved)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The part of the save that is not writing: the tail (settings, markers, 10^6 events) put into bytes
// in memory, as the save does before it touches the file.
void BM_TailIntoBytes(benchmark::State& state)
{
    cSaveBenchFile& f = SaveFile();
    const std::size_t reserve = std::size_t(f.doc->GetDataFile().GetLength() - f.doc->GetTailPos()) + (std::size_t(1) << 16);
    for (auto _ : state) {
        // As the save does: the buffer starts at the old tail's size.
        std::vector<std::uint8_t> bytes;
        bytes.reserve(reserve);
        CMemFile tail(std::move(bytes));
        CArchive ar(tail, CArchive::store, std::size_t(1) << 16);
        f.doc->WriteFloatTailAll(ar);
        ar.Close();
        benchmark::DoNotOptimize(tail.Data().data());
    }
}
BENCHMARK(BM_TailIntoBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PlainTailWrite(benchmark::State& state)
{
    cSaveBenchFile& f = SaveFile();
    const std::uint64_t tailPos = f.doc->GetTailPos();
    std::vector<std::uint8_t> tail;
    {
        CFile in(f.path, CFile::modeRead | CFile::typeBinary);
        tail.resize(std::size_t(in.GetLength() - tailPos));
        in.Seek(std::int64_t(tailPos), CFile::begin);
        if (in.Read(tail.data(), tail.size()) != tail.size()) state.SkipWithError("short read");
    }
    for (auto _ : state) {
        CFile out(f.path, CFile::modeReadWrite | CFile::typeBinary);
        out.Seek(std::int64_t(tailPos), CFile::begin);
        out.Write(tail.data(), tail.size());
        out.Flush();
        out.Close();
    }
    state.counters["tail_MB"] = double(tail.size()) / 1e6;
}
BENCHMARK(BM_PlainTailWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
