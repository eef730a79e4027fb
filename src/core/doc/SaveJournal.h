#pragma once
// CSaveJournal: the rollback journal of an in-place save of a native data file. Before the save
// overwrites anything, the bytes it will overwrite (with their offsets) and the file's old length are
// written, with a checksum, to a hidden file beside the data file (".NAME.skmr-journal"), synced and
// renamed into place; the journal is removed once the new tail and header are on disk. A journal
// found beside a file when it is opened means that a save was interrupted: replaying it puts the old
// bytes back and the old length, so the file opens as it was before that save.
#include <cstdint>
#include <string>
#include <vector>

class CFile;

class CSaveJournal {
public:
    explicit CSaveJournal(std::string dataPath) : m_DataPath(std::move(dataPath)) {}

    static std::string PathFor(const std::string& dataPath);

    void SetOldLength(std::uint64_t length) { m_OldLength = length; }
    // Bytes that the save will overwrite at offset, as they are now.
    void Add(std::uint64_t offset, std::vector<std::uint8_t> oldBytes);
    // The count bytes at offset of the data file, as they are now, copied into the journal by Commit.
    void AddFromFile(std::uint64_t offset, std::uint64_t count);
    // Writes the journal completely (synced, then renamed into place) or throws CFileException. The
    // pieces added from the file are read from dataFile (open for reading) a piece at a time.
    void Commit(CFile* dataFile = nullptr);
    // Puts the old bytes and length back into file (open for writing) and syncs it.
    void RollBack(CFile& file) const;
    // Removes the journal (after the save is on disk, or rolled back).
    void Remove() const;

    // Removes the temporary files that a save of dataPath (or of its journal) cut short left beside it
    // (and beside the file a symbolic link dataPath points at).
    static void RemoveOrphanTemporaries(const std::string& dataPath);
    // The whole-file temporaries ("datXXXX.tmp") in dataPath's folder that no write has touched for
    // idleSeconds: what whole rewrites and transforms killed in the middle left behind. They are not
    // tied to one file by name, so the user is asked before they go.
    static constexpr int kLeftOverIdleSeconds = 600;
    static std::vector<std::string> FindLeftOverTemporaries(const std::string& dataPath, int idleSeconds);
    // Asks whether to remove them (No by default) and does so on Yes.
    static void OfferToRemoveLeftOvers(const std::string& dataPath);
    // First removes those orphans. Then, when a journal lies beside dataPath: replays a complete one
    // into the file and removes it (true), or removes one that does not check (false; the save never
    // touched the file then). Throws CFileException when the file cannot be written.
    static bool RecoverInterruptedSave(const std::string& dataPath);

private:
    struct cPiece {
        std::uint64_t offset;
        std::vector<std::uint8_t> bytes;
        std::uint64_t fromFile = 0;   // bytes to copy from the data file instead (Commit)
    };
    std::string m_DataPath;
    std::uint64_t m_OldLength = 0;
    std::vector<cPiece> m_Pieces;
};
