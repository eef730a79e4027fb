// CFloatDoc: the copy a transform writes, its added-trace preparation, the native sample copy and
// File > Save.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "app/FileUtils.h"
#include "app/Globals.h"
#include "doc/Annotation.h"
#include "doc/DocTailSettings.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "doc/NativeFileHeader.h"
#include "doc/SaveJournal.h"
#include "doc/WholeFileReads.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Host.h"
#include "platform/PageMemory.h"

namespace {

constexpr const char* kChangedInPlaceText =
    "Couldn't save file %s: %s since it was opened here, so its samples are no longer the ones this document "
    "shows, and File > Save As cannot copy them either.\nNothing was written and your changes are kept here: save "
    "the events with Event edit > File > Save, and put the file back as it was (from a copy) to save the whole "
    "recording.";
// The name a trace at (zero-based) place t has unless a file or the user gives it one.
std::string DefaultTraceName(int t)
{
    return StrFormat("Ax %d", t + 1);
}

constexpr const char* kReadOnlyText = "This file has the ReadOnly property set. Use Save As to save to a new file.";
constexpr const char* kMayHaveChangedText =
    "Couldn't save file %s: %s since it was opened here, so its samples may no longer be the ones this document "
    "shows, and a save in place could mix two files.\nNothing was written and your changes are kept here: save the "
    "events with Event edit > File > Save, or put the file back as it was (from a copy) and open it again.";

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Copy of another document

CFloatDoc::CFloatDoc(CDataDoc& source)
{
    SetSampleInterval(source.GetSampleInterval());
    SetNumTraces(source.GetNumTraces());
    for (int t = 0; t < kMaxTraces; ++t)
        SetTraceSegments(t, t < source.GetNumTraces() ? source.GetTraceSegments(t) : CSegmentList{});
    SetHasGaps(source.HasGaps());

    // Comment, history, matrix layout, window, the 128 entries and the view settings; the
    // information texts stay empty.
    cNativeTailSettings s = GetDocTailSettings(source);
    for (auto& e : s.m_Entries)
        e.m_Info.clear();
    ApplyDocTailSettings(*this, s);
    SetInitialSpanExponent(source.GetInitialSpanExponent());

    for (int i = 0; i < source.GetNumMarkers(); ++i)
        AddMarker(new CMarker(*source.GetMarker(i)));
    for (int t = 0; t < kMaxTraces; ++t)
        for (int i = 0; i < source.GetNumTraceAnnotations(t); ++i)
            AddTraceAnnotation(t, new CAnnotation(*source.GetTraceAnnotation(t, i)));

    const int chans = std::clamp(EventChannelNumber, 0, kMaxEventChans);
    for (int c = 0; c < chans; ++c) {
        CEventChan* dest = GetEventChan(c);
        const CEventChan* src = source.GetEventChan(c);
        dest->Copy(*src);
        dest->SetDisplayPos(src->GetDisplayPos());
    }
    // After the channels: an episodic copy locks channel a as the source's is.
    if (source.IsEpisodic())
        SetEpisodic(1);

    SetDataStartOffset(source.GetDataStartOffset());
    SetFrameSize(source.GetFrameSize());
    SetDataFilePath(source.GetDataFilePath());

    if (const auto* h = source.GetHorzScaleBar()) {
        auto bar = std::make_unique<cHorzScaleBar>(*h);
        bar->m_HitRect = CRect();
        SetHorzScaleBar(std::move(bar));
    }
    for (int i = 0; i < source.GetNumVertScaleBars(); ++i) {
        auto bar = std::make_unique<cVertScaleBar>(*source.GetVertScaleBar(i));
        bar->m_HitRect = CRect();
        AddVertScaleBar(std::move(bar));
    }
    SetModifiedFlag(false);
}

int CFloatDoc::MakeRoomForAddedTraces(const int* added)
{
    std::array<int, kMaxTraces> map{};
    for (int t = 0; t < kMaxTraces; ++t)
        map[std::size_t(t)] = t;
    int count = GetNumTraces();
    for (int f = kMaxTraces - 1; f >= 0; --f) {
        if (!added[f])
            continue;
        ++count;
        for (int k = kMaxTraces - 1; k >= f + 2; --k) {
            SetTraceFlag(k, GetTraceFlag(k - 1));
            SetTraceMax(k, GetTraceMax(k - 1));
            SetTraceMin(k, GetTraceMin(k - 1));
            SetTraceNumber(k, GetTraceNumber(k - 1));
            SetTraceInfo(k, GetTraceInfo(k - 1));
            SetTraceColour(k, GetTraceColour(k - 1));
            // A default name goes with the place ("Ax 3" moving to the fourth place becomes "Ax 4").
            const std::string name = GetTraceName(k - 1);
            SetTraceName(k, name == DefaultTraceName(k - 1) ? DefaultTraceName(k) : name);
        }
        for (int old = f + 1; old < kMaxTraces; ++old)
            ++map[std::size_t(old)];
        if (f + 1 < kMaxTraces) {
            ShiftTraceAnnotationsUp(f + 1);
            // The new trace is drawn as its source is: its range and colour.
            SetTraceFlag(f + 1, 1);
            SetTraceMax(f + 1, GetTraceMax(f));
            SetTraceMin(f + 1, GetTraceMin(f));
            SetTraceColour(f + 1, GetTraceColour(f));
            SetTraceInfo(f + 1, GetTraceInfo(f) + " *");
            // The new trace carries its source's units; a source without them gives the place's name.
            const std::string units = GetTraceName(f);
            SetTraceName(f + 1, units == DefaultTraceName(f) ? DefaultTraceName(f + 1) : units);
            for (int k = 0; k < kMaxTraces; ++k)
                if (GetTraceNumber(k) > f)
                    SetTraceNumber(k, GetTraceNumber(k) + 1);
            SetTraceNumber(f + 1, f + 1);
        }
    }
    for (int c = 0; c < kMaxEventChans; ++c) {
        CEventChan* chan = GetEventChan(c);
        const int parent = chan->GetParentTrace();
        if (parent >= 0 && parent < kMaxTraces)
            chan->SetParentTrace(map[std::size_t(parent)]);
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------
// Native sample copy

void CFloatDoc::WriteAllTraceSamples(CArchive& ar)
{
    if (GetFileVersion() < cNativeFileHeader::kTraceMajorVersion || !GetDataFile().IsOpen()) {
        CDataDoc::WriteAllTraceSamples(ar);
        return;
    }
    for (int t = 0; t < GetNumTraces(); ++t) WriteTraceSamples(ar, t);
}

void CFloatDoc::WriteTraceSamples(CArchive& ar, int t)
{
    if (GetFileVersion() < cNativeFileHeader::kTraceMajorVersion || !GetDataFile().IsOpen()) {
        CDataDoc::WriteTraceSamples(ar, t);
        return;
    }
    ar.Flush();
    CopyStoredTrace(ar.GetFile(), t);
}

void CFloatDoc::CopyTraceSamples(CFile& out, std::span<const int> traces, std::span<const std::uint64_t> offsets)
{
    if (GetFileVersion() < cNativeFileHeader::kTraceMajorVersion || !GetDataFile().IsOpen()) {
        CDataDoc::CopyTraceSamples(out, traces, offsets);
        return;
    }
    for (std::size_t k = 0; k < traces.size(); ++k) {
        out.Seek(std::int64_t(offsets[k]), CFile::begin);
        CopyStoredTrace(out, traces[k]);
    }
}

void CFloatDoc::CopyStoredTrace(CFile& out, int t)
{
    CFile& file = GetDataFile();
    std::int64_t left = GetNumValidSamples(t);
    const double gain = GetTraceGainD(t);
    std::vector<float> chunk(std::size_t(std::min<std::int64_t>(left, kCacheBlockSize)));
    std::uint64_t pos = GetTraceStartPos(t);
    while (left > 0) {
        PollCopy();
        const std::size_t n = std::size_t(std::min<std::int64_t>(left, kCacheBlockSize));
        file.Seek(std::int64_t(pos), CFile::begin);
        std::size_t got = 0;
        while (got < n * 4u) {
            std::size_t r = 0;
            try {
                r = file.Read(reinterpret_cast<std::uint8_t*>(chunk.data()) + got, n * 4u - got);
            } catch (const CFileException& e) {
                NoteSampleReadFailure(e.what());   // within a whole-file pass: says which file, and stops
                throw;
            }
            if (r == 0)
                throw CArchiveException(CArchiveException::endOfFile,
                    StrFormat("Couldn't read the samples of trace %d from file %s: the file ends early.", t + 1,
                              GetDataFilePath().c_str()));
            got += r;
        }
        if (gain != 1.0)
            for (std::size_t i = 0; i < n; ++i)
                chunk[i] = float(double(chunk[i]) / gain);
        out.Write(chunk.data(), n * 4u);
        pos += n * 4u;
        left -= std::int64_t(n);
    }
}

// ---------------------------------------------------------------------------------------------------
// File > Save

cFileChange CFloatDoc::DescribeSampleSourceChange() const
{
    if (!m_Opened.IsSet() || !GetDataFile().IsOpen()) return {};
    return m_Opened.DescribeOpenChange(GetDataFile());
}

bool CFloatDoc::ReopenForWriting()
{
    const std::string path = GetDataFilePath();
    CFile writable;
    CFileException error;
    if (!writable.Open(path, CFile::modeReadWrite | CFile::typeBinary, &error)) {
        m_SaveFailure = error.what();
        MessageBoxF(MB_ICONSTOP,
                    "Couldn't save file %s: it could not be opened for writing.\n%s\nYour changes are kept: use File > "
                    "Save As to save them to a new file.",
                    path.c_str(), error.what());
        return false;
    }
    // Only the file this document read, as it was: then the writable one takes its place.
    CFileIdentity now;
    now.TakeOpen(writable);
    if (now.Stamp().inode != m_Opened.Stamp().inode || now.Stamp().device != m_Opened.Stamp().device) {
        writable.Abort();
        return true;   // the check of the file below says what happened to it
    }
    GetDataFile().Abort();
    GetDataFile().Open(path, CFile::modeReadWrite | CFile::typeBinary);
    writable.Abort();
    m_ReadOnly = !GetDataFile().IsOpen();
    if (m_ReadOnly) GetDataFile().Open(path, CFile::modeRead | CFile::typeBinary);
    m_ReadWriteError = 0;
    InvalidateCache();
    return !m_ReadOnly;
}

bool CFloatDoc::OnFileSave()
{
    const std::string path = GetDataFilePath();
    m_SaveFailure.clear();
    // Opened read-only for a reason that may have passed (a disk error, a full disk): open it for
    // writing now, or say the true reason.
    if (m_ReadOnly && m_ReadWriteError != 0 && !IsPermissionError(m_ReadWriteError) && !ReopenForWriting())
        return false;
    if (m_ReadOnly || (!path.empty() && ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)) {
        m_SaveFailure = "the file is read-only.";
        Host().MessageBox(kReadOnlyText, MB_ICONSTOP);
        return false;
    }
    // One save of a file at a time, in this program and in any other instance of it.
    CSaveLock lock(path);
    if (!lock.Held()) {
        m_SaveFailure = lock.Why();
        MessageBoxF(MB_ICONEXCLAMATION, kSaveLockedText, path.c_str(), lock.Why().c_str());
        return false;
    }
    // The file must still be the one that was opened: a save into a file deleted, replaced or changed
    // by another program would go nowhere or mix two files.
    if (m_Opened.IsSet()) {
        const cFileChange change = m_Opened.DescribePathChange(path);
        if (!change.empty()) {
            m_SaveFailure = change.what + " since it was opened.";
            // Deleted or renamed over: the file open here is still the one opened, and Save As copies
            // it. Changed in place: its samples are gone from under the document.
            if (DescribeSampleSourceChange().empty())
                MessageBoxF(MB_ICONEXCLAMATION,
                            "Couldn't save file %s: %s since it was opened here.\nYour changes are kept: use File > "
                            "Save As to save them to a new file.",
                            path.c_str(), change.what.c_str());
            else
                MessageBoxF(MB_ICONEXCLAMATION, change.uncertain ? kMayHaveChangedText : kChangedInPlaceText,
                            path.c_str(), change.what.c_str());
            return false;
        }
    }
    // What an earlier save of this file cut short left beside it goes first.
    CSaveJournal::RemoveOrphanTemporaries(path);
    // The file keeps no gains: samples read with a gain other than 1 are written divided by it, which
    // takes the whole file (an in-place save rewrites only the header and the tail).
    bool gains = false;
    for (int t = 0; t < GetNumTraces(); ++t) gains = gains || GetTraceGainD(t) != 1.0;
    const bool ok = GetFileVersion() >= cNativeFileHeader::kTraceMajorVersion && !gains ? SaveInPlace() : SaveWhole();
    if (ok)
        SetModifiedFlag(false);
    return ok;
}

namespace {

// What an archive writes as if to the data file at an offset, compared with what the file holds there
// (first pass), or written into the file where it differs (second pass). The runs of bytes that
// differ are kept as offsets, and their new bytes too while they stay under a generous limit (then no
// second pass is needed: a tail is put into bytes once). The new bytes go into large pages, which cost
// far less to touch for the first time than small ones.
class CSaveDiffSink final : public CFile {
public:
    struct cRun {
        std::uint64_t from, to;
    };
    static constexpr std::size_t kKeepLimit = std::size_t(256) << 20;

    // expected: about how many bytes will be written (room for the new bytes is made for that many).
    // The new bytes of every run found go to journal too (what identifies the file after the save).
    CSaveDiffSink(CFile& file, std::uint64_t offset, std::uint64_t oldLength, std::uint64_t expected,
                  CSaveJournal& journal)
        : m_File(file), m_Journal(journal), m_Offset(offset), m_OldLength(oldLength), m_Expected(expected)
    {}

    // The second pass: the bytes written from now on go into the file where the first pass found them
    // different (or past the old end).
    void StartWriting()
    {
        m_Writing = true;
        m_Written = 0;
        m_Next = 0;
    }
    const std::vector<cRun>& Runs() const { return m_Runs; }
    // The new bytes of every run, in order, when they were all kept.
    bool KeptAll() const { return !m_Dropped; }
    const std::uint8_t* Kept() const { return static_cast<const std::uint8_t*>(m_Kept.Data()); }
    std::uint64_t End() const { return m_Offset + m_Written; }

    bool Open(const std::string&, unsigned, CFileException* = nullptr) override { return true; }
    void Close() override {}
    void Abort() override {}
    bool IsOpen() const override { return true; }
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override
    {
        if (offset != 0 || from == begin) throw CFileException(CFileException::badSeek, m_File.GetFilePath(), "The save writes forward only.");
        return m_Written;
    }
    std::uint64_t GetPosition() const override { return m_Written; }
    std::uint64_t GetLength() const override { return m_Written; }
    void SetLength(std::uint64_t) override {}
    void Flush() override {}

    void Write(const void* buffer, std::size_t count) override
    {
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        const std::uint64_t at = m_Offset + m_Written;
        if (m_Writing)
            WriteRuns(in, at, count);
        else
            Compare(in, at, count);
        m_Written += count;
    }

private:
    void AddRun(const std::uint8_t* bytes, std::uint64_t from, std::uint64_t to)
    {
        m_Journal.NoteNewBytes(from, bytes, std::size_t(to - from));
        if (!m_Runs.empty() && m_Runs.back().to == from)
            m_Runs.back().to = to;
        else
            m_Runs.push_back({from, to});
        if (m_Dropped) return;
        const std::size_t n = std::size_t(to - from);
        if (m_KeptSize + n > kKeepLimit) {
            m_Dropped = true;
            m_Kept = CPageMemory();
            return;
        }
        if (m_KeptSize + n > m_Kept.Size()) {
            // Room for all that is expected at once (pages not touched cost nothing), doubled when more.
            const std::size_t want = std::size_t(std::min<std::uint64_t>(
                kKeepLimit, std::max<std::uint64_t>({m_KeptSize + n, 2 * m_Kept.Size(), m_Expected})));
            CPageMemory bigger(want);
            if (m_KeptSize) std::memcpy(bigger.Data(), m_Kept.Data(), m_KeptSize);
            m_Kept = std::move(bigger);
        }
        std::memcpy(static_cast<std::uint8_t*>(m_Kept.Data()) + m_KeptSize, bytes, n);
        m_KeptSize += n;
    }

    void Compare(const std::uint8_t* in, std::uint64_t at, std::size_t count)
    {
        constexpr std::uint64_t kPage = 4096;
        const std::uint64_t stop = at + count, inFile = std::min(stop, std::max(m_OldLength, at));
        if (inFile > at) {
            m_Old.resize(std::size_t(inFile - at));
            m_File.Seek(std::int64_t(at), CFile::begin);
            if (m_File.Read(m_Old.data(), m_Old.size()) != m_Old.size())
                throw CFileException(CFileException::endOfFile, m_File.GetFilePath(), "the file is shorter than its header says.");
            // Pages of the file compare whole (a page cut by the buffer's edge in two parts).
            for (std::uint64_t p = at; p < inFile;) {
                const std::uint64_t pe = std::min(inFile, (p / kPage + 1) * kPage);
                if (std::memcmp(m_Old.data() + (p - at), in + (p - at), std::size_t(pe - p)) != 0) AddRun(in + (p - at), p, pe);
                p = pe;
            }
        }
        if (stop > inFile) AddRun(in + (inFile - at), inFile, stop);   // past the old end
    }

    void WriteRuns(const std::uint8_t* in, std::uint64_t at, std::size_t count)
    {
        const std::uint64_t stop = at + count;
        while (m_Next < m_Runs.size() && m_Runs[m_Next].to <= at) ++m_Next;
        for (std::size_t i = m_Next; i < m_Runs.size() && m_Runs[i].from < stop; ++i) {
            const std::uint64_t from = std::max(at, m_Runs[i].from), to = std::min(stop, m_Runs[i].to);
            m_File.Seek(std::int64_t(from), CFile::begin);
            m_File.Write(in + (from - at), std::size_t(to - from));
        }
    }

    CFile& m_File;
    CSaveJournal& m_Journal;
    std::uint64_t m_Offset, m_OldLength, m_Expected, m_Written = 0;
    bool m_Writing = false, m_Dropped = false;
    std::size_t m_Next = 0;
    std::vector<cRun> m_Runs;
    CPageMemory m_Kept;
    std::size_t m_KeptSize = 0;
    std::vector<std::uint8_t> m_Old;
};

}  // namespace

bool CFloatDoc::SaveInPlace()
{
    GetDisplaySettingsFromView();
    CFile& file = GetDataFile();
    const std::string path = GetDataFilePath();
    try {
        if (!file.IsOpen())
            throw CFileException(CFileException::generic, path, "the file is not open.");
        // A journal that an earlier save here could neither remove nor replay is replayed first: the
        // file is then as this document last had it on disk, and the new journal records that state.
        CSaveJournal::RecoverInterruptedSave(path);
        m_Opened.TakePath(path);
        const std::uint64_t oldLength = file.GetLength();
        CSaveJournal journal(path);
        journal.SetOldLength(oldLength);
        // The new tail and header are compared with the file before it is touched: only the runs of
        // bytes that change are written, and only what those overwrite goes to the journal. The tail
        // goes through the archive's buffer; no copy of it is made.
        CSaveDiffSink tail(file, m_TailPos, oldLength, (oldLength > m_TailPos ? oldLength - m_TailPos : 0) + (1u << 20),
                           journal);
        const auto writeTail = [&] {
            CArchive ar(tail, CArchive::store, std::size_t(1) << 16);
            WriteFloatTailAll(ar);
            ar.Close();
        };
        writeTail();
        CSaveDiffSink head(file, 0, oldLength, 64, journal);
        {
            CArchive ar(head, CArchive::store, 64);
            ar << std::uint16_t(kCurrentFileVersion) << GetSampleInterval();
            ar.Close();
        }
        if (tail.Runs().empty() && head.Runs().empty()) {
            m_Opened.TakePath(path);
            return true;   // the file already holds exactly this
        }

        // What the save overwrites, and the old length, go to a journal beside the file before the file
        // is touched: a failed write puts them back at once, and a save cut short (a crash, a kill,
        // the power) is put back when the file is next opened.
        journal.SetNewLength(std::max(oldLength, tail.End()));
        for (const CSaveDiffSink* sink : {&tail, &head})
            for (const CSaveDiffSink::cRun& r : sink->Runs())
                if (r.from < oldLength) journal.AddFromFile(r.from, std::min(r.to, oldLength) - r.from);
        try {
            journal.Commit(&file);
        } catch (const CFileException& e) {
            // Nothing was written: the folder takes no journal (a folder the user cannot write, a
            // full disk).
            m_SaveFailure = e.what();
            MessageBoxF(MB_ICONEXCLAMATION,
                        "Couldn't save file %s: a save in place first keeps a record of what it changes beside the "
                        "file, and that could not be written:\n%s\nThe file is unchanged and your changes are kept: "
                        "use File > Save As to save them to a new file in a folder you can write.",
                        path.c_str(), e.what());
            return false;
        }

        // After a failure once the journal is in place: the old bytes go back at once (true), or at the
        // next opening when that cannot be done now (the journal stays). Either way the file is taken as
        // this document's again, so that a later save is not refused as a change by another program.
        const auto putBack = [&] {
            bool done = false;
            try {
                CSaveJournal::RecoverInterruptedSave(path);
                done = true;
            } catch (...) {
                // The first error is the one reported; the journal stays for the next opening.
            }
            m_Opened.TakePath(path);
            return done;
        };
        const auto failedText = [](bool done) {
            return done ? "The file is as it was before this save, and your changes are kept here."
                        : "The file will be put back as it was before this save when it is next opened; your "
                          "changes are kept here.";
        };
        try {
            // The tail's runs first, the header's last; one sync makes them all durable, and until the
            // journal is gone an interruption puts the old bytes back.
            for (CSaveDiffSink* sink : {&tail, &head}) {
                if (!sink->KeptAll()) {
                    // Too much changed to keep in memory: the tail is put into bytes again, written
                    // where it differs.
                    sink->StartWriting();
                    writeTail();
                    continue;
                }
                std::size_t k = 0;
                for (const CSaveDiffSink::cRun& r : sink->Runs()) {
                    file.Seek(std::int64_t(r.from), CFile::begin);
                    file.Write(sink->Kept() + k, std::size_t(r.to - r.from));
                    k += std::size_t(r.to - r.from);
                }
            }
            file.Flush();
        } catch (const std::exception& e) {
            const bool done = putBack();
            m_SaveFailure = e.what();
            MessageBoxF(MB_ICONEXCLAMATION, "Couldn't save file %s\n%s\n%s", path.c_str(), e.what(), failedText(done));
            return false;
        }
        // The save is done only once its journal cannot undo it at the next opening.
        std::string why;
        if (!journal.Remove(&why)) {
            const bool done = putBack();
            m_SaveFailure = "the record of the save kept beside the file could not be removed: " + why;
            MessageBoxF(MB_ICONEXCLAMATION,
                        "Couldn't save file %s: the record of the save kept beside it (%s) could not be removed: "
                        "%s\nWhile it is there, the next opening of the file would undo the save.\n%s",
                        path.c_str(), CSaveJournal::PathFor(path).c_str(), why.c_str(), failedText(done));
            return false;
        }
        m_Opened.TakePath(path);
    } catch (const std::exception& e) {
        m_SaveFailure = e.what();
        MessageBoxF(MB_ICONEXCLAMATION, "Couldn't save file %s\n%s", path.c_str(), e.what());
        return false;
    }
    return true;
}

bool CFloatDoc::SaveWhole()
{
    const std::string path = GetDataFilePath();
    // The new file is written beside the old one (beside what a symbolic link points at) with the
    // old one's permissions; the old one stays until the new one is complete and takes its place.
    std::unique_ptr<CAtomicFile> out;
    try {
        out = std::make_unique<CAtomicFile>(path);
    } catch (const CFileException& e) {
        m_SaveFailure = e.what();
        Host().MessageBox("Couldn't allocate unique temporary file name", MB_ICONEXCLAMATION);
        return false;
    }
    GetDisplaySettingsFromView();
    std::string temp;
    try {
        CWholeFileReads reads(*this);   // a sample that could not be read is never written
        CArchive ar(*out, CArchive::store, 4096);
        WriteFloatHeader(ar);
        WriteAllTraceSamples(ar);
        WriteFloatTailAll(ar);
        ar.Close();
        reads.Check();
        temp = out->Release();   // synced; renamed into place by the shell once the document is closed
    } catch (const std::exception& e) {
        out->Abort();
        m_SaveFailure = e.what();
        MessageBoxF(MB_ICONEXCLAMATION, "Couldn't save file %s\n%s", path.c_str(), e.what());
        return false;
    }
    SetRewritePath(temp);
    SetModifiedFlag(false);
    DocShell().PostRewriteFile(this, path, temp);
    return true;
}
