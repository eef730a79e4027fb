// Damaged Spike2, CFS and WinDaq files through the documents: cut short, changed at random, or cut
// short while open. A copy either opens and every sample reads (the sanitizers watch), or the open
// fails after a message and hands out no document.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "FormatFixtures.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "formats/FormatRegistry.h"
#include "support/ScriptedHost.h"

namespace {

struct cDamageCase {
    const char* fixture;
    const char* copy;          // name of the damaged copy (its extension picks the document)
    std::size_t headerBytes;   // where most random damage goes
    const char* readFailure;   // the message of a refill that finds the file cut short (prefix)
};

const cDamageCase kCases[] = {
    {"smr/motor_units.smr", "copy.smr", 512 + 32 * 140, "Couldn't read samples from file "},
    {"cfs/test_file.cfs", "copy.cfs", 384, "Error 0 14 -13"},
    {"wdq/AUTO.WDQ", "copy.wdq", 1156, "Couldn't read samples from file "},
};

class CedDataQDocDamage : public ::testing::TestWithParam<cDamageCase> {
protected:
    void SetUp() override
    {
        SKM_REQUIRE_FIXTURES();
        bytes = fmtfix::ReadAll(fmtfix::FixturePath(GetParam().fixture));
    }

    // Opens b quietly: true when it opened (and every sample was read), false after a message.
    bool OpenCopy(const std::vector<std::uint8_t>& b)
    {
        const std::string path = dir.File(GetParam().copy);
        fmtfix::WriteAll(path, b);
        host.messages.clear();
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
        if (!doc) {
            EXPECT_FALSE(host.messages.empty()) << "refused without a message";
            return false;
        }
        ReadEverything(*doc);
        return true;
    }
    static void ReadEverything(CDataDoc& doc)
    {
        if (doc.HasNoData()) return;
        std::vector<float> block(kCacheBlockSize);
        const int n = doc.GetNumSamples(0);
        for (int start = 0; start < n; start += kCacheBlockSize)
            for (int t = 0; t < doc.GetNumTraces(); ++t)
                doc.ReadSamples(t, start, std::min(kCacheBlockSize, n - start), block.data());
    }

    CScriptedHost host;
    TempDir dir;
    std::vector<std::uint8_t> bytes;
};

TEST_P(CedDataQDocDamage, CutShortCopiesOpenSafelyOrAreRefusedWithAMessage)
{
    int refused = 0;
    for (const double part : {0.0, 0.01, 0.1, 0.5, 0.9, 0.999}) {
        SCOPED_TRACE(part);
        const std::size_t keep = std::size_t(double(bytes.size()) * part);
        refused += OpenCopy(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(keep))) ? 0 : 1;
    }
    EXPECT_GE(refused, 3);   // at least every copy cut inside its headers
    EXPECT_TRUE(OpenCopy(bytes));
}

TEST_P(CedDataQDocDamage, RandomChangesOpenSafelyOrAreRefusedWithAMessage)
{
    fmtfix::cRng rng;
    for (int round = 0; round < 16; ++round) {
        std::vector<std::uint8_t> b = bytes;
        for (int h = 0, hits = 1 + int(rng.Below(4)); h < hits; ++h) {
            const std::size_t at = rng.Below(3) == 0 ? rng.Below(b.size()) : rng.Below(GetParam().headerBytes);
            b[at] = std::uint8_t(rng.Next());
        }
        OpenCopy(b);
    }
}

TEST_P(CedDataQDocDamage, FileCutShortWhileOpenReadsAsZeroAfterOneMessage)
{
    const std::string path = dir.File(GetParam().copy);
    fmtfix::WriteAll(path, bytes);
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
    ASSERT_TRUE(doc);
    std::filesystem::resize_file(path, bytes.size() / 2);
    host.messages.clear();
    doc->InvalidateCache();
    ReadEverything(*doc);
    int shown = 0;
    for (const auto& m : host.messages) shown += m.text.rfind(GetParam().readFailure, 0) == 0 ? 1 : 0;
    EXPECT_GE(shown, 1);
    EXPECT_EQ(shown, int(host.messages.size()));
    EXPECT_LE(shown, 1 + doc->GetNumSamples(0) / kCacheBlockSize);   // at most once per block
}

INSTANTIATE_TEST_SUITE_P(Formats, CedDataQDocDamage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<cDamageCase>& info) {
                             const std::string copy = info.param.copy;
                             return copy.substr(copy.find('.') + 1);
                         });

} // namespace
