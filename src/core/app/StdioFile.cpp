#include "app/StdioFile.h"

#include <algorithm>

#include "platform/AtomicFile.h"

CStdioFile::~CStdioFile() { Abort(); }

bool CStdioFile::Open(const std::string& path, unsigned flags, CFileException* error)
{
    Abort();
    m_writing = (flags & modeWrite) != 0;
    try {
        if (m_writing) {
            m_file = std::make_unique<CAtomicFile>(path);
        } else {
            auto file = std::make_unique<CFile>();
            CFileException e;
            if (!file->Open(path, CFile::modeRead | CFile::typeBinary, &e)) throw e;
            m_file = std::move(file);
        }
    } catch (const CFileException& e) {
        m_writing = false;
        if (error) *error = e;
        return false;
    }
    m_path = path;
    m_text = m_writing && (flags & typeText) != 0;
    m_last = '\0';
    m_buffer.resize(kBufferSize);
    m_pos = m_len = 0;
    m_atStart = !m_writing;
    m_afterCR = false;
    m_lineNumber = 0;
    return true;
}

void CStdioFile::FlushBuffer()
{
    if (m_len == 0) return;
    const std::size_t n = m_len;
    m_len = 0;
    m_file->Write(m_buffer.data(), n);
}

bool CStdioFile::FillBuffer()
{
    m_pos = 0;
    m_len = 0;
    try {
        m_len = m_file->Read(m_buffer.data(), m_buffer.size());
    } catch (const CFileException& e) {
        throw CFileException(e.m_cause, m_path,
                             "Line " + std::to_string(m_lineNumber + 1) + " could not be read: " + e.what());
    }
    if (m_atStart && m_len > 0) {
        m_atStart = false;
        if (m_len >= 3 && m_buffer[0] == '\xEF' && m_buffer[1] == '\xBB' && m_buffer[2] == '\xBF') m_pos = 3;
    }
    return m_len > m_pos;
}

void CStdioFile::Put(char c)
{
    if (m_len == m_buffer.size()) FlushBuffer();
    m_buffer[m_len++] = c;
    m_last = c;
}

void CStdioFile::WriteString(const std::string& text)
{
    if (!m_file || !m_writing)
        throw CFileException(CFileException::generic, m_path, "The file is not open for writing: " + m_path);
    for (const char c : text) {
        if (c == '\n' && m_text && m_last != '\r') Put('\r');
        Put(c);
    }
}

bool CStdioFile::ReadString(std::string& line)
{
    line.clear();
    if (!m_file || m_writing) return false;
    bool any = false;
    for (;;) {
        if (m_pos == m_len && !FillBuffer()) break;
        if (m_afterCR) {
            m_afterCR = false;
            if (m_buffer[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        any = true;
        const char* const begin = m_buffer.data() + m_pos;
        const char* const end = m_buffer.data() + m_len;
        const char* const stop = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
        if (line.size() + std::size_t(stop - begin) > kMaxLineLength)
            throw CFileException(CFileException::generic, m_path,
                                 "Line " + std::to_string(m_lineNumber + 1) +
                                     " is longer than 64 MiB, more than a line of a text file may hold.");
        line.append(begin, stop);
        m_pos = std::size_t(stop - m_buffer.data());
        if (stop != end) {
            ++m_pos;
            m_afterCR = *stop == '\r';
            break;
        }
    }
    if (any) ++m_lineNumber;
    return any;
}

void CStdioFile::Close()
{
    if (!m_file) return;
    if (m_writing) {
        try {
            FlushBuffer();
            static_cast<CAtomicFile&>(*m_file).Commit();
        } catch (...) {
            Abort();
            throw;
        }
    } else {
        m_file->Close();
    }
    m_file.reset();
    m_writing = false;
}

void CStdioFile::Abort()
{
    if (m_file) m_file->Abort();
    m_file.reset();
    m_writing = false;
    m_len = m_pos = 0;
}
