// CFloatDoc: loading the native data file, opening it and refilling the sample cache from it.
#include "doc/FloatDoc.h"
#include "doc/SaveJournal.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/Globals.h"
#include "doc/Annotation.h"
#include "doc/AnnotationOld.h"
#include "doc/DataDocNativeFile.h"
#include "doc/DocTailSettings.h"
#include "doc/Marker.h"
#include "doc/NativeFileHeader.h"
#include "doc/NativeTailSettings.h"
#include "doc/WholeFileReads.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "platform/ThreadHost.h"
#include "platform/UiRequests.h"

namespace {

// The archive's version context for one load, set back to -1 however the load ends.
class CLoadVersionScope {
public:
    CLoadVersionScope(CArchive& ar, int version) : m_ar(ar) { m_ar.SetLoadVersion(version); }
    ~CLoadVersionScope() { m_ar.SetLoadVersion(-1); }
    CLoadVersionScope(const CLoadVersionScope&) = delete;
    CLoadVersionScope& operator=(const CLoadVersionScope&) = delete;

private:
    CArchive& m_ar;
};

// Reader of the class-tagged object arrays of files of versions 3 to 6: a count, then per element
// a u16 tag: 0 null; 0xFFFF a new class (u16 schema, u16 name length, the name) followed by the
// object; 0x8000 | i an object of the class registered at index i; any other value a reference to
// the object registered at that index (0x7FFF: a u32 index follows). Classes and objects share one
// index sequence that starts at 1.
class CTaggedObjectReader {
public:
    // An empty entry takes index 0, so the first class read gets index 1 as in the file, and index
    // 0 stays free to mean null.
    explicit CTaggedObjectReader(CArchive& ar) : m_ar(ar) { m_Entries.emplace_back(); }

    // The elements of one array; the reader keeps ownership.
    std::vector<CAddIn*> ReadArray()
    {
        // The 2 is the size in bytes of the shortest element, a bare tag.
        const std::uint64_t n = m_ar.ReadCount(2);
        std::vector<CAddIn*> out;
        // Null elements are left out, so the result can be shorter than the stored count. An
        // object referred to twice appears twice, as the same pointer.
        for (std::uint64_t i = 0; i < n; ++i)
            if (CAddIn* obj = ReadObject())
                out.push_back(obj);
        return out;
    }

private:
    // Apart from the empty entry at index 0, an entry is either a class or an object. The index
    // checks in ReadObject tell them apart by which member is filled.
    struct cEntry {
        std::string className;            // a class entry
        std::unique_ptr<CAddIn> object;   // an object entry
    };

    [[noreturn]] void Damaged(const std::string& what)
    {
        throw CArchiveException(CArchiveException::badClass, DamagedFileText(m_ar.GetFile().GetFilePath()) + what);
    }

    CAddIn* ReadObject()
    {
        const std::uint16_t tag = m_ar.Get<std::uint16_t>();
        std::uint32_t index = tag;
        // The escape value lacks the 0x8000 bit, so it ends in the reference branch below, with
        // the 32-bit index in place of the tag.
        if (tag == 0x7FFF)
            index = m_ar.Get<std::uint32_t>();
        std::string className;
        if (tag == 0xFFFF) {
            (void)m_ar.Get<std::uint16_t>();   // schema
            const std::uint16_t len = m_ar.Get<std::uint16_t>();
            m_ar.CheckAvailable(len, 1);
            className.resize(len);
            m_ar.Read(className.data(), len);
            // The class is registered before its object is read and so takes the lower index. In a
            // file's first array the first marker makes its class entry 1 and itself entry 2; a
            // second marker then has tag 0x8001 and becomes entry 3.
            m_Entries.push_back({className, nullptr});
        } else if (tag & 0x8000) {
            const std::uint32_t cls = tag & 0x7FFFu;
            // The index must name a class entry: index 0, an index past the table or one that
            // belongs to an object ends the load with an exception.
            if (cls == 0 || cls >= m_Entries.size() || m_Entries[cls].className.empty())
                Damaged(StrFormat("an object names the unknown class index %u.", cls));
            className = m_Entries[cls].className;
        } else {
            if (index == 0)
                return nullptr;
            if (index >= m_Entries.size() || !m_Entries[index].object)
                Damaged(StrFormat("an object refers to the unknown object index %u.", index));
            return m_Entries[index].object.get();
        }
        std::unique_ptr<CAddIn> obj = CAddIn::CreateObject(className);
        if (!obj)
            Damaged("it holds an object of the unknown class \"" + className + "\".");
        // Serialize gets the archive, not this reader, so it cannot take an index before the
        // object itself is registered on the next line.
        obj->Serialize(m_ar);
        m_Entries.push_back({std::string(), std::move(obj)});
        // The pointer stays good while m_Entries grows, because the entry owns the object on the
        // heap and only the owning pointer moves.
        return m_Entries.back().object.get();
    }

    CArchive& m_ar;
    std::vector<cEntry> m_Entries;
};

}  // namespace

CFloatDoc::CFloatDoc() = default;

CFloatDoc::~CFloatDoc() = default;

// ---------------------------------------------------------------------------------------------------
// Loading

void CFloatDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Thrown rather than returned: a whole-file save around this call would otherwise put an empty
        // file in place of the data. The caller of the save shows the text.
        throw CArchiveException(CArchiveException::generic,
                                "Internal error. CFloatDoc::Serialize reports IsStoring. Please inform the author.");
    }
    const std::string path = ar.GetFile().GetFilePath();
    SetDataFilePath(path);

    const int version = cNativeFileHeader::LoadVersion(ar);
    // Lives until the end of this method, so the settings, markers, annotations and event channels
    // below are all read under this version.
    CLoadVersionScope versionScope(ar, version);
    CheckFileVersion(version);
    SetFileVersion(std::uint16_t(version));

    cNativeFileHeader header;
    header.LoadBody(ar, version);
    const int n = header.m_NumTraces;
    SetNumTraces(n);
    for (int t = 0; t < n; ++t)
        SetTraceSegments(t, header.m_RunLists[std::size_t(t)]);
    // Traces past the file's count get empty run lists, so that none keeps segments from an
    // earlier load.
    for (int t = n; t < kMaxTraces; ++t)
        SetTraceSegments(t, {});
    SetSampleInterval(header.m_SampleInterval);
    SetHasGaps(header.HasGaps() ? 1 : 0);

    cNativeTailSettings s;
    // The two layouts differ in where the settings lie. A trace-major header gives the position of
    // each trace's samples and of the tail, so the load jumps to the tail. In the interleaved
    // layout the settings follow the header directly and the samples follow the settings.
    if (header.IsTraceMajor()) {
        for (int t = 0; t < n; ++t)
            m_TraceStart[std::size_t(t)] = header.m_TraceStart[std::size_t(t)];
        m_TailPos = header.m_TailPos;
        // The archive reads ahead into a buffer. It is flushed before the file is moved, or the
        // next read would still deliver bytes from behind the header.
        ar.Flush();
        ar.GetFile().Seek(std::int64_t(m_TailPos), CFile::begin);
        s.SerializeOpening(ar, version);
    } else {
        s.m_Comment = header.m_Comment;
        if (version < 18)
            SetInitialSpanExponent(header.m_ZoomExponent);
    }
    // The default cells depend on the trace count, so they are made here, once n is known, and
    // just when the opening part brought no matrix.
    if (!s.m_MatrixRead)
        s.m_MatrixCells = cNativeTailSettings::DefaultMatrixCells(s.m_MatrixRows, s.m_MatrixCols, n);
    s.SerializeSettings(ar, version);
    s.ResetUnusedEntries(n);
    ApplyDocTailSettings(*this, s);
    // A program-wide option: a document opened by a worker thread (a batch's) leaves it alone.
    if (s.m_ExpandContractFocus && !ThreadHasOwnHost()) ExpandContractFocus = *s.m_ExpandContractFocus;

    // Versions 7 and up store markers and annotations in their own form, versions 3 to 6 as
    // class-tagged arrays, and older ones have neither. The event channels come next in the
    // stream, so each branch must consume exactly its own block.
    if (version >= 7) {
        SerializeMarkers(ar);
        SerializeAnnotations(ar);
    } else if (version >= 3) {
        LoadTaggedAddIns(ar, version);
    }
    LoadEventChannelBlock(ar, version);
    // Applied after the event channel block, since it changes the channels that the block has just
    // loaded.
    if (s.m_ChannelDisplayMeasure)
        SetAllEventChanNumericDisplay(*s.m_ChannelDisplayMeasure);

    // The value 26 stands only while the channels from index 26 up are empty; a single event in
    // one of them changes it to 999.
    if (EventChannelNumber == 26) {
        for (int c = 26; c < kMaxEventChans; ++c) {
            if (GetNumEvents(c) > 0) {
                EventChannelNumber = 999;
                break;
            }
        }
    }

    // Waits until the event channels are loaded, because the boundary check looks at the events of
    // channel 0.
    if (s.m_Episodic) {
        SetEpisodic(1);
        CheckEpisodicBoundaries();
    }

    SerializeScaleBars(ar);
    if (version >= 8)
        (void)ar.ReadString();   // "guard string"

    ar.Flush();
    if (!header.IsTraceMajor()) {
        // Interleaved samples begin where the settings end, so this position is the data offset.
        // It must be taken after the last setting is read: a read added below this point would
        // leave the offset too small.
        const std::uint64_t first = ar.GetPosition();
        header.CheckInterleavedSamples(first, ar.GetFile().GetLength(), path);
        // The offset is passed on as an int, so a larger position is refused instead of being cut.
        if (first > std::uint64_t(INT_MAX))
            throw CArchiveException(CArchiveException::badCount,
                                    DamagedFileText(path) + "its settings are too long to be those of a data file.");
        SetDataStartOffset(int(first));
    }
    // One frame is one 4-byte float per trace: 16 bytes for 4 traces.
    SetFrameSize(4 * n);

    for (int c = 0; c < kMaxEventChans; ++c)
        if (GetNumEvents(c) == 0)
            SetDefaultEventChanPos(c);
}

void CFloatDoc::LoadTaggedAddIns(CArchive& ar, int version)
{
    // Versions 3 to 6: the markers, and from version 6 the old-style annotations, as arrays of
    // class-tagged objects. Both arrays share one index sequence.
    CTaggedObjectReader reader(ar);
    // The reader owns the objects it read and frees them when this method ends, so the document
    // gets newly made markers. Objects of other classes are passed over.
    for (CAddIn* obj : reader.ReadArray())
        if (auto* m = dynamic_cast<CMarker*>(obj))
            AddMarker(new CMarker(m->m_Time, m->m_Label));
    if (version < 6)
        return;
    // Must use the same reader as the markers, because tags here can refer to classes and objects
    // registered by the first array. Annotations with a trace index outside the table are dropped.
    for (CAddIn* obj : reader.ReadArray()) {
        auto* old = dynamic_cast<CAnnotationOld*>(obj);
        if (old && old->m_Trace >= 0 && old->m_Trace < kMaxTraces)
            AddTraceAnnotation(old->m_Trace, new CAnnotation(*old));
    }
}

void CFloatDoc::LoadEventChannelBlock(CArchive& ar, int version)
{
    const int n = GetNumTraces();
    if (version >= 7) {
        EventChans().SerializeEventChannels(ar);
        // A parent past the last trace is moved to the last one: with 4 traces, parent 6 becomes
        // 3. A negative parent is left as it is.
        for (int c = 0; c < kMaxEventChans; ++c)
            if (GetEventChanParentTrace(c) >= n)
                GetEventChan(c)->SetParentTrace(n - 1);
        return;
    }
    if (version < 1)
        return;
    // Versions 1 to 6: ten counted lists of 24-byte records (parent trace, start and end ms, value).
    for (int c = 0; c < 10; ++c) {
        // A record is 24 bytes: a 4-byte trace, three 4-byte floats and 8 bytes that are skipped.
        const std::uint64_t count = ar.ReadCount(24);
        std::vector<std::unique_ptr<CEventSK>> events;
        events.reserve(std::size_t(count));
        int parent = GetEventChanParentTrace(c);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::int32_t trace = ar.Get<std::int32_t>();
            const float start = ar.Get<float>();
            const float end = ar.Get<float>();
            const float value = ar.Get<float>();
            ar.Skip(8);
            auto ev = std::make_unique<CEventSK>();
            // Times are stored in ms, so the sample interval must be set before this runs;
            // Serialize does that ahead of the event block.
            ev->SetStart(TimeToSample(start));
            ev->SetEnd(TimeToSample(end));
            ev->SetValue(value);
            events.push_back(std::move(ev));
            // The old format names a trace per event, a channel has one parent, so the last record
            // decides. An empty list keeps the parent the channel already had.
            parent = trace;
        }
        CEventChan* chan = GetEventChan(c);
        chan->AddEvents(std::move(events));
        chan->SetParentTrace(parent);
    }
}

bool CFloatDoc::LoadAsBeforeSave(const std::string& path)
{
    // The samples lie between header and tail, where a save in place writes nothing: only the header
    // and tail are read through the journal.
    DeleteContents();
    try {
        const std::unique_ptr<CFile> file = CSaveJournal::OpenAsBeforeSave(path);
        // With no file from the journal, the document is opened in the ordinary way.
        if (!file) return CDataDoc::OnOpenDocument(path);
        CArchive ar(*file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (const std::exception& e) {
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
        // Serialize may have failed halfway, so what it had filled in is discarded before the
        // failure is returned.
        DeleteContents();
        return false;
    }
    SetModifiedFlag(false);
    return !IsOpenAborted();
}

void CFloatDoc::CheckEpisodicBoundaries()
{
    CEventChan* a = GetEventChan(0);
    if (a->GetNumEvents() == 0) {
        const std::string key = "NoBoundaryMarkRemoveEpisodicFlag";
        // A suppressed notice silences the message alone; the episodic flag is removed either way.
        if (!SuppressedNotices.count(key))
            Host().ShowNotice(key,
                "This file is flagged internally as Episodic, but there are no events in channel 'a' to mark "
                "boundaries. The Episodic flag will be removed.\n\nSave this file to lock in the change.");
        SetEpisodic(0);
        return;
    }
    if (a->GetEventStart(0) > 0) {
        const std::string key = "EpisodicNoStartBoundaryMark";
        if (!SuppressedNotices.count(key))
            Host().ShowNotice(key,
                "This file is flagged internally as Episodic, but there is no event in channel 'a' marking the "
                "start. An event will be inserted.\n\nSave this file to lock in the change.");
        // The inserted event runs from sample 0 to 2 with value 0, tag 1 and colour 0. It is
        // needed when the first event starts after sample 0, as the samples before it would
        // otherwise belong to no episode.
        auto ev = std::make_unique<CEventSK>(0, 2, 0.0f, 1, 0);
        ev->SetLabel("0: auto-insert");
        // The episode-marker channel is locked while the data are episodic; the loader adds the start.
        a->SetLocked(false);
        a->AddEvent(std::move(ev));
        SetEpisodic(1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool CFloatDoc::OnOpenDocument(const std::string& path)
{
    // A journal beside the file means a save in place was interrupted: the file is put back first,
    // when it is still the one that save was writing and it can be written.
    bool keepReadOnly = false, readAsBefore = false;
    try {
        using eRecovery = CSaveJournal::eRecovery;
        // Comes before the file is read, since recovery may rewrite it and the load must see the
        // restored contents.
        const CSaveJournal::cRecovery r = CSaveJournal::RecoverInterruptedSave(path);
        if (r.outcome == eRecovery::putBack)
            MessageBoxF(MB_ICONEXCLAMATION,
                        "The last save of %s was interrupted. The file has been put back as it was before that save.",
                        path.c_str());
        else if (r.outcome == eRecovery::setAside)
            MessageBoxF(MB_ICONEXCLAMATION,
                        "The last save of %s was interrupted, but the file is no longer the one that save was "
                        "writing: it has been replaced or changed since. It is opened as it is, unchanged.\nThe "
                        "record of that save was not used; it is kept as %s.",
                        path.c_str(), r.detail.c_str());
        else if (r.outcome == eRecovery::readOnly) {
            MessageBoxF(MB_ICONEXCLAMATION,
                        "The last save of %s was interrupted, and the file cannot be written here, so it could not "
                        "be put back as it was before that save:\n%s\nIt is opened read-only, as it was before that "
                        "save (the file itself is left as it is). Open it again where it can be written to put it "
                        "back.",
                        path.c_str(), r.detail.c_str());
            // Two separate effects: the file is not opened for writing below, and its header and
            // tail are read through the journal instead of from their half-written state.
            keepReadOnly = readAsBefore = true;
        }
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONEXCLAMATION,
                    "The last save of %s was interrupted, and the file could not be put back as it was before that "
                    "save:\n%s",
                    path.c_str(), e.what());
        // The file is read as it stands, but without write access, so this session does not write
        // over a state that could not be put back.
        keepReadOnly = true;
    }
    if (!QuietOpen) CSaveJournal::OfferToRemoveLeftOvers(path);
    BeginOpenReads();
    if (!(readAsBefore ? LoadAsBeforeSave(path) : CDataDoc::OnOpenDocument(path))) {
        EndOpenReads(false);
        return false;
    }
    SetOpening(true);
    // Serialize records the path of the file it read; the argument serves when none was set.
    const std::string dataPath = GetDataFilePath().empty() ? path : GetDataFilePath();
    CFile& file = GetDataFile();
    if (file.IsOpen())
        file.Abort();
    m_ReadOnly = false;
    m_ReadWriteError = 0;
    CFileException readWriteError;
    // Write access is tried first and reading alone second. With keepReadOnly set the first
    // attempt is skipped, and m_ReadWriteError stays 0 because no attempt failed.
    if (keepReadOnly || !file.Open(dataPath, CFile::modeReadWrite | CFile::typeBinary, &readWriteError)) {
        if (!keepReadOnly) m_ReadWriteError = ErrnoOf(readWriteError);
        if (!file.Open(dataPath, CFile::modeRead | CFile::typeBinary)) {
            MessageBoxF(MB_ICONEXCLAMATION, "Couldn't open file %s for read/write or just read.", dataPath.c_str());
            SetOpening(false);
            SetOpenAborted(true);
            return false;
        }
        m_ReadOnly = true;
    }

    if (HasGaps())
        ShowGapsNotice();

    // A quiet open shows no details, so it cannot be cancelled here. Otherwise a cancel ends the
    // open before samples are read into the cache.
    if (!QuietOpen) {
        OnFileInfo();
        if (m_DetailsCancelled) {
            SetOpening(false);
            SetOpenAborted(true);
            return false;
        }
    }

    SetFrameSize(4 * GetNumTraces());
    if (TemplateOpenMode)
        ApplyRetainedSettings();
    for (int t = 0; t < kMaxTraces; ++t)
        SetTraceGain(t, 1.0);

    // Has to follow the opening of the data file: ReadAt does nothing and reports success while
    // the file is closed.
    SetReadPosition(0);
    FillBlockAtReadPosition();   // the first block of samples; unread after a failed read
    m_Opened.TakeOpen(file);

    // For each trace flagged as rewritten, the channels that have it as parent and hold events
    // lose their extra values. The flag is then cleared, so it takes effect at one open only.
    for (int t = 0; t < kMaxTraces; ++t) {
        if (!TraceRewrittenFlags[std::size_t(t)])
            continue;
        for (int c = 0; c < kMaxEventChans; ++c) {
            CEventChan* chan = GetEventChan(c);
            if (chan->GetParentTrace() == t && chan->GetNumEvents() > 0)
                chan->FreeExtraValues();
        }
        TraceRewrittenFlags[std::size_t(t)] = 0;
    }

    SetOpening(false);
    if (!EndOpenReads(true)) {   // a read of the open failed, whoever caught it
        file.Abort();
        SetOpenAborted(true);
        return false;
    }
    UpdateAllViews(0);
    return true;
}

void CFloatDoc::OnFileInfo()
{
    cFloatDetails d;
    d.m_Version = GetFileVersion();
    d.m_Path = GetDataFilePath();
    d.m_Comment = GetFileComment();
    d.m_NumTraces = GetNumTraces();
    d.m_NumSamples = GetNumSamples(0);
    d.m_SampleInterval = GetSampleInterval();
    // Samples times the interval in ms: 50,000 samples at 0.1 ms give 5,000 ms. The product is
    // formed in double and rounded once.
    d.m_Duration = float(double(d.m_NumSamples) * d.m_SampleInterval);
    d.m_Opening = IsOpening();
    d.m_QuietOpen = QuietOpen != 0;
    // Cleared before the early return, so that a cancel from an earlier call cannot abort this
    // open.
    m_DetailsCancelled = false;
    if (!UiRequests().Has<cFloatDetails>())
        return;   // nobody to show it to: nothing changes
    AskUser(d);
    m_DetailsCancelled = d.m_Cancelled;
    // The answer is written back to the program-wide setting, so it also holds for files opened
    // later.
    QuietOpen = d.m_QuietOpen ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Cache refill

bool CFloatDoc::ReadAt(std::uint64_t pos, void* dest, std::size_t bytes)
{
    CFile& file = GetDataFile();
    // A closed file or an empty request counts as success and leaves dest untouched.
    if (!file.IsOpen() || bytes == 0) return true;
    std::string reason;
    try {
        file.Seek(std::int64_t(pos), CFile::begin);
        std::size_t got = 0;
        auto* out = static_cast<std::uint8_t*>(dest);
        // Read may deliver less than asked, so it is repeated until the request is filled or 0
        // bytes signal the end of the file.
        while (got < bytes) {
            const std::size_t r = file.Read(out + got, bytes - got);
            if (r == 0)
                break;
            got += r;
        }
        if (got == bytes) return true;
        // What was read is kept and the rest zeroed: with 3,000 of 4,096 bytes read, the last
        // 1,096 become 0.
        std::memset(out + got, 0, bytes - got);
        reason = kFileShorterReason;   // cut short after opening: what it lost is unread, not 0
    } catch (const CFileException& e) {
        // After an exception the whole destination is zeroed, including parts that earlier passes
        // had filled.
        std::memset(dest, 0, bytes);
        reason = e.what();
    }
    if (NoteSampleReadFailure(reason))
        MessageBoxF(MB_ICONEXCLAMATION, "Couldn't read samples from file %s.\n%s", GetDataFilePath().c_str(),
                    reason.c_str());
    return false;
}

void CFloatDoc::FillCacheBlock()
{
    cBlockRange range;
    // Both layouts write columns 0 .. count - 1 of every row (a failed read zeroes what it missed).
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    // The file version alone selects the layout, and both fillers write into the block opened
    // above, before EndCacheBlock closes it.
    if (GetFileVersion() < cNativeFileHeader::kTraceMajorVersion)
        FillInterleavedBlock(range);
    else
        FillTraceMajorBlock(range);
    EndCacheBlock();
}

void CFloatDoc::FillTraceMajorBlock(const cBlockRange& range)
{
    const int n = GetNumTraces();
    for (int t = 0; t < n; ++t) {
        const std::uint64_t base = m_TraceStart[std::size_t(t)];
        float* row = CacheRow(t);
        // Traces are stored apart: only the rows whose read failed read as unread.
        if (!HasGaps()) {
            // Samples are 4-byte floats, so a trace based at 1,000 with start 500 is read from
            // byte 3,000. The sum is formed in 64 bits to reach past 4 GB.
            if (!ReadAt(base + 4u * std::uint64_t(range.start), row, std::size_t(range.count) * 4u)) MarkRowUnread(t);
            continue;
        }
        // With gaps the file holds just the valid samples, packed together: validIndex finds a
        // piece in the file and column its place in the row. One failed piece marks the entire row
        // unread.
        for (const cValidPiece& p : GetValidPieces(t, range.start, range.count))
            if (!ReadAt(base + 4u * std::uint64_t(p.validIndex), row + p.column, std::size_t(p.length) * 4u))
                MarkRowUnread(t);
    }
}

bool CFloatDoc::StoresTracesApart() const
{
    // Gaps rule it out because a document position then no longer equals the sample's index in the
    // file.
    return GetFileVersion() >= cNativeFileHeader::kTraceMajorVersion && !HasGaps();
}

bool CFloatDoc::ReadTraceRunDirect(int trace, int start, int count, float* out)
{
    if (GetFileVersion() < cNativeFileHeader::kTraceMajorVersion || !GetDataFile().IsOpen())
        return false;
    // Here start counts stored samples, which equal document positions just when there are no
    // gaps. The true below means that the layout allows a direct read; samples that could not be
    // read arrive as 0.
    ReadAt(m_TraceStart[std::size_t(trace)] + 4u * std::uint64_t(start), out, std::size_t(count) * 4u);
    return true;
}

void CFloatDoc::FillInterleavedBlock(const cBlockRange& range)
{
    const int n = GetNumTraces();
    if (n <= 0 || range.count <= 0)
        return;
    std::vector<float> frames(std::size_t(range.count) * std::size_t(n));
    const std::uint64_t frameBytes = 4u * std::uint64_t(n);
    // With 2 traces a frame is 8 bytes, so data offset 512 and start 100 give byte 1,312. The
    // block is fetched in one read, since its frames are contiguous.
    ReadAt(std::uint64_t(GetDataStartOffset()) + std::uint64_t(range.start) * frameBytes, frames.data(),
           frames.size() * 4u);
    // Spreads the frames over the rows: with 3 traces, column 2 of row 1 comes from element 2 x 3
    // + 1 = 7.
    for (int t = 0; t < n; ++t) {
        float* row = CacheRow(t);
        for (int k = 0; k < range.count; ++k)
            row[k] = frames[std::size_t(k) * std::size_t(n) + std::size_t(t)];
    }
}

// ---------------------------------------------------------------------------------------------------
// Opening by path

std::unique_ptr<CFloatDoc> OpenNativeDataFile(const std::string& path)
{
    // Both settings are program-wide, so the old values are kept and put back after the open,
    // before its result is looked at. In between the open asks for no details and shows no gaps
    // notice.
    const int quiet = QuietOpen, gaps = GapsNoticeSuppressed;
    QuietOpen = 1;
    GapsNoticeSuppressed = 1;
    auto doc = std::make_unique<CFloatDoc>();
    const bool ok = doc->OnOpenDocument(path);
    QuietOpen = quiet;
    GapsNoticeSuppressed = gaps;
    if (!ok)
        return nullptr;
    // The path name is given only to a document that opened; on failure the caller gets null and
    // the document is destroyed.
    doc->SetPathName(path);
    return doc;
}
