// CDataDoc: the document's side of new, open, save and close, the file-version check, and the writers
// of trace samples and run lists that every native data file is built from.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "app/FileTypes.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"

bool CDataDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

bool CDataDoc::OnOpenDocument(const std::string& path)
{
    if (!CDocument::OnOpenDocument(path)) return false;
    if (IsOpenAborted()) return false;
    // The native file keeps the channel positions it stores.
    if (GetFileType() != kFileTypeFloat) LayoutEventChannels();
    return true;
}

void CDataDoc::BeginOpenReads()
{
    m_FailedReadsBeforeOpen = FailedReadsOnThread().count;
}

bool CDataDoc::OpenReadsFailed() const
{
    return m_FailedReadsBeforeOpen != UINT64_MAX && FailedReadsOnThread().count > m_FailedReadsBeforeOpen;
}

bool CDataDoc::EndOpenReads(bool report)
{
    const bool failed = OpenReadsFailed();
    m_FailedReadsBeforeOpen = UINT64_MAX;
    if (!failed) return true;
    if (report) {
        std::string reason = FailedReadsOnThread().last;
        if (!reason.empty() && reason.back() != '.') reason += '.';
        const std::string& path = m_DataFilePath.empty() ? GetPathName() : m_DataFilePath;
        MessageBoxF(MB_ICONSTOP, "Couldn't open file %s.\n%s", path.c_str(), reason.c_str());
    }
    return false;
}

bool CDataDoc::OnSaveDocument(const std::string& path)
{
    // A foreign data file is never written: its settings go to the side-car header beside it.
    if (GetFileType() != kFileTypeFloat) return WriteHeaderFile(false);
    return CDocument::OnSaveDocument(path);
}

bool CDataDoc::OnFileSave()
{
    if (!CanFileSave()) return false;
    return WriteHeaderFile(false);
}

bool CDataDoc::SaveModified()
{
    if (!IsModified()) return CDocument::SaveModified();
    // The question names the file; saving is offered where File > Save can write it.
    const std::string name = GetTitle().empty() ? std::string("Untitled") : GetTitle();
    const bool canSave = CanFileSave();
    switch (Host().AskSaveChanges(StrFormat("You have made changes to \"%s\" which have not been saved.", name.c_str()),
                                  canSave)) {
    case IDYES: return canSave && OnFileSave();
    case IDNO: return true;
    default: return false;
    }
}

bool CDataDoc::CheckFileVersion(int version)
{
    const int current = kCurrentFileVersion;
    if (version >= 0 && version <= current) return true;
    if (version < 0)
        MessageBoxF(MB_OK | MB_ICONEXCLAMATION, "Problem: file version read as %d, which is not on the recognised list (1 - %d).",
                    version, current);
    else
        MessageBoxF(MB_OK | MB_ICONEXCLAMATION,
                    "Problem: The file version you are trying to read is %d, which is greater than the current maximum "
                    "file version (%d) supported by this version of Skelmora.\nTry updating to the most recent version "
                    "of Skelmora by downloading it from the support website.",
                    version, current);
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Sample writers

namespace {

// Reads count samples of trace t from the read position and writes them as f32, a block at a time.
void CopySamples(CDataDoc& doc, CArchive& ar, int t, std::int64_t count, std::vector<float>& buffer)
{
    while (count > 0) {
        doc.PollCopy();
        const int n = int(std::min<std::int64_t>(count, kCacheBlockSize));
        doc.GetNextSamples(t, n, buffer.data());
        ar.Write(buffer.data(), std::size_t(n) * sizeof(float));
        count -= n;
    }
}

} // namespace

void CDataDoc::WriteAllTraceSamples(CArchive& ar)
{
    const int traces = m_NumTraces;
    if (traces <= 0) return;
    // Each trace's bytes in the output: every sample, or with gaps the samples of its valid runs.
    std::vector<std::uint64_t> offset(std::size_t(traces) + 1, 0);
    std::vector<int> all(static_cast<std::size_t>(traces));
    for (int t = 0; t < traces; ++t) {
        all[std::size_t(t)] = t;
        offset[std::size_t(t) + 1] =
            offset[std::size_t(t)] + std::uint64_t(m_HasGaps ? GetNumValidSamples(t) : GetNumSamples(0)) * 4u;
    }
    ar.Flush();
    CFile& out = ar.GetFile();
    const std::uint64_t base = out.GetPosition();
    for (std::uint64_t& o : offset) o += base;
    CopyTraceSamples(out, all, std::span<const std::uint64_t>(offset).first(std::size_t(traces)));
    out.Seek(std::int64_t(offset.back()), CFile::begin);
}

std::function<void()> CDataDoc::SetCopyPoll(std::function<void()> poll)
{
    std::swap(poll, m_CopyPoll.fn);
    return poll;
}

void CDataDoc::CopyTraceSamples(CFile& out, std::span<const int> traces, std::span<const std::uint64_t> offsets)
{
    const std::size_t count = traces.size();
    if (count == 0) return;
    std::vector<std::uint64_t> written(count, 0);
    // With gaps: per trace, the run the cursor is in and where that run starts.
    std::vector<std::size_t> run(count, 0);
    std::vector<std::int64_t> runStart(count, 0);
    std::vector<float> buffer(kCacheBlockSize);
    const auto put = [&](std::size_t k, std::int64_t start, int n) {
        const int t = traces[k];
        const float* from = buffer.data();
        if (!m_NoData && InBlock(int(start)) && InBlock(int(start + n - 1))) {
            from = m_SampleCache[t] + (start - m_BlockStart);   // straight from the block held
            SetReadPosition(int(start + n));
        } else {
            SetReadPosition(int(start));
            GetNextSamples(t, n, buffer.data());
        }
        out.Seek(std::int64_t(offsets[k] + written[k]), CFile::begin);
        out.Write(from, std::size_t(n) * sizeof(float));
        written[k] += std::uint64_t(n) * 4u;
    };
    const std::int64_t n = GetNumSamples(0);
    // In a pass that visits every trace once, a format that reads a trace's run straight from its file
    // gives each trace's part of a block on its own: no load of the whole block stands between two
    // polls. A format that cannot fills the block at the first trace's read; the rest take it whole.
    bool perTrace = m_OneVisitPass && !m_HasGaps && !m_NoData;
    for (std::int64_t b = 0; b < n; b += kCacheBlockSize) {
        PollCopy();
        const std::int64_t e = std::min<std::int64_t>(n, b + kCacheBlockSize);
        if (perTrace && !InBlock(int(b)) && !HeldBlockFor(b)) {
            for (std::size_t k = 0; k < count; ++k) {
                if (k) PollCopy();
                put(k, b, int(e - b));
                if (k == 0 && InBlock(int(b))) perTrace = false;   // the read filled the block
            }
            continue;
        }
        // The block from b, once for every trace, whatever part of it each reads. The pass never comes
        // back to a block: one no held block holds is refilled into the current block's place, so that
        // the pass takes no fresh memory for more blocks.
        if (!m_NoData && !InBlock(int(b)) && !HeldBlockFor(b) && m_BlockStart != std::numeric_limits<int>::min() &&
            HoldsAllRows(m_SampleCache, m_ValidCache)) {
            RefillAt(int(b));
        }
        EnsureBlock(int(b));
        MarkAllRowsRead();
        for (std::size_t k = 0; k < count; ++k) {
            if (k) PollCopy();
            const int t = traces[k];
            if (!m_HasGaps) {
                put(k, b, int(e - b));
                continue;
            }
            // The parts of valid (even-numbered) runs inside this block.
            const CSegmentList& runs = m_Segments[t];
            std::size_t& i = run[k];
            std::int64_t& s = runStart[k];
            while (i < runs.size()) {
                const std::int64_t end = s + std::max(0, runs[i]);
                const std::int64_t from = std::max(s, b), to = std::min(end, e);
                if (i % 2 == 0 && to > from) put(k, from, int(to - from));
                if (end > e) break;
                s = end;
                ++i;
            }
        }
    }
}

void CDataDoc::WriteTraceSamples(CArchive& ar, int t)
{
    std::vector<float> buffer(kCacheBlockSize);
    SetReadPosition(0);
    if (m_HasGaps) {
        // Only the valid runs; gaps take no bytes.
        std::int64_t runStart = 0;
        const CSegmentList& runs = m_Segments[t];
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const int len = std::max(0, runs[i]);
            if (i % 2 == 0) {
                SetReadPosition(int(std::min<std::int64_t>(runStart, INT_MAX)));
                CopySamples(*this, ar, t, len, buffer);
            }
            runStart += len;
        }
        return;
    }
    CopySamples(*this, ar, t, GetNumSamples(0), buffer);
}

void CDataDoc::WriteTraceSamplesValidOnly(CArchive& ar, int t, int count)
{
    std::vector<float> buffer;
    buffer.reserve(kCacheBlockSize);
    SetReadPosition(0);
    for (int i = 0; i < count; ++i) {
        bool valid = false;
        const float v = GetSampleValid(t, &valid);
        if (!valid) continue;
        buffer.push_back(v);
        if (int(buffer.size()) == kCacheBlockSize) {
            PollCopy();
            ar.Write(buffer.data(), buffer.size() * sizeof(float));
            buffer.clear();
        }
    }
    if (!buffer.empty()) ar.Write(buffer.data(), buffer.size() * sizeof(float));
}

// ---------------------------------------------------------------------------------------------------
// Run lists

void CDataDoc::SerializeTraceSegments(CArchive& ar)
{
    if (m_NumTraces < 0 || m_NumTraces > kMaxTraces) {
        const std::string text = StrFormat("The file \"%s\" is damaged: it gives %d traces (at most %d are possible).",
                                           ar.GetFile().GetFilePath().c_str(), m_NumTraces, kMaxTraces);
        throw CArchiveException(CArchiveException::badCount, text);
    }
    if (ar.IsStoring()) {
        for (int t = 0; t < m_NumTraces; ++t) ar.WriteIntList(m_Segments[t]);
        return;
    }
    std::array<CSegmentList, kMaxTraces> lists;
    std::int64_t length0 = 0;
    for (int t = 0; t < m_NumTraces; ++t) {
        lists[t] = ar.ReadIntList();
        std::int64_t total = 0;
        for (int run : lists[t]) {
            if (run < 0) {
                throw CArchiveException(CArchiveException::badCount,
                                        StrFormat("The file \"%s\" is damaged: trace %d has a run of negative length.",
                                                  ar.GetFile().GetFilePath().c_str(), t + 1));
            }
            total += run;
        }
        if (t == 0) length0 = total;
        if (total > kMaxSamplesPerTrace || total != length0) {
            throw CArchiveException(
                CArchiveException::badCount,
                StrFormat("The file \"%s\" is damaged: trace %d holds %lld samples, trace 1 %lld (at most %d are possible).",
                          ar.GetFile().GetFilePath().c_str(), t + 1, static_cast<long long>(total),
                          static_cast<long long>(length0), kMaxSamplesPerTrace));
        }
    }
    // Only a list that read completely replaces the document's.
    for (int t = 0; t < kMaxTraces; ++t) m_Segments[t] = std::move(lists[t]);
    RecountSamples();
}
