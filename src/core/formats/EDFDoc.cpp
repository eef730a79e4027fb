#include "formats/EDFDoc.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/FileUtils.h"
#include "app/Globals.h"
#include "formats/ForeignText.h"
#include "formats/ReaderQuestions.h"
#include "numerics/ProcessErrors.h"
#include "platform/Host.h"

static_assert(std::endian::native == std::endian::little, "EDF samples are little-endian; add byte swapping");

namespace {

// Bytes of whole records read at a time by a refill; records larger than this are read signal by
// signal instead.
constexpr std::int64_t kMaxRecordReadBytes = std::int64_t(4) << 20;
// Records are read in groups of about this many bytes: fresh memory costs more to touch first than
// the reads it would save.
constexpr std::int64_t kRecordGroupBytes = std::int64_t(1) << 20;

// Samples per flag of the pieces a refill has covered.
constexpr int kEdfRefilledPiece = 4096;

std::int16_t RawAt(const std::uint8_t* p)
{
    std::int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// n raw little-endian samples to physical values, as CEdfSignal::DigToPhys does one: wider vectors
// where the processor has them, but no fused multiply-add, so every value rounds the same way.
#ifndef __SANITIZE_THREAD__   // the sanitizer is not running yet when the loader picks a version
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
__attribute__((optimize("fp-contract=off"))) void
ConvertRaw(const std::uint8_t* src, std::int64_t n, float* dest, int digMin, double gain, double physMin)
{
    for (std::int64_t i = 0; i < n; ++i) dest[i] = float(double(int(RawAt(src + 2 * i)) - digMin) * gain + physMin);
}

} // namespace

const char* CEDFDoc::KindText(int kind)
{
    switch (kind) {
    case CEdfFile::kEdfPlusContinuous: return "EDF+ continuous record";
    case CEdfFile::kEdfPlusDiscontinuous: return "EDF+ discontinuous record (concatenated)";
    default: return "EDF continuous record";
    }
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool CEDFDoc::OnOpenDocument(const std::string& path)
{
    BeginOpen(path);
    if (!CDataDoc::OnOpenDocument(path) || IsOpenAborted()) return FailOpen();
    if (!RunDetailsUnlessQuiet()) return FailOpen();
    StartCache();
    SetModifiedFlag(false);
    return EndOpen();
}

void CEDFDoc::Serialize(CArchive& ar)
{
    if (!ar.IsLoading()) return;
    const std::string path = GetPathName().empty() ? ar.GetFile().GetFilePath() : GetPathName();
    if (!ReadFile(path)) {
        SetOpenAborted(true);
        if (GetDataFile().IsOpen()) GetDataFile().Abort();
    }
}

bool CEDFDoc::ReadFile(const std::string& path)
{
    if (!ContainsNoCase(path, ".edf")) {
        Host().MessageBox("You must select a .edf file", MB_ICONSTOP);
        return false;
    }
    if (!OpenDataFile(path)) {
        Host().MessageBox("Couldn't open file", MB_OK);
        return false;
    }
    try {
        const std::uint64_t length = GetDataFile().GetLength();
        m_Edf.ReadHeader([this](std::uint64_t pos, void* dest, std::size_t bytes) { return ReadDataAt(pos, dest, bytes); },
                         length);
    } catch (const CEdfException& e) {
        Host().MessageBox(e.what(), MB_ICONSTOP);
        return false;
    } catch (const CFileException& e) {
        MessageBoxF(MB_ICONSTOP, "Couldn't read the EDF file %s.\n%s", path.c_str(), e.what());
        return false;
    }

    // Data signals beyond the 128 traces a document holds are left out, saying how many: in a message,
    // or for a quiet open (batch runs) among the problems the run reports at its end.
    if (const int omitted = m_Edf.GetNumOmittedDataSignals(); omitted > 0) {
        const std::string text = StrFormat(
            "This EDF file has %d data signals and Skelmora can show %d traces: the first "
            "%d are shown and the other %d are left out.",
            CEdfFile::kMaxDataSignals + omitted, CEdfFile::kMaxDataSignals, CEdfFile::kMaxDataSignals, omitted);
        if (QuietOpen)
            numerics::ProcessErrorText() += GetPathFileName(path) + "\r\n\t" + text + "\r\n";
        else
            Host().MessageBox(text, MB_ICONEXCLAMATION);
    }

    // Each record of a discontinuous file is one block, its start marked in channel a.
    if (m_Edf.GetKind() == CEdfFile::kEdfPlusDiscontinuous) SetEpisodic(1);
    SetDataStartOffset(int(m_Edf.GetDataOffset()));
    const int traces = int(m_Edf.GetDataSignals().size());
    SetNumTraces(traces);
    SetSampleInterval(m_Edf.GetSampleInterval());
    SetNumSamples(m_Edf.GetSamplesPerTrace());

    const bool headerRead = ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    ProcessAnnots(headerRead);

    // The file's own labels, units and ranges stand whatever the header or template set.
    for (int t = 0; t < traces; ++t) {
        const cSignal& s = GetTraceSignal(t);
        SetTraceInfo(t, TrimRight(s.m_Label));
        SetTraceName(t, TrimRight(s.m_PhysDim));
        SetTraceMax(t, s.m_PhysMax);
        SetTraceMin(t, s.m_PhysMin);
        SetTraceFlag(t, 1);
    }
    UpdateAllViews();
    return true;
}

std::unique_ptr<cFileDetails> CEDFDoc::MakeFileDetails()
{
    auto d = std::make_unique<cEDFDetails>();
    FillFileDetails(*d);
    d->m_Template = "European Data Format Information";
    d->m_FileType = KindText(m_Edf.GetKind());
    d->m_Patient = m_Edf.m_Patient;
    d->m_Recording = m_Edf.m_Recording;
    d->m_Date = m_Edf.m_StartDate;
    d->m_Time = m_Edf.m_StartTime;
    d->m_TotalSignals = m_Edf.m_NumSignalsText;
    d->m_NumRecords = m_Edf.GetNumRecords();
    d->m_RecordDuration = m_Edf.GetRecordDuration();
    for (int t = 0; t < GetNumTraces() && t < int(m_Edf.GetDataSignals().size()); ++t) {
        const cSignal& s = GetTraceSignal(t);
        d->m_Channels.push_back({StrFormat("%d", t + 1), TrimRight(s.m_Label), StrFormat("%.3lf", s.m_SampleInterval),
                                 TrimRight(s.m_PhysDim), TrimRight(s.m_Prefilter), TrimRight(s.m_Transducer)});
    }
    d->m_Annotations = m_AnnotListing;
    d->m_ShowAnnotationsAtStart = IsOpening() && !m_AnnotListing.empty();
    return d;
}

// ---------------------------------------------------------------------------------------------------
// Samples

void CEDFDoc::ReadSignalSamples(std::int64_t first, int count, int t, std::int16_t* buffer)
{
    if (count <= 0) return;
    const int signal = m_Edf.GetDataSignals()[std::size_t(t)];
    const std::int64_t n = m_Edf.GetSignal(signal).m_SamplesPerRecord;
    std::int64_t record = first / n;
    const std::int64_t i = first % n;
    int done = int(std::min<std::int64_t>(count, n - i));
    ReadDataAt(m_Edf.RecordBytePos(signal, record) + 2 * std::uint64_t(i), buffer, 2 * std::size_t(done));
    while (done < count) {
        ++record;
        const int k = int(std::min<std::int64_t>(count - done, n));
        ReadDataAt(m_Edf.RecordBytePos(signal, record), buffer + done, 2 * std::size_t(k));
        done += k;
    }
}

bool CEDFDoc::ReadTraceRunDirect(int trace, int start, int count, float* out)
{
    if (trace < 0 || trace >= int(m_Edf.GetDataSignals().size()) || !GetDataFile().IsOpen()) return false;
    const cSignal& s = GetTraceSignal(trace);
    if (s.m_StretchFactor != 1 || s.m_Annotation) return false;
    // A trace walked through the file first fills the cache for the traces to follow, unless the
    // pass visits each trace once.
    if (const std::size_t piece = std::size_t(start) / kEdfRefilledPiece;
        !IsOneVisitPass() &&
        (piece >= m_RefilledFor.size() || m_RefilledFor[piece] < 0 || m_RefilledFor[piece] == trace)) {
        m_DeclinedTrace = trace;
        return false;
    }
    // A block's worth at a time: the raw buffer stays small and in the processor's cache.
    m_RunRaw.resize(std::size_t(kCacheBlockSize));
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, kCacheBlockSize);
        ReadSignalSamples(std::int64_t(start) + done, n, trace, m_RunRaw.data());
        ConvertRaw(reinterpret_cast<const std::uint8_t*>(m_RunRaw.data()), n, out + done, s.m_DigMin, s.m_Gain,
                   s.m_PhysMin);
        done += n;
    }
    return true;
}

bool CEDFDoc::PrepareRunRead(int t, int start, int count, int ahead)
{
    if (!IsOneVisitPass() || t < 0 || t >= int(m_Edf.GetDataSignals().size()) || !GetDataFile().IsOpen() ||
        count <= 0 || start < 0)
        return true;
    const cSignal& s = GetTraceSignal(t);
    if (s.m_StretchFactor != 1 || s.m_Annotation) return true;
    const int signal = m_Edf.GetDataSignals()[std::size_t(t)];
    const std::int64_t n = m_Edf.GetSignal(signal).m_SamplesPerRecord;
    if (n <= 0) return true;
    const std::int64_t total = std::int64_t(m_Edf.GetNumRecords()) * n;
    // The run's piece of each record it spans; check says whether they are in memory, else they are
    // only asked for.
    auto pieces = [&](std::int64_t from, std::int64_t to, bool check) {
        bool ready = true;
        for (std::int64_t p = from; p < std::min(to, total);) {
            const std::int64_t i = p % n, k = std::min(std::min(to, total) - p, n - i);
            const std::uint64_t pos = m_Edf.RecordBytePos(signal, p / n) + 2 * std::uint64_t(i);
            if (check && ready)
                ready = FileRangeReady(GetDataFile(), pos, 2 * std::size_t(k));
            else
                FileRangeWillNeed(GetDataFile(), pos, 2 * std::size_t(k));
            p += k;
        }
        return ready;
    };
    if (ahead > 0) pieces(std::int64_t(start) + ahead, std::int64_t(start) + ahead + count, false);
    return pieces(start, std::int64_t(start) + count, true);
}

void CEDFDoc::FillCacheBlock()
{
    cBlockRange range;
    // Every sample of every trace is written (bytes a short read missed as raw 0).
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    GatherFromRecords(range.start, range.count);
    const std::size_t last = std::size_t(range.start + range.count - 1) / kEdfRefilledPiece;
    if (m_RefilledFor.size() <= last) m_RefilledFor.resize(last + 1, -1);
    for (std::size_t i = std::size_t(range.start) / kEdfRefilledPiece; i <= last; ++i)
        m_RefilledFor[i] = std::int16_t(m_DeclinedTrace);
    EndCacheBlock();   // divides by the experimental gains
}

void CEDFDoc::GatherFromRecords(std::int64_t p, int count)
{
    const int traces = GetNumTraces();
    const std::vector<int>& signals = m_Edf.GetDataSignals();
    if (m_Native.size() != std::size_t(traces)) m_Native.assign(std::size_t(traces), {});

    // Raw samples each trace needs, at its own rate: [q, q + m).
    std::vector<std::int64_t> firsts(static_cast<std::size_t>(traces));
    std::vector<int> counts(static_cast<std::size_t>(traces));
    std::int64_t recordEnd = 0;   // one past the last record needed
    for (int t = 0; t < traces; ++t) {
        const cSignal& s = GetTraceSignal(t);
        const int f = s.m_StretchFactor;
        const std::int64_t q = p / f;
        const int m = f == 1 ? count : int(std::min<std::int64_t>(kCacheBlockSize / f + 3, s.m_SamplesInFile - q));
        firsts[std::size_t(t)] = q;
        counts[std::size_t(t)] = m;
        recordEnd = std::max(recordEnd, (q + m - 1) / s.m_SamplesPerRecord + 1);
        if (f > 1 && m_Native[std::size_t(t)].size() < std::size_t(kCacheBlockSize) + 1)
            m_Native[std::size_t(t)].resize(std::size_t(kCacheBlockSize) + 1);
    }

    const std::int64_t recordBytes = m_Edf.GetRecordBytes();
    if (recordBytes > kMaxRecordReadBytes) {
        // Huge records: each trace's samples alone.
        std::vector<std::int16_t> raw;
        for (int t = 0; t < traces; ++t) {
            const int m = counts[std::size_t(t)];
            std::int16_t* dest = m_Native[std::size_t(t)].data();
            if (GetTraceSignal(t).m_StretchFactor == 1) {
                raw.resize(std::size_t(m));
                dest = raw.data();
            }
            ReadSignalSamples(firsts[std::size_t(t)], m, t, dest);
            if (GetTraceSignal(t).m_StretchFactor == 1) {
                const cSignal& s = GetTraceSignal(t);
                float* row = CacheRow(t);
                for (int i = 0; i < m; ++i) row[i] = s.DigToPhys(raw[std::size_t(i)]);
            }
        }
    } else {
        // Whole records, read forward in one read per group of records, each trace taken from them.
        const std::int64_t firstRecord = p / m_Edf.GetCommonSamplesPerRecord();
        const std::int64_t perRead = std::max<std::int64_t>(1, kRecordGroupBytes / recordBytes);
        for (std::int64_t r0 = firstRecord; r0 < recordEnd; r0 += perRead) {
            const std::int64_t records = std::min(perRead, recordEnd - r0);
            const std::size_t bytes = std::size_t(records * recordBytes);
            if (m_RecordBytesSize < bytes) {   // read over at once: never filled with zeros first
                m_RecordBytes = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
                m_RecordBytesSize = bytes;
            }
            ReadDataAt(m_Edf.GetDataOffset() + std::uint64_t(r0 * recordBytes), m_RecordBytes.get(), bytes);
            for (int t = 0; t < traces; ++t) {
                const cSignal& s = m_Edf.GetSignal(signals[std::size_t(t)]);
                const std::int64_t n = s.m_SamplesPerRecord;
                const std::int64_t q = firsts[std::size_t(t)], qEnd = q + counts[std::size_t(t)];
                const std::int64_t rFrom = std::max(r0, q / n), rTo = std::min(r0 + records, (qEnd - 1) / n + 1);
                for (std::int64_t r = rFrom; r < rTo; ++r) {
                    const std::int64_t lo = std::max(q, r * n), hi = std::min(qEnd, (r + 1) * n);
                    const std::uint8_t* src =
                        m_RecordBytes.get() + (r - r0) * recordBytes + 2 * (s.m_RecordOffset + lo - r * n);
                    if (s.m_StretchFactor == 1) {
                        ConvertRaw(src, hi - lo, CacheRow(t) + (lo - q), s.m_DigMin, s.m_Gain, s.m_PhysMin);
                    } else {
                        std::memcpy(m_Native[std::size_t(t)].data() + (lo - q), src, std::size_t(2 * (hi - lo)));
                    }
                }
            }
        }
    }
    for (int t = 0; t < traces; ++t)
        if (GetTraceSignal(t).m_StretchFactor > 1) ConvertStretched(t, p, count, counts[std::size_t(t)]);
}

void CEDFDoc::ConvertStretched(int t, std::int64_t p, int count, int m)
{
    // Straight lines between the signal's own samples; its last sample is held to the end.
    const cSignal& s = GetTraceSignal(t);
    const int f = s.m_StretchFactor;
    std::int16_t* raw = m_Native[std::size_t(t)].data();
    raw[m] = raw[m - 1];
    int phase = int(p % f);
    int j = 0;
    float* row = CacheRow(t);
    const float ff = float(f);
    for (int k = 0; k < count; ++k) {
        const float a = raw[j], b = raw[j + 1];
        row[k] = s.DigToPhys((b - a) * float(phase) / ff + a);
        if (++phase == f) {
            phase = 0;
            ++j;
        }
    }
}
