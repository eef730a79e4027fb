// Generated recordings of the laboratory formats and of a Neuroshare library: each opens through
// skmr-dump with the values written; cut-short copies, copies with impossible counts and a few hundred
// randomly damaged copies (seeded) either open and read every sample (the sanitizers watch) or are
// refused with a message, handing out no document.
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "FormatFixtures.h"
#include "LabTestFiles.h"
#include "formats/MultiChanDoc.h"
#include "formats/SKMDoc.h"

namespace {

using labfiles::Bytes;
using json = nlohmann::json;

// One file of a recording, by name.
struct cPart {
    std::string name;
    Bytes bytes;
};

// A generated recording: the file opened first, then its companions; the offsets of count fields in
// the main file (or a companion) with the little-endian value that makes them impossible.
struct cOversized {
    std::size_t part;
    // Counted from the start of that part. Offset plus the length of value must stay inside it,
    // because the bytes are overwritten in place and the part does not grow.
    std::size_t offset;
    Bytes value;
};

struct cLabCase {
    const char* name;
    std::function<std::vector<cPart>(TempDir&)> make;
    std::size_t headerBytes;           // where most random damage goes
    std::vector<cOversized> oversized;
    // Values skmr-dump must show: traces, samples, sample interval, first value of trace 0.
    int traces;
    int samples;
    double interval;
    double first0;
};

// The generator stores to a path, so the file is read back to get bytes the tests can damage.
// Trace 0 starts at 2048, which reads as 0.0, the first value the case expects.
Bytes LabDtxBytes(TempDir& dir)
{
    labfiles::cDtx d;
    d.traces = 2;
    d.samples = 300;
    CLeBytes b;
    for (int i = 0; i < 300; ++i) b.put(std::uint16_t(2048 + i)).put(std::uint16_t(4000));
    d.data = b.b;
    d.episodeStarts = {0, 150};
    d.Write(dir.File("gen.dtx"));
    return fmtfix::ReadAll(dir.File("gen.dtx"));
}

Bytes LabLe32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

std::vector<cLabCase> LabCases()
{
    std::vector<cLabCase> cases;
    {
        labfiles::cScope s;
        s.mask = 0x8101;   // channels 1, 9 and 16
        // Must agree with the three bits set in the mask, or the reader refuses even the undamaged
        // file.
        s.enabledCount = 3;
        // Samples per channel are 2 to the power of the factor minus 2, here 2^7 = 128. Enabled
        // channels need equal lengths, so all three factors match.
        s.factors[0] = s.factors[8] = s.factors[15] = 9;   // 128 samples
        cases.push_back({"bfr",
                         [s](TempDir&) { return std::vector<cPart>{{"Gen.bfr", s.Bfr(128, 3)}, {"Gen.fun", s.Fun()}}; },
                         2803,
                         {{1, 1086, {16}}, {1, 36, {40}}, {1, 17, {0xFF}}, {1, 18, {0xFF}}},
                         3, 128, 0.05, 0.0});
    }
    {
        std::vector<std::int16_t> frames;
        for (int i = 0; i < 400; ++i) frames.insert(frames.end(), {std::int16_t(i * 10), std::int16_t(-i)});
        // A rate of 2000 per second gives 1000 / 2000 = 0.5 ms. The impossible values are text, as
        // the rate is; 1e-999 lies below the smallest positive double.
        cases.push_back({"vet",
                         [frames](TempDir&) {
                             return std::vector<cPart>{
                                 {"gen.vet", labfiles::Vet(2, "2000", {"32.767", "1"}, {"A", "B"}, "gen", frames)}};
                         },
                         5120,
                         {{0, 8, {'9', '9', '9', '9'}}, {0, 12, {'1', 'e', '-', '9', '9', '9', ' ', ' '}}},
                         2, 400, 0.5, 0.0});
    }
    {
        std::vector<std::int16_t> frames;
        for (int i = 0; i < 500; ++i) frames.insert(frames.end(), {std::int16_t(i), std::int16_t(1000 - i), std::int16_t(7)});
        // The signature adds 19 bytes ahead of the 526-byte header, 545 in all, hence offsets of
        // 19 plus the place in the header. The last four header bytes get the largest and the most
        // negative signed 32-bit value.
        cases.push_back({"dtb",
                         [frames](TempDir&) {
                             return std::vector<cPart>{
                                 {"gen.dtb", labfiles::Dtb("DT board raw      ", 0.25, 3, {1.0f, 2.0f, 4.0f}, 500, frames)}};
                         },
                         545,
                         {{0, 19 + 8, {0xFF, 0xFF}}, {0, 19 + 522, LabLe32(0x7FFFFFFF)}, {0, 19 + 522, LabLe32(0x80000000)}},
                         3, 500, 0.25, 0.0});
    }
    {
        labfiles::cEcr e;
        e.channels = 5;   // stored as 8
        e.mode = 1;
        e.bufferCode = 7;   // 512 / 8: bursts of 64
        e.markers = {{"m1", 1}};
        // 300 frames of 8 values are 4,800 bytes: four whole bursts of 1,024 bytes and part of a
        // fifth. The case still expects all 300 samples.
        CLeBytes dat;
        for (int i = 0; i < 300; ++i)
            for (int c = 0; c < 8; ++c) dat.put(std::uint16_t((2048 + i + c) & 0xFFF));
        cases.push_back({"prm",
                         [e, dat](TempDir&) {
                             return std::vector<cPart>{{"gen.prm", e.Prm()},
                                                       {"gen.dat", dat.b},
                                                       {"gen.dis", labfiles::cEcr::Dis({"a", "b", "c", "d", "e"})}};
                         },
                         1024,
                         {{0, 549, {0xFF, 0xFF}}, {0, 549, {17, 0}}, {0, 368, {0, 0}}},
                         5, 300, 0.1, 0.0});
    }
    cases.push_back({"dtx", [](TempDir& dir) { return std::vector<cPart>{{"gen.dtx", LabDtxBytes(dir)}}; }, 200,
                     {{0, 38, LabLe32(0x7FFFFFFF)}, {0, 178, LabLe32(0x7FFFFFFF)}, {0, 0, {0xFF, 0xFF}}},
                     2, 300, 0.1, 0.0});
    // Offset 46 is the 3000 of El_1: the first three lines take 7 + 19 + 8 = 34 bytes and the
    // words before the number another 12. The two analog entries are expected as traces; the
    // segment and event entries add none.
    cases.push_back({"mcd",
                     [](TempDir&) {
                         const std::string text = "NSTEST\nresolution 0.00005\napp gen\n"
                                                  "analog El_1 3000 -1000 1000 uV 0 1\n"
                                                  "analog El_2 3000 -0.5 0.5 V 0.1 0.0001\n"
                                                  "segment El_1 3 1000\nevent trig 3 3\n";
                         return std::vector<cPart>{{"gen.mcd", Bytes(text.begin(), text.end())}};
                     },
                     120,
                     {{0, 46, {'9', '9', '9', '9'}}},
                     2, 3000, 0.05, 0.0});
    return cases;
}

// Keeps the undamaged parts in memory; the tests alter copies, write them to dir and open the
// first part. OpenCopy itself fails a test on a refusal without a message, so callers may ignore
// its result.
class LabDamage : public ::testing::TestWithParam<cLabCase> {
protected:
    void SetUp() override
    {
        NeuroshareLibraryPath = SKM_NS_TEST_LIBRARY;
        // The .dtb details box ignores QuietOpen, and this fixture scripts the host but no reader
        // dialogs, so the box is switched off here.
        QuietBoardFileDetails = 1;
        parts = GetParam().make(dir);
    }
    void TearDown() override
    {
        NeuroshareLibraryPath.clear();
        QuietBoardFileDetails = 0;
    }
    void WriteParts(const std::vector<cPart>& p)
    {
        // Files of the same name are overwritten, so passing all parts also undoes the damage or
        // removal left by an earlier copy.
        for (const cPart& part : p) fmtfix::WriteAll(dir.File(part.name), part.bytes);
    }
    // Opens the written recording quietly: true when it opened (and every sample was read), false
    // after a message.
    bool OpenCopy()
    {
        // A message left from an earlier copy would otherwise satisfy the check below.
        host.messages.clear();
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(dir.File(parts[0].name));
        if (!doc) {
            EXPECT_FALSE(host.messages.empty()) << "refused without a message";
            return false;
        }
        // Every block of a small recording; of a long one (a damaged count that the source can serve)
        // the first blocks and the last.
        std::vector<float> block(kCacheBlockSize);
        const std::int64_t n = doc->GetNumSamples(0);
        for (std::int64_t start = 0; start < n; start += kCacheBlockSize) {
            // Jumps once blocks 0 to 7 are read: with n at 20 blocks, start goes from 8 to 19
            // blocks, the last block is read and the next step ends the loop.
            if (start >= 8 * std::int64_t(kCacheBlockSize) && start + kCacheBlockSize < n) start = n - kCacheBlockSize;
            for (int t = 0; t < doc->GetNumTraces(); ++t)
                doc->ReadSamples(t, int(start), int(std::min<std::int64_t>(kCacheBlockSize, n - start)), block.data());
        }
        return true;
    }

    CScriptedHost host;
    TempDir dir;
    std::vector<cPart> parts;
};


TEST_P(LabDamage, GeneratedFileOpensThroughSkmrDumpWithTheValuesWritten)
{
    const cLabCase& c = GetParam();
    WriteParts(parts);
    // skmr-dump runs as a separate process and does not see this one's NeuroshareLibraryPath, so
    // the library is named on its command line.
    const json dump = fmtfix::RunDump(dir.File(parts[0].name), "--neuroshare " + fmtfix::ShellQuoted(SKM_NS_TEST_LIBRARY));
    ASSERT_TRUE(dump.is_object());
    ASSERT_EQ(dump["traces"].size(), std::size_t(c.traces));
    EXPECT_NEAR(dump["sample_interval_ms"].get<double>(), c.interval, 1e-12);
    for (const json& t : dump["traces"]) EXPECT_EQ(t["n_samples"].get<int>(), c.samples);
    EXPECT_NEAR(dump["traces"][0]["first5"][0].get<double>(), c.first0, 1e-3);
    EXPECT_TRUE(OpenCopy()) << (host.messages.empty() ? std::string() : host.messages.back().text);
}

TEST_P(LabDamage, CutShortCopiesOpenSafelyOrAreRefusedWithAMessage)
{
    for (std::size_t p = 0; p < parts.size(); ++p)
        for (const double part : {0.0, 0.01, 0.3, 0.5, 0.9, 0.999}) {
            SCOPED_TRACE(parts[p].name + " " + std::to_string(part));
            std::vector<cPart> copy = parts;
            // Rounds down: 0.999 of the 2803-byte .fun keeps 2800 bytes, and 0.0 leaves an empty
            // file.
            copy[p].bytes.resize(std::size_t(double(copy[p].bytes.size()) * part));
            WriteParts(copy);
            OpenCopy();
        }
    // Every part missing in turn.
    for (std::size_t p = 0; p < parts.size(); ++p) {
        WriteParts(parts);
        std::filesystem::remove(dir.File(parts[p].name));
        OpenCopy();
    }
}

TEST_P(LabDamage, ImpossibleCountsAreRefusedWithAMessage)
{
    for (const cOversized& o : GetParam().oversized) {
        SCOPED_TRACE(o.offset);
        // Each value is tried alone on a fresh copy, so a refusal belongs to that one change.
        std::vector<cPart> copy = parts;
        std::copy(o.value.begin(), o.value.end(), copy[o.part].bytes.begin() + std::ptrdiff_t(o.offset));
        WriteParts(copy);
        EXPECT_FALSE(OpenCopy());
    }
}

TEST_P(LabDamage, RandomChangesOpenSafelyOrAreRefusedWithAMessage)
{
    // The start state is fixed, so every run repeats the same 300 rounds and a failing one can be
    // reproduced.
    fmtfix::cRng rng;
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<cPart> copy = parts;
        const std::size_t p = rng.Below(copy.size());
        Bytes& b = copy[p].bytes;
        // One to four hits. An empty part is skipped, since Below(0) returns 0 and b[0] would be
        // out of range.
        for (int h = 0, hits = 1 + int(rng.Below(4)); h < hits && !b.empty(); ++h) {
            // Half of the draws cover the whole part, the other half only its header. The minimum
            // matters for parts shorter than headerBytes, such as the 768-byte .bfr against 2803.
            const std::size_t at = rng.Below(2) == 0 ? rng.Below(b.size()) : rng.Below(std::min(b.size(), GetParam().headerBytes));
            b[at] = std::uint8_t(rng.Next());
        }
        WriteParts(copy);
        opened += OpenCopy() ? 1 : 0;
    }
    EXPECT_GT(opened, 0);   // damage in the samples leaves files that still open
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, LabDamage, ::testing::ValuesIn(LabCases()),
                         [](const ::testing::TestParamInfo<cLabCase>& info) { return std::string(info.param.name); });

} // namespace
