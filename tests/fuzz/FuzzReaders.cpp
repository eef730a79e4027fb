// skm-fuzz targets for the readers of other systems' recordings (one per reader of the program's list
// of formats), for the program's own data files and for the side-car headers beside a foreign file.
// Each input is opened through the document factory, as File > Open does (quietly, the layout dialogs
// answered with what they offer), and its samples are read. Seeds are the real recordings of the
// fixture folder where it holds the format (those up to about a megabyte, so that many inputs run),
// and files made by the writers the reader tests use.
//
// Left out: the Multi Channel Systems reader, whose files only the maker's library reads (the
// program parses nothing of them), and 64-bit Spike2 files, which the program does not offer.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "app/Globals.h"
#include "core/formats/AbfTestFiles.h"
#include "core/formats/AxgxTestFiles.h"
#include "core/formats/EdfTestFiles.h"
#include "core/formats/FormatTestUtil.h"
#include "core/formats/LabTestFiles.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "formats/FormatRegistry.h"
#include "support/Fixtures.h"
#include "support/TestWav.h"

namespace skmfuzz {

namespace {

namespace fs = std::filesystem;

Bytes FromString(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The fixture recordings of a folder, up to maxBytes each.
std::vector<Bytes> FixtureSeeds(const std::string& folder, std::uintmax_t maxBytes = std::uintmax_t(1300) << 10)
{
    std::vector<Bytes> seeds;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(skmtest::FixturesDir()) / folder, ec))
        if (e.is_regular_file(ec) && e.file_size(ec) <= maxBytes) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) seeds.push_back(ReadBytes(p.string()));
    return seeds;
}

// Opens path as File > Open does and reads its samples; false when the reader refused it.
bool OpenAndRead(const std::string& path)
{
    std::unique_ptr<CDataDoc> doc = OpenDataDocument(path);
    if (!doc) return false;
    ReadEverySample(*doc);
    doc->OnCloseDocument();
    return true;
}

bool RunOpen(const std::string& path, const fs::path&)
{
    return OpenAndRead(path);
}

std::vector<Bytes> AbfSeeds()
{
    std::vector<Bytes> seeds = FixtureSeeds("abf");
    abftest::Recording gapFree;
    gapFree.channels = {abftest::Channel{}, abftest::Channel{1, "IN 1", "pA"}};
    for (int i = 0; i < 4000; ++i) gapFree.values.push_back(std::int16_t(std::lround(1000 * std::sin(i * 0.01))));
    gapFree.tags = {{100, "tag"}};
    abftest::Recording episodic = gapFree;
    episodic.mode = 5;
    episodic.samplesPerEpisode = 400;
    episodic.episodes = 10;
    for (const abftest::Recording* r : {&gapFree, &episodic}) {
        seeds.push_back(abftest::BuildAbf1(*r));
        seeds.push_back(abftest::BuildAbf2(*r));
    }
    return seeds;
}

std::vector<Bytes> AxographSeeds()
{
    std::vector<Bytes> seeds = FixtureSeeds("axgx");
    axgxtest::Layout l;
    l.columns = {{6, u"Vm (mV)", axgxtest::Series(100, 0, 1)},
                 {6, u"Im (pA)", axgxtest::Series(100, 1000, 1)},
                 {10, u"", axgxtest::Series(100, 100, 1), 0.5, 1.0},
                 {6, u"", axgxtest::Series(100, 1100, 1)}};
    l.ids = {1, 2, 1, 2};
    seeds.push_back(axgxtest::Build(l));
    return seeds;
}

std::vector<Bytes> EdfSeeds()
{
    std::vector<Bytes> seeds = FixtureSeeds("edf");
    edftest::Spec plain;
    plain.signals = {edftest::Signal{}, edftest::Signal{}};
    plain.signals[1].perRecord = 5;   // a slower signal, stretched
    seeds.push_back(FromString(edftest::Build(plain)));
    edftest::Spec annotated;
    annotated.reserved = "EDF+C";
    annotated.signals = {edftest::Signal{}, edftest::TimeKeeping()};
    seeds.push_back(FromString(edftest::Build(annotated)));
    return seeds;
}

std::vector<Bytes> WavSeeds(const fs::path& work)
{
    std::vector<Bytes> seeds;
    std::vector<std::uint8_t> data(4000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7);
    seeds.push_back(FromString(MakeWav(2, 10000, 16, data)));
    seeds.push_back(FromString(MakeWav(1, 8000, 8, data)));
    seeds.push_back(FromString(MakeWav(3, 20000, 24, std::vector<std::uint8_t>(data.begin(), data.begin() + 3996))));
    const std::string path = (work / "seed.wav").string();
    WriteTestWav(path, 3000);
    seeds.push_back(ReadBytes(path));
    return seeds;
}

std::vector<Bytes> TextSeeds()
{
    std::string table = "Recorded by hand\r\ntime\tVm\tIm\r\n";
    for (int i = 0; i < 200; ++i)
        table +=
            std::to_string(i * 0.1) + "\t" + std::to_string(std::sin(i * 0.1)) + "\t" + std::to_string(i % 7) + "\r\n";
    std::string csv = "a,b\n";
    for (int i = 0; i < 100; ++i) csv += std::to_string(i) + "," + std::to_string(-i * 0.5) + "\n";
    return {FromString(table), FromString(csv), FromString("1\n2\n3\n4\n")};
}

std::vector<Bytes> BinarySeeds()
{
    CLeBytes b;
    for (int i = 0; i < 3000; ++i) b.put(std::int16_t(i * 11));
    return {b.b};
}

bool RunBinary(const std::string& path, const fs::path&)
{
    // The layout dialog offers the program's default layout: two interleaved 16-bit traces.
    BinaryDefaults = CBinaryFormatSettings{2, 0.1f, kBinaryInt16, 0};
    return OpenAndRead(path);
}

// The oscilloscope's .fun header is the input; its .bfr samples are written beside it.
bool RunScope(const std::string& path, const fs::path&)
{
    const std::string bfr = path.substr(0, path.size() - 4) + ".bfr";
    WriteBytes(bfr, labfiles::cScope{}.Bfr(1024, 2));   // factor 12: 1,024 samples, two channels
    return OpenAndRead(bfr);
}

std::vector<Bytes> VetSeeds()
{
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 2000; ++i) frames.push_back(std::int16_t(i * 13));
    return {labfiles::Vet(2, "1000    ", {"5.0     ", "2.5     "}, {"chan A", "chan B"}, "a comment", frames)};
}

// The ECR .prm header is the input; the .dat samples and .dis names are written beside it.
bool RunEcr(const std::string& path, const fs::path&)
{
    const std::string stem = path.substr(0, path.size() - 4);
    Bytes dat;
    for (int i = 0; i < 3 * 2048; ++i) {
        dat.push_back(std::uint8_t(i));
        dat.push_back(std::uint8_t((i >> 8) & 0x0F));
    }
    WriteBytes(stem + ".dat", dat);
    WriteBytes(stem + ".dis", labfiles::cEcr::Dis({"one", "two", "three"}));
    return OpenAndRead(path);
}

std::vector<Bytes> EcrSeeds()
{
    labfiles::cEcr ecr;
    ecr.markers = {{"start", 1}, {"stop", 3}};
    return {ecr.Prm()};
}

std::vector<Bytes> DtxSeeds(const fs::path& work)
{
    std::vector<Bytes> seeds;
    labfiles::cDtx dtx;
    dtx.samples = 1000;
    for (int i = 0; i < 2 * 1000; ++i) {
        dtx.data.push_back(std::uint8_t(i));
        dtx.data.push_back(std::uint8_t(i >> 8));
    }
    dtx.episodeStarts = {0, 500};
    const std::string path = (work / "seed.dtx").string();
    dtx.Write(path);
    seeds.push_back(ReadBytes(path));
    return seeds;
}

std::vector<Bytes> DtbSeeds()
{
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 2 * 1500; ++i) frames.push_back(std::int16_t(i * 5));
    return {labfiles::Dtb("DT board raw      ", 0.1, 2, {1.0f, 2.0f}, 1500, frames)};
}

std::vector<Bytes> PicoMatSeeds()
{
    std::vector<float> a, b;
    for (int i = 0; i < 2000; ++i) {
        a.push_back(float(std::sin(i * 0.01)));
        b.push_back(float(i));
    }
    CMatV4Writer w;
    w.Double("Tstart", -0.05).Double("Tinterval", 1e-6).Int("Length", 2000).Singles("A", a).Singles("B", b);
    CMatV4Writer d;
    d.Double("Tinterval", 1e-3).Int("Length", 3).Doubles("C", {1.0, 2.0, 3.0});
    return {FromString(w.str()), FromString(d.str())};
}

// The side-car header is the input; the WAV recording it belongs to is written beside it.
bool RunHeader(const std::string& path, const fs::path&)
{
    const std::string wav = path.substr(0, path.size() - std::string(".skmr-hdr").size()) + ".wav";
    WriteTestWav(wav, 3000);
    LoadHeaderIfAvailable = 1;
    return OpenAndRead(wav);
}

std::vector<Bytes> HeaderSeeds(const fs::path& work)
{
    const std::string wav = (work / "seedhdr.wav").string();
    WriteTestWav(wav, 3000);
    std::unique_ptr<CDataDoc> doc = OpenDataDocument(wav);
    if (!doc) return {};
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int i = 10; i < 3000; i += 300) events.push_back(std::make_unique<CEventSK>(i, i + 20, 1.5f, 0, 0));
    doc->GetEventChan(2)->AddEvents(std::move(events));
    doc->SetEventChanName(2, "spikes");
    doc->SetFileComment("a side-car header");
    if (!doc->WriteHeaderFile(false)) return {};
    doc->OnCloseDocument();
    return {ReadBytes((work / "seedhdr.skmr-hdr").string())};
}

}   // namespace

void AddReaderTargets(std::map<std::string, cTarget>& targets)
{
    targets["spike2"] = {".smr", [](const fs::path&) { return FixtureSeeds("smr"); }, RunOpen};
    targets["abf"] = {".abf", [](const fs::path&) { return AbfSeeds(); }, RunOpen};
    targets["axograph"] = {".axgx", [](const fs::path&) { return AxographSeeds(); }, RunOpen};
    targets["cfs"] = {".cfs", [](const fs::path&) { return FixtureSeeds("cfs"); }, RunOpen};
    targets["windaq"] = {".wdq", [](const fs::path&) { return FixtureSeeds("wdq"); }, RunOpen};
    targets["edf"] = {".edf", [](const fs::path&) { return EdfSeeds(); }, RunOpen};
    targets["wav"] = {".wav", WavSeeds, RunOpen};
    targets["text"] = {".txt", [](const fs::path&) { return TextSeeds(); }, RunOpen};
    targets["binary"] = {".bin", [](const fs::path&) { return BinarySeeds(); }, RunBinary};
    targets["scope"] = {".fun", [](const fs::path&) { return std::vector<Bytes>{labfiles::cScope{}.Fun()}; }, RunScope};
    targets["wintron"] = {".vet", [](const fs::path&) { return VetSeeds(); }, RunOpen};
    targets["ecr"] = {".prm", [](const fs::path&) { return EcrSeeds(); }, RunEcr};
    targets["dtx"] = {".dtx", DtxSeeds, RunOpen};
    targets["dtb"] = {".dtb", [](const fs::path&) { return DtbSeeds(); }, RunOpen};
    targets["picomat"] = {".mat", [](const fs::path&) { return PicoMatSeeds(); }, RunOpen};
    targets["native"] = {".skmr-dat",
                         [](const fs::path& work) {
                             const std::string path = (work / "seed.skmr-dat").string();
                             WriteSmallRecording(path);
                             return std::vector<Bytes>{ReadBytes(path)};
                         },
                         RunOpen};
    targets["header"] = {".skmr-hdr", HeaderSeeds, RunHeader};
}

}   // namespace skmfuzz
