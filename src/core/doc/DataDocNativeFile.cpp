// CDataDoc: the writers of the native data file (header, tail block, whole tail, optionally clipped
// to a window) and the scale-bar section shared by the native tail and the side-car header.
#include <algorithm>

#include "app/Globals.h"
#include "doc/Annotation.h"
#include "doc/DataDoc.h"
#include "doc/DataDocNativeFile.h"
#include "doc/DocMarks.h"
#include "doc/DocTailSettings.h"
#include "doc/Marker.h"
#include "doc/WholeFileReads.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Host.h"

namespace {

constexpr const char* kGuardString = "guard string";

// ShowGapsNotice passes this key to the host and looks it up in SuppressedNotices, so both uses
// have to keep the same string.
constexpr const char* kGapsNoticeKey = "QuietGapsNotice";
// String 856.
constexpr const char* kGapsNoticeText =
    "This file contains gaps in the data, during which acquisition was switched off.\n\n"
    "Gaps between data are shown as zero-valued grey data.\n\n"
    "You can remove gaps using the File > Concatenate gaps menu option. This writes a file which includes only "
    "sections in which all traces contain valid data.\n\n"
    "In a concatenated file, the start of each section is marked with an event, and the event label gives the "
    "real time of the start of that section.";

}  // namespace

// The font is copied out of a temporary annotation, so a change to the font a new CAnnotation
// starts with also changes the scale bars' default.
LOGFONTW DefaultScaleBarFont()
{
    // 8-point "Ms Sans Serif" on a 96 pixels-per-inch screen.
    return CAnnotation(96).m_Font;
}

// Works in both directions: the archive decides whether the section is stored or loaded, and the
// side-car writer and LoadHeaderFile both come through here.
void CDataDoc::SerializeScaleBars(CArchive& ar)
{
    m_Marks.SerializeScaleBars(ar, DefaultScaleBarFont());
}

void CDataDoc::WriteFloatHeader(CArchive& ar)
{
    // The casts fix the width of the stored fields; changing one shifts everything after it in the
    // file.
    ar << std::uint16_t(kCurrentFileVersion) << m_SampleInterval << std::int32_t(m_NumTraces);
    SerializeTraceSegments(ar);
}

// Writes each trace's run list, and a second time right after it where added[t] is nonzero.
// outCount must therefore be m_NumTraces plus the number of nonzero entries: with 4 traces and
// added = {0, 1, 0, 0} it is 5, and the lists follow as traces 0, 1, 1, 2, 3. When outCount equals
// m_NumTraces, added is not read.
void CDataDoc::WriteFloatHeaderSubset(CArchive& ar, const int* added, int outCount)
{
    ar << std::uint16_t(kCurrentFileVersion) << m_SampleInterval << std::int32_t(outCount);
    if (outCount == m_NumTraces) {
        SerializeTraceSegments(ar);
        return;
    }
    // Without gaps a trace is one valid run over its full length, so the same one-element list
    // serves every trace.
    const std::vector<std::int32_t> single{GetNumSamples(0)};
    for (int t = 0; t < m_NumTraces; ++t) {
        const std::vector<std::int32_t> runs =
            m_HasGaps ? std::vector<std::int32_t>(m_Segments[t].begin(), m_Segments[t].end()) : single;
        ar.WriteIntList(runs);
        if (added[t])
            ar.WriteIntList(runs);
    }
}

void CDataDoc::WriteFltTailBlock(CArchive& ar, const std::string& comment)
{
    // The settings are a local copy: the comment passed in reaches the file but does not replace
    // the document's own.
    cNativeTailSettings s = GetDocTailSettings(*this);
    s.m_Comment = comment;
    s.m_ExpandContractFocus = ExpandContractFocus;
    s.StoreTailBlock(ar, kCurrentFileVersion);
}

void CDataDoc::WriteFloatTail(CArchive& ar, const std::string& comment, int start, int end)
{
    WriteNativeTail(*this, ar, comment, start, end, kCurrentFileVersion);
}

void CDataDoc::WriteFloatTailAll(CArchive& ar)
{
    WriteFloatTail(ar, m_FileComment, -1, -1);
}

// ---------------------------------------------------------------------------------------------------
// The whole tail in the current layout (version 48) or the legacy one (version 36)

void WriteNativeTail(CDataDoc& doc, CArchive& ar, const std::string& comment, int start, int end, int version)
{
    cNativeTailSettings s = GetDocTailSettings(doc);
    s.m_Comment = comment;
    s.m_ExpandContractFocus = ExpandContractFocus;
    s.StoreTailBlock(ar, version);

    // Only the pair (-1, -1) means everything; any other pair is taken as a window in samples.
    const bool whole = start == -1 && end == -1;
    if (whole) {
        doc.WriteMarkers(ar);
        doc.WriteAnnotations(ar);
        for (int c = 0; c < kMaxEventChans; ++c)
            doc.GetEventChan(c)->Store(ar, version);
    } else {
        // Markers and annotations carry times while events carry sample positions, so only the
        // former need the window converted: at 0.1 ms per sample, 1000..3000 becomes 100..300 ms.
        const double t0 = start * doc.GetSampleInterval(), t1 = end * doc.GetSampleInterval();
        WriteWindowedAddIns(doc, ar, t0, t1);
        for (int c = 0; c < kMaxEventChans; ++c) {
            CEventChan window;
            ClipEventChanToWindow(*doc.GetEventChan(c), window, start, end, true);
            window.Store(ar, version);
        }
    }

    if (version >= kCurrentFileVersion)
        doc.SerializeScaleBars(ar);
    else
        doc.Marks().WriteLegacyScaleBars(ar);
    ar.WriteString(kGuardString);
}

void WriteWindowedMarkers(CDataDoc& doc, CArchive& ar, double t0, double t1)
{
    auto inWindow = [t0, t1](double t) { return t >= t0 && t <= t1; };
    std::int32_t count = 0;
    // The count precedes the entries in the file, hence two passes. Both must apply the same test,
    // or a reader would take the wrong number of markers.
    for (int i = 0; i < doc.GetNumMarkers(); ++i)
        count += inWindow(doc.GetMarker(i)->m_Time) ? 1 : 0;
    ar << count;
    for (int i = 0; i < doc.GetNumMarkers(); ++i) {
        const CMarker* m = doc.GetMarker(i);
        if (!inWindow(m->m_Time))
            continue;
        // The shift is made on a copy, so the document's marker keeps its time: with t0 = 100, a
        // marker at 150 is written as 50.
        CMarker shifted(*m);
        shifted.m_Time -= t0;
        shifted.Serialize(ar);
    }
    ar << doc.AreMarkersLocked();
}

void WriteWindowedAnnotations(CDataDoc& doc, CArchive& ar, double t0, double t1)
{
    auto inWindow = [t0, t1](double t) { return t >= t0 && t <= t1; };
    // Every possible trace gets a list, if only a count of 0, whatever number of traces the
    // document has; the layout stays fixed.
    for (int t = 0; t < kMaxTraces; ++t) {
        std::int32_t count = 0;
        for (int i = 0; i < doc.GetNumTraceAnnotations(t); ++i)
            count += inWindow(doc.GetTraceAnnotation(t, i)->m_Time) ? 1 : 0;
        ar << count;
        for (int i = 0; i < doc.GetNumTraceAnnotations(t); ++i) {
            const CAnnotation* a = doc.GetTraceAnnotation(t, i);
            if (!inWindow(a->m_Time))
                continue;
            CAnnotation shifted(*a);
            shifted.m_Time -= t0;
            shifted.Serialize(ar);
        }
    }
    ar << doc.AreAnnotationsLocked();
}

void WriteWindowedAddIns(CDataDoc& doc, CArchive& ar, double t0, double t1)
{
    WriteWindowedMarkers(doc, ar, t0, t1);
    WriteWindowedAnnotations(doc, ar, t0, t1);
}

void ClipEventChanToWindow(const CEventChan& src, CEventChan& dest, int start, int end, bool dropEmpty)
{
    dest.CopyParamsFrom(src);
    dest.SetDisplayPos(src.GetDisplayPos());
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int i = 0; i < src.GetNumEvents(); ++i) {
        const CEventSK* ev = src.GetEvent(i);
        // Stopping here relies on events being in ascending order of start; in an unsorted
        // channel, later events inside the window would be lost.
        if (ev->GetStart() > end)
            break;
        if (ev->GetEnd() < start)
            continue;
        auto copy = std::make_unique<CEventSK>(*ev);
        // For a window of 1000..2000, an event at 900..1200 becomes 0..200 and one at 1900..2500
        // becomes 900..1000.
        copy->SetStart(std::max(ev->GetStart(), start) - start);
        copy->SetEnd(std::min(ev->GetEnd(), end) - start);
        // An event at 800..1000 only touches that window and shrinks to 0..0; it is left out here
        // if dropEmpty is set.
        if (dropEmpty && copy->GetEnd() <= copy->GetStart())
            continue;
        events.push_back(std::move(copy));
    }
    dest.AddEvents(std::move(events));
}

void StoreEventChans(CDataDoc& doc, CArchive& ar, int version, bool windowed, int start, int end)
{
    for (int c = 0; c < kMaxEventChans; ++c) {
        if (!windowed) {
            doc.GetEventChan(c)->Store(ar, version);
            continue;
        }
        // A fresh channel for each pass, so no events carry over from the one before.
        CEventChan clipped;
        ClipEventChanToWindow(*doc.GetEventChan(c), clipped, start, end, false);
        clipped.Store(ar, version);
    }
}

bool WriteWholeFile(const std::string& path, const std::function<void(CArchive&)>& write)
{
    std::unique_ptr<CAtomicFile> file;
    try {
        // Only a CFileException is handled at this stage; any other exception passes to the
        // caller.
        file = std::make_unique<CAtomicFile>(path);
    } catch (const CFileException& e) {
        // The reason (a folder that cannot be written, a missing folder) follows the message.
        Host().MessageBox(std::string("Couldn't open file\n") + e.what(), MB_OK);
        return false;
    }
    try {
        // Declared inside the try block, the archive is already destroyed when the handler calls
        // Abort on the file it refers to.
        CArchive ar(*file, CArchive::store, 4096);
        // The callback stops a save by throwing, as the cancel poll of CSaveProgress does; the
        // handler below then drops the new file and shows the reason.
        write(ar);
        // Closing first hands the archive's buffered bytes to the file, which must be complete
        // before Commit puts it in place.
        ar.Close();
        file->Commit();
    } catch (const std::exception& e) {
        file->Abort();
        MessageBoxF(MB_ICONEXCLAMATION, "Couldn't save file %s\n%s", path.c_str(),
                    ReasonNothingWritten(e.what(), path).c_str());
        return false;
    }
    return true;
}

void ShowGapsNotice()
{
    if (GapsNoticeSuppressed)
        return;
    if (!SuppressedNotices.count(kGapsNoticeKey))
        Host().ShowNotice(kGapsNoticeKey, kGapsNoticeText);
    // Looked up again because showing the notice may have added the key. Once this is 1, later
    // calls return at the first test.
    GapsNoticeSuppressed = SuppressedNotices.count(kGapsNoticeKey) ? 1 : 0;
}
