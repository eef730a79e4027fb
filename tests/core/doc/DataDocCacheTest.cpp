// The read position and the 32,768-sample block cache: refills against a brute-force read, reads past
// the end, gains, the all-trace reads, block reads and the statistics over a run of samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

#include "GeneratedDoc.h"
#include "support/ScriptedHost.h"

namespace {

constexpr int B = kCacheBlockSize;

// Compares one float read with the expected one, NaN equal to NaN.
void ExpectSame(float expected, float got, const char* what, std::int64_t p)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << what << " at " << p;
    else
        EXPECT_EQ(expected, got) << what << " at " << p;
}

struct RunLayout {
    const char* name;
    CSegmentList runs;
};

// Without gaps; with gaps that start and end inside blocks and cross block boundaries; with an empty
// valid run; with a gap at the very end.
const RunLayout kLayouts[] = {
    {"no gaps", {3 * B + 1234}},
    {"gaps", {B - 100, 300, 2 * B + 17, 5, 1000, B, 777}},
    {"empty valid run", {500, 200, 0, 300, B + 9}},
    {"gap at end", {2 * B, 4000}},
};

class CacheLayouts : public ::testing::TestWithParam<RunLayout> {};

TEST_P(CacheLayouts, ReadsEqualBruteForceAtBoundariesGapsRunsAndRandomPositions)
{
    for (const bool wholeRows : {false, true}) {
        SCOPED_TRACE(wholeRows ? "reader fills whole rows" : "reader fills some rows");
        CScriptedHost host;
        CGeneratedDoc doc(3, GetParam().runs);
        doc.fillsWholeRows = wholeRows;
        const int n = doc.GetNumSamples(0);
        std::vector<std::int64_t> starts = {0, B - 1, B, B + 1, 2 * B - 1, 2 * B, n - B, n - B - 1, n - 1, n - 2};
        // Inside each gap and in the middle of each run.
        std::int64_t runStart = 0;
        for (int len : GetParam().runs) {
            starts.push_back(runStart + len / 2);
            starts.push_back(runStart);
            runStart += len;
        }
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pos(0, n - 1);
        for (int i = 0; i < 40; ++i) starts.push_back(pos(rng));
        for (std::int64_t s : starts) {
            if (s < 0 || s >= n) continue;
            for (int t = 0; t < 3; ++t) {
                doc.SetReadPosition(int(s));
                // Read on across the next block boundary, past the end where it is near.
                const std::int64_t stop = std::min<std::int64_t>(s + 300, n + 3);
                for (std::int64_t p = s; p < stop; ++p)
                    ExpectSame(doc.Expected(t, p), doc.GetSample(t), "GetSample", p);
            }
            bool valid = false;
            const std::int64_t q = std::min<std::int64_t>(s + 1, n - 1);
            const float v = doc.GetSampleValidAt(2, int(q), &valid);
            ExpectSame(doc.Expected(2, q), v, "GetSampleValidAt", q);
            EXPECT_EQ(doc.ExpectedValid(2, q), valid) << q;
        }
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST_P(CacheLayouts, BlockReadsAndAllTraceReadsEqualBruteForce)
{
    CGeneratedDoc doc(4, GetParam().runs);
    const int n = doc.GetNumSamples(0);
    doc.SetTraceGain(1, 2.0);
    // A long block read from the middle of the first block to past the end.
    const int start = 12345;
    std::vector<float> out(std::size_t(n - start + 10));
    doc.SetReadPosition(start);
    doc.GetNextSamplesVector(out, 1);
    for (std::size_t i = 0; i < out.size(); ++i) ExpectSame(doc.Expected(1, start + std::int64_t(i)), out[i], "block", i);
    EXPECT_EQ(start + int(out.size()), doc.GetReadPosition());

    float values[4];
    bool valid[4];
    doc.SetReadPosition(n - 3);
    for (std::int64_t p = n - 3; p < n + 2; ++p) {
        bool flags[4];
        const bool allFlags = doc.GetValidFlagsAtPosition(flags);
        EXPECT_EQ(int(p), doc.GetReadPosition());   // does not move
        const bool all = doc.GetAllTracesAtPosition(values, valid);
        bool expectAll = true;
        for (int t = 0; t < 4; ++t) {
            ExpectSame(doc.Expected(t, p), values[t], "all traces", p);
            EXPECT_EQ(doc.ExpectedValid(t, p), valid[t]) << p;
            EXPECT_EQ(valid[t], flags[t]) << p;
            expectAll = expectAll && doc.ExpectedValid(t, p);
        }
        EXPECT_EQ(expectAll, all);
        EXPECT_EQ(expectAll, allFlags);
    }
}

TEST_P(CacheLayouts, HeldBlockRowsEqualBruteForceWithoutGaps)
{
    CGeneratedDoc doc(3, GetParam().runs);
    doc.SetTraceGain(2, 4.0);
    const int n = doc.GetNumSamples(0);
    if (doc.HasGaps()) {   // read through ReadSamples instead
        EXPECT_EQ(INT_MIN, doc.HoldBlockAt(0));
        return;
    }
    EXPECT_EQ(INT_MIN, doc.HoldBlockAt(-1));
    EXPECT_EQ(INT_MIN, doc.HoldBlockAt(n));
    // A walk from inside the first block to the end, each step as far as the held block reaches.
    int p = 100, steps = 0;
    while (p < n) {
        const int start = doc.HoldBlockAt(p);
        ASSERT_NE(INT_MIN, start);
        ASSERT_LE(start, p);
        ASSERT_LT(p - start, B);
        const int end = std::min(start + B, n);
        for (int t = 0; t < 3; ++t)
            for (int q = p; q < end; ++q) ExpectSame(doc.Expected(t, q), doc.CachedRow(t)[q - start], "held row", q);
        p = end;
        ++steps;
    }
    EXPECT_EQ((n - 100 + B - 1) / B, steps);
}

INSTANTIATE_TEST_SUITE_P(DataDocCache, CacheLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) {
                             std::string s = info.param.name;
                             for (char& c : s)
                                 if (c == ' ') c = '_';
                             return s;
                         });

TEST(DataDocCache, RefillsOnlyWhenASampleOutsideTheHeldBlocksIsRead)
{
    CGeneratedDoc doc(1, {5 * B});
    // Moving the position refills nothing; the first read does, from the position.
    doc.SetReadPosition(2 * B + 10);
    doc.SetReadPosition(4 * B);
    EXPECT_EQ(0, doc.refills);
    doc.SetReadPosition(2 * B + 10);
    EXPECT_EQ(doc.Expected(0, 2 * B + 10), doc.GetSample(0));
    EXPECT_EQ(1, doc.refills);
    EXPECT_EQ(2 * B + 10, doc.GetCacheBlockStart());
    // Reading up to the block's last sample leaves the position past it without a refill.
    std::vector<float> rest(std::size_t(B) - 1);
    doc.GetNextSamples(0, B - 1, rest.data());
    EXPECT_EQ(3 * B + 10, doc.GetReadPosition());
    EXPECT_EQ(1, doc.refills);
    // One before the block: a new block, from there; back inside the first: held, no refill.
    doc.SetReadPosition(2 * B + 9);
    EXPECT_EQ(doc.Expected(0, 2 * B + 9), doc.GetSample(0));
    EXPECT_EQ(2, doc.refills);
    EXPECT_EQ(2 * B + 9, doc.GetCacheBlockStart());
    doc.SetReadPosition(3 * B + 9);
    EXPECT_EQ(doc.Expected(0, 3 * B + 9), doc.GetSample(0));
    EXPECT_EQ(2, doc.refills);
    EXPECT_EQ(2 * B + 10, doc.GetCacheBlockStart());
    EXPECT_EQ(doc.GetRefillCount(), doc.refills);
    // Outside the data nothing is refilled.
    doc.SetReadPosition(5 * B);
    EXPECT_TRUE(std::isnan(doc.GetSample(0)));
    doc.SetReadPosition(-1);
    EXPECT_TRUE(std::isnan(doc.GetSample(0)));
    EXPECT_EQ(2, doc.refills);
}

// Reading one trace after another over the same span refills each block of the span once, however
// many traces there are, and gives the same values as reading all traces together.
TEST(DataDocCache, TraceAfterTraceOverASpanRefillsEachBlockOnce)
{
    for (const int traces : {2, 16, 64}) {
        SCOPED_TRACE(traces);
        CGeneratedDoc doc(traces, {6 * B + 123});
        const int span = 2 * B + 7;   // three blocks from an unaligned start
        std::vector<float> got(static_cast<std::size_t>(span));
        for (int t = 0; t < traces; ++t) {
            doc.SetReadPosition(B / 2);
            doc.GetNextSamples(t, span, got.data());
            for (int i = 0; i < span; i += 997) ASSERT_EQ(doc.Expected(t, B / 2 + i), got[std::size_t(i)]) << t << " " << i;
        }
        EXPECT_EQ(3, doc.refills);
        EXPECT_LE(doc.HeldBlockCount(), 8);
        EXPECT_GE(doc.HeldBlockCount(), 2);
    }
}

// Sets the shared cache memory budget for one test and restores it after.
class CBudget {
public:
    explicit CBudget(std::int64_t bytes) : m_before(CDataDoc::SetCacheMemoryBudget(bytes)) {}
    ~CBudget() { CDataDoc::SetCacheMemoryBudget(m_before); }
    CBudget(const CBudget&) = delete;
    CBudget& operator=(const CBudget&) = delete;

private:
    std::int64_t m_before;
};

// Reads trace t through the whole file in runs of 10,000 (runs crossing block edges), checking
// values; returns the refills the pass made.
int ReadWholeTrace(CGeneratedDoc& doc, int t)
{
    const int n = doc.GetNumSamples(0), before = doc.refills;
    std::vector<float> got(10000);
    doc.SetReadPosition(0);
    for (int start = 0; start < n; start += int(got.size())) {
        const int count = std::min(int(got.size()), n - start);
        doc.GetNextSamples(t, count, got.data());
        for (int i = 0; i < count; i += 613)
            if (doc.Expected(t, start + i) != got[std::size_t(i)]) {
                ADD_FAILURE() << "trace " << t << " at " << start + i;
                return -1;
            }
    }
    return doc.refills - before;
}

// A caller walking one trace through the whole file after another: the blocks left with traces not
// yet read are kept within the memory budget, so each block is refilled once for all traces. Past
// the budget the blocks from the start of the file stay, and each later pass refills only the rest.
TEST(DataDocCache, TraceAfterTraceThroughTheWholeFileKeepsTheBlocksWithinTheBudget)
{
    const std::int64_t block16 = std::int64_t(16) * B * 4, block64 = std::int64_t(64) * B * 4;
    {
        SCOPED_TRACE("16 traces, budget larger than the file");
        CBudget budget(std::int64_t(256) << 20);
        CGeneratedDoc doc(16, {12 * B});
        for (int t = 0; t < 16; ++t) EXPECT_EQ(t == 0 ? 12 : 0, ReadWholeTrace(doc, t)) << t;
        EXPECT_EQ(11 * block16, doc.GetHeldBytes());
    }
    {
        // 64 traces: 4 blocks of 8 MiB always, 6 within the budget.
        SCOPED_TRACE("64 traces, budget of 6 blocks");
        CBudget budget(6 * block64);
        CGeneratedDoc doc(64, {12 * B});
        ASSERT_EQ(4, doc.HeldBlockCount());
        EXPECT_EQ(12, ReadWholeTrace(doc, 0));
        // Blocks 0 to 4 stay; the sixth held place cycles through the rest.
        for (int t = 1; t < 4; ++t) EXPECT_EQ(7, ReadWholeTrace(doc, t)) << t;
        EXPECT_EQ(6 * block64, doc.GetHeldBytes());
    }
    {
        // 16 traces: 8 blocks of 2 MiB always; they keep blocks 0 to 5 and cycle the last place.
        SCOPED_TRACE("no budget: the few blocks only");
        CBudget budget(0);
        CGeneratedDoc doc(16, {12 * B});
        EXPECT_EQ(12, ReadWholeTrace(doc, 0));
        EXPECT_EQ(6, ReadWholeTrace(doc, 1));
        EXPECT_EQ(std::int64_t(doc.HeldBlockCount() - 1) * block16, doc.GetHeldBytes());
    }
}

// Orders that read every trace of a block before leaving it take no memory beyond the few blocks,
// however large the budget.
TEST(DataDocCache, ReadingAllTracesOfEachBlockKeepsOnlyTheFewBlocks)
{
    CBudget budget(std::int64_t(256) << 20);
    const std::int64_t block16 = std::int64_t(16) * B * 4;
    const std::int64_t few = std::int64_t(8 - 1) * block16;
    {
        SCOPED_TRACE("position by position");
        CGeneratedDoc doc(16, {12 * B});
        std::vector<float> values(16);
        doc.SetReadPosition(0);
        for (int p = 0; p < 12 * B; ++p) {
            doc.GetNextSampleAllTraces(values.data());
            if (p % 4099 == 0) {
                ASSERT_EQ(doc.Expected(5, p), values[5]) << p;
            }
        }
        EXPECT_EQ(12, doc.refills);
        EXPECT_LE(doc.GetHeldBytes(), few);
    }
    {
        SCOPED_TRACE("one trace after another over spans of two blocks");
        CGeneratedDoc doc(16, {12 * B});
        std::vector<float> got(std::size_t(2) * B);
        for (int start = 0; start < 12 * B; start += 2 * B)
            for (int t = 0; t < 16; ++t) {
                doc.SetReadPosition(start);
                doc.GetNextSamples(t, 2 * B, got.data());
                ASSERT_EQ(doc.Expected(t, start + B + 7), got[std::size_t(B) + 7]) << t;
            }
        EXPECT_EQ(12, doc.refills);
        EXPECT_LE(doc.GetHeldBytes(), few);
    }
    {
        SCOPED_TRACE("sample by sample, every trace at each position");
        CGeneratedDoc doc(16, {12 * B});
        doc.SetReadPosition(0);
        for (int p = 0; p < 12 * B; ++p)
            for (int t = 0; t < 16; ++t) {
                doc.SetReadPosition(p);
                if (doc.GetSample(t) != doc.Expected(t, p)) FAIL() << t << " " << p;
            }
        EXPECT_EQ(12, doc.refills);
        EXPECT_LE(doc.GetHeldBytes(), few);
    }
}

// A pass that visits every trace once (a transform, a whole-file statistic) reads every trace of a
// block before leaving it: the blocks it has read through are refilled, so it holds one block besides
// the one in hand instead of the few.
TEST(DataDocCache, AOneVisitPassHoldsOneBlockItHasReadThrough)
{
    CBudget budget(std::int64_t(256) << 20);
    const std::int64_t block16 = std::int64_t(16) * B * 4;
    CGeneratedDoc doc(16, {12 * B});
    ASSERT_EQ(8, doc.HeldBlockCount());
    doc.SetOneVisitPass(true);
    std::vector<float> values(16);
    doc.SetReadPosition(0);
    for (int p = 0; p < 12 * B; ++p) {
        doc.GetNextSampleAllTraces(values.data());
        if (p % 4099 == 0) {
            ASSERT_EQ(doc.Expected(5, p), values[5]) << p;
        }
    }
    EXPECT_EQ(12, doc.refills);
    EXPECT_EQ(block16, doc.GetHeldBytes());
    // The block before the one in hand is still held: reading back into it refills nothing.
    doc.SetReadPosition(10 * B + 3);
    EXPECT_EQ(doc.Expected(2, 10 * B + 3), doc.GetSample(2));
    EXPECT_EQ(12, doc.refills);
}

// A document whose format reads a run of one trace straight from its file.
class CDirectDoc : public CGeneratedDoc {
public:
    using CGeneratedDoc::CGeneratedDoc;
    bool ReadTraceRunDirect(int trace, int start, int count, float* out) override
    {
        ++directRuns;
        for (int i = 0; i < count; ++i) out[i] = Expected(trace, std::int64_t(start) + i);
        return true;
    }
    int directRuns = 0;
};

// A pass that visits every trace once, reading each trace in pieces of the shortest direct run: the
// short piece that ends the trace at the file's end is read straight too, and no block of all traces
// is filled for it. Outside such a pass, that piece still comes through the cache.
TEST(DataDocCache, AOneVisitPassReadsTheShortTailOfATraceStraight)
{
    const int n = 3 * 4096 + 1000;
    for (const bool oneVisit : {true, false}) {
        CDirectDoc doc(8, {n});
        doc.SetOneVisitPass(oneVisit);
        std::vector<float> got(4096);
        doc.SetReadPosition(0);
        for (int start = 0; start < n; start += 4096) {
            const int count = std::min(4096, n - start);
            doc.GetNextSamples(3, count, got.data());
            for (int i = 0; i < count; i += 211)
                ASSERT_EQ(doc.Expected(3, start + i), got[std::size_t(i)]) << start + i;
        }
        EXPECT_EQ(doc.GetReadPosition(), n);
        EXPECT_EQ(oneVisit ? 4 : 3, doc.directRuns) << oneVisit;
        EXPECT_EQ(oneVisit ? 0 : 1, doc.refills) << oneVisit;
    }
}

// Cache memory one document gave up is reused by the next without being cleared: what the new
// document's format leaves alone (the columns past the end of its data) must read 0, not the samples
// of the document before; and a document's held blocks are no longer counted once it is gone.
TEST(DataDocCache, MemoryAnotherDocumentGaveUpShowsNothingOfIt)
{
    CBudget budget(std::int64_t(256) << 20);
    const std::int64_t heldBefore = CDataDoc::GetAllHeldBytes();
    {
        CGeneratedDoc first(1, {3 * B});
        first.fillsWholeRows = true;
        std::vector<float> all(std::size_t(3) * B);
        first.SetReadPosition(0);
        first.GetNextSamples(0, 3 * B, all.data());
        ASSERT_NE(0.0f, all[std::size_t(B) + 500]);
        EXPECT_GT(first.GetHeldBytes(), 0);
        EXPECT_EQ(CDataDoc::GetAllHeldBytes(), heldBefore + first.GetHeldBytes());
    }
    EXPECT_EQ(CDataDoc::GetAllHeldBytes(), heldBefore);
    for (const bool wholeRows : {true, false}) {
        SCOPED_TRACE(wholeRows ? "reader fills whole rows" : "reader fills some rows");
        CGeneratedDoc next(1, {B + 100});
        next.fillsWholeRows = wholeRows;
        const std::size_t reused = CPageMemory::ReuseCount();
        const std::valarray<float> last = next.GetValidDataFromFileBuf(0, B, B);
        EXPECT_GT(CPageMemory::ReuseCount(), reused) << "the block did not take the memory given up";
        ASSERT_EQ(std::size_t(B), last.size());
        for (int c = 0; c < 100; ++c) EXPECT_EQ(CGeneratedDoc::StoredValue(0, B + c), last[std::size_t(c)]);
        for (int c = 100; c < B; ++c) ASSERT_EQ(0.0f, last[std::size_t(c)]) << c;
    }
}

TEST(DataDocCache, LastSampleThenNaNAndThePositionKeepsAdvancing)
{
    CGeneratedDoc doc(2, {1000});
    doc.SetReadPosition(999);
    EXPECT_EQ(CGeneratedDoc::StoredValue(0, 999), doc.GetSample(0));
    EXPECT_TRUE(std::isnan(doc.GetSample(0)));
    EXPECT_TRUE(std::isnan(doc.GetSample(1)));
    EXPECT_EQ(1002, doc.GetReadPosition());
    float values[2] = {1.0f, 1.0f};
    EXPECT_EQ(0, doc.GetNextSampleAllTraces(values));
    EXPECT_TRUE(std::isnan(values[0]) && std::isnan(values[1]));
    EXPECT_EQ(1003, doc.GetReadPosition());
}

TEST(DataDocCache, RefillLeavesNoStaleSamplesBeyondTheEnd)
{
    // The last block holds 100 samples; the earlier full block must not show through after them,
    // also when the reader writes every sample it is given and the refill spares the clearing.
    for (const bool wholeRows : {false, true}) {
        SCOPED_TRACE(wholeRows ? "reader fills whole rows" : "reader fills some rows");
        CGeneratedDoc doc(1, {B + 100});
        doc.fillsWholeRows = wholeRows;
        doc.SetReadPosition(0);
        const std::valarray<float> last = doc.GetValidDataFromFileBuf(0, B, B);
        ASSERT_EQ(std::size_t(B), last.size());
        for (int c = 0; c < 100; ++c) EXPECT_EQ(CGeneratedDoc::StoredValue(0, B + c), last[std::size_t(c)]);
        for (int c = 100; c < B; ++c) ASSERT_EQ(0.0f, last[std::size_t(c)]) << c;
        EXPECT_EQ(B, doc.GetReadPosition());
    }
}

TEST(DataDocCache, GapsReadZeroEvenWhenTheReaderClaimsWholeRows)
{
    // A gapped reader writes the valid runs only; a promise of whole rows must not leave the
    // previous block's values in the gap.
    CGeneratedDoc doc(2, {B, 100, B});
    doc.fillsWholeRows = true;
    doc.SetReadPosition(B + 100);   // valid samples in every column
    doc.FillCacheBlock();
    const float before = doc.GetSampleValue(1, 2 * B);   // column B - 100
    ASSERT_EQ(doc.Expected(1, 2 * B), before);
    ASSERT_NE(0.0f, before);
    doc.SetReadPosition(100);       // the gap B .. B + 99 lands in columns B - 100 .. B - 1
    doc.FillCacheBlock();
    ASSERT_EQ(100, doc.GetCacheBlockStart());
    for (int p = B; p < B + 100; ++p) {
        bool valid = true;
        ASSERT_EQ(0.0f, doc.GetSampleValidAt(1, p, &valid)) << p;
        EXPECT_FALSE(valid) << p;
    }
}

TEST(DataDocCache, GainsDivideTheCachedSamples)
{
    CGeneratedDoc doc(3, {100});
    doc.SetTraceGain(0, 2.0);
    doc.SetTraceGain(1, 1.0);
    doc.SetTraceGain(2, 0.1);
    for (int p = 0; p < 100; ++p) {
        EXPECT_EQ(CGeneratedDoc::StoredValue(0, p) / 2.0f, doc.GetSampleValue(0, p));
        EXPECT_EQ(CGeneratedDoc::StoredValue(1, p), doc.GetSampleValue(1, p));
        EXPECT_EQ(float(double(CGeneratedDoc::StoredValue(2, p)) / 0.1), doc.GetSampleValue(2, p));
    }
}

// A refill whose read fails leaves a block that is never read as values: single, all-trace and block
// reads, the statistics and the envelope get NaN (not the zeros the reader left), unread samples of a
// file with gaps are not valid, and a run read straight from the file is NaN too. Reading on inside
// such a block refills nothing more however often the read fails; once the read position is set
// anew (the next time the data are shown or measured) the file is read again, also where the block
// had gone among the held ones.
TEST(DataDocCache, ABlockWhoseReadFailedIsUnreadUntilReadAgain)
{
    CScriptedHost host;
    CGeneratedDoc doc(2, {3 * B});
    doc.readsRunsStraight = true;
    doc.failReads = true;
    doc.SetReadPosition(10);
    EXPECT_TRUE(std::isnan(doc.GetSample(0)));
    const int refills = doc.refills;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(std::isnan(doc.GetSample(1))) << i;
    float values[2] = {};
    bool valid[2] = {};
    EXPECT_EQ(2, doc.GetNextSampleAllTraces(values));
    EXPECT_TRUE(std::isnan(values[0]) && std::isnan(values[1]));
    EXPECT_EQ(doc.refills, refills) << "a refill per sample";
    double mean = 0.0, sd = 0.0, max = 0.0, min = 0.0, maxTime = 0.0, minTime = 0.0;
    doc.GetSegmentMeanSD(0, 0, 100, mean, sd);
    EXPECT_TRUE(std::isnan(mean));
    doc.FindExtremesInTimeRange(0.0, 10.0, max, min, maxTime, minTime, 1);
    EXPECT_TRUE(std::isnan(max) && std::isnan(min));
    std::vector<float> run(5000);
    doc.ReadSamples(0, B, 5000, run.data());
    EXPECT_TRUE(std::all_of(run.begin(), run.end(), [](float v) { return std::isnan(v); }));
    std::vector<float> maxima(4000), minima(4000);
    float* rows[2][kMaxTraces] = {{maxima.data(), maxima.data()}, {minima.data(), minima.data()}};
    bool* validRows[kMaxTraces] = {};
    ASSERT_TRUE(doc.FillDisplayEnvelope(rows, validRows, 0.0, 0, false));
    EXPECT_TRUE(std::all_of(maxima.begin(), maxima.end(), [](float v) { return std::isnan(v); }));
    EXPECT_EQ(host.messages.size(), 1u);   // the reader says so once

    // The fault passes: the next positioning reads the file again.
    doc.failReads = false;
    doc.SetReadPosition(10);
    EXPECT_EQ(doc.GetSample(0), doc.Expected(0, 10));
    doc.ReadSamples(0, B, 5000, run.data());
    EXPECT_EQ(run[4999], doc.Expected(0, B + 4999));

    // The block from B + 100 read and held; the block from 100 fails; read on through it into the
    // held one, then back.
    CGeneratedDoc held(1, {3 * B});
    held.SetReadPosition(B + 100);
    EXPECT_EQ(held.GetSample(0), held.Expected(0, B + 100));
    held.failReads = true;
    held.SetReadPosition(100);
    int unread = 0;
    for (int p = 100; p < B + 100; ++p) unread += std::isnan(held.GetSample(0));
    EXPECT_EQ(unread, B);
    EXPECT_EQ(held.GetSample(0), held.Expected(0, B + 100));
    held.failReads = false;
    EXPECT_EQ(held.GetSampleValue(0, 100), held.Expected(0, 100));

    // With gaps, unread samples are not valid either.
    CGeneratedDoc gaps(1, {B / 2, 100, B});
    gaps.failReads = true;
    EXPECT_TRUE(std::isnan(gaps.GetSampleValidAt(0, 5, &valid[0])));
    EXPECT_FALSE(valid[0]);
    gaps.failReads = false;
    EXPECT_EQ(gaps.GetSampleValidAt(0, 5, &valid[0]), gaps.Expected(0, 5));
    EXPECT_TRUE(valid[0]);
}

// A display point whose samples were partly unread is drawn as unread, never from the samples read
// after them: samples 0 to 99 read, the next refill (at the block boundary B) fails, the one after
// succeeds; the envelope from sample 32 at 64 samples per point.
TEST(DataDocCache, APointWithAnUnreadSampleIsDrawnAsUnread)
{
    CScriptedHost host;
    CGeneratedDoc doc(1, {4 * B});
    doc.SetReadPosition(0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(doc.GetSample(0), doc.Expected(0, i));
    doc.failNextReads = 1;
    std::vector<float> maxima(4000), minima(4000);
    float* rows[2][kMaxTraces] = {{maxima.data()}, {minima.data()}};
    bool* validRows[kMaxTraces] = {};
    ASSERT_TRUE(doc.FillDisplayEnvelope(rows, validRows, 32 * doc.GetSampleInterval(), 6, false));
    ASSERT_EQ(host.messages.size(), 1u);
    // Points 0 to 510 lie in the block read; 511 to 1023 hold samples of the unread block B .. 2B - 1
    // (1023 also samples read after it); from 1024 on the points are read again.
    const auto drawn = [&](int i) {
        float mx = -3.4028235e38f, mn = 3.4028235e38f;
        for (int p = 32 + 64 * i; p < 32 + 64 * (i + 1); ++p) {
            mx = std::max(mx, doc.Expected(0, p));
            mn = std::min(mn, doc.Expected(0, p));
        }
        return std::make_pair(mx, mn);
    };
    for (const int i : {0, 510, 1024, 2000}) {
        EXPECT_EQ(maxima[std::size_t(i)], drawn(i).first) << "point " << i;
        EXPECT_EQ(minima[std::size_t(i)], drawn(i).second) << "point " << i;
    }
    for (const int i : {511, 700, 1023})
        EXPECT_TRUE(std::isnan(maxima[std::size_t(i)]) && std::isnan(minima[std::size_t(i)]))
            << "point " << i << " drawn as " << maxima[std::size_t(i)] << " / " << minima[std::size_t(i)];

    // With gaps the point is not valid.
    CGeneratedDoc gaps(1, {4 * B - 100, 100});
    gaps.SetReadPosition(0);
    (void)gaps.GetSample(0);
    gaps.failNextReads = 1;
    auto valid = std::make_unique<bool[]>(4000);
    bool* gapValid[kMaxTraces] = {valid.get()};
    ASSERT_TRUE(gaps.FillDisplayEnvelope(rows, gapValid, 32 * gaps.GetSampleInterval(), 6, false));
    EXPECT_TRUE(valid[510]);
    EXPECT_FALSE(valid[1023]) << "drawn as " << maxima[1023] << " / " << minima[1023];
    EXPECT_TRUE(valid[1024]);
}

TEST(DataDocCache, DocumentWithoutDataReadsZero)
{
    CGeneratedDoc doc(2, {50});
    doc.SetNoData(true);
    doc.SetReadPosition(10);
    EXPECT_EQ(0.0f, doc.GetSample(1));
    float values[2] = {7.0f, 7.0f};
    EXPECT_EQ(1, doc.GetNextSampleAllTraces(values));
    EXPECT_EQ(0.0f, values[0]);
    EXPECT_EQ(7.0f, values[1]);
    bool valid = true;
    doc.GetSampleValid(0, &valid);
    EXPECT_FALSE(valid);
}

TEST(DataDocCache, ValidDataFromFileBuf)
{
    CScriptedHost host;
    CGeneratedDoc doc(1, {100, 50, 30});
    // With gaps only the valid samples of the block come back, in order.
    const std::valarray<float> v = doc.GetValidDataFromFileBuf(0, 90, 70);
    ASSERT_EQ(std::size_t(10 + 10), v.size());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(CGeneratedDoc::StoredValue(0, 90 + i), v[std::size_t(i)]);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(CGeneratedDoc::StoredValue(0, 100 + i), v[std::size_t(10 + i)]);
    EXPECT_EQ(90, doc.GetReadPosition());
    // Past the end: one NaN; more than a block: the internal-error message and one 0.
    const std::valarray<float> past = doc.GetValidDataFromFileBuf(0, 180, 5);
    ASSERT_EQ(1u, past.size());
    EXPECT_TRUE(std::isnan(past[0]));
    EXPECT_TRUE(host.messages.empty());
    const std::valarray<float> tooMany = doc.GetValidDataFromFileBuf(0, 0, B + 1);
    ASSERT_EQ(1u, tooMany.size());
    EXPECT_EQ(0.0f, tooMany[0]);
    ASSERT_EQ(1u, host.messages.size());
    EXPECT_NE(std::string::npos, host.LastMessage().find("attempting to read more then bufferSize data points"));
    EXPECT_EQ(unsigned(MB_ICONSTOP), host.messages[0].type & 0xF0);
}

// A trace whose samples are given outright, for hand-checked statistics.
class CListDoc : public CDataDoc {
public:
    explicit CListDoc(std::vector<float> v, double interval = 1.0) : values(std::move(v))
    {
        SetNumTraces(1);
        SetSampleInterval(interval);
        SetNumSamples(std::int64_t(values.size()));
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r)) return;
        std::copy_n(values.begin() + r.start, r.count, CacheRow(0));
        EndCacheBlock();
    }
    std::vector<float> values;
};

TEST(DataDocStatistics, MeanSDMedianAndRobustSpread)
{
    CListDoc doc({2, 4, 4, 4, 5, 5, 7, 9, 100});
    double mean = 0, sd = 0;
    doc.GetSegmentMeanSD(0, 0, 8, mean, sd);
    EXPECT_DOUBLE_EQ(5.0, mean);
    EXPECT_DOUBLE_EQ(std::sqrt(32.0 / 7.0), sd);   // sum of squared deviations 32, n - 1 = 7
    EXPECT_EQ(8, doc.GetReadPosition());
    doc.GetSegmentMeanSD(0, 4, 1, mean, sd);
    EXPECT_DOUBLE_EQ(5.0, mean);
    EXPECT_EQ(0.0, sd);

    double median = 0, robust = 0;
    doc.GetSegmentMedianRobustSD(0, 0, 9, median, robust);
    EXPECT_DOUBLE_EQ(5.0, median);                  // 2 4 4 4 [5] 5 7 9 100
    EXPECT_DOUBLE_EQ(1.0 / 0.6745, robust);         // deviations 3 1 1 1 0 0 2 4 95: median 1
    doc.GetSegmentMedianRobustSD(0, 0, 8, median, robust);
    EXPECT_DOUBLE_EQ(4.5, median);                  // even count: mean of the middle two
    // All equal: the median deviation is 0, the mean absolute deviation too.
    CListDoc flat({3, 3, 3});
    flat.GetSegmentMedianRobustSD(0, 0, 3, median, robust);
    EXPECT_EQ(3.0, median);
    EXPECT_EQ(0.0, robust);
}

TEST(DataDocStatistics, ExtremeLevels)
{
    CListDoc doc({3, 1, 2});
    EXPECT_EQ(std::make_pair(1.0f, 3.0f), doc.GetSegmentExtremeLevels(0, 0, 3, 0.1f, 0.1f));   // k1 = k2 = 1
    EXPECT_EQ(std::make_pair(1.0f, 2.0f), doc.GetSegmentExtremeLevels(0, 0, 3, 0.1f, 0.5f));   // k2 = round(1.5) = 2
}

TEST(DataDocStatistics, MeanSDAtTimeAndInWindowAreDoublePrecision)
{
    // 100,000 values 10,000 + (0.25, 0.5, 0.75, 1.0 repeating): a float sum drifts far from the mean.
    std::vector<float> v(100000);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 10000.0f + 0.25f * float(i % 4 + 1);
    CListDoc doc(v, 0.5);
    float sd = 0;
    int count = 0;
    const float mean = doc.GetMeanSDAtTime(0.0f, float((v.size() - 1) * 0.5), 0, sd, count);
    EXPECT_EQ(100000, count);
    EXPECT_FLOAT_EQ(10000.625f, mean);
    EXPECT_NEAR(std::sqrt(0.078125 * 100000 / 99999), sd, 1e-5);   // population variance 5/64
    const auto [m2, sd2] = doc.GetMeanSDInWindow(0, 100000, 0);
    EXPECT_FLOAT_EQ(10000.625f, m2);
    EXPECT_NEAR(std::sqrt(0.078125 * 100000 / 99999), sd2, 1e-5);
    // A single sample: sd 0; a duration of 2.5 intervals rounds to 3 intervals, 4 samples.
    EXPECT_EQ(0.0f, doc.GetMeanSDInWindow(3, 1, 0).second);
    doc.GetMeanSDAtTime(0.0f, 1.25f, 0, sd, count);
    EXPECT_EQ(4, count);
}

TEST(DataDocStatistics, ExtremesInTimeRange)
{
    CListDoc doc({1, 9, 3, -4, 9, -4, 2}, 0.5);
    double max = 0, min = 0, maxTime = 0, minTime = 0;
    // From 0.4 ms (sample 1 after rounding) for trunc(2.6 / 0.5) = 5 more samples; the times are
    // those of the samples, not 0.4 ms plus whole intervals.
    doc.FindExtremesInTimeRange(0.4, 3.0, max, min, maxTime, minTime, 0);
    EXPECT_EQ(9.0, max);
    EXPECT_EQ(-4.0, min);
    EXPECT_DOUBLE_EQ(0.5, maxTime);   // sample 1, the first read
    EXPECT_DOUBLE_EQ(1.5, minTime);   // sample 3: the first occurrence wins
    // The maximum at the second sample lies one interval after from.
    doc.FindExtremesInTimeRange(0.0, 1.0, max, min, maxTime, minTime, 0);
    EXPECT_EQ(9.0, max);
    EXPECT_DOUBLE_EQ(0.5, maxTime);
}

} // namespace
