#pragma once
// A buffered text file (16,384-byte buffer).
//  - Reading: ReadString returns one line at a time; "\r\n", "\n" and a lone "\r" all end a line. A
//    UTF-8 byte-order mark at the start of the file is skipped. A line longer than kMaxLineLength, or
//    a failure of the disk, throws CFileException naming the line's number.
//  - Writing: the text goes into a temporary file beside the target (CAtomicFile); Close() flushes it
//    to the disk and renames it over the target, so the target holds either its former content or the
//    whole new text, never a part. A file being written that is destroyed or Abort()ed without Close()
//    leaves the target as it was.
// Opened with typeText, a line feed written on its own ("\n") reaches the file as "\r\n", as text files
// of this program always end their lines; "\r\n" stays as it is. Otherwise bytes are written as given.
// Failures of writing and closing throw CFileException.
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"

class CStdioFile {
public:
    enum OpenFlags : unsigned { modeRead = 0x0000, modeWrite = 0x0001, modeCreate = 0x1000, typeText = 0x4000 };
    static constexpr std::size_t kBufferSize = 16384;
    static constexpr std::size_t kMaxLineLength = std::size_t(64) << 20;   // 64 MiB

    CStdioFile() = default;
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // modeRead opens an existing file; modeWrite prepares a replacement of path.
    // Returns false (and fills *error when given) on failure.
    bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
    bool IsOpen() const { return m_file != nullptr; }
    bool IsWriting() const { return m_writing; }

    void WriteString(const std::string& text);
    // The next line without its line end; false at the end of the file.
    bool ReadString(std::string& line);
    // Lines returned by ReadString so far: the number (from 1) of the last line read.
    std::int64_t GetLineNumber() const { return m_lineNumber; }

    // Reading: closes. Writing: completes the file and puts it in place of the target.
    void Close();
    // Closes without completing; a file being written is discarded. Never throws.
    void Abort();

    const std::string& GetFilePath() const { return m_path; }

private:
    void FlushBuffer();
    bool FillBuffer();
    void Put(char c);

    std::unique_ptr<CFile> m_file;
    std::string m_path;
    bool m_writing = false;
    bool m_text = false;       // writing: "\n" becomes "\r\n"
    char m_last = '\0';        // writing: the last character put in the file
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;   // reading: next byte of m_buffer
    std::size_t m_len = 0;   // bytes held in m_buffer
    bool m_atStart = false;    // reading: nothing read yet (a byte-order mark may come)
    bool m_afterCR = false;    // reading: the last line ended with "\r" (a "\n" next belongs to it)
    std::int64_t m_lineNumber = 0;
};
