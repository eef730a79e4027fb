// CDataDoc: the read position, the 32,768-sample block cache and its refill, single and block reads,
// and the statistics over a run of samples.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "doc/DataDoc.h"
#include "doc/RangeHeaps.h"
#include "numerics/Rounding.h"
#include "numerics/Statistics.h"
#include "platform/File.h"
#include "platform/Host.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Mean and variance of a run, read a cache block's worth at a time so that memory stays bounded.
numerics::MeanVariance DocRunMeanVariance(CDataDoc& doc, int t, int start, int count)
{
    numerics::MeanVariance all = numerics::MeanAndVariance(std::span<const float>());
    std::vector<float> buf(std::size_t(std::clamp(count, 0, kCacheBlockSize)));
    doc.SetReadPosition(start);
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, kCacheBlockSize);
        doc.GetNextSamples(t, n, buf.data());
        const std::span<const float> run(buf.data(), std::size_t(n));
        all = numerics::CombineMeanVariance(all, numerics::MeanAndVariance(run));
        done += n;
    }
    return all;
}

// Runs of one trace at least this long may be read straight from the file (see ReadSamples).
constexpr int kDirectReadMin = 4096;

// Whether a run of one trace is long enough to read straight from the file: in a pass that visits
// every trace once, so is the short run that ends a trace at the file's end (through the cache it
// would fill every trace's rows of the last block for it).
bool LongRun(bool oneVisitPass, std::int64_t start, int count, std::int64_t total)
{
    return count >= kDirectReadMin || (oneVisitPass && count > 0 && start + count == total);
}

// Bytes of samples all documents' held blocks take, and what they may take before a document keeps
// more than its few blocks (-1: not worked out yet).
std::atomic<std::int64_t> g_HeldBytes{0};
std::atomic<std::int64_t> g_CacheBudget{-1};

// The cache divides by a gain that is not exactly 1.0 (a NaN gain too) in double precision.
void DivideRunByGain(float* out, int count, double gain)
{
    if (gain != 1.0)
        for (int i = 0; i < count; ++i) out[i] = float(double(out[i]) / gain);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Position and refill

void CDataDoc::AdvanceReadPosition(int n)
{
    m_ReadPosition = int(std::clamp<std::int64_t>(std::int64_t(m_ReadPosition) + n, INT_MIN, INT_MAX));
}

void CDataDoc::InvalidateCache()
{
    m_BlockStart = std::numeric_limits<int>::min();
    m_BlockUnread = false;
    m_HeldBlocks.clear();
}

void CDataDoc::ForgetUnreadBlock()
{
    m_BlockStart = std::numeric_limits<int>::min();
    m_BlockUnread = false;
}

std::int64_t CDataDoc::BlockBytes() const
{
    const std::int64_t perSample = sizeof(float) + (m_HasGaps ? sizeof(bool) : 0);
    return std::max(1, m_NumTraces) * std::int64_t(kCacheBlockSize) * perSample;
}

int CDataDoc::HeldBlockCount() const
{
    constexpr std::int64_t kBudget = std::int64_t(32) << 20;
    return int(std::clamp<std::int64_t>(kBudget / BlockBytes(), 2, 8));
}

namespace {
// Memory given up by caches is kept for reuse only within what the held blocks leave of the budget,
// so that the two together stay within it.
void UpdateReuseLimit() noexcept
{
    CPageMemory::SetReuseLimit(
        std::size_t(std::max<std::int64_t>(0, CDataDoc::GetCacheMemoryBudget() - g_HeldBytes.load())));
}
} // namespace

CDataDoc::cHeldBlock::cHeldBlock(std::int64_t bytes) : charged(bytes)
{
    g_HeldBytes += bytes;
    UpdateReuseLimit();
}

CDataDoc::cHeldBlock::~cHeldBlock()
{
    g_HeldBytes -= charged;
    UpdateReuseLimit();   // before the members' memory is given up
}

std::int64_t CDataDoc::GetHeldBytes() const
{
    std::int64_t bytes = 0;
    for (const std::unique_ptr<cHeldBlock>& h : m_HeldBlocks) bytes += h->charged;
    return bytes;
}

std::int64_t CDataDoc::GetCacheMemoryBudget() noexcept
{
    std::int64_t budget = g_CacheBudget.load();
    if (budget < 0) {
        const std::int64_t worked =
            std::clamp<std::int64_t>(PhysicalMemoryBytes() / 8, std::int64_t(64) << 20, std::int64_t(1) << 30);
        // A budget set meanwhile stays.
        if (!g_CacheBudget.compare_exchange_strong(budget, worked)) return budget;
        budget = worked;
        CPageMemory::SetReuseLimit(std::size_t(std::max<std::int64_t>(0, budget - g_HeldBytes.load())));
    }
    return budget;
}

std::int64_t CDataDoc::GetAllHeldBytes() noexcept { return g_HeldBytes.load(); }

std::int64_t CDataDoc::SetCacheMemoryBudget(std::int64_t bytes) noexcept
{
    const std::int64_t before = GetCacheMemoryBudget();
    g_CacheBudget.store(std::max<std::int64_t>(0, bytes));
    UpdateReuseLimit();
    return before;
}

bool CDataDoc::RowsAllRead(const std::array<std::uint8_t, kMaxTraces>& rows, bool all) const
{
    return all || std::all_of(rows.begin(), rows.begin() + std::clamp(m_NumTraces, 0, kMaxTraces),
                              [](std::uint8_t r) { return r != 0; });
}

CDataDoc::cHeldBlock* CDataDoc::HeldBlockFor(std::int64_t p) const
{
    for (const std::unique_ptr<cHeldBlock>& h : m_HeldBlocks) {
        const std::int64_t col = p - h->start;
        if (col >= 0 && col < kCacheBlockSize && !h->unread && HoldsAllRows(h->samples, h->valid)) return h.get();
    }
    return nullptr;
}

void CDataDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range)) return;
    EndCacheBlock();
}

bool CDataDoc::BeginCacheBlock(cBlockRange& range, ERowFill fill)
{
    const int p = m_ReadPosition;
    if (!InData(p)) return false;
    // Every row is written below or by the format, so the memory need not come zeroed (it may come
    // from the memory caches gave up, within the budget worked out here).
    GetCacheMemoryBudget();
    m_SampleCache.Resize(m_NumTraces, kCacheBlockSize, CPageMemory::EContent::kAny);
    if (m_HasGaps) m_ValidCache.Resize(m_NumTraces, kCacheBlockSize, CPageMemory::EContent::kAny);
    m_BlockStart = p;
    m_BlockFilled = ++m_UseClock;
    m_RowsRead.fill(0);
    m_AllRowsRead = false;
    range.start = p;
    range.count = int(std::min<std::int64_t>(kCacheBlockSize, std::int64_t(m_NumSamples) - p));
    // Zeroing only what the format leaves alone spares a second pass over every row.
    const int written = fill == ERowFill::kAll && !m_HasGaps ? range.count : 0;
    for (int t = 0; t < m_NumTraces; ++t) std::fill_n(m_SampleCache[t] + written, kCacheBlockSize - written, 0.0f);
    if (m_HasGaps)
        for (int t = 0; t < m_NumTraces; ++t) {
            bool* row = m_ValidCache[t];
            std::fill_n(row, kCacheBlockSize, false);
            for (const cValidPiece& piece : GetValidPieces(t, p, range.count))
                std::fill_n(row + piece.column, piece.length, true);
        }
    return true;
}

void CDataDoc::FillBlockAtReadPosition()
{
    const std::int64_t failuresBefore = m_ReadFailures;
    m_BlockUnread = false;
    m_UnreadRows.fill(0);
    {
        // A refill's failed read is the format's to report; within a whole-file pass it throws
        // (WholeFileReads.h), and the pass reads again what such a read missed.
        const CUncountedReads refill;
        FillCacheBlock();
    }
    if (m_ReadFailures == failuresBefore || m_BlockStart == std::numeric_limits<int>::min()) return;
    // What the failed read missed would read as 0, a value like any other: those rows read as unread.
    const int rows = std::min(m_NumTraces, m_SampleCache.GetNumRows());
    const bool someRows =
        std::any_of(m_UnreadRows.begin(), m_UnreadRows.begin() + rows, [](std::uint8_t r) { return r; });
    for (int t = 0; t < rows; ++t) {
        if (someRows && !m_UnreadRows[std::size_t(t)]) continue;
        std::fill_n(m_SampleCache[t], kCacheBlockSize, kNaN);
        if (m_HasGaps && t < m_ValidCache.GetNumRows()) std::fill_n(m_ValidCache[t], kCacheBlockSize, false);
    }
    m_BlockUnread = true;
}

void CDataDoc::ClearCacheRows()
{
    const int rows = std::min(m_NumTraces, m_SampleCache.GetNumRows());
    for (int t = 0; t < rows; ++t) std::fill_n(m_SampleCache[t], kCacheBlockSize, 0.0f);
}

std::vector<CDataDoc::cValidPiece> CDataDoc::GetValidPieces(int t, int from, int count) const
{
    std::vector<cValidPiece> pieces;
    const std::int64_t to = std::int64_t(from) + count;
    std::int64_t runStart = 0, validBefore = 0;
    const CSegmentList& runs = m_Segments[t];
    for (std::size_t i = 0; i < runs.size() && runStart < to; ++i) {
        const std::int64_t len = std::max(0, runs[i]), runEnd = runStart + len;
        if (i % 2 == 0) {
            const std::int64_t lo = std::max<std::int64_t>(runStart, from), hi = std::min(runEnd, to);
            if (hi > lo) pieces.push_back({int(lo - from), validBefore + (lo - runStart), int(hi - lo)});
            validBefore += len;
        }
        runStart = runEnd;
    }
    return pieces;
}

void CDataDoc::ApplyGainsToCache()
{
    const int rows = std::min(m_NumTraces, m_SampleCache.GetNumRows());
    for (int t = 0; t < rows; ++t) {
        const double gain = m_Gains[t];
        if (gain == 1.0) continue;   // a NaN gain is not 1.0 and divides too
        float* row = m_SampleCache[t];
        for (int c = 0; c < kCacheBlockSize; ++c) row[c] = float(double(row[c]) / gain);
    }
}

bool CDataDoc::EnsureBlock(int p)
{
    if (!InBlock(p) || !HoldsAllRows(m_SampleCache, m_ValidCache)) SelectBlock(p);
    // A format whose refill did not take the position (it should) reads as gap.
    return InBlock(p) && HoldsAllRows(m_SampleCache, m_ValidCache);
}

void CDataDoc::SelectBlock(int p)
{
    const auto makeCurrent = [this](cHeldBlock& h) {
        m_SampleCache.Swap(h.samples);
        m_ValidCache.Swap(h.valid);
        std::swap(m_BlockStart, h.start);
        std::swap(m_BlockUsed, h.used);
        std::swap(m_BlockFilled, h.filled);
        std::swap(m_RowsRead, h.rowsRead);
        std::swap(m_AllRowsRead, h.allRowsRead);
        std::swap(m_BlockUnread, h.unread);
    };
    if (cHeldBlock* h = HeldBlockFor(p)) {
        makeCurrent(*h);
        m_BlockUsed = ++m_UseClock;
        return;
    }
    // Where the refill goes. The current block is kept among the held ones while the document has
    // fewer than its few blocks. Past them, a held block every trace has been read from is replaced
    // first (least recently used). A current block with traces not yet read (a caller walking one
    // trace through the file, who will want the others next) is kept in new memory while the shared
    // budget allows; beyond it, the held block refilled last is given up, so that the blocks held
    // from the start of the file stay for the next trace's pass. A pass that visits every trace once
    // wants no block it has read through again: it refills one rather than take fresh memory, whose
    // first touch costs more than the refill.
    // A block whose refill failed is refilled in place: it holds nothing worth keeping.
    if (m_BlockStart != std::numeric_limits<int>::min() && !m_BlockUnread &&
        HoldsAllRows(m_SampleCache, m_ValidCache)) {
        const auto spent = [this](const cHeldBlock& h) {
            return h.unread || !HoldsAllRows(h.samples, h.valid) || RowsAllRead(h.rowsRead, h.allRowsRead);
        };
        cHeldBlock* place = nullptr;
        for (const std::unique_ptr<cHeldBlock>& h : m_HeldBlocks)
            if (spent(*h) && (!place || h->used < place->used)) place = h.get();
        const std::int64_t bytes = BlockBytes();
        if ((int(m_HeldBlocks.size()) + 1 < HeldBlockCount() && !(m_OneVisitPass && place)) ||
            (!place && !AllRowsRead() && !m_OneVisitPass && g_HeldBytes.load() + bytes <= GetCacheMemoryBudget())) {
            m_HeldBlocks.push_back(std::make_unique<cHeldBlock>(bytes));
            makeCurrent(*m_HeldBlocks.back());
        } else if (place) {
            makeCurrent(*place);
        } else if (!AllRowsRead()) {
            for (const std::unique_ptr<cHeldBlock>& h : m_HeldBlocks)
                if (!place || h->filled > place->filled) place = h.get();
            if (place) makeCurrent(*place);
        }
        // Otherwise the current block, read through, is the one refilled.
    }
    RefillAt(p);
}

void CDataDoc::RefillAt(int p)
{
    m_ReadPosition = p;   // the refill starts its block at the read position
    ++m_RefillCount;
    try {
        FillBlockAtReadPosition();
    } catch (...) {
        // Rows the format did not get to write may hold any earlier samples: the block holds nothing.
        m_BlockStart = std::numeric_limits<int>::min();
        throw;
    }
    m_BlockUsed = ++m_UseClock;
}

// ---------------------------------------------------------------------------------------------------
// Single reads

float CDataDoc::GetSampleSlow(int t, bool* valid)
{
    const int p = m_ReadPosition;
    float v = 0.0f;
    bool ok = false;
    if (!InData(p)) {
        v = kNaN;
    } else if (!m_NoData && EnsureBlock(p)) {
        const int col = p - m_BlockStart;
        m_RowsRead[std::size_t(t)] = 1;
        v = m_SampleCache[t][col];
        ok = !m_HasGaps || m_ValidCache[t][col];
    }
    if (valid) *valid = ok;
    AdvanceReadPosition(1);
    return v;
}

float CDataDoc::GetSampleValidAt(int t, int p, bool* valid)
{
    const int saved = m_ReadPosition;
    SetReadPosition(p);
    const float v = GetSampleValid(t, valid);
    SetReadPosition(saved);
    return v;
}

float CDataDoc::GetSampleValue(int t, int p)
{
    bool valid;
    return GetSampleValidAt(t, p, &valid);
}

// ---------------------------------------------------------------------------------------------------
// All traces at once

int CDataDoc::GetNextSampleAllTraces(float* values)
{
    const int p = m_ReadPosition;
    int result;
    if (!InData(p)) {
        std::fill_n(values, m_NumTraces, kNaN);
        result = 0;
    } else if (m_NoData) {
        values[0] = 0.0f;
        result = 1;
    } else {
        const bool cached = EnsureBlock(p);
        MarkAllRowsRead();
        for (int t = 0; t < m_NumTraces; ++t) values[t] = cached ? m_SampleCache[t][p - m_BlockStart] : 0.0f;
        result = m_NumTraces;
    }
    AdvanceReadPosition(1);
    return result;
}

bool CDataDoc::GetAllTracesAtPosition(float* values, bool* valid)
{
    const int p = m_ReadPosition;
    bool all = false;
    if (!InData(p)) {
        std::fill_n(values, m_NumTraces, kNaN);
        std::fill_n(valid, m_NumTraces, false);
    } else if (m_NoData) {
        values[0] = 0.0f;
        valid[0] = false;
    } else if (!EnsureBlock(p)) {
        std::fill_n(values, m_NumTraces, 0.0f);
        std::fill_n(valid, m_NumTraces, false);
    } else {
        const int col = p - m_BlockStart;
        MarkAllRowsRead();
        all = true;
        for (int t = 0; t < m_NumTraces; ++t) {
            values[t] = m_SampleCache[t][col];
            valid[t] = !m_HasGaps || m_ValidCache[t][col];
            all = all && valid[t];
        }
    }
    AdvanceReadPosition(1);
    return all;
}

bool CDataDoc::GetValidFlagsAtPosition(bool* valid)
{
    const int p = m_ReadPosition;
    if (!InData(p) || m_NoData) {
        std::fill_n(valid, m_NumTraces, false);
        return false;
    }
    if (!m_HasGaps) {
        std::fill_n(valid, m_NumTraces, true);
        return true;
    }
    if (!EnsureBlock(p)) {
        std::fill_n(valid, m_NumTraces, false);
        return false;
    }
    bool all = true;
    for (int t = 0; t < m_NumTraces; ++t) {
        valid[t] = m_ValidCache[t][p - m_BlockStart];
        all = all && valid[t];
    }
    return all;
}

// ---------------------------------------------------------------------------------------------------
// Block reads

void CDataDoc::GetNextSamples(int t, int count, float* out)
{
    // What a long read finds in no held block (a trace read through the whole file, trace after
    // trace) is read straight from the file where the format stores each trace apart: refilling
    // blocks of all traces for it would refill every block once per trace. What the held blocks hold
    // (a span read trace after trace) still comes from the cache, and so do short reads.
    bool direct = LongRun(m_OneVisitPass, m_ReadPosition, count, m_NumSamples) && !m_NoData && !m_HasGaps && t >= 0 &&
                  t < m_NumTraces;
    while (count > 0) {
        const int p = m_ReadPosition;
        if (InData(p) && !m_NoData && InBlock(p)) {
            // Copy what this block holds at once.
            const int col = p - m_BlockStart;
            const int n = int(std::min<std::int64_t>(
                {std::int64_t(count), std::int64_t(kCacheBlockSize) - col, std::int64_t(m_NumSamples) - p}));
            m_RowsRead[std::size_t(t)] = 1;
            std::memcpy(out, m_SampleCache[t] + col, std::size_t(n) * sizeof(float));
            out += n;
            count -= n;
            AdvanceReadPosition(n);
            continue;
        }
        if (direct && p >= 0 && std::int64_t(p) + count <= m_NumSamples && !HeldBlockFor(p)) {
            if (ReadRunStraight(t, p, count, out)) {
                AdvanceReadPosition(count);
                return;
            }
            direct = false;   // the format cannot: the rest goes through the cache
        }
        *out++ = GetSampleSlow(t, nullptr);
        --count;
    }
}

bool CDataDoc::ReadRunStraight(int t, int start, int count, float* out)
{
    const std::int64_t failuresBefore = m_ReadFailures;
    if (!ReadTraceRunDirect(t, start, count, out)) return false;
    if (m_ReadFailures != failuresBefore)
        std::fill_n(out, count, kNaN);   // unread, as a refill that failed
    else
        DivideRunByGain(out, count, m_Gains[t]);
    return true;
}

std::valarray<float> CDataDoc::GetNextSamplesArray(int t, int count)
{
    std::valarray<float> v(std::size_t(std::max(0, count)));
    GetNextSamplesValarray(v, t);
    return v;
}

std::valarray<float> CDataDoc::GetValidDataFromFileBuf(int t, int start, int count)
{
    if (count > kCacheBlockSize) {
        Host().MessageBox("WARNING: internal error. CDataDoc::GetValidDataFromFileBuf attempting to read more then "
                          "bufferSize data points. Contact the author.",
                          MB_OK | MB_ICONSTOP);
        return std::valarray<float>(0.0f, 1);
    }
    if (!InData(start)) return std::valarray<float>(kNaN, 1);
    count = std::max(0, count);
    RefillAt(start);
    if (!EnsureBlock(start) || m_BlockStart != start) return std::valarray<float>(kNaN, 1);
    m_RowsRead[std::size_t(t)] = 1;
    const float* row = m_SampleCache[t];
    if (!m_HasGaps) return std::valarray<float>(row, std::size_t(count));
    const bool* ok = m_ValidCache[t];
    std::vector<float> kept;
    kept.reserve(std::size_t(count));
    for (int c = 0; c < count; ++c)
        if (ok[c]) kept.push_back(row[c]);
    return std::valarray<float>(kept.data(), kept.size());
}

void CDataDoc::ReadSamples(int trace, int start, int count, float* out)
{
    // A trace read run by run (every whole-file transform does) would otherwise fill every trace's
    // rows of each block once per trace: a file that stores each trace in one piece is read straight.
    if (LongRun(m_OneVisitPass, start, count, m_NumSamples) && !m_NoData && !m_HasGaps && trace >= 0 &&
        trace < m_NumTraces && start >= 0 && std::int64_t(start) + count <= m_NumSamples &&
        ReadRunStraight(trace, start, count, out)) {
        SetReadPosition(start + count);
        return;
    }
    SetReadPosition(start);
    GetNextSamples(trace, count, out);
}

int CDataDoc::HoldBlockAt(int p)
{
    if (m_NoData || m_HasGaps || !InData(p) || !EnsureBlock(p)) return std::numeric_limits<int>::min();
    MarkAllRowsRead();   // whole-file passes read every trace's row
    return m_BlockStart;
}

// ---------------------------------------------------------------------------------------------------
// Statistics over a run

void CDataDoc::GetSegmentMeanSD(int t, int start, int count, double& mean, double& sd)
{
    const numerics::MeanVariance m = DocRunMeanVariance(*this, t, start, std::max(0, count));
    mean = m.mean;   // NaN for no samples
    sd = m.SD();
}

void CDataDoc::GetSegmentMedianRobustSD(int t, int start, int count, double& median, double& robustSD)
{
    std::vector<float> v(std::size_t(std::max(0, count)));
    ReadSamples(t, start, int(v.size()), v.data());
    const numerics::MedianSpread r = numerics::MedianAndRobustSD(v);
    median = r.median;   // NaN for no samples
    robustSD = r.spread;
}

std::pair<float, float> CDataDoc::GetSegmentExtremeLevels(int t, int start, int count, float lowFraction,
                                                          float highFraction)
{
    if (count <= 0) return {kNaN, kNaN};
    const auto rank = [count](float fraction) {
        return std::clamp(numerics::RoundToInt(double(count) * fraction), 1, count);
    };
    // The k1 smallest and the k2 largest in bounded heaps: one pass, k1 + k2 floats.
    CRangeHeaps heaps(rank(lowFraction), rank(highFraction));
    SetReadPosition(start);
    for (int i = 0; i < count; ++i) heaps.Add(GetSample(t));
    return {heaps.GetLow(), heaps.GetHigh()};
}

float CDataDoc::GetMeanSDAtTime(float start, float duration, int t, float& sd, int& count)
{
    const int first = TimeToSample(start);
    count = duration > 0.0f ? std::max(1, numerics::RoundToInt(double(duration) / m_SampleInterval) + 1) : 1;
    const numerics::MeanVariance m = DocRunMeanVariance(*this, t, first, count);
    SetReadPosition(count >= 2 ? first + count : first);
    sd = float(m.SD());
    return float(m.mean);
}

std::pair<float, float> CDataDoc::GetMeanSDInWindow(int start, int count, int t)
{
    const numerics::MeanVariance m = DocRunMeanVariance(*this, t, start, std::max(0, count));
    if (count <= 0) return {kNaN, 0.0f};
    return {float(m.mean), float(m.SD())};
}

void CDataDoc::FindExtremesInTimeRange(double from, double to, double& max, double& min, double& maxTime,
                                       double& minTime, int t)
{
    const int firstSample = TimeToSample(from);
    SetReadPosition(firstSample);
    const float first = GetSample(t);
    float mx = first, mn = first;
    std::int64_t maxIdx = 0, minIdx = 0;
    const double span = std::trunc((to - from) / m_SampleInterval);
    const std::int64_t n = span > 0.0 ? std::int64_t(std::min(span, double(INT_MAX))) : 0;
    for (std::int64_t j = 1; j <= n; ++j) {
        const float v = GetSample(t);
        if (v > mx) { mx = v; maxIdx = j; }
        if (v < mn) { mn = v; minIdx = j; }
    }
    max = mx;
    min = mn;
    // The times of the samples that hold the extremes (from itself may lie between samples).
    maxTime = double(firstSample + maxIdx) * m_SampleInterval;
    minTime = double(firstSample + minIdx) * m_SampleInterval;
}
