#pragma once
// CReaderDoc: the common part of the foreign-format documents. Each format derives from it, opens its
// file read-only and fills the document model, and refills the cache through FillCacheBlock.
//
// An open follows these steps; each format keeps its own order of the optional ones:
//   1. BeginOpen(path): the loading flag, the path, the data-file path (for the side-car header), and
//      the watch on the open's reads;
//   2. CDataDoc::OnOpenDocument (the base open, running Serialize on a load archive);
//   3. parse the file (in Serialize or after the base open);
//   4. ShowGapsNoticeUnlessQuiet, for formats with gaps;
//   5. RunDetailsUnlessQuiet: the details dialog, false when the user cancelled;
//   6. ReadHeaderIfWanted: the side-car header when "Load hdr if available" is on;
//   7. ApplyTemplateIfWanted: the retained view settings in the Template open mode;
//   8. StartCache: the read position at 0 and the first block read;
//   9. EndOpen: the loading flag cleared, true; false (FailOpen) when a read of the open failed.
// A format that finds its file unusable shows its message and returns FailOpen(): the data file is
// closed and the model emptied, so a failed document holds nothing half-read. Callers that are
// handed a document (the document factory) get one only when the open succeeded.
//
// A read of a file that fails while the open reads what it keeps (headers, events, markers,
// annotations, companion files, the side-car header; not the first block of samples) fails the open:
// ReadDataAt then throws the system's error, and EndOpen refuses the open whatever reader caught one
// (CDataDoc::BeginOpenReads).
//
// A read of the first block of samples that fails lets the open go on after the format's message:
// the block is unread, and read again when it is shown or measured (CDataDoc::FillBlockAtReadPosition).
//
// Refills read the file sequentially from the block start. ReadDataAt never leaves stale bytes:
// whatever a short read or a read error did not deliver is zero (a failed read's block, and one that
// reaches into bytes the file has lost since the open, is then unread as a whole).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doc/DataDoc.h"
#include "formats/ReaderDialogs.h"

class CReaderDoc : public CDataDoc {
public:
    CReaderDoc() = default;
    ~CReaderDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CReaderDoc"; }

    // File > Info, also run during the open: fills the details (FillFileDetails), runs the dialog,
    // then the abort-open flag takes its Cancel and QuietOpen its do-not-show-again box.
    virtual void OnFileInfo();

    // The file the samples are read from changed in place since the open (the file the format really
    // reads: its own file object, or the data file): its samples are another program's now. A file
    // deleted or renamed over is still the one open here. A format whose samples come from a library
    // that opens the file by its path is checked through the path; one that read every sample at the
    // open has nothing to check.
    cFileChange DescribeSampleSourceChange() const override;
    cFileChange DescribeDataFileChange() const override;

    // Whether path's extension is ext (".wav"), ignoring case. The path itself is never changed.
    static bool HasExtension(const std::string& path, const char* ext);
    // Whether text contains part, ignoring ASCII case.
    static bool ContainsNoCase(const std::string& text, const char* part);
    // The file beside path with the same name and extension ext (".fun"): path without its last
    // four characters, followed by ext. When no such file exists, a file in the same folder whose name
    // differs from it only in case is taken (recordings copied from systems that ignore case); else
    // the first form is returned (and will not open). The path itself is never changed.
    static std::string FindCompanionFile(const std::string& path, const char* ext);
    // A run list made to span exactly samples: runs past the end are cut, a shortfall becomes a
    // trailing gap (or lengthens the trailing gap). An empty list becomes one valid run of 0 first.
    static CSegmentList FitRuns(CSegmentList runs, int samples);

protected:
    // The record the details dialog shows; formats with their own dialog return a derived record.
    virtual std::unique_ptr<cFileDetails> MakeFileDetails();
    // The common fields of the details: path, comment, traces, samples of trace 1, interval,
    // duration, the box from QuietOpen and Cancel offered while loading.
    void FillFileDetails(cFileDetails& d);

    // ---- Steps of an open ----
    void BeginOpen(const std::string& path);
    // With gaps and the gaps notice not suppressed, shows it; GapsNoticeSuppressed then takes the
    // state of its box.
    void ShowGapsNoticeUnlessQuiet();
    // Unless QuietOpen is set, runs OnFileInfo; false when the user cancelled (abort-open set).
    bool RunDetailsUnlessQuiet();
    // The side-car header when "Load hdr if available" is on; true when one was read.
    bool ReadHeaderIfWanted();
    void ApplyTemplateIfWanted();
    // Read position 0 and the first block (also when a block was cached before).
    void StartCache();
    bool EndOpen();
    // Closes the data file, empties the traces and clears the loading flag; returns false.
    bool FailOpen();
    // The file the samples are read from after the open: the data file while it is open (formats
    // that read through a file object of their own return that one); null when no file is read after
    // the open.
    virtual const CFile* GetSampleFile() const { return GetDataFile().IsOpen() ? &GetDataFile() : nullptr; }
    // True for a format without a file object whose samples a library reads by the file's path.
    virtual bool SamplesReadByPath() const { return false; }

    // ---- File reading ----
    // Reads bytes at pos of the data file into dest; returns the bytes read. Bytes beyond the end
    // of the file, or lost to a read error (reported once per document), are set to 0; bytes the file
    // held when it was opened and no longer holds are a failed read too (ShowReadError). A read error
    // while the open reads what it keeps throws CFileException instead.
    std::size_t ReadDataAt(std::uint64_t pos, void* dest, std::size_t bytes);
    // Opens path read-only into the data file; false (nothing shown) when it cannot be opened.
    bool OpenDataFile(const std::string& path);
    // The first steps of the readers that keep their file open: a path without ext (".vet", any
    // case) shows "You must select a .vet file" with icon; a file that does not open shows "Failed to
    // open file.". False after either message.
    bool OpenNamedDataFile(const std::string& path, const char* ext, unsigned icon);
    // The whole open data file read by read in one archive pass. False when read returns false (it
    // shows its own message) or throws: the error's text is then shown and the event channels,
    // markers and annotations read so far are cleared.
    bool ReadArchivePass(const std::function<bool(CArchive&)>& read);
    // Trace t's stored settings: flag, max, min, number, info, name, colour, line mode, gain (f32).
    void ReadTraceSettings(CArchive& ar, int t);
    // The frames of a block: range.count frames of frameBytes bytes each from dataStart + range.start x
    // frameBytes, in a buffer the document keeps until the next call (bytes past the end read as 0).
    const std::uint8_t* ReadBlockFrames(std::uint64_t dataStart, std::size_t frameBytes, const cBlockRange& range);
    // A refill's read failed (its block reads 0): "Couldn't read samples from file %s.\n%s" with the
    // reason, once per document; within a whole-file pass it throws instead (NoteSampleReadFailure).
    void ShowReadError(const std::string& reason);

private:
    std::vector<std::uint8_t> m_BlockFrames;
    std::uint64_t m_OpenedLength = 0;   // of the data file when OpenDataFile opened it
    CFileIdentity m_SourceIdentity;     // the samples' file as the open left it
    bool m_SourceByPath = false;
    CFileIdentity m_DataIdentity;   // the file at the data file path, when it is not the samples' file
    bool m_DataIsSource = false;
};
