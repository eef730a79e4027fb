#pragma once
// CAtomicWriter: a buffered writer of a file that is written completely or not at all (CAtomicFile
// underneath). It serves the RIFF writers (WAV, AVI) and the EPS and HP-GL writers: bytes go
// through a 64 KiB buffer, little-endian fields are written in place, and sizes known only at the
// end are patched before Commit(). Every failure throws CFileException; without Commit() the target
// stays as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAtomicFile;

class CAtomicWriter {
public:
    explicit CAtomicWriter(const std::string& targetPath);
    ~CAtomicWriter();
    CAtomicWriter(const CAtomicWriter&) = delete;
    CAtomicWriter& operator=(const CAtomicWriter&) = delete;

    void Write(const void* data, std::size_t count);
    void WriteText(const std::string& text) { Write(text.data(), text.size()); }
    void WriteU8(std::uint8_t v) { Write(&v, 1); }
    void WriteU16(std::uint16_t v);
    void WriteU32(std::uint32_t v);
    void WriteI16(std::int16_t v) { WriteU16(std::uint16_t(v)); }
    void WriteI32(std::int32_t v) { WriteU32(std::uint32_t(v)); }
    // Four characters ("RIFF", "fmt ").
    void WriteFourCC(const char* code) { Write(code, 4); }
    void WriteZeros(std::size_t count);

    // Bytes written so far (the position of the next byte).
    std::uint64_t Position() const { return m_Written; }
    // Overwrites the 32-bit field at pos (already written) with v.
    void PatchU32(std::uint64_t pos, std::uint32_t v);

    // Flushes, fsyncs and renames the file over the target.
    void Commit();
    // Drops the file; the target is untouched. Never throws.
    void Abort();
    const std::string& GetTargetPath() const { return m_Target; }

private:
    void Flush();
    std::unique_ptr<CAtomicFile> m_File;
    std::string m_Target;
    std::vector<std::uint8_t> m_Buffer;
    std::uint64_t m_Written = 0;   // bytes given to Write, buffered or not
    std::uint64_t m_Flushed = 0;   // bytes handed to the file
};

// The largest size a RIFF file may reach: its chunk size is a 32-bit field.
constexpr std::uint64_t kRiffMaxFileSize = 0xFFFFFFFFull;
