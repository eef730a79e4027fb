/*
 * Carries a foreign-format open from its first flag to a finished or emptied document, then serves
 * the sample reads that follow. BeginOpen arms the open, the derived format parses through
 * ReadDataAt or ReadArchivePass and runs the optional steps, and EndOpen or FailOpen concludes it.
 * The opening state decides what a failed read does: it throws while data to be kept is read, and
 * otherwise is reported and filled with zeros. EndOpen also records which file the samples come
 * from, and the two change checks compare against that record later.
 */
#include "formats/ReaderDoc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/Globals.h"
#include "doc/DataDocNativeFile.h"
#include "doc/WholeFileReads.h"
#include "platform/Host.h"

namespace {

// The cast matters: tolower is undefined for negative values, which a plain char above 127 can be.
char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Names

bool CReaderDoc::HasExtension(const std::string& path, const char* ext)
{
    const std::size_t n = std::strlen(ext);
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only the file name may supply the extension, so a name shorter than ext fails here before
    // the comparison could reach back into the folder part.
    if (path.size() - nameStart < n) return false;
    const std::size_t from = path.size() - n;
    for (std::size_t i = 0; i < n; ++i)
        if (Lower(path[from + i]) != Lower(ext[i])) return false;
    return true;
}

bool CReaderDoc::ContainsNoCase(const std::string& text, const char* part)
{
    const std::size_t n = std::strlen(part);
    if (n == 0) return true;
    auto it = std::search(text.begin(), text.end(), part, part + n,
                          [](char a, char b) { return Lower(a) == Lower(b); });
    return it != text.end();
}

std::string CReaderDoc::FindCompanionFile(const std::string& path, const char* ext)
{
    const std::string wanted = path.substr(0, path.size() >= 4 ? path.size() - 4 : 0) + ext;
    std::error_code ec;
    namespace fs = std::filesystem;
    if (fs::is_regular_file(wanted, ec)) return wanted;
    const fs::path p(wanted);
    const std::string name = p.filename().string();
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        // With equal lengths, containing the name means equalling it apart from case. The
        // error_code overloads make an unreadable folder end the search instead of throwing.
        if (other.size() == name.size() && ContainsNoCase(other, name.c_str()) && it->is_regular_file(ec))
            return (p.has_parent_path() ? (folder / other) : fs::path(other)).string();
    }
    return wanted;
}

// Runs alternate valid, gap, valid, starting with a valid one, so an even count means the last run
// is a gap. Cutting works from the back: {100, 20, 50} fitted to 110 drops the 50, then takes 10
// off the 20, giving {100, 10}. Fitted to 200 it gains a trailing gap of 30.
CSegmentList CReaderDoc::FitRuns(CSegmentList runs, int samples)
{
    if (runs.empty()) runs.push_back(0);
    // Summed in 64 bits, since the run lengths together may exceed an int.
    std::int64_t sum = 0;
    for (int r : runs) sum += r;
    while (sum > samples && !runs.empty()) {
        const std::int64_t cut = std::min<std::int64_t>(runs.back(), sum - samples);
        runs.back() -= int(cut);
        sum -= cut;
        // Emptied runs are dropped, but the first stays even at 0 so that the list is never empty.
        if (runs.back() == 0 && runs.size() > 1) runs.pop_back();
    }
    if (sum < samples) {
        if (runs.size() % 2 == 0)
            runs.back() += int(samples - sum);
        else
            runs.push_back(int(samples - sum));
    }
    return runs;
}

// ---------------------------------------------------------------------------------------------------
// Details dialog

std::unique_ptr<cFileDetails> CReaderDoc::MakeFileDetails()
{
    auto d = std::make_unique<cFileDetails>();
    FillFileDetails(*d);
    return d;
}

void CReaderDoc::FillFileDetails(cFileDetails& d)
{
    d.m_Path = GetDataFilePath().empty() ? GetPathName() : GetDataFilePath();
    d.m_Comment = GetFileComment();
    d.m_NumTraces = GetNumTraces();
    // Trace 0 is asked only when there is one; a document without traces shows 0 samples and so a
    // duration of 0.
    d.m_NumSamples = GetNumTraces() > 0 ? GetNumSamples(0) : 0;
    d.m_SampleInterval = GetSampleInterval();
    d.m_Duration = double(d.m_NumSamples) * d.m_SampleInterval;
    d.m_NoShowAgain = QuietOpen != 0;
    d.m_ShowCancel = IsOpening();
    d.m_Cancelled = false;
}

void CReaderDoc::OnFileInfo()
{
    std::unique_ptr<cFileDetails> d = MakeFileDetails();
    AskUser(*d);
    // Cancel counts only if it was offered, that is during an open; File > Info on a loaded
    // document cannot set the abort flag.
    SetOpenAborted(d->m_Cancelled && d->m_ShowCancel);
    QuietOpen = d->m_NoShowAgain ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Steps of an open

void CReaderDoc::BeginOpen(const std::string& path)
{
    SetOpening(true);
    SetOpenAborted(false);
    SetPathName(path);
    SetDataFilePath(path);
    // Comes after the opening flag is set: ReadDataAt throws only when both the flag and the read
    // watch are on.
    BeginOpenReads();
}

void CReaderDoc::ShowGapsNoticeUnlessQuiet()
{
    if (HasGaps()) ShowGapsNotice();
}

bool CReaderDoc::RunDetailsUnlessQuiet()
{
    if (QuietOpen) return true;
    OnFileInfo();
    return !IsOpenAborted();
}

bool CReaderDoc::ReadHeaderIfWanted()
{
    if (!LoadHeaderIfAvailable) return false;
    // A reader that has already marked its blocks has locked channel a; the header's channels take
    // the place of the reader's all the same (the lock guards against the user's edits), and the
    // channel is locked again afterwards.
    CEventChan* blockStarts = GetEventChan(0);
    const bool locked = blockStarts->GetLockedFlag();
    blockStarts->SetLocked(false);
    const bool read = ReadHeaderFile();
    // Only a lock that was there before is put back; otherwise the channel stays as the header
    // read left it.
    if (locked) blockStarts->SetLocked(true);
    return read;
}

void CReaderDoc::ApplyTemplateIfWanted()
{
    if (TemplateOpenMode) ApplyRetainedSettings();
}

void CReaderDoc::StartCache()
{
    // Without this a block cached earlier could pass for the first block of the new file.
    InvalidateCache();
    SetReadPosition(0);
    // The first block is read by the open, so that a reader's read error shows then; like every
    // refill, a failed read leaves the block unread, to be read again when it is shown, measured or
    // copied, so the open goes on.
    FillBlockAtReadPosition();
}

bool CReaderDoc::EndOpen()
{
    // A read the open made failed, whoever caught it: something it keeps is incomplete.
    if (!EndOpenReads(true)) return FailOpen();
    SetOpening(false);
    m_SourceByPath = false;
    // An open file object is identified through itself, a library's file through its path. With
    // neither, the identity is cleared and DescribeSampleSourceChange reports no change.
    if (const CFile* file = GetSampleFile(); file && file->IsOpen()) {
        m_SourceIdentity.TakeOpen(*file);
    } else if (SamplesReadByPath()) {
        m_SourceByPath = true;
        m_SourceIdentity.TakePath(GetDataFilePath());
    } else {
        m_SourceIdentity.Clear();
    }
    const CFile* file = GetSampleFile();
    // When the samples come from the file at the data file path, one identity serves both checks;
    // a second is taken only if the format reads its samples elsewhere.
    m_DataIsSource = m_SourceByPath || (file && file->IsOpen() && file->GetFilePath() == GetDataFilePath());
    if (m_DataIsSource)
        m_DataIdentity.Clear();
    else
        m_DataIdentity.TakePath(GetDataFilePath());
    return true;
}

// Compares by path even when the samples' file is held open, so this check looks at whatever now
// stands at the data file path, while DescribeSampleSourceChange looks at the open file.
cFileChange CReaderDoc::DescribeDataFileChange() const
{
    const CFileIdentity& identity = m_DataIsSource ? m_SourceIdentity : m_DataIdentity;
    if (!identity.IsSet()) return {};
    return identity.DescribePathChange(GetDataFilePath());
}

cFileChange CReaderDoc::DescribeSampleSourceChange() const
{
    if (!m_SourceIdentity.IsSet()) return {};
    if (m_SourceByPath) return m_SourceIdentity.DescribePathChange(GetDataFilePath());
    const CFile* file = GetSampleFile();
    if (!file || !file->IsOpen()) return {};
    return m_SourceIdentity.DescribeOpenChange(*file);
}

bool CReaderDoc::FailOpen()
{
    // The outcome is ignored because the open has already failed; the call only ends the watch
    // that BeginOpen started.
    EndOpenReads(false);
    if (GetDataFile().IsOpen()) GetDataFile().Abort();
    SetNumTraces(0);
    SetNumSamples(0);
    SetOpening(false);
    return false;
}

// ---------------------------------------------------------------------------------------------------
// File reading

bool CReaderDoc::OpenDataFile(const std::string& path)
{
    CFile& file = GetDataFile();
    if (file.IsOpen()) file.Abort();
    // Reset before the attempt, so that a failed open cannot leave the previous file's length for
    // ReadDataAt to compare with.
    m_OpenedLength = 0;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    try {
        m_OpenedLength = file.GetLength();
    } catch (const CFileException&) {
        m_OpenedLength = 0;   // nothing known to have been there
    }
    return true;
}

bool CReaderDoc::OpenNamedDataFile(const std::string& path, const char* ext, unsigned icon)
{
    if (!ContainsNoCase(path, ext)) {
        MessageBoxF(icon, "You must select a %s file", ext);
        return false;
    }
    if (!OpenDataFile(path)) {
        Host().MessageBox("Failed to open file.");
        return false;
    }
    return true;
}

bool CReaderDoc::ReadArchivePass(const std::function<bool(CArchive&)>& read)
{
    try {
        CArchive ar(GetDataFile(), CArchive::load);
        const bool ok = read(ar);
        // Closed inside the try, so an error raised by closing is handled like one raised by read.
        ar.Close();
        return ok;
    } catch (const std::exception& e) {
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
        ResetAllEventChans();
        DeleteAllMarkers();
        DeleteAllAnnotations();
        return false;
    }
}

// The order and width of these reads are the stored layout: changing one shifts every field after
// it.
void CReaderDoc::ReadTraceSettings(CArchive& ar, int t)
{
    SetTraceFlag(t, ar.Get<std::int32_t>());
    SetTraceMax(t, ar.Get<double>());
    SetTraceMin(t, ar.Get<double>());
    SetTraceNumber(t, ar.Get<std::int32_t>());
    SetTraceInfo(t, ar.ReadString());
    SetTraceName(t, ar.ReadString());
    SetTraceColour(t, ar.Get<std::uint32_t>());
    SetTraceLineMode(t, ar.Get<std::int32_t>());
    SetTraceGain(t, double(ar.Get<float>()));
}

// Example: the file had 1000 bytes at the open and 200 are wanted at 900. If it still has 1000,
// 100 arrive and the rest is quietly 0. If it now has 950, only 50 arrive, and since 950 is below
// 1000 the loss is reported.
std::size_t CReaderDoc::ReadDataAt(std::uint64_t pos, void* dest, std::size_t bytes)
{
    auto* out = static_cast<std::uint8_t*>(dest);
    std::size_t got = 0;
    bool failed = false;
    CFile& file = GetDataFile();
    if (file.IsOpen() && bytes > 0) {
        try {
            file.Seek(std::int64_t(pos), CFile::begin);
            // A single Read may deliver less than asked; only a return of 0 is taken as the end of
            // the file.
            while (got < bytes) {
                const std::size_t r = file.Read(out + got, bytes - got);
                if (r == 0) break;
                got += r;
            }
        } catch (const CFileException& e) {
            // Read for the open (not a refill): the open stops here, with the system's reason.
            if (IsOpening() && ReadFailuresCounted()) throw;
            ShowReadError(e.what());
            failed = true;
        }
    }
    if (got < bytes) {
        std::memset(out + got, 0, bytes - got);
        // Bytes the file held when it was opened and holds no longer (cut short by another program):
        // what they held is unknown, not 0.
        if (!failed && pos + got < m_OpenedLength && !IsOpening()) ShowReadError(kFileShorterReason);
    }
    return got;
}

const std::uint8_t* CReaderDoc::ReadBlockFrames(std::uint64_t dataStart, std::size_t frameBytes, const cBlockRange& range)
{
    const std::size_t total = frameBytes * std::size_t(std::max(range.count, 0));
    // The buffer only grows, and growing may move it, so a pointer from an earlier call must not
    // be kept.
    if (m_BlockFrames.size() < total) m_BlockFrames.resize(total);
    // The start is widened to 64 bits before multiplying, so offsets beyond 2 GB do not overflow.
    ReadDataAt(dataStart + std::uint64_t(range.start) * frameBytes, m_BlockFrames.data(), total);
    return m_BlockFrames.data();
}

void CReaderDoc::ShowReadError(const std::string& reason)
{
    // False means there is nothing to show, as the failure has been reported before.
    if (!NoteSampleReadFailure(reason)) return;
    MessageBoxF(MB_ICONEXCLAMATION, "Couldn't read samples from file %s.\n%s", GetDataFilePath().c_str(), reason.c_str());
}
