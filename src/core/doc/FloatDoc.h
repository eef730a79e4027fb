#pragma once
// CFloatDoc: the document of the native data file (".skmr-dat", and the legacy ".flt" read by the same
// code), file-type code 5.
//
// Opening reads only the header and the settings tail: the trace start positions and the tail
// position are worked out from the run lists, and the document keeps the file open to read 32,768
// samples of every trace at a time into the cache when a read leaves the cached block. Files of every
// version from 1 to 48 are read; before version 22 the samples follow the tail, interleaved frame by
// frame, from version 22 on they stand trace after trace between header and tail.
//
// Saving (OnFileSave) rewrites only the header's version word and the tail of a file of version 22 or
// later; an older file is written whole into a new file beside it, which the document shell puts in
// its place and reopens. A transform's output document is built with the constructor that copies
// another document; it never opens a file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/FileTypes.h"
#include "doc/DataDoc.h"

class CArchive;
class CEventChan;

// What the file-details dialog shows at open and for File > Info: a request (AskUser,
// platform/UiRequests.h) that the gui's reader dialogs answer; unanswered, it closes with OK.
struct cFloatDetails {
    int m_Version = 0;
    std::string m_Path;
    std::string m_Comment;
    int m_NumTraces = 0;
    int m_NumSamples = 0;        // of trace 0
    double m_SampleInterval = 0.0;
    float m_Duration = 0.0f;     // samples of trace 0 x sample interval
    bool m_Opening = false;      // Cancel is offered only while opening
    bool m_QuietOpen = false;    // state of "Do not show this again on loading files."; the answer sets it
    bool m_Cancelled = false;    // the answer: the dialog closed through Cancel
};

class CFloatDoc : public CDataDoc {
public:
    CFloatDoc();
    // A copy of source for a transform's output: its settings, add-ins and event channels (channels
    // below the program's current channel count), no file and no samples.
    explicit CFloatDoc(CDataDoc& source);
    ~CFloatDoc() override;

    const char* GetRuntimeClassName() const override { return "CFloatDoc"; }
    int GetFileType() const override { return kFileTypeFloat; }

    // Loads. A storing archive is refused with CArchiveException: nothing is written.
    void Serialize(CArchive& ar) override;
    // Opens, loads and prepares the cache; false leaves no document.
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;
    // Copies the trace's stored samples straight from this document's file (divided by the gain);
    // files before version 22 go through the cache.
    void WriteTraceSamples(CArchive& ar, int t) override;
    // Trace by trace straight from the file where WriteTraceSamples copies from it (the file holds
    // the traces one after another), else block by block through the cache.
    void WriteAllTraceSamples(CArchive& ar) override;
    void CopyTraceSamples(CFile& out, std::span<const int> traces, std::span<const std::uint64_t> offsets) override;

    // File > Save. False when nothing was saved (a message says why).
    bool OnFileSave() override;
    // Why the last File > Save failed, in a few words (empty after a success).
    const std::string& GetSaveFailure() const { return m_SaveFailure; }
    // The document keeps its file open to write into.
    bool CanFileSave() const override { return !GetDataFilePath().empty() && GetDataFile().IsOpen(); }
    // A file deleted or replaced by another (renamed over it) leaves the open one as it was: only a
    // change in place counts.
    cFileChange DescribeSampleSourceChange() const override;
    // File > Info: the details dialog; records whether the user cancelled it.
    void OnFileInfo();
    // Prepares a copied document for an output in which each trace flagged in added (128 ints) is
    // followed by an added trace; returns the new trace count.
    int MakeRoomForAddedTraces(const int* added);

    std::uint64_t GetTraceStartPos(int t) const { return m_TraceStart[std::size_t(t)]; }
    std::uint64_t GetTailPos() const { return m_TailPos; }
    bool IsDetailsCancelled() const { return m_DetailsCancelled; }
    bool StoresTracesApart() const override;

protected:
    bool ReadTraceRunDirect(int trace, int start, int count, float* out) override;

private:
    // The trace's stored samples from this document's file (divided by the gain) at out's position.
    void CopyStoredTrace(CFile& out, int t);
    void FillInterleavedBlock(const cBlockRange& range);
    void FillTraceMajorBlock(const cBlockRange& range);
    // False when not every byte could be read (the failure noted and said once; the rest reads 0).
    bool ReadAt(std::uint64_t pos, void* dest, std::size_t bytes);
    void LoadTaggedAddIns(CArchive& ar, int version);
    void LoadEventChannelBlock(CArchive& ar, int version);
    void CheckEpisodicBoundaries();
    // Loads the file as it was before an interrupted save that cannot be put back (a file that cannot
    // be written), reading it through the save's journal.
    bool LoadAsBeforeSave(const std::string& path);
    bool SaveInPlace();
    bool SaveWhole();
    // A document opened read-only because the file could not be opened for writing for a reason that
    // may have passed (not a lack of permission): the file opened for writing now, in place of the
    // read-only one, when it is still the file opened. False, after a message with the reason, when not.
    bool ReopenForWriting();

    std::array<std::uint64_t, kMaxTraces> m_TraceStart{};
    std::uint64_t m_TailPos = 0;
    bool m_ReadOnly = false;            // the file could be opened for reading only
    int m_ReadWriteError = 0;           // why it could not be opened for writing too (errno; 0: kept read-only)
    CFileIdentity m_Opened;             // the file as it was opened or last saved here
    std::string m_SaveFailure;          // why the last save failed
    bool m_DetailsCancelled = false;
};

// Opens a native data file by path without a window (no details dialog, no notices): for command
// line tools and batch work. Null after a message when the file cannot be opened or read.
std::unique_ptr<CFloatDoc> OpenNativeDataFile(const std::string& path);
