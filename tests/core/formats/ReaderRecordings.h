#pragma once
// Recordings of the readers for the tables that run over them: the shared fixtures, and small
// recordings of the readers without one, each written into a test's folder by one function that
// returns the path to open (having written what goes beside it): text, raw binary, the laboratory
// formats, the board recordings, PicoScope, the native file and the program's own recording.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/AxgxTestFiles.h"
#include "core/formats/FormatTestUtil.h"
#include "core/formats/LabTestFiles.h"
#include "core/transforms/TransformTestUtil.h"
#include "doc/EventSK.h"
#include "doc/Marker.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace readerfiles {

inline std::string Put(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir.File(name);
    TempDir::WriteAll(path, bytes);
    return path;
}

inline std::string Put(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    return Put(dir, name, std::string(bytes.begin(), bytes.end()));
}

inline std::string MakeText(const TempDir& dir)
{
    std::string table = "Recorded by hand\r\ntime,Vm,Im\r\n";
    for (int i = 0; i < 3000; ++i)
        table +=
            std::to_string(i * 0.1) + "," + std::to_string(std::sin(i * 0.1)) + "," + std::to_string(i % 7) + "\r\n";
    return Put(dir, "table.csv", table);
}

inline std::string MakeBinary(const TempDir& dir)
{
    CLeBytes b;
    for (int i = 0; i < 6000; ++i) b.put(std::int16_t(i * 11));
    return Put(dir, "raw.bin", b.b);
}

inline std::string MakeScope(const TempDir& dir)
{
    const labfiles::cScope scope;
    Put(dir, "scope.fun", scope.Fun());
    return Put(dir, "scope.bfr", scope.Bfr(1024, 2));
}

inline std::string MakeVet(const TempDir& dir)
{
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 4000; ++i) frames.push_back(std::int16_t(i * 13));
    return Put(dir, "rec.vet",
               labfiles::Vet(2, "1000    ", {"5.0     ", "2.5     "}, {"chan A", "chan B"}, "a comment", frames));
}

inline std::string MakeEcr(const TempDir& dir)
{
    labfiles::cEcr ecr;
    ecr.markers = {{"start", 1}, {"stop", 3}};
    std::vector<std::uint8_t> dat;
    for (int i = 0; i < 3 * 2048 * 4; ++i) {
        dat.push_back(std::uint8_t(i));
        dat.push_back(std::uint8_t((i >> 8) & 0x0F));
    }
    Put(dir, "ecr.dat", dat);
    Put(dir, "ecr.dis", labfiles::cEcr::Dis({"one", "two", "three"}));
    return Put(dir, "ecr.prm", ecr.Prm());
}

inline std::string MakeDtx(const TempDir& dir)
{
    labfiles::cDtx dtx;
    dtx.samples = 3000;
    for (int i = 0; i < 2 * 3000; ++i) {
        dtx.data.push_back(std::uint8_t(i));
        dtx.data.push_back(std::uint8_t(i >> 8));
    }
    dtx.episodeStarts = {0, 1500};
    const std::string path = dir.File("board.dtx");
    dtx.Write(path);
    return path;
}

inline std::string MakeDtb(const TempDir& dir)
{
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 2 * 3000; ++i) frames.push_back(std::int16_t(i * 5));
    return Put(dir, "board.dtb", labfiles::Dtb("DT board raw      ", 0.1, 2, {1.0f, 2.0f}, 3000, frames));
}

inline std::string MakePicoMat(const TempDir& dir)
{
    std::vector<float> a, b;
    for (int i = 0; i < 3000; ++i) {
        a.push_back(float(std::sin(i * 0.01)));
        b.push_back(float(i));
    }
    CMatV4Writer w;
    w.Double("Tstart", -0.05).Double("Tinterval", 1e-6).Int("Length", 3000).Singles("A", a).Singles("B", b);
    return Put(dir, "scope.mat", w.str());
}

// AxoGraph X with two scaled 16-bit columns (the values integer x scale; no offset, which the format
// leaves undivided by the experimental gain).
inline std::string MakeAxgxScaled(const TempDir& dir)
{
    axgxtest::Layout l;
    axgxtest::Column a{10, u"Vm (mV)", axgxtest::Series(3000, -1500.0, 1.0), 0.02, 0.0};
    axgxtest::Column b{10, u"Im (pA)", axgxtest::Series(3000, 2000.0, -1.0), 0.5, 0.0};
    l.columns = {a, b};
    l.ids = {1, 2};
    return Put(dir, "scaled.axgx", axgxtest::Build(l));
}

// A native file with events in channel b and a marker.
inline std::string MakeNative(const TempDir& dir)
{
    CMemDoc doc(2, 20000, 0.1, [](int t, int i) { return float(std::sin(i * 0.01) + t); });
    for (int s = 100; s < 20000; s += 997)
        doc.GetEventChan(1)->AddEvent(std::make_unique<CEventSK>(s, s + 20, 1.5f, 0, 0));
    doc.AddMarker(new CMarker(12.5, "stimulus"));
    doc.SetFileComment("a native recording");
    const std::string path = dir.File("native.skmr-dat");
    WriteNativeCopy(doc, path);
    return path;
}

// The program's own recording (the acquisition tests' golden file: two channels, a marker, an event).
inline std::string MakeRecording(const TempDir& dir)
{
    // The tests folder above this test program's data folder.
    std::filesystem::path tests = std::filesystem::path(SKM_TEST_DATA);
    while (tests.has_relative_path() && tests.filename() != "tests") tests = tests.parent_path();
    const std::string path = dir.File("golden.skmr-rec");
    std::filesystem::copy_file(tests / "core/acquisition/data/golden.skmr-rec", path);
    return path;
}

// A recording of one reader: a shared fixture, or one made here.
struct cReaderRecording {
    const char* name;
    const char* fixture;   // in the fixture folder; null: made by make
    std::string (*make)(const TempDir&);

    // The path to open in dir: the recording made there, or the fixture copied there (writable, so
    // that a side-car header can be written beside it).
    std::string Write(const TempDir& dir) const
    {
        if (make) return make(dir);
        const std::string path = dir.File(std::filesystem::path(fixture).filename().string());
        std::filesystem::copy_file(std::filesystem::path(skmtest::FixturesDir()) / fixture, path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        return path;
    }
};

// A recording of every reader that the tables over the readers share, followed by more.
inline std::vector<cReaderRecording> EveryReader(std::initializer_list<cReaderRecording> more)
{
    std::vector<cReaderRecording> all = {
        {"ABF1", "abf/multichannelAbf1WithTags.abf", nullptr},
        {"ABF2", "abf/2020_07_29_0062.abf", nullptr},
        {"CFS", "cfs/test_file.cfs", nullptr},
        {"EDF", "edf/short_psg.edf", nullptr},
        {"Spike2", "smr/physiology.smr", nullptr},
        {"WAV", "wav/BYB_Recording_2022-01-13_13.18.29.wav", nullptr},
        {"WinDaq", "wdq/AUTO.WDQ", nullptr},
        {"Text", nullptr, MakeText},
        {"Binary", nullptr, MakeBinary},
        {"Scope", nullptr, MakeScope},
        {"Wintron", nullptr, MakeVet},
        {"ECR", nullptr, MakeEcr},
        {"DTX", nullptr, MakeDtx},
        {"PicoMat", nullptr, MakePicoMat},
        {"Native", nullptr, MakeNative},
        {"Recording", nullptr, MakeRecording},
    };
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

}   // namespace readerfiles
