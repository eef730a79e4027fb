// skm-fuzz: a mutation fuzzer of the files the program reads, for a bounded time (scripts/fuzz runs it;
// the tests do not). Built with the test build, so that AddressSanitizer and UndefinedBehaviorSanitizer
// stop it at the first memory fault or undefined operation.
//
//   skm-fuzz TARGET SECONDS [OUT_FOLDER]
//
// Targets and what each does with an input (written to a file with the target's extension):
//   recording      opens it as a recording (".skmr-rec") and reads every sample
//   configuration  reads it as a recording window's set-up (".skmr-cfg" of a recording window)
//   batch          reads it as a batch list (".skmr-batch") and runs the list on a small recording
//   settings       reads it as an operation's settings file (".skmr-cfg" of every operation)
//   template       reads it as a spike-sorter template file and reads spike windows with it
//   pattern        reads it as a pattern file of the template recognition
// and one target for each reader of the program's list of formats (FuzzReaders.cpp): spike2, abf,
// axograph, cfs, windaq, edf, wav, text, binary, scope, wintron, ecr, dtx, dtb, picomat, native, and
// header (the side-car header of a foreign recording).
// Seeds are made here from the program's own writers (and, for recordings, the test data's golden
// file). Each input is made from a seed by a few random changes: bits flipped, bytes and words set to
// boundary values (0, -1, the largest ints, NaN, infinities, huge floats), pieces cut, copied or
// inserted, the end cut off, two seeds spliced. An input is refused or read; any other way out (a
// sanitizer's report, a crash, an input that runs for more than 10 s) leaves it in OUT_FOLDER as
// crash-TARGET or slow-TARGET and ends the run with a non-zero status. The last line printed counts
// the inputs run and the ways they were refused.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzTargets.h"
#include "acquisition/AcqDoc.h"
#include "app/BatchBaseSettings.h"
#include "app/Globals.h"
#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/FloatDoc.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/detect/PatternRecognitionSettings.h"
#include "events/detect/TemplateMatching.h"
#include "events/edit/EventLogicSettings.h"
#include "filters/GenSmoothSettings.h"
#include "formats/FormatRegistry.h"
#include "frequency/EventSpectrumAnalysis.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "registry/CoreRegistry.h"
#include "registry/MultiBatch.h"
#include "sorting/SortTemplates.h"
#include "sorting/SpikeSorter.h"
#include "support/Fixtures.h"
#include "support/ScriptedHost.h"
#include "support/ScriptedReaderDialogs.h"
#include "support/ScriptedReaderQuestions.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace fs = std::filesystem;

namespace skmfuzz {

Bytes ReadBytes(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    Bytes b;
    std::uint8_t buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

void WriteBytes(const std::string& path, const Bytes& b)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

void ReadEverySample(CDataDoc& doc)
{
    float sink = 0.0f;
    const int traces = doc.GetNumTraces();
    const int each = traces > 0 ? std::max(1, (1 << 20) / traces) : 0;
    for (int t = 0; t < traces; ++t) {
        doc.SetReadPosition(0);
        const int n = std::min(doc.GetNumSamples(t), each);
        for (int i = 0; i < n; ++i) sink += doc.GetSample(t);
    }
    if (sink == 12345.678f) std::fputs("", stderr);
}

// A small native recording (two traces, a spike every 100 samples) for the targets that run what
// they read.
void WriteSmallRecording(const std::string& path)
{
    CFloatDoc doc;
    doc.SetSampleInterval(0.1);
    doc.SetNumTraces(2);
    const int n = 3000;
    for (int t = 0; t < 2; ++t) doc.SetTraceSegments(t, CSegmentList{n});
    CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < n; ++i) ar << float(std::sin(i * 0.03) + (i % 100 < 2 ? 5.0 : 0.0) + t);
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int i = 50; i < n; i += 100) events.push_back(std::make_unique<CEventSK>(i, i + 5, 1.0f, 0, 0));
    doc.GetEventChan(0)->AddEvents(std::move(events));
    doc.GetEventChan(0)->SetParentTrace(0);
    doc.WriteFloatTail(ar, "fuzz", -1, -1);
    ar.Close();
    file.Close();
}

}   // namespace skmfuzz

namespace {

using skmfuzz::Bytes;
using skmfuzz::cTarget;
using skmfuzz::ReadBytes;
using skmfuzz::ReadEverySample;
using skmfuzz::WriteBytes;
using skmfuzz::WriteSmallRecording;

// ---- What is kept for a crash: the input in hand, written out by the death callback ----

char g_CrashPath[4096];
char g_SlowPath[4096];
const Bytes* g_Current = nullptr;

void WriteCurrentTo(const char* path)
{
    if (!g_Current) return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < g_Current->size()) {
        const ssize_t n = ::write(fd, g_Current->data() + done, g_Current->size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
}

void OnDeath()
{
    WriteCurrentTo(g_CrashPath);
}

void OnSignal(int sig)
{
    WriteCurrentTo(sig == SIGALRM ? g_SlowPath : g_CrashPath);
    static const char text[] = "skm-fuzz: the input in hand was kept (signal)\n";
    (void)!::write(2, text, sizeof text - 1);
    ::_exit(sig == SIGALRM ? 3 : 2);
}

// ---- Writers of seeds ----

Bytes StoredSettings(CBatchBaseSettings& s)
{
    CMemFile file;
    CArchive ar(file, CArchive::store);
    ar.WriteString(s.GetRuntimeClassName());
    s.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// ---- Targets ----

std::map<std::string, cTarget> MakeTargets()
{
    std::map<std::string, cTarget> targets;
    targets["recording"] = {".skmr-rec",
                            [](const fs::path&) {
                                std::vector<Bytes> seeds;
                                const fs::path data = fs::path(SKM_FUZZ_SOURCE_DIR) / "core/acquisition/data";
                                std::error_code ec;
                                for (const fs::directory_entry& e : fs::directory_iterator(data, ec))
                                    if (e.path().extension() == ".skmr-rec")
                                        seeds.push_back(ReadBytes(e.path().string()));
                                return seeds;
                            },
                            [](const std::string& path, const fs::path&) {
                                std::unique_ptr<CDataDoc> doc = OpenDataDocument(path);
                                if (doc) ReadEverySample(*doc);
                                return doc != nullptr;
                            }};
    targets["configuration"] = {".skmr-cfg",
                                [](const fs::path& work) {
                                    const std::string path = (work / "seed.skmr-cfg").string();
                                    CAcqDoc doc;
                                    doc.WriteAcqConfig(path, "notes of the seed");
                                    return std::vector<Bytes>{ReadBytes(path)};
                                },
                                [](const std::string& path, const fs::path&) {
                                    CAcqDoc doc;
                                    return doc.ReadAcqConfig(path);
                                }};
    targets["batch"] = {".skmr-batch",
                        [](const fs::path& work) {
                            CGenSmoothSettings smooth;
                            smooth.m_HalfWindowTime = 0.5f;
                            smooth.m_Iterations = 2;
                            CEventThresholdSettings threshold;
                            threshold.m_DestChan = 2;
                            threshold.m_nThreshSource = CEventThresholdSettings::kMeanSD;
                            threshold.m_nStatsSource = CEventThresholdSettings::kStatsWholeFile;
                            CEventLogicSettings invert(CEventLogicSettings::kNot);
                            invert.m_SourceChan = 2;
                            invert.m_DestChan = 3;
                            CEventSpectrumSettings spectrum;
                            const std::string path = (work / "seed.skmr-batch").string();
                            StoreMultiBatchFile({&smooth, &threshold, &invert}, path);
                            std::vector<Bytes> seeds{ReadBytes(path)};
                            StoreMultiBatchFile({&threshold, &spectrum}, path);
                            seeds.push_back(ReadBytes(path));
                            return seeds;
                        },
                        [](const std::string& path, const fs::path& work) {
                            CMultiBatchSettingsList list;
                            try {
                                LoadMultiBatchFile(path, list);
                            } catch (const std::exception&) {
                                // The entries read before the problem are run as a user would after the message.
                            }
                            if (list.m_Entries.empty()) return false;
                            const fs::path folder = work / "run";
                            fs::remove_all(folder);
                            fs::create_directories(folder);
                            const std::string input = (folder / "in.skmr-dat").string();
                            WriteSmallRecording(input);
                            RunMultiBatch(list.Entries(), {input}, true, 1);
                            return true;
                        }};
    targets["settings"] = {".skmr-cfg",
                           [](const fs::path&) {
                               std::vector<Bytes> seeds;
                               for (const std::string& name : CSettingsRegistry::Instance().GetClassNames())
                                   if (std::unique_ptr<CBatchBaseSettings> s =
                                           CSettingsRegistry::Instance().Create(name))
                                       seeds.push_back(StoredSettings(*s));
                               return seeds;
                           },
                           [](const std::string& path, const fs::path&) {
                               const std::string name = ReadSettingsClassName(path);
                               std::unique_ptr<CBatchBaseSettings> s = CSettingsRegistry::Instance().Create(name);
                               return s && LoadSettingsFile(*s, path) && !s->m_LoadMismatch;
                           }};
    targets["template"] = {".skmr-tpl",
                           [](const fs::path& work) {
                               const int samples = 32;
                               std::vector<cCluster> clusters(3);
                               std::vector<std::valarray<float>> means;
                               for (std::size_t k = 0; k < clusters.size(); ++k) {
                                   clusters[k].m_iTmplStartRelDisp = 4;
                                   clusters[k].m_nTmplSamp = 20;
                                   clusters[k].m_fErrThresh = 2.5f;
                                   std::valarray<float> m(static_cast<float>(k), static_cast<std::size_t>(samples));
                                   for (int j = 0; j < samples; ++j)
                                       m[std::size_t(j)] += float(std::sin(j * 0.3 + double(k)));
                                   clusters[k].m_vfFullTmpl = m;
                                   means.push_back(m);
                               }
                               const std::string path = (work / "seed.skmr-tpl").string();
                               WriteTemplateFile(path, -8, 6, -10, samples, clusters, means);
                               return std::vector<Bytes>{ReadBytes(path)};
                           },
                           [](const std::string& path, const fs::path& work) {
                               const cTemplateFile f = ReadTemplateFile(path);
                               // The spike windows the templates describe, read from a recording as the sorter does.
                               static std::unique_ptr<CDataDoc> doc;
                               if (!doc) {
                                   const std::string input = (work / "spikes.skmr-dat").string();
                                   WriteSmallRecording(input);
                                   doc = OpenDataDocument(input);
                               }
                               if (!doc) return false;
                               cSpikeReadSettings s;
                               s.preTrig = f.m_PreTrig;
                               s.duration = f.m_Samples;
                               s.count = 40;
                               std::vector<int> peaks;
                               float minPeak = 0.0f;
                               ReadSpikes(*doc, *doc->GetEventChan(0), s, peaks, minPeak);
                               return true;
                           }};
    targets["pattern"] = {".pat",
                          [](const fs::path&) {
                              CMemFile file;
                              CArchive ar(file, CArchive::store);
                              ar << std::uint16_t(0) << std::int32_t(1) << 25.0f << std::int32_t(12) << 1.5f << 3.0f;
                              for (int i = 0; i < 12; ++i) ar << float(std::sin(i * 0.5));
                              ar.Close();
                              return std::vector<Bytes>{file.Detach()};
                          },
                          [](const std::string& path, const fs::path& work) {
                              // As the recognition window loads one, then the recognition run on a recording with it.
                              CPatternRecognitionSettings s;
                              if (IsTemplateSettingsFile(path)) {
                                  if (!LoadSettingsFile(s, path) || s.m_LoadMismatch) return false;
                              } else {
                                  s.LoadPatternFile(path);
                              }
                              static std::unique_ptr<CDataDoc> doc;
                              if (!doc) {
                                  const std::string input = (work / "pattern.skmr-dat").string();
                                  WriteSmallRecording(input);
                                  doc = OpenDataDocument(input);
                              }
                              if (!doc) return false;
                              s.m_DestChan = 5;
                              AnalysePatternRecognition(*doc, s);
                              return true;
                          }};
    skmfuzz::AddReaderTargets(targets);
    return targets;
}

// ---- Mutations ----

class CMutator {
public:
    explicit CMutator(std::uint64_t seed) : m_Rng(seed) {}

    Bytes Mutate(const std::vector<Bytes>& seeds)
    {
        Bytes b = seeds[Pick(seeds.size())];
        const int changes = 1 + int(Pick(8));
        for (int i = 0; i < changes; ++i) Change(b, seeds);
        return b;
    }

private:
    std::size_t Pick(std::size_t n) { return n ? std::size_t(m_Rng() % n) : 0; }

    template <typename T>
    void Put(Bytes& b, T v)
    {
        if (b.size() < sizeof v) return;
        std::memcpy(b.data() + Pick(b.size() - sizeof v + 1), &v, sizeof v);
    }

    void Change(Bytes& b, const std::vector<Bytes>& seeds)
    {
        static const std::int32_t ints[] = {0,         1,       -1,          2,       3,     127,   128,   255,
                                            256,       998,     999,         1000,    32767, 65535, 65536, 1 << 24,
                                            268435456, INT_MAX, INT_MAX - 1, INT_MIN, -2,    -128};
        static const float floats[] = {0.0f,
                                       -0.0f,
                                       1.0f,
                                       -1.0f,
                                       1e-45f,
                                       1e30f,
                                       3.4028235e38f,
                                       -3.4028235e38f,
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity()};
        static const double doubles[] = {0.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()};
        if (b.empty()) {
            b.push_back(std::uint8_t(m_Rng()));
            return;
        }
        switch (Pick(11)) {
        case 0: b[Pick(b.size())] ^= std::uint8_t(1u << Pick(8)); break;
        case 1: b[Pick(b.size())] = std::uint8_t(m_Rng()); break;
        case 2: b[Pick(b.size())] = std::uint8_t(std::array<int, 5>{0, 0xFF, 0x7F, 0x80, 0xFE}[Pick(5)]); break;
        case 3: Put(b, ints[Pick(std::size(ints))]); break;
        case 4: Put(b, floats[Pick(std::size(floats))]); break;
        case 5: Put(b, doubles[Pick(std::size(doubles))]); break;
        case 6: b.resize(Pick(b.size())); break;   // the end cut off
        case 7: {                                  // a piece removed
            const std::size_t at = Pick(b.size()), n = std::min<std::size_t>(1 + Pick(64), b.size() - at);
            b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
            break;
        }
        case 8: {   // a piece copied elsewhere
            const std::size_t from = Pick(b.size()), n = std::min<std::size_t>(1 + Pick(64), b.size() - from);
            const Bytes piece(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(from + n));
            b.insert(b.begin() + std::ptrdiff_t(Pick(b.size() + 1)), piece.begin(), piece.end());
            break;
        }
        case 9: {   // random bytes inserted
            const std::size_t n = 1 + Pick(16);
            Bytes piece(n);
            for (auto& c : piece) c = std::uint8_t(m_Rng());
            b.insert(b.begin() + std::ptrdiff_t(Pick(b.size() + 1)), piece.begin(), piece.end());
            break;
        }
        default: {   // spliced with another seed
            const Bytes& other = seeds[Pick(seeds.size())];
            if (other.empty()) break;
            const std::size_t cut = Pick(b.size()), from = Pick(other.size());
            b.resize(cut);
            b.insert(b.end(), other.begin() + std::ptrdiff_t(from), other.end());
            break;
        }
        }
    }

    std::mt19937_64 m_Rng;
};

// The host of the run: every question gets its default answer, nothing is kept.
class CFuzzHost final : public CScriptedHost {
public:
    int MessageBox(const std::string&, unsigned type, const std::string&) override
    {
        return DefaultMessageBoxAnswer(type);
    }
    void ShowReport(const std::string&, const std::string&, int) override {}
};

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: skm-fuzz TARGET SECONDS [OUT_FOLDER]\ntargets:");
        for (const auto& [name, target] : MakeTargets()) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 64;
    }
    const std::string name = argv[1];
    const double seconds = std::atof(argv[2]);
    const fs::path out = argc > 3 ? fs::path(argv[3]) : fs::current_path();
    RegisterCoreClasses();
    QuietOpen = 1;
    GapsNoticeSuppressed = 1;
    CFuzzHost host;
    // The readers' dialogs and questions take what they offer, as a user pressing OK would.
    CScriptedReaderDialogs dialogs;
    CScriptedReaderQuestions questions;

    std::map<std::string, cTarget> targets = MakeTargets();
    const auto it = targets.find(name);
    if (it == targets.end()) {
        std::fprintf(stderr, "skm-fuzz: no target \"%s\"\n", name.c_str());
        return 64;
    }
    const cTarget& target = it->second;
    char workTemplate[] = "/tmp/skm-fuzz-XXXXXX";
    if (!::mkdtemp(workTemplate)) return 65;
    const fs::path work(workTemplate);
    fs::create_directories(out);
    std::snprintf(g_CrashPath, sizeof g_CrashPath, "%s/crash-%s", out.c_str(), name.c_str());
    std::snprintf(g_SlowPath, sizeof g_SlowPath, "%s/slow-%s", out.c_str(), name.c_str());
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnDeath);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) std::signal(sig, OnSignal);

    const std::vector<Bytes> seeds = target.seeds(work);
    if (seeds.empty() || std::all_of(seeds.begin(), seeds.end(), [](const Bytes& b) { return b.empty(); })) {
        // The seeds of some readers are only the fixture recordings (their formats have no writer here).
        std::fprintf(stderr,
                     "skm-fuzz: no seed for %s: its seeds are the fixture recordings, none found in %s (set "
                     "SKM_FIXTURES to their folder)\n",
                     name.c_str(), skmtest::FixturesDir().c_str());
        return 66;
    }
    const std::string input = (work / ("input" + target.extension)).string();
    CMutator mutator(std::random_device{}());
    std::map<std::string, long> refusals;
    long runs = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        // Every seed once as it is, then mutants.
        const Bytes data = runs < long(seeds.size()) ? seeds[std::size_t(runs)] : mutator.Mutate(seeds);
        g_Current = &data;
        WriteBytes(input, data);
        ::alarm(10);
        std::string outcome = "read";
        try {
            if (!target.run(input, work)) outcome = "refused";
        } catch (const CArchiveException&) {
            outcome = "archive error";
        } catch (const CFileException&) {
            outcome = "file error";
        } catch (const CTemplateFileError&) {
            outcome = "template file error";
        } catch (const std::exception&) {
            outcome = "other error";
        }
        ::alarm(0);
        g_Current = nullptr;
        ++refusals[outcome];
        ++runs;
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    std::printf("skm-fuzz %s: %ld inputs in %.0f s from %zu seeds:", name.c_str(), runs, seconds, seeds.size());
    for (const auto& [outcome, count] : refusals) std::printf(" %s %ld;", outcome.c_str(), count);
    std::printf(" no fault\n");
    return 0;
}
