/*
 * Small writes gather in a memory buffer and reach the temporary file in large blocks. While
 * writing goes on, m_Written equals m_Flushed plus the buffer's size, so the buffer holds the
 * bytes from position m_Flushed on. PatchU32 relies on this to tell whether a field is in memory
 * or on the file.
 */
#include "platform/AtomicWriter.h"

#include <cstring>

#include "platform/AtomicFile.h"

namespace {
constexpr std::size_t kAtomicWriterBuffer = 64 * 1024;
}

CAtomicWriter::CAtomicWriter(const std::string& targetPath)
    : m_File(std::make_unique<CAtomicFile>(targetPath)), m_Target(targetPath)
{
    m_Buffer.reserve(kAtomicWriterBuffer);
}

CAtomicWriter::~CAtomicWriter() { Abort(); }

void CAtomicWriter::Write(const void* data, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_Written += count;
    // The buffer goes out before data that doesn't fit, which keeps the bytes in order. With
    // 65,000 bytes held, 1,000 more would make 66,000, above 65,536: the 65,000 are flushed and
    // the 1,000 start a new buffer.
    if (m_Buffer.size() + count > kAtomicWriterBuffer) {
        Flush();
        if (count >= kAtomicWriterBuffer) {
            m_File->Write(p, count);
            m_Flushed += count;
            return;
        }
    }
    m_Buffer.insert(m_Buffer.end(), p, p + count);
}

void CAtomicWriter::WriteU16(std::uint16_t v)
{
    const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    Write(b, 2);
}

void CAtomicWriter::WriteU32(std::uint32_t v)
{
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    Write(b, 4);
}

void CAtomicWriter::WriteZeros(std::size_t count)
{
    static const std::uint8_t zeros[256] = {};
    while (count > 0) {
        const std::size_t n = count < sizeof zeros ? count : sizeof zeros;
        Write(zeros, n);
        count -= n;
    }
}

void CAtomicWriter::PatchU32(std::uint64_t pos, std::uint32_t v)
{
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    if (pos >= m_Flushed) {   // still in the buffer
        std::memcpy(&m_Buffer[std::size_t(pos - m_Flushed)], b, 4);
        return;
    }
    Flush();   // a field straddling the buffer's start is then wholly on the file
    m_File->Seek(std::int64_t(pos), CFile::begin);
    m_File->Write(b, 4);
    // Flush writes at the file's current position, so that must be the end again before more data
    // follows.
    m_File->Seek(std::int64_t(m_Flushed), CFile::begin);
}

void CAtomicWriter::Flush()
{
    if (m_Buffer.empty()) return;
    m_File->Write(m_Buffer.data(), m_Buffer.size());
    m_Flushed += m_Buffer.size();
    m_Buffer.clear();
}

void CAtomicWriter::Commit()
{
    Flush();
    m_File->Commit();
}

void CAtomicWriter::Abort()
{
    m_Buffer.clear();
    if (m_File && !m_File->IsCommitted()) m_File->Abort();
}
