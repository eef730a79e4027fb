#pragma once
// Whole-file operations and the reads of samples that fail under them.
//
// Viewing a recording tolerates a failed read: the format says so once, and the block it missed is
// unread (its samples read as NaN, never as values) until the next time it is shown or measured reads
// it again (DataDoc.h, SetReadPosition). An operation that writes a file from the samples (Save As, a
// transform, a filter, a detection whose events are saved, an export, a batch step) must not: a file
// holding anything in place of samples would be taken for a result. Such an operation holds a
// CWholeFileReads on the document while it reads: a failed read then throws CSampleReadError at once
// (naming the file and why), and Check(), called before the result is kept, throws when any read
// failed meanwhile (even one a caller caught; or a read of another document on the same thread, which
// the operation may read too) or the file the samples come from changed while they were read. The operation's own catch
// reports it once, naming the user's file and the step, and writes nothing.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CDataDoc;
class CEventChan;

class CSampleReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CWholeFileReads {
public:
    // sinceOpen: the operation opened the document itself (a batch, a run over files not open), so a
    // read that failed while it was opened counts too. After a failed read the cache is emptied, so
    // that the pass reads again what such a read missed.
    explicit CWholeFileReads(CDataDoc& doc, bool sinceOpen = false);
    ~CWholeFileReads();
    CWholeFileReads(const CWholeFileReads&) = delete;
    CWholeFileReads& operator=(const CWholeFileReads&) = delete;

    // Throws CSampleReadError when a read of samples failed since the pass began, or when the samples'
    // file changed in place meanwhile.
    void Check() const;
    // Whether a read failed since the pass began.
    bool Failed() const;

private:
    CDataDoc& m_Doc;
    std::int64_t m_FailuresBefore, m_ThreadFailuresBefore;
};

// The event channels of a document as they were, to put back when an operation that adds events
// from the samples fails part way (unlocked channels only: a locked one cannot have changed).
class CEventChansSnapshot {
public:
    explicit CEventChansSnapshot(const CDataDoc& doc);
    ~CEventChansSnapshot();
    void Restore(CDataDoc& doc) const;

private:
    std::vector<std::unique_ptr<CEventChan>> m_Chans;
};

// The reason given for samples of a file that another program cut short while it was open.
inline constexpr const char* kFileShorterReason =
    "The file has become shorter since it was opened: what it no longer holds is shown as unread.";

// "Couldn't read samples from file PATH: REASON." (the reason's own full stop kept).
std::string SampleReadErrorText(const std::string& path, const std::string& reason);
// What a whole-file operation that failed says of its output: "Nothing was written." or, when a file
// of that name exists, "Nothing was written: NAME is unchanged."
std::string NothingWrittenText(const std::string& output);
// reason, followed on a line of its own by NothingWrittenText(output) unless it already says that
// nothing was written.
std::string ReasonNothingWritten(const std::string& reason, const std::string& output);
