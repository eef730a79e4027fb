// Recording and reading back recordings.
//  - BM_Record16x100kHz: 16 traces of 16-bit samples at 100 kHz (3.2 MB/s) for 60 s of real time
//    from the test source (blocks of 10 ms) through the storage ring and the storage thread into the
//    temporary raw file. Reports the process's CPU share (producer, storage and this thread together),
//    the largest and the mean lag between a block's arrival in the ring and the end of its write,
//    and the overruns (0 expected).
//  - BM_Board16x100kHz: the same 16 traces at 100 kHz for 60 s from the simulated board paced in real
//    time, through the board thread, its host and the recording (storage ring, storage thread,
//    display ring), as a board recording runs. Reports the blocks lost (storage overrun or frames
//    missing: 0 expected), the process's CPU share, the largest and mean lateness of a block taken off
//    the display ring on this thread against the board's clock (counted from the first block), and
//    when the first block arrived after the start request.
//  - BM_ReadRecording / BM_PlainRead: a 1 GB recording file (16 traces, 16-bit) read back block by
//    block through the recording document's refill, every trace's samples converted, next to
//    reading the file's bytes in 4 MB pieces. Both report MB/s of the file.
// Files go under the system's temporary folder and are removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <vector>

#include "BenchRecording.h"
#include "acquisition/AcqDoc.h"
#include "acquisition/AcqRecorder.h"
#include "acquisition/AcqTestSource.h"
#include "acquisition/SampleRingBuffer.h"
#include "acquisition/dt/DTThread.h"
#include "acquisition/dt/SimBoardLib.h"
#include "app/Globals.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTraces = 16;
constexpr double kRateHz = 100000.0;
constexpr int kFramesPerBlock = 1000;   // 10 ms

double CpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void SetUpDoc(CAcqDoc& doc)
{
    doc.m_eInterface = eIfDTGeneral;
    doc.SetADCConverter(10.0, -10.0, 16, 1, 16, 0);
    doc.SetNumTraces(kTraces);
    doc.SetSampleInterval(1000.0 / kRateHz);
}

void BM_Record16x100kHz(benchmark::State& state)
{
    const double seconds = double(state.range(0));
    const auto blocks = std::size_t(seconds * kRateHz / kFramesPerBlock);
    for (auto _ : state) {
        CAcqDoc doc;
        SetUpDoc(doc);
        CAcqTestSource::cSettings s;
        s.m_nChannels = kTraces;
        s.m_nFramesPerBlock = kFramesPerBlock;
        s.m_dBlocksPerSecond = kRateHz / kFramesPerBlock;
        s.m_eWave = CAcqTestSource::EWave::kSineNoiseSpikes;
        s.m_dSampleRateHz = kRateHz;
        CAcqTestSource source(s);
        std::vector<Clock::time_point> pushed(blocks + 64), written(blocks + 64);
        source.SetPushedHook([&](std::uint64_t n) {
            if (n < pushed.size()) pushed[n] = Clock::now();
        });
        CAcqRecorder recorder(doc, source);
        recorder.GetStorage().SetWrittenHook([&](std::uint64_t n) {
            if (n < written.size()) written[n] = Clock::now();
        });
        const double cpu0 = CpuSeconds();
        const Clock::time_point t0 = Clock::now();
        if (!recorder.Start(std::uint64_t(blocks) * kFramesPerBlock, false)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        while (recorder.IsRunning())
            if (recorder.WaitForMessage(100)) recorder.HandleMessages();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        double maxLag = 0.0, sumLag = 0.0;
        for (std::size_t n = 0; n < blocks; ++n) {
            const double lag = std::chrono::duration<double, std::milli>(written[n] - pushed[n]).count();
            maxLag = std::max(maxLag, lag);
            sumLag += lag;
        }
        state.counters["cpu_share_pct"] = 100.0 * cpu / wall;
        state.counters["max_lag_ms"] = maxLag;
        state.counters["mean_lag_ms"] = sumLag / double(blocks);
        state.counters["overruns"] = source.IsOverrun() ? 1 : 0;
        state.counters["stored_MB"] = double(recorder.GetStorage().GetStoredBytes()) / 1e6;
    }
}
BENCHMARK(BM_Record16x100kHz)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Board16x100kHz(benchmark::State& state)
{
    const double seconds = double(state.range(0));
    for (auto _ : state) {
        CAcqDoc doc;
        SetUpDoc(doc);
        doc.SetADCConverter(10.0, -10.0, 16, 0, 16, 0);
        CSimBoardLib lib(CSimBoardLib::DemoBoard());
        CDTThread thread;
        thread.GetHost().SetBoard(&lib, lib.Spec().m_strName);
        if (!thread.Start()) {
            state.SkipWithError("the simulated board did not start");
            return;
        }
        CDTHost& host = thread.GetHost();
        std::vector<unsigned> chans(kTraces);
        for (unsigned c = 0; c < unsigned(kTraces); ++c) chans[c] = c;
        double hz = kRateHz * kTraces;
        const unsigned blockFrames = 10000;   // 100 ms, as the board view sets it
        if (!host.SetADCChannelList(kTraces, chans.data(), nullptr) || !host.SetADCFrequency(hz) ||
            !host.SetADCBufferSize(blockFrames * kTraces) || !host.ConfigureADC()) {
            state.SkipWithError("the simulated board refused the set-up");
            return;
        }
        CDTDevice device(thread, doc);
        CAcqRecorder recorder(doc, device);
        const auto frames = std::uint64_t(seconds * kRateHz);
        lib.SetPaced(true);
        const double cpu0 = CpuSeconds();
        const Clock::time_point t0 = Clock::now();
        if (!recorder.Start(frames, false)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        const double blockSecs = double(blockFrames) / kRateHz;
        std::uint64_t shown = 0, overruns = 0;
        double maxLat = 0.0, sumLat = 0.0, first = 0.0;
        bool running = true;
        while (running) {
            if (!recorder.WaitForMessage(100)) continue;
            for (const EAcqMessage m : recorder.TakeMessages()) {
                if (m == EAcqMessage::kDataReady) {
                    const std::uint8_t* block = nullptr;
                    SampleRingBuffer* ring = recorder.GetDisplayRing();
                    if (!ring || !ring->Front(block)) continue;
                    benchmark::DoNotOptimize(block[0]);
                    ring->Pop();
                    // The board's clock starts when its thread starts the converter, which this
                    // thread does not see: block n is measured against the first block's arrival
                    // plus n blocks (a display that falls behind grows this); the first block's
                    // arrival after the start request is reported apart.
                    const double now = std::chrono::duration<double>(Clock::now() - t0).count();
                    if (shown == 0) first = now;
                    const double lat = now - (first + double(shown) * blockSecs);
                    maxLat = std::max(maxLat, lat * 1000.0);
                    sumLat += lat * 1000.0;
                    ++shown;
                } else if (m == EAcqMessage::kOverrun || m == EAcqMessage::kWriteFailed || m == EAcqMessage::kDone) {
                    overruns += m == EAcqMessage::kDone ? 0 : 1;
                    running = false;
                }
            }
        }
        recorder.Stop();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        lib.SetPaced(false);
        const std::uint64_t stored = std::uint64_t(doc.GetNumSamples(0));
        state.counters["blocks_lost"] =
            double(overruns) + double((frames > stored ? frames - stored : 0) / blockFrames);
        state.counters["cpu_share_pct"] = 100.0 * cpu / wall;
        state.counters["max_latency_ms"] = maxLat;
        state.counters["mean_latency_ms"] = shown ? sumLat / double(shown) : 0.0;
        state.counters["blocks_shown"] = double(shown);
        state.counters["first_block_ms"] = first * 1000.0;
    }
}
BENCHMARK(BM_Board16x100kHz)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 1 GB: 33,554,432 frames of 16 traces (about 5.6 min at 100 kHz) of slowly changing signals with noise.
constexpr std::int64_t kReadFrames = (std::int64_t(1) << 30) / (kTraces * 2);

struct cBigRecording {
    cBigRecording()
    {
        path = (std::filesystem::path(dir.Path()).parent_path() / "big.skmr-rec").string();
        CAcqDoc doc;
        SetUpDoc(doc);
        if (!doc.StartRecordingFile(0)) std::abort();
        std::vector<std::int16_t> frames(std::size_t(kTraces) * 65536);
        std::uint32_t noise = 1;
        for (std::int64_t done = 0; done < kReadFrames;) {
            const std::int64_t n = std::min<std::int64_t>(65536, kReadFrames - done);
            for (std::int64_t i = 0; i < n; ++i)
                for (int t = 0; t < kTraces; ++t) {
                    // A slow triangle of 8,192 codes per trace, its own level, and noise of 64 codes.
                    const std::int64_t f = done + i, phase = f % 16384;
                    noise = noise * 1103515245u + 12345u;
                    frames[std::size_t(i * kTraces + t)] = std::int16_t(
                        (phase < 8192 ? phase : 16384 - phase) + 2000 * (t - 8) + std::int64_t((noise >> 16) & 63));
                }
            doc.RecordingFile().SeekToEnd();
            doc.RecordingFile().Write(frames.data(), std::size_t(n) * kTraces * 2);
            done += n;
        }
        doc.SetNumSamples(kReadFrames);
        if (!doc.SaveWholeRecording(path)) std::abort();
        bytes = std::int64_t(CFile(path, CFile::modeRead).GetLength());
    }
    CBenchRecording dir{"placeholder", [](FILE*) {}};
    std::string path;
    std::int64_t bytes = 0;
};

const cBigRecording& Big()
{
    static cBigRecording rec;
    return rec;
}

void BM_PlainRead(benchmark::State& state)
{
    PlainReadBench(state, Big().path, Big().bytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ReadRecording(benchmark::State& state)
{
    QuietOpen = 1;
    CAcqDoc doc;
    if (!doc.OnOpenDocument(Big().path) || doc.GetNumSamples(0) != kReadFrames) {
        state.SkipWithError("the recording did not open");
        return;
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (std::int64_t start = 0; start < kReadFrames; start += kCacheBlockSize) {
            if (doc.HoldBlockAt(int(start)) != int(start)) {
                state.SkipWithError("refill failed");
                return;
            }
            for (int t = 0; t < kTraces; ++t) sum += double(doc.CachedRow(t)[0]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * Big().bytes);
}
BENCHMARK(BM_ReadRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}   // namespace
