// Spectra of a 1-hour recording of 16 traces at 20 kHz (72,000,000 samples per trace, 4.6 GB): the
// averaged power spectrum of every trace (4096-point Hann segments, 50 % overlap) and the spectrogram
// of one trace (one 4096-point segment per time bin, 50 % overlap: 35,155 time bins of 2049 bands),
// next to a plain read of the file in the same run. The spectrogram, read included, is also set
// next to scipy.signal.spectrogram on the same samples in memory (scipy_spectrum_baseline.py, run by
// BM_ScipySpectrogram in the same run: x_scipy, goal at most 0.5) and next to the routine it
// replaced (a fresh average, buffers and column for every time bin; kept here: x_old), whose
// matrix it must equal bit for bit (differing_values, reported as an error when not 0). The welch
// baseline is printed by the script run without arguments; the goal is the spectrum within 2x of
// scipy's time plus the plain read. The recording is generated in a temporary folder at the first
// use and removed at exit; the figures are for a warm page cache. Needs about 5 GB of free disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchNativeFile.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "frequency/PowerAccumulator.h"
#include "frequency/SonogramAnalysis.h"
#include "frequency/SpectrumAccumulator.h"
#include "support/ScriptedHost.h"

namespace {

constexpr int kTraces = 16;
constexpr std::int64_t kSamples = std::int64_t(3600) * 20000;   // 1 hour at 20 kHz

class CRecording {
public:
    CRecording() : m_Dir("skm-spectrum-bench")
    {
        m_Path = m_Dir.File("hour.skmr-dat");
        WriteBenchNativeFile(m_Path, kTraces, kSamples, 0.05,
                             [](int t, std::int64_t i) { return float((i * 31 + t * 7) % 2001) - 1000.0f; });
    }
    const std::string& Path() const { return m_Path; }
    std::int64_t Bytes() const { return std::int64_t(std::filesystem::file_size(m_Path)); }

private:
    CBenchDir m_Dir;
    std::string m_Path;
};

CRecording& Recording()
{
    static CRecording rec;
    return rec;
}

void BM_PlainRead(benchmark::State& state)
{
    CRecording& rec = Recording();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int in = ::open(rec.Path().c_str(), O_RDONLY);
        while (::read(in, buffer.data(), buffer.size()) > 0) {}
        ::close(in);
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
}

void BM_PowerSpectrumAllTraces(benchmark::State& state)
{
    CRecording& rec = Recording();
    CScriptedHost host;
    for (auto _ : state) {
        std::unique_ptr<CFloatDoc> doc = OpenNativeDataFile(rec.Path());
        SSpectrumRegion r;
        r.nFreqBins = 2048;
        r.windowCode = 6;
        r.overlap = 1;
        r.segments = NumSpectrumSegments(int(kSamples), 11, 1);
        for (int t = 0; t < kTraces; ++t) {
            r.traceA = t;
            int added = 0;
            benchmark::DoNotOptimize(CalcRegionSpectrum(*doc, r, 20000.0, added));
        }
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
}

// The spectrogram's settings of every case: 2048 bands, Hann, half overlap, one segment per bin.
void SetSpectrogram(CSonogramAnalysis& s)
{
    s.m_nFreqBins = 2048;
    s.m_nBinExponent = 11;
    s.m_nWindowType = 6;
    s.m_nOverlap = 1;
    s.m_nAverage = 1;
    s.m_nTimeBins = int((kSamples - 4096) / 2048 + 1);
}

// The replaced routine: each time bin a fresh average of its segments read anew (the overlap read
// again), its band powers stored down the matrix's column.
std::vector<float> OldSpectrogram(CDataDoc& doc, const CSonogramAnalysis& s)
{
    const int l = s.GetSegmentLength(), step = s.GetStep(), rows = s.m_nFreqBins + 1, columns = s.m_nTimeBins;
    std::vector<float> matrix(std::size_t(rows) * std::size_t(columns), 0.0f);
    doc.SetReadPosition(doc.TimeToSample(s.m_StartTime));
    const CFFTWindow window(l, s.m_nWindowType);
    for (int t = 0; t < columns; ++t) {
        int a = s.m_nAverage;
        const std::vector<double> p = SegmentSpectrum(doc, s.m_nTrace, s.m_nFreqBins, window, a, s.m_nOverlap, nullptr);
        doc.SetReadPosition(doc.GetReadPosition() - (l - step));
        for (int f = 0; f < rows; ++f)
            matrix[std::size_t(f) * std::size_t(columns) + std::size_t(t)] = float(p[std::size_t(f)]);
    }
    return matrix;
}

double g_ScipySeconds = 0.0;   // scipy.signal.spectrogram's time in this run
double g_OldSeconds = 0.0;     // the replaced routine's
std::vector<float> g_OldMatrix;

// scipy.signal.spectrogram of the same trace in memory, its time as a manual time.
void BM_ScipySpectrogram(benchmark::State& state)
{
    const std::string here = __FILE__;
    const std::string script = here.substr(0, here.find_last_of('/') + 1) + "scipy_spectrum_baseline.py";
    for (auto _ : state) {
        FILE* pipe = popen(("/usr/bin/python3 " + script + " spectrogram").c_str(), "r");
        if (!pipe) {
            state.SkipWithError("python3 not found");
            break;
        }
        char line[512];
        double seconds = -1.0;
        while (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "spectrogram_seconds %lf", &seconds);
        pclose(pipe);
        if (seconds < 0.0) {
            state.SkipWithError("the baseline script printed no time");
            break;
        }
        g_ScipySeconds = seconds;
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * kSamples * 4);
}

void BM_OldSpectrogramOneTrace(benchmark::State& state)
{
    CRecording& rec = Recording();
    CScriptedHost host;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<CFloatDoc> doc = OpenNativeDataFile(rec.Path());
        CSonogramAnalysis s;
        SetSpectrogram(s);
        g_OldMatrix = OldSpectrogram(*doc, s);
        g_OldSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (g_ScipySeconds > 0.0) state.counters["x_scipy"] = g_OldSeconds / g_ScipySeconds;
    state.SetBytesProcessed(state.iterations() * kSamples * 4);
}

void BM_SpectrogramOneTrace(benchmark::State& state)
{
    CRecording& rec = Recording();
    CScriptedHost host;
    CSonogramAnalysis s;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<CFloatDoc> doc = OpenNativeDataFile(rec.Path());
        SetSpectrogram(s);
        s.CalcSonogram(*doc);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(s.Power(10, 10));
    }
    if (g_ScipySeconds > 0.0) state.counters["x_scipy"] = seconds / g_ScipySeconds;
    if (g_OldSeconds > 0.0) state.counters["x_old"] = seconds / g_OldSeconds;
    if (!g_OldMatrix.empty()) {
        // Bit for bit the replaced routine's matrix.
        std::int64_t differing = 0;
        for (int f = 0; f < s.GetRows(); ++f)
            for (int t = 0; t < s.GetColumns(); ++t) {
                const float a = s.Power(f, t),
                            b = g_OldMatrix[std::size_t(f) * std::size_t(s.GetColumns()) + std::size_t(t)];
                differing += std::memcmp(&a, &b, sizeof a) != 0;
            }
        state.counters["differing_values"] = double(differing);
        if (differing) state.SkipWithError("the spectrogram differs from the replaced routine's");
    }
    state.SetBytesProcessed(state.iterations() * kSamples * 4);
}

}   // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PowerSpectrumAllTraces)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ScipySpectrogram)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_OldSpectrogramOneTrace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SpectrogramOneTrace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
