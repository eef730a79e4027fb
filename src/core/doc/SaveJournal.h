#pragma once
// CSaveJournal: the rollback journal of an in-place save of a native data file. Before the save
// overwrites anything, the bytes it will overwrite (with their offsets) and the file's old length are
// written, with a checksum, to a hidden file beside the data file (".NAME.skmr-journal"), synced and
// renamed into place; the journal is removed once the new tail and header are on disk. A journal
// found beside a file when it is opened means that a save was interrupted: replaying it puts the old
// bytes back and the old length, so the file opens as it was before that save.
//
// A journal is replayed only onto the file it was written for. It records what the save touches in
// both states: the old length and bytes, and the new length with checksums of the new bytes, one per
// 128 bytes the save writes. An interrupted save leaves each page it writes old or new, but for the one
// it was writing when it stopped (new bytes, then old ones), and the file no shorter than before, no
// longer than after; a file that is anything else (another recording copied over it, say) is not this
// save's, and its journal is set aside under another name instead of being replayed. Through a symbolic link the journal lies beside
// the file the link points at.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;
class cJournalHash;

class CSaveJournal {
public:
    explicit CSaveJournal(std::string dataPath);

    static std::string PathFor(const std::string& dataPath);

    CSaveJournal(const CSaveJournal&) = delete;
    CSaveJournal& operator=(const CSaveJournal&) = delete;
    ~CSaveJournal();

    void SetOldLength(std::uint64_t length) { m_OldLength = length; }
    // The file's length after the save (at least the old length: an in-place save never shortens).
    void SetNewLength(std::uint64_t length) { m_NewLength = length; }
    // Bytes the save will write at offset, in the order it writes them: what tells the file after
    // the save (checksums of the pieces, no copy). SetOldLength first.
    void NoteNewBytes(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
    // Bytes that the save will overwrite at offset, as they are now.
    void Add(std::uint64_t offset, std::vector<std::uint8_t> oldBytes);
    // The count bytes at offset of the data file, as they are now, copied into the journal by Commit.
    void AddFromFile(std::uint64_t offset, std::uint64_t count);
    // Writes the journal completely (synced, then renamed into place) or throws CFileException. The
    // pieces added from the file are read from dataFile (open for reading) a piece at a time.
    void Commit(CFile* dataFile = nullptr);
    // Puts the old bytes and length back into file (open for writing) and syncs it.
    void RollBack(CFile& file) const;
    // Removes the journal (after the save is on disk): true once no opening can replay it. A removal
    // that fails is tried again; a journal that still cannot be removed is emptied instead (an empty
    // journal is never replayed, and the next opening removes it). False, with the system's reason in
    // *why, when it stays whole: the next opening would undo the save.
    bool Remove(std::string* why = nullptr) const;

    // Removes the temporary files that a save of dataPath (or of its journal) cut short left beside it
    // (and beside the file a symbolic link dataPath points at), once their process is gone.
    static void RemoveOrphanTemporaries(const std::string& dataPath);
    // The whole-file temporaries ("datXXXX.tmp") in dataPath's folder that no write has touched for
    // idleSeconds: what whole rewrites and transforms of earlier versions, killed in the middle, left
    // behind. They are not tied to one file by name, so the user is asked before they go.
    static constexpr int kLeftOverIdleSeconds = 600;
    static std::vector<std::string> FindLeftOverTemporaries(const std::string& dataPath, int idleSeconds);
    // Asks whether to remove them (No by default) and does so on Yes.
    static void OfferToRemoveLeftOvers(const std::string& dataPath);
    // What RecoverInterruptedSave found and did.
    enum class eRecovery {
        none,       // no journal (or a damaged one, removed: it was never complete, so nothing was touched)
        putBack,    // the file is as it was before the interrupted save (replayed, or never touched)
        setAside,   // the file is not the one the journal was written for: the file is untouched, the
                    // journal renamed (detail: its new path)
        readOnly,   // the journal is the file's but the file cannot be written (detail: the system's
                    // reason): nothing changed, the journal stays for an opening that can write
    };
    struct cRecovery {
        eRecovery outcome = eRecovery::none;
        std::string detail;
    };
    // First removes those orphans. Then, when a journal lies beside dataPath (or beside the file a link
    // dataPath points at), does what the eRecovery values say. Throws CFileException when the journal
    // or the file cannot be read, or replaying fails part way (the journal then stays).
    static cRecovery RecoverInterruptedSave(const std::string& dataPath);
    // The file at dataPath read as it was before the interrupted save its journal records (old bytes
    // and length laid over it; nothing is written), for opening a file that cannot be written. Null
    // when there is no complete journal; throws CFileException when the file cannot be read.
    static std::unique_ptr<CFile> OpenAsBeforeSave(const std::string& dataPath);

private:
    struct cPiece {
        std::uint64_t offset;
        std::vector<std::uint8_t> bytes;
        std::uint64_t fromFile = 0;   // bytes to copy from the data file instead (Commit)
    };
    // A run of new bytes within one page of the file (and on one side of the old end); the checksums
    // of its new bytes, one per 128-byte piece of the file it covers, from m_Sums[firstSum] on.
    struct cSegment {
        std::uint64_t from, to;
        std::size_t firstSum;
    };
    enum class eMatch { before, belongs, foreign };
    eMatch MatchFile(CFile& file) const;
    // False for a journal that is gone or does not check; throws CFileException when it cannot be read.
    bool Load(const std::string& journalPath);
    static std::string FindFor(const std::string& dataPath);
    void CloseChunk();

    std::string m_DataPath;
    std::uint64_t m_OldLength = 0;
    std::uint64_t m_NewLength = 0;
    bool m_Identified = false;   // the journal records the state after the save (version 3 on)
    std::vector<cPiece> m_Pieces;
    std::vector<cSegment> m_Segments;
    std::vector<std::uint32_t> m_Sums;
    std::unique_ptr<cJournalHash> m_Open;   // the checksum of the last piece, still growing
};
