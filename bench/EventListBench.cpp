// The event parameter list over 10^6 events (20 samples each, every 25 samples, 0.1 ms), computed and
// written to a text file, beside plain passes over the same events:
//  - BM_PlainPassTimes reads each event's start and end and the next start (no text);
//  - BM_EventListTimes lists "#ID", "On time", "Duration" and "Interval" into a file;
//  - BM_PlainPassSamples reads each event's samples and sums them;
//  - BM_EventListTraceMeasures lists "On time", "Pk-to-pk amp" and "Area" into a file.
// Compare each list with its plain pass in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "BenchMemoryDoc.h"
#include "app/StdioFile.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/analysis/EventParamList.h"
#include "support/ScriptedHost.h"

namespace {

constexpr int kListEvents = 1000000;

CMemoryDoc& ListDoc()
{
    static std::unique_ptr<CMemoryDoc> doc = [] {
        std::mt19937 rng(7);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        std::vector<float> samples(std::size_t(kListEvents) * 25 + 100);
        for (float& x : samples) x = noise(rng);
        auto d = std::make_unique<CMemoryDoc>(std::move(samples), 0.1);
        d->SetPathName("/tmp/bench.skmr-dat");
        std::vector<std::unique_ptr<CEventSK>> events;
        events.reserve(kListEvents);
        for (int i = 0; i < kListEvents; ++i)
            events.push_back(std::make_unique<CEventSK>(25 * i, 25 * i + 20, 0.0f, 0, 0));
        d->GetEventChan(0)->AddEvents(std::move(events));
        d->GetEventChan(0)->SetParentTrace(0);
        return d;
    }();
    return *doc;
}

void RunList(benchmark::State& state, std::initializer_list<int> choices)
{
    CScriptedHost host;
    CMemoryDoc& doc = ListDoc();
    CEventListSettings s;
    s.m_Choices = {};
    for (const int c : choices) s.m_Choices[std::size_t(c)] = 1;
    s.m_SourceChan = 0;
    s.m_ParentTrace = 0;
    s.m_bListMode = false;
    const std::string path = (std::filesystem::temp_directory_path() / "skm_event_list_bench.txt").string();
    for (auto _ : state) {
        CStdioFile file;
        if (!file.Open(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText)) {
            state.SkipWithError("cannot write the list file");
            return;
        }
        benchmark::DoNotOptimize(WriteEventList(doc, s, &file));
        file.Close();
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kListEvents);
}

void BM_PlainPassTimes(benchmark::State& state)
{
    CMemoryDoc& doc = ListDoc();
    const CEventChan& chan = *doc.GetEventChan(0);
    for (auto _ : state) {
        double sum = 0.0;
        const int n = chan.GetNumEvents();
        for (int i = 0; i < n; ++i) {
            const int s = chan.GetEventStart(i), e = chan.GetEventEnd(i);
            const int next = i + 1 < n ? chan.GetEventStart(i + 1) : s;
            sum += doc.SampleToTime(s) + doc.SampleToTime(e - s) + doc.SampleToTime(next - s);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kListEvents);
}

void BM_EventListTimes(benchmark::State& state)
{
    RunList(state, {CEventListSettings::kID, CEventListSettings::kOnTime, CEventListSettings::kDuration,
                    CEventListSettings::kInterval});
}

void BM_PlainPassSamples(benchmark::State& state)
{
    CMemoryDoc& doc = ListDoc();
    const CEventChan& chan = *doc.GetEventChan(0);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < chan.GetNumEvents(); ++i) sum += GetEventSum(doc, chan, i, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kListEvents);
}

void BM_EventListTraceMeasures(benchmark::State& state)
{
    RunList(state, {CEventListSettings::kOnTime, CEventListSettings::kP2PAmp, CEventListSettings::kArea});
}

}   // namespace

BENCHMARK(BM_PlainPassTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventListTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPassSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventListTraceMeasures)->Unit(benchmark::kMillisecond);
