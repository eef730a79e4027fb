#pragma once
// CAtomicFile: writes a file completely or not at all. The data goes to a temporary file created
// beside the target; Commit() flushes it to disk and renames it over the target. Without Commit the
// temporary is removed and the target stays as it was. The original is never deleted first.
#include <string>

#include "platform/File.h"

class CAtomicFile : public CFile {
public:
    // Creates the temporary file (readable and writable) or throws CFileException.
    explicit CAtomicFile(const std::string& targetPath);
    ~CAtomicFile() override;   // removes the temporary unless committed

    // Flushes to disk and closes the temporary, keeping it for Commit.
    void Close() override;
    // Closes and removes the temporary; the target is untouched.
    void Abort() override;
    // Makes the written data the target's content; throws CFileException (the target then is unchanged).
    void Commit();

    // Flushes to disk and closes the temporary, and lets it go: it is neither renamed nor removed
    // here; the caller puts it in the target's place later (ReplaceFileWith) or removes it. Returns its
    // path (TempPathPattern beside the target, which a later write or opening of the target clears away
    // once its process is gone).
    std::string Release();

    bool IsCommitted() const { return m_committed; }
    const std::string& GetTargetPath() const { return m_target; }
    const std::string& GetTempPath() const { return m_path; }

private:
    std::string m_target;   // what a symbolic link given as the target points at
    bool m_committed = false;
};

// Temporaries are named after their target, ".NAME.<pid>-<12 hex>.tmp" beside it (NAME: what a symbolic
// link target points at), so that a later write or opening of the same target finds and removes what
// a killed operation left: a temporary whose process (pid) no longer runs is stale.
//
// Creates one exclusively (mode 0666 less the umask, open for reading and writing) and returns its
// descriptor, its path in tempPath; -1 with errno set when none can be made. Stale temporaries of the
// target go first.
int CreateTempFileBeside(const std::string& targetPath, std::string& tempPath);
// Whether entry (a name in the target's folder) is a temporary of a write of targetName that no
// running process owns: ours (above), or one of the form before process numbers (".NAME.<12 hex>.tmp").
bool IsStaleTempOf(const std::string& entry, const std::string& targetName);
// Removes the stale temporaries of targetPath (and, for a symbolic link, of the file it points at).
void RemoveStaleTemporariesOf(const std::string& targetPath);

// Syncs the folder that holds path, so that a rename or removal in it is on the disk.
void SyncFolderOf(const std::string& path);
