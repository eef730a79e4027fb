// CAcqDoc: writing the recording file. The header goes onto the temporary raw file when a recording
// starts; saving, saving the displayed part and appending each write a complete new file beside the
// target (header, frames, trailer) that replaces the target only once all of it is on disk, so that
// a failure leaves the target as it was and the recording still in the temporary file.
//
// Board trailer: "end of data", comment, f64 displayed start and end (0 and the width in a windowed
// file), per trace i32 axis flag, f64 display max and min, i32 axis number, trace label, axis label,
// u32 colour, i32 line mode, f32 gain; "doing markers", marker block; "doing annotations", annotation
// block; "doing events", 999 event channel records; "end of file".
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/refr/RefrProtocol.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "doc/DataDocNativeFile.h"
#include "formats/FormatRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/Host.h"
#include "platform/WavFile.h"

namespace {

// Display text and pattern are separated by one bar, and a double bar ends the list. Both save
// dialogs in this file use it.
constexpr const char* kRecFilter = "Skelmora recording (*.skmr-rec)|*.skmr-rec||";

}   // namespace

// ---------------------------------------------------------------------------------------------------
// The header on the temporary file

cAcqFileHeader CAcqDoc::MakeHeader(std::uint32_t count) const
{
    // The count is the caller's, so the same header can announce any number of frames. The time is
    // the moment of this call, not of the first sample.
    cAcqFileHeader h;
    h.m_wFileVersion = kCurrentFileVersion;
    h.m_wRecVersion = m_wRecFileVersion;
    h.m_nInterface = std::uint32_t(m_eInterface);
    h.m_strManufacturer = cAcqFileHeader::ManufacturerOf(h.m_nInterface);
    h.m_strDevice = m_strDeviceName;
    h.m_Time = std::int64_t(std::time(nullptr));
    h.m_fADCMax = m_fADCMax;
    h.m_fADCMin = m_fADCMin;
    const bool refractory = m_eInterface == eIfDTRefrManual || m_eInterface == eIfDTRefrAuto;
    // Both refractory interfaces are stored as encoding 2, whatever m_eADCEncoding says.
    h.m_nEncoding = refractory ? 2 : m_eADCEncoding;
    h.m_nBits = m_nADCBits;
    h.m_nChannels = GetNumTraces();
    h.m_dInterval = GetSampleInterval();
    // The clamp keeps the copied range inside the gain array, which has kSlots entries. A negative
    // trace count gives an empty list instead of an invalid range.
    h.m_dGains.assign(m_dChanGain.begin(), m_dChanGain.begin() + std::clamp(GetNumTraces(), 0, kSlots));
    h.m_nCount = count;
    return h;
}

// Writes the header at the file's current position and records the layout that later saves depend
// on: where the count stands, where the frames begin and how long a frame is. Any change to the
// header written here must keep those fields in step, because saving copies raw byte ranges
// computed from them.
void CAcqDoc::WriteAcqFileStart(CFile& file, std::uint32_t count)
{
    if (m_eInterface == eIfMicrophone) {
        // A sound recording in progress is a WAVE file; its sizes are filled in at the stop.
        const int channels = GetNumTraces();
        WriteWavHeader(file, MakePcmFormat(channels, int(std::lround(GetSampleRateHz())), m_nBytesPerSample * 8));
        // There is no separate frame count to locate in a WAVE file, and its samples follow the
        // 44-byte PCM header. With 2 channels of 2 bytes a frame has 4 bytes, so frame 10 starts
        // at 44 + 40 = 84.
        m_nCountPos = 0;
        m_nDataStart = 44;
        m_nBytesPerFrame = channels * m_nBytesPerSample;
        return;
    }
    cAcqFileHeader h = MakeHeader(count);
    h.Write(file);
    if (m_eInterface == eIfDTGeneral || m_eInterface == eIfArduino) m_RecStartTime = h.m_Time;
    // MakeHeader doesn't assign these positions, so they are read after the header has been
    // written.
    m_nCountPos = h.m_nCountPos;
    m_nDataStart = h.m_nDataStart;
    // The sizes come from the header itself rather than from the device settings, so the frame
    // length used when copying agrees with what the file declares.
    m_nBytesPerSample = std::uint16_t(h.BytesPerSample());
    m_nBytesPerFrame = h.BytesPerFrame();
    // The move comes last because the lines above still read from h. AppendRecording later
    // compares this stored header with the append file's.
    m_Header = std::move(h);
}

// Returns false, after telling the user why, if the channel count is out of range, the temporary
// file can't be opened or the header can't be written. An already open temporary file is reused.
bool CAcqDoc::StartRecordingFile(std::uint32_t initialCount)
{
    if (GetNumTraces() < 1 || GetNumTraces() > kSlots) {
        MessageBoxF(MB_ICONERROR, "A recording needs 1 to %d channels; %d are set up.", kSlots, GetNumTraces());
        return false;
    }
    if (!m_TempFile.IsOpen()) MakeTempFile();
    if (!m_TempFile.IsOpen()) {
        Host().MessageBox("Couldn't open temporary storage file. Abandoning", MB_ICONERROR);
        return false;
    }
    try {
        // m_csFile is held while the file is emptied and its header written, so that code taking
        // the same lock can't see it half prepared.
        const std::lock_guard lock(m_csFile);
        // Emptying the file discards the previous recording, so anything worth keeping must have
        // been saved before this call. The seek then puts the new header at byte 0.
        m_TempFile.SetLength(0);
        m_TempFile.SeekToBegin();
        WriteAcqFileStart(m_TempFile, initialCount);
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONERROR, "Couldn't write the temporary storage file %s.\n%s", m_strTempFile.c_str(), e.what());
        return false;
    }
    // Reached only when the header is in place. A failed start leaves this flag as it was.
    SetNoData(false);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The trailer

void CAcqDoc::WriteAcqFileEnd(CArchive& ar, bool windowed)
{
    // The view's current settings are fetched first, because the start and end times read next
    // decide what a windowed trailer contains.
    GetDisplaySettingsFromView();
    const double t0 = GetDisplayStartTime(), t1 = GetDisplayEndTime();
    const int version = kCurrentFileVersion;
    ar.WriteString("end of data");
    ar.WriteString(GetFileComment());
    if (windowed)
        ar << 0.0 << (t1 - t0);
    else
        ar << t0 << t1;
    // No trace count is written ahead of these records, so a reader has to know it from the
    // header. The order and the fixed-width casts define the format.
    for (int t = 0; t < GetNumTraces(); ++t) {
        ar << std::int32_t(GetTraceFlag(t)) << GetTraceMax(t) << GetTraceMin(t) << std::int32_t(GetTraceNumber(t));
        ar.WriteString(GetTraceInfo(t));
        ar.WriteString(GetTraceName(t));
        ar << std::uint32_t(GetTraceColour(t)) << std::int32_t(GetTraceLineMode(t)) << GetTraceGain(t);
    }
    ar.WriteString("doing markers");
    if (windowed)
        WriteWindowedMarkers(*this, ar, t0, t1);
    else
        WriteMarkers(ar);
    ar.WriteString("doing annotations");
    if (windowed)
        WriteWindowedAnnotations(*this, ar, t0, t1);
    else
        WriteAnnotations(ar);
    ar.WriteString("doing events");
    // Event limits are passed as sample numbers, so the window's times are converted here, unlike
    // for the markers and annotations, which take times.
    StoreEventChans(*this, ar, version, windowed, TimeToSampleTrunc(t0), TimeToSampleTrunc(t1));
    ar.WriteString("end of file");
    // Closing flushes the archive's buffer into the file. It must happen before the caller
    // commits, and a write error raised here can still be answered with an abort.
    ar.Close();
}

// ---------------------------------------------------------------------------------------------------
// Complete files

std::vector<std::uint8_t> CAcqDoc::ReadHeaderBytes(CFile& file, std::uint64_t countPos)
{
    // Takes just the bytes in front of the count, because WriteBoardFile puts its own count after
    // them. A countPos of 0 gives an empty result.
    std::vector<std::uint8_t> bytes(countPos);
    file.Seek(0, CFile::begin);
    std::size_t got = 0;
    while (got < bytes.size()) {
        // A read may deliver less than was asked for, so the loop continues from where it stopped.
        // Zero bytes means the file ended inside the header.
        const std::size_t r = file.Read(bytes.data() + got, bytes.size() - got);
        if (r == 0)
            throw CFileException(CFileException::endOfFile, file.GetFilePath(), "the recording's header is cut short");
        got += r;
    }
    return bytes;
}

// Copies a byte range to the current position of out, through a buffer of at most 1 MiB. A range
// of 2,500,000 bytes goes as 1,048,576, 1,048,576 and 402,848 if the reads are full. The read
// position of src is moved and not restored.
void CAcqDoc::CopyBytes(CFile& src, std::uint64_t from, std::uint64_t count, CFile& out)
{
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<std::uint8_t> buffer(std::size_t(std::min<std::uint64_t>(count, kChunk)));
    src.Seek(std::int64_t(from), CFile::begin);
    while (count > 0) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(count, kChunk));
        const std::size_t r = src.Read(buffer.data(), want);
        if (r == 0)
            throw CFileException(CFileException::endOfFile, src.GetFilePath(),
                                 "the recording holds fewer frames than counted");
        out.Write(buffer.data(), r);
        // Reduced by what was really read, not by what was wanted, so short reads neither lose nor
        // repeat bytes.
        count -= r;
    }
}

// Common writer for whole, windowed and appended recordings. The frame ranges are copied in list
// order and must add up to count frames, which isn't checked here. The trailer comes from
// trailerDoc, which in an append is the append file's document. Errors are reported here, so
// callers only need the result.
bool CAcqDoc::WriteBoardFile(const std::string& path, const std::vector<std::uint8_t>& headerBytes, std::uint32_t count,
                             const std::vector<cFramesFrom>& frames, CAcqDoc& trailerDoc, bool windowed)
{
    // Opening has its own try block: when it fails there is no output to abort, and the user gets
    // a different message.
    std::unique_ptr<CAtomicFile> out;
    try {
        out = std::make_unique<CAtomicFile>(path);
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONERROR, "Couldn't open Save file. Abandoning\n%s", e.what());
        return false;
    }
    try {
        out->Write(headerBytes.data(), headerBytes.size());
        // The 4-byte count directly follows the header bytes, and the frames directly follow the
        // count.
        out->Write(&count, sizeof count);
        for (const cFramesFrom& f : frames) CopyBytes(*f.m_pFile, f.m_nFrom, f.m_nBytes, *out);
        {
            // The inner block ends the archive's life before Commit, so nothing buffered can still
            // be on its way to the file.
            CArchive ar(*out, CArchive::store, 4096);
            trailerDoc.WriteAcqFileEnd(ar, windowed);
        }
        out->Commit();
    } catch (const std::exception& e) {
        out->Abort();
        MessageBoxF(MB_ICONERROR, "Problem saving file. Sorry!\n%s", e.what());
        return false;
    }
    // Done only after the commit. Until then the old file is still in place and its side-car
    // headers still belong to it. A header that can't be removed brings a warning but doesn't turn
    // the save into a failure.
    RemoveSideCarHeaders(path);
    return true;
}

bool CAcqDoc::CanReplaceTarget(const std::string& path)
{
    // Refuses a target that is open as a document in this program. AppendRecording doesn't call
    // this, since its target is open by design.
    if (!Host().FindOpenDocument(path)) return true;
    MessageBoxF(MB_ICONSTOP,
                "Unable to overwrite existing file %s.\nIf the file is open, close it and re-save, or save to a "
                "different file name.",
                GetPathFileName(path).c_str());
    return false;
}

void CAcqDoc::RemoveSideCarHeaders(const std::string& path)
{
    // Side-car headers of the file that was replaced describe it, not this one.
    for (const char* ext : {".skmr-hdr", ".skm"}) {
        const std::string header = RenamePathExtension(path, ext);
        // Existence is tested first because std::remove also fails for a missing file, which would
        // bring up the warning when there is nothing to remove.
        if (FileExists(header) && std::remove(header.c_str()) != 0)
            MessageBoxF(MB_ICONEXCLAMATION,
                        "Unable to remove existing header file %s.\nIf the file is open, close it and re-save, or "
                        "save to a different file name.",
                        header.c_str());
    }
}

bool CAcqDoc::SaveWholeRecording(const std::string& path)
{
    CFile& file = RecordingFile();
    // A negative sample count becomes 0; converted directly, -1 would turn into 4,294,967,295
    // frames.
    const auto n = std::uint32_t(std::max(GetNumSamples(0), 0));
    try {
        // ReadHeaderBytes throws, and the handler below reports it. WriteBoardFile reports its own
        // failures and returns false, so the user sees one message either way.
        const std::vector<std::uint8_t> header = ReadHeaderBytes(file, m_nCountPos);
        if (!WriteBoardFile(path, header, n,
                            {{&file, m_nDataStart, std::uint64_t(n) * std::uint64_t(m_nBytesPerFrame)}}, *this, false))
            return false;
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONERROR, "Problem saving file. Sorry!\n%s", e.what());
        return false;
    }
    // Cleared only after the complete file is in place, so a failed save still counts as unsaved
    // data.
    SetModifiedFlag(false);
    return true;
}

bool CAcqDoc::SaveVisibleRecording(const std::string& path)
{
    CFile& file = RecordingFile();
    const int last = GetNumSamples(0) - 1;
    // Both ends are inclusive and limited to recorded samples. Samples 100 to 199 give a count of
    // 100 and, with 4-byte frames, 400 bytes starting 400 bytes after m_nDataStart. With no
    // samples, last is -1 and the test below refuses the save.
    const int s = std::max(TimeToSample(GetDisplayStartTime()), 0);
    const int e = std::min(TimeToSample(GetDisplayEndTime()), last);
    if (e < s) {
        Host().MessageBox("The displayed part holds no recorded samples; nothing was saved.", MB_ICONEXCLAMATION);
        return false;
    }
    const auto count = std::uint32_t(e + 1 - s);
    try {
        const std::vector<std::uint8_t> header = ReadHeaderBytes(file, m_nCountPos);
        const std::uint64_t frame = std::uint64_t(m_nBytesPerFrame);
        // The modified flag is left alone here, unlike in SaveWholeRecording, because only a part
        // of the recording has been written.
        return WriteBoardFile(path, header, count, {{&file, m_nDataStart + std::uint64_t(s) * frame, count * frame}},
                              *this, true);
    } catch (const std::exception& ex) {
        MessageBoxF(MB_ICONERROR, "Couldn't open Save file. Abandoning\n%s", ex.what());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Saving and appending

void CAcqDoc::AddEpisodeEvent(int start, const std::string& label, float value, COLORREF colour)
{
    // Episode marks go into event channel 0, each one sample long. The channel is unlocked for the
    // addition and afterwards locked according to IsEpisodic(). Failed saves find the mark again
    // by its start sample and tag 1.
    CEventChan* chan = GetEventChan(0);
    const bool locked = IsEpisodic() != 0;
    chan->SetLocked(false);
    auto ev = std::make_unique<CEventSK>(start, start + 1, value, 1, colour);
    ev->SetLabel(label);
    chan->AddEvent(std::move(ev));
    chan->SetLocked(locked);
}

void CAcqDoc::SetAppendDoc(CAcqDoc* doc)
{
    // The path is kept beside the pointer so that IsAppendDocOpen can check the document without
    // touching it. Passing null clears both.
    m_pAppendDoc = doc;
    m_strAppendPath = doc ? doc->GetPathName() : std::string();
}

bool CAcqDoc::IsAppendDocOpen() const
{
    // Looks the path up among the open documents and compares addresses only. The pointer isn't
    // dereferenced, so the test works even after the document has been closed and destroyed.
    return m_pAppendDoc && !m_strAppendPath.empty() && Host().FindOpenDocument(m_strAppendPath) == m_pAppendDoc;
}

bool CAcqDoc::CanFileSave() const
{
    // Other windows can be saved once they have a path. The recording window also needs an idle
    // acquisition, since its temporary file may otherwise still be growing.
    if (!IsRecordingWindowDoc()) return !GetPathName().empty();
    return g_eAcqState == eAcqIdle && HasFramesToSave();
}

bool CAcqDoc::SaveModified()
{
    // True lets the window close and false keeps it open. With a refractory protocol the sweeps
    // alone decide: Yes closes only if saving them succeeds, No discards them, and any other
    // answer cancels.
    if (m_pRefrProtocol) {
        if (!m_pRefrProtocol->HasUnsavedSweeps()) return true;
        const std::string name = GetTitle().empty() ? std::string("Untitled") : GetTitle();
        switch (Host().AskSaveChanges(
            StrFormat("You have made changes to \"%s\" which have not been saved.", name.c_str()), true)) {
        case IDYES: return m_pRefrProtocol->SaveSweepsCommand();
        case IDNO: return true;
        default: return false;
        }
    }
    // A recording window with nothing unsaved closes without a question.
    if (IsRecordingWindowDoc() && !HoldsUnsavedData()) return true;
    return CReaderDoc::SaveModified();
}

bool CAcqDoc::OnFileSave()
{
    if (!IsRecordingWindowDoc()) return CReaderDoc::OnFileSave();
    return CanFileSave() && SaveRecording(kSaveAllCommand) != 0;
}

// Returns 1 when the file was written and 0 when the user cancelled, the target was refused or
// writing failed. Sound recordings take their own path; the others get a target, an episode mark
// if needed and a comment before being written.
int CAcqDoc::SaveRecording(int command)
{
    if (m_eInterface == eIfMicrophone) return SaveSoundFile(command);
    std::string target;
    if (!m_bUsePresetName) {
        FileDialogSpec spec;
        spec.title = "Save data to file?";
        spec.filter = kRecFilter;
        spec.defaultExt = "skmr-rec";
        const auto chosen = Host().ChooseSaveFile(spec);
        if (!chosen || chosen->empty()) return 0;
        target = *chosen;
    } else {
        // The current name is taken before the base moves on, so the base then names the next
        // recording. The warning that follows therefore concerns that next name, not the file
        // about to be written.
        target = m_strAutoSaveBase;
        IncrementFileNameNumber(m_strAutoSaveBase);
        if (m_nTrigMode != 1) WarnOverwriteAutoSave();
    }
    if (!CanReplaceTarget(target)) return 0;
    // In these modes later recordings are appended to this file, so it gets a mark "0" at sample
    // 0, and its time becomes the origin for later marks. This must precede the write, because the
    // trailer stores the events, and follow the target check, so that a refusal leaves no mark.
    if (m_nSaveMode == 1 || m_nSaveMode == 2) {
        AddEpisodeEvent(0, "0", 0.0f);
        m_FirstEpisodeTime = m_EpisodeTime;
    }
    if (!m_bUsePresetName) {
        cAcqFileCommentRequest comment;
        comment.m_strComment = GetFileComment();
        AskUser(comment);
        SetFileComment(comment.m_strComment);
    }
    // SaveVisibleRecording picks its samples from these times before WriteAcqFileEnd fetches them
    // again, so they have to be current already.
    GetDisplaySettingsFromView();
    const bool saved = command == kSaveVisibleCommand ? SaveVisibleRecording(target) : SaveWholeRecording(target);
    if (!saved) {
        // The recording stays as it was for another attempt: without the first episode's mark.
        if (m_nSaveMode == 1 || m_nSaveMode == 2) {
            CEventChan* chan = GetEventChan(0);
            chan->SetLocked(false);
            chan->DeleteEventsWhere([](int, const CEventSK& ev) { return ev.GetStart() == 0 && ev.GetTag() == 1; });
            chan->SetLocked(IsEpisodic() != 0);
        }
        return 0;
    }
    if (m_bAutoLoad) {
        CQuietOpenFlags quiet(false);
        CDocument* opened = DocShell().OpenDocumentFile(target);
        // The reopened file becomes the append target. If opening yields no CAcqDoc, the cast
        // gives null and the target is cleared.
        if (m_nSaveMode == 1 || m_nSaveMode == 2) SetAppendDoc(dynamic_cast<CAcqDoc*>(opened));
    }
    return 1;
}

// Adds this recording to the open append document by writing a new file with the old frames, the
// new frames and the append document's trailer. Returns 1 on success, 0 otherwise.
int CAcqDoc::AppendRecording()
{
    // Only the pointer is copied here; it may be stale until IsAppendDocOpen has confirmed it.
    CAcqDoc* a = m_pAppendDoc;
    if (!IsAppendDocOpen()) {
        Host().MessageBox(
            "Unable to find open Append file.\nIf you want to keep these data, please switch to Manual save "
            "and Save to a new file.\nIf you closed the Append file intentionally, to avoid this message in "
            "future click Done before starting new acquisition.",
            MB_ICONEXCLAMATION);
        return 0;
    }
    std::string why;
    // Frames are copied as raw bytes and this recording's frame size is used for both parts, so
    // the two setups have to match.
    if (!a->m_Header.SameSetup(m_Header, &why)) {
        MessageBoxF(MB_ICONEXCLAMATION,
                    "This recording cannot be appended to %s: %s differs from the recordings in it.\nPlease save it "
                    "to a new file.",
                    a->GetPathName().c_str(), why.c_str());
        return 0;
    }
    const int nA = a->GetNumSamples(0), nNew = GetNumSamples(0);
    // The sum is formed in 64 bits, since two int counts could overflow before the comparison.
    if (std::int64_t(nA) + nNew > kMaxSamplesPerTrace) {
        MessageBoxF(MB_ICONEXCLAMATION,
                    "Appending would make %s longer than %d samples per trace; please save this "
                    "recording to a new file.",
                    a->GetPathName().c_str(), kMaxSamplesPerTrace);
        return 0;
    }
    // Where the append file's window stands now (its first view's start).
    const double shownFrom = a->GetFirstViewTimeRange().first;
    // Noted before the document changes, so the window can return to this place. A negative start
    // from the view falls back to the document's own display start.
    const int v = a->TimeToSample(shownFrom >= 0.0 ? shownFrom : a->GetDisplayStartTime());
    // Time since the first episode, used as the new mark's label and, times 1000, as its value: a
    // difference of 90 gives label "90" and value 90000.
    const std::int64_t seconds = m_EpisodeTime - m_FirstEpisodeTime;
    const std::string path = a->GetPathName();
    const std::uint64_t frame = std::uint64_t(m_nBytesPerFrame);
    // The new file holds the episode mark and the new count; the document takes them back when the
    // file could not be written.
    a->AddEpisodeEvent(nA, StrFormat("%lld", static_cast<long long>(seconds)), float(double(seconds) * 1000.0));
    a->SetNumSamples(std::int64_t(nA) + nNew);
    bool written = false;
    try {
        // The header comes from the append file, so its original time and settings survive and
        // only the count is new. With nA = 5000, nNew = 3000 and 4-byte frames, 20,000 old bytes
        // are followed by 12,000 new ones under a count of 8000.
        const std::vector<std::uint8_t> header = ReadHeaderBytes(a->GetDataFile(), a->m_nCountPos);
        written = WriteBoardFile(path, header, std::uint32_t(nA + nNew),
                                 {{&a->GetDataFile(), a->m_nDataStart, std::uint64_t(nA) * frame},
                                  {&RecordingFile(), m_nDataStart, std::uint64_t(nNew) * frame}},
                                 *a, false);
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONERROR, "Problem saving file. Sorry!\n%s", e.what());
    }
    // Also reached after an exception, as written is then still false. Matching on start nA
    // removes just the new mark and keeps those of earlier episodes.
    if (!written) {
        CEventChan* chan = a->GetEventChan(0);
        chan->SetLocked(false);
        chan->DeleteEventsWhere([nA](int, const CEventSK& ev) { return ev.GetStart() == nA && ev.GetTag() == 1; });
        chan->SetLocked(a->IsEpisodic() != 0);
        a->SetNumSamples(nA);
        return 0;
    }
    // The document reads the new file from now on.
    a->OpenDataFile(path);
    a->m_Header.m_nCount = std::uint32_t(nA + nNew);
    a->SetEpisodic(1);
    // Cached samples were read under the old file and count, so they are dropped before the window
    // is shown again.
    a->InvalidateCache();
    a->SetModifiedFlag(false);
    a->ShowFromSample(m_bShowLatestEpisode ? nA : v);
    SetModifiedFlag(false);
    return 1;
}

void CAcqDoc::ShowFromSample(int sample)
{
    SetReadPosition(sample);
    InvalidateCache();
    // The width has to be taken before the start moves, or the window would change its length.
    // Showing 10 to 12 s and going to sample 5000 at 0.001 s gives 5 to 7 s.
    const double width = GetDisplayEndTime() - GetDisplayStartTime();
    SetDisplayStartTime(sample * GetSampleInterval());
    SetDisplayEndTime(GetDisplayStartTime() + width);
    UpdateAllViews(1);
}

// Writes a sound recording with its own trailer, which differs from the board trailer. The copy
// starts at the front of the file even when windowed, so file must then already hold just the
// displayed part.
bool CAcqDoc::SaveSoundRecording(const std::string& path, CFile& file, bool windowed, std::uint32_t dataBytes)
{
    m_eInterface = eIfMicrophone;
    GetDisplaySettingsFromView();
    cAcqFileCommentRequest comment;
    comment.m_strComment = GetFileComment();
    AskUser(comment);
    std::unique_ptr<CAtomicFile> out;
    try {
        out = std::make_unique<CAtomicFile>(path);
    } catch (const std::exception& e) {
        MessageBoxF(MB_ICONERROR, "Couldn't open Save file. Abandoning\n%s", e.what());
        return false;
    }
    try {
        // These 8 bytes replace the first 8 of the WAVE file. The remaining 36 header bytes and
        // the samples follow unchanged, so 1000 data bytes mean 1036 copied and a trailer starting
        // at byte 1044.
        const std::uint16_t prefix[4] = {kCurrentFileVersion, m_wRecFileVersion, 0, 0};
        out->Write(prefix, sizeof prefix);
        CopyBytes(file, 8, 36 + std::uint64_t(dataBytes), *out);
        // Created only after the direct writes to out. From here on everything goes through the
        // archive, so its buffering can't disturb the order.
        CArchive ar(*out, CArchive::store, 32768);
        const double t0 = GetDisplayStartTime(), t1 = GetDisplayEndTime();
        ar.WriteString("end of data");
        ar.WriteString(comment.m_strComment);
        ar << m_RecStartTime;
        if (windowed)
            ar << 0.0 << (t1 - t0);
        else
            ar << t0 << t1;
        for (int t = 0; t < GetNumTraces(); ++t) {
            ar << GetTraceMax(t) << GetTraceMin(t);
            ar.WriteString(GetTraceInfo(t));
            ar.WriteString(GetTraceName(t));
            ar << std::uint32_t(GetTraceColour(t)) << std::int32_t(GetTraceLineMode(t));
        }
        ar << std::int32_t(GetDotSize()) << std::int32_t(ExpandContractFocus);
        // A local copy that must outlive the loop, because the switches are reached through
        // pointers. Their sequence is part of the file format.
        CViewDisplaySettings display = GetViewDisplay();
        for (const int* v : SoundDisplaySwitches(display)) ar << std::int32_t(*v);
        ar << display.m_DataAreaFraction << std::int32_t(display.m_TimeUnits);
        if (windowed) {
            WriteWindowedMarkers(*this, ar, t0, t1);
            WriteWindowedAnnotations(*this, ar, t0, t1);
        } else {
            WriteMarkers(ar);
            WriteAnnotations(ar);
        }
        StoreEventChans(*this, ar, kCurrentFileVersion, windowed, TimeToSampleTrunc(t0), TimeToSampleTrunc(t1));
        ar.WriteString("end of file");
        ar.Close();
        out->Commit();
    } catch (const std::exception& e) {
        out->Abort();
        MessageBoxF(MB_ICONERROR, "Problem saving file. Sorry!\n%s", e.what());
        return false;
    }
    // The document takes over the new comment only once the file is written; a failed save leaves
    // the old one.
    SetFileComment(comment.m_strComment);
    SetModifiedFlag(false);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Automatic names

int CAcqDoc::SetAutoSaveFileName()
{
    FileDialogSpec spec;
    spec.title = "Set filename for next auto-save after acquisition ";
    spec.filter = kRecFilter;
    spec.defaultExt = "skmr-rec";
    spec.initialName = m_strAutoSaveBase.empty() ? "dat0001" : m_strAutoSaveBase;
    // The names the recordings will take are checked afterwards, each existing one listed.
    spec.confirmOverwrite = false;
    const auto chosen = Host().ChooseSaveFile(spec);
    // Cancelling keeps the earlier name, so the result can be 1 without a new choice. It is 0 only
    // when there is no name at all.
    if (chosen && !chosen->empty()) m_strAutoSaveBase = *chosen;
    return m_strAutoSaveBase.empty() ? 0 : 1;
}

std::string CAcqDoc::ListAutoSaveCollisions() const
{
    std::string list;
    if (m_strAutoSaveBase.empty()) return list;
    // Works on a copy, so looking ahead doesn't advance the real base name.
    std::string name = m_strAutoSaveBase;
    if (FileExists(name)) list += GetPathFileName(name) + "\r\n";
    // Only this combination checks several names ahead: with an episode count of 3, the base and
    // the two names after it. The loop stops early if the name can't be advanced.
    if (m_nSaveMode == 3 && m_nTrigMode == 1)
        for (int i = 1; i < m_nEpisodeCount; ++i) {
            if (!IncrementFileNameNumber(name)) break;
            if (FileExists(name)) list += GetPathFileName(name) + "\r\n";
        }
    return list;
}

void CAcqDoc::WarnOverwriteAutoSave()
{
    // Informs only: the answer isn't used, and nothing is shown when no name collides.
    cAcqOverwriteWarning warning;
    warning.m_strFiles = ListAutoSaveCollisions();
    if (!warning.m_strFiles.empty()) AskUser(warning);
}
