#pragma once
// The multi-process batch without its window: the batch file (".skmr-batch") that keeps an ordered
// list of configured operations, and the runner that applies the whole list to files.
//
// Batch file (CArchive, little-endian): int32 schema 2; the archive string "CMultiBatch" (present when
// the schema is above 1); u32 entry count; then for each entry its run-time class name (archive
// string) followed by the entry's settings exactly as its settings file stores them (the class name
// again, the batch head, then each class level's block). Entry blocks carry no length, so an entry of
// a class this program does not know ends the reading.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CArchive;
class CBatchBaseSettings;

// A batch file that is not one, or names an operation that cannot be read; the text says which.
class CMultiBatchFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kMultiBatchIdentifier = "CMultiBatch";
inline constexpr const char* kNotMultiBatchText =
    "This does not appear to be a Multi-process batch configuration file.";

// Where the entries of a batch file go while it is read: Begin makes a new entry of that class and
// returns its settings to be filled (null when the class is unknown), Commit keeps it once its
// settings are read whole, Discard drops it. The gui's batch dialog makes each entry a dialog; the
// settings list below makes plain settings.
class IMultiBatchSink {
public:
    virtual ~IMultiBatchSink() = default;
    virtual CBatchBaseSettings* Begin(const std::string& className) = 0;
    virtual void Commit() = 0;
    virtual void Discard() = 0;
};

// Writes the entries, completely or not at all. Throws CFileException or CArchiveException.
void StoreMultiBatchFile(const std::vector<CBatchBaseSettings*>& entries, const std::string& path);
void StoreMultiBatch(CArchive& ar, const std::vector<CBatchBaseSettings*>& entries);
// Reads the entries into sink, in order. The entries read before a problem stay with the sink. Throws
// CMultiBatchFileError (another file, an unknown operation, an entry that is not what it claims) or
// CArchiveException (a damaged or short file).
void LoadMultiBatch(CArchive& ar, IMultiBatchSink& sink);
// The same from a file; false when it cannot be opened (nothing is read then).
bool LoadMultiBatchFile(const std::string& path, IMultiBatchSink& sink);

// A batch list of plain settings, made by the settings registry (runs without a window).
class CMultiBatchSettingsList : public IMultiBatchSink {
public:
    CBatchBaseSettings* Begin(const std::string& className) override;
    void Commit() override;
    void Discard() override { m_Pending.reset(); }
    std::vector<CBatchBaseSettings*> Entries() const;
    std::vector<std::unique_ptr<CBatchBaseSettings>> m_Entries;

private:
    std::unique_ptr<CBatchBaseSettings> m_Pending;
};

// How a batch went.
struct cMultiBatchSummary {
    int written = 0;                     // outputs put in place
    int failed = 0;                      // files that gave no output (named in the process-error text)
    bool cancelled = false;              // the user stopped the batch after the file in hand
    unsigned workers = 1;                // files worked on at once
    std::vector<std::string> outputs;    // the outputs written, in the order of the files
    std::vector<std::string> failures;   // the files that gave no output
    std::vector<std::string> notDone;    // the files not worked on (outputs kept, or cancelled before)
    std::string report;                  // what the batch showed at its end
};

// Applies the entries, in order, to each file. Every file is first written as a native data file (the
// first entry when it is a transform, else an unchanged copy); each later transform replaces that
// file, each event operation edits it. The output is the input's name without extension followed by
// "_tr.skmr-dat" with writeNewFile set, else ".skmr-dat". Each file's whole chain is worked in a
// private folder beside its output and put in place only when it completes, so an output is written
// with every operation or not at all. A file that cannot be read or that a transform refuses is
// named in the process-error text (in file order) and the batch goes on; Cancel stops after the files
// in hand. A file counts as written only when every entry succeeded on it and its output (with what
// the entries wrote beside it) is in place; a failed entry gives the file one problem naming the file
// and the entry. At the end one report says what was written and in which folder, what failed, what
// was not worked on, and the process errors (titled "Process errors" when there are any). Every
// entry's batch flag is set. Work folders that a batch killed part way left beside the outputs (their
// process gone) are removed first.
//
// workers files are worked on at once (0: one per core of the machine), each by a thread with its
// own copy of the entries (as the batch file stores them), its own documents and no window. The
// files run one at a time on the calling thread instead when workers is 1, when an input or output
// is open in the program, when an entry may draw random numbers (the order of the draws would
// change the results), or when an entry does not come back whole from its stored form.
cMultiBatchSummary RunMultiBatch(const std::vector<CBatchBaseSettings*>& entries, const std::vector<std::string>& paths,
                                 bool writeNewFile, unsigned workers = 0);

inline constexpr const char* kMultiBatchTitle = "Multi-process batch";
