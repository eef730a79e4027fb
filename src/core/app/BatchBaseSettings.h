#pragma once
// CBatchBaseSettings: the settings every batch-capable operation shares, and the head of the dialog
// settings file (".skmr-cfg") that stores them. Each settings class of an operation derives from it
// (directly or through the settings of an intermediate dialog base) and appends its own block.
//
// File layout (CArchive, little-endian):
//   archive string  the run-time class name of the concrete dialog ("CGenSmooth")
//   int32           1 (schema of this head)
//   int32           the batch flag
//   ...             one block per class level below this one, nearest base first; as a rule an int32
//                   schema number of that level, then that level's fields
// While a file of another class is loaded, m_LoadMismatch is set and every level skips its block.
#include <string>

class CArchive;

class CBatchBaseSettings {
public:
    CBatchBaseSettings() = default;
    virtual ~CBatchBaseSettings() = default;
    CBatchBaseSettings(const CBatchBaseSettings&) = default;
    CBatchBaseSettings& operator=(const CBatchBaseSettings&) = default;

    // The run-time class name of the dialog these settings belong to; stored as the file's identifier.
    virtual std::string GetRuntimeClassName() const { return "CBatchBaseDlg"; }

    // Storing writes the head; loading reads it and, for a file of another class, reports
    // "Unrecognized configuration file format. Expected %s but read %s." and sets m_LoadMismatch.
    // Every subclass calls its base first, then stores or (unless m_LoadMismatch) loads its block.
    virtual void Serialize(CArchive& ar);

    // The opening of the operation's history entry: MakeLogStartText, the batch name, "\r\n".
    // Subclasses append lines describing their parameters.
    virtual std::string GetLogHeader() const;

    int IsBatchMode() const { return m_Batch; }
    void SetBatchMode(int batch) { m_Batch = batch; }
    const std::string& GetBatchName() const { return m_BatchName; }

    std::string m_BatchName;      // the operation's name ("Smooth", "Threshold" ...), set by each class
    int m_Batch = 0;              // apply the operation to a set of files
    bool m_LoadMismatch = false;  // set while a file of another class is being loaded
};

// Writes the settings to path completely or not at all (a temporary file beside it is renamed over
// it). Throws CFileException or CArchiveException on failure; the old file is then unchanged.
void StoreSettingsFile(CBatchBaseSettings& settings, const std::string& path);
// Loads the settings from path. False, with nothing changed and nothing shown, when the file cannot
// be opened. A damaged or short file throws CArchiveException (the fields read before keep their
// new values); a file of another class is reported and leaves the settings as they were.
bool LoadSettingsFile(CBatchBaseSettings& settings, const std::string& path);
// The class name at the head of a settings file; empty when the file cannot be opened or read. When
// it opens but is too short to hold a name (or a read fails), *readError (when given) takes the
// archive's or the system's error text.
std::string ReadSettingsClassName(const std::string& path, std::string* readError = nullptr);
