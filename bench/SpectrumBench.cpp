// Spectra of a 1-hour recording of 16 traces at 20 kHz (72,000,000 samples per trace, 4.6 GB): the
// averaged power spectrum of every trace (4096-point Hann segments, 50 % overlap) and the spectrogram
// of one trace (one 4096-point segment per time bin, 50 % overlap: 35,155 time bins of 2049 bands),
// next to a plain read of the file in the same run. The baseline is scipy.signal.welch and
// scipy.signal.spectrogram on the same samples in memory (scipy_spectrum_baseline.py, run in the same
// session); the goal is the spectrum within 2x of scipy's time plus the plain read. The recording
// is generated in a temporary folder at the first use and removed at exit; the figures are for a
// warm page cache. Needs about 5 GB of free disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "BenchNativeFile.h"
#include "doc/FloatDoc.h"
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

void BM_SpectrogramOneTrace(benchmark::State& state)
{
    CRecording& rec = Recording();
    CScriptedHost host;
    for (auto _ : state) {
        std::unique_ptr<CFloatDoc> doc = OpenNativeDataFile(rec.Path());
        CSonogramAnalysis s;
        s.m_nFreqBins = 2048;
        s.m_nBinExponent = 11;
        s.m_nWindowType = 6;
        s.m_nOverlap = 1;
        s.m_nAverage = 1;
        s.m_nTimeBins = int((kSamples - 4096) / 2048 + 1);
        s.CalcSonogram(*doc);
        benchmark::DoNotOptimize(s.Power(10, 10));
    }
    state.SetBytesProcessed(state.iterations() * kSamples * 4);
}

}   // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PowerSpectrumAllTraces)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SpectrogramOneTrace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
