#pragma once
// CAxgxFile: reader of AxoGraph X data files (".axgx"). Such a file holds a time-base column and
// data columns, each data column one trace of one episode, followed by the file's notes and a trace
// header per data column that says which columns belong to which trace (in version 6 each header
// carries a version of its own; versions 3 to 5 store a shorter layout without one). Every number is
// big-endian; texts are UTF-16 big-endian. The open reads the column headers only, remembering where each
// column's samples lie; samples are read from the file on demand.
//
// A file the reader cannot use throws CAxgxException carrying the message to show and its icon;
// warnings about usable files are collected, in the order they arose, for the caller to show.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/File.h"

class CAxgxException : public std::runtime_error {
public:
    // icon: a message-box icon of platform/Host.h (MB_ICONERROR, MB_ICONWARNING) or 0 for none.
    CAxgxException(const std::string& text, unsigned icon) : std::runtime_error(text), m_nIcon(icon) {}
    unsigned m_nIcon;
};

// One data column: one trace of one episode.
struct CAxgxColumn {
    int m_nType = 0;              // 4 int16, 5 int32, 6 float, 7 double, 10 scaled int16
    double m_Scale = 1.0;         // type 10: value = integer * m_Scale + m_Offset
    double m_Offset = 0.0;
    std::string m_Title;
    std::uint64_t m_DataPos = 0;  // byte position of the first point
};

class CAxgxFile {
public:
    // The file the samples are read through.
    const CFile* GetFile() const { return &m_File; }
    static constexpr int kMaxTraces = 128;   // traces a document holds

    CAxgxFile() = default;
    CAxgxFile(const CAxgxFile&) = delete;
    CAxgxFile& operator=(const CAxgxFile&) = delete;

    // Opens path read-only and reads its layout. Throws CAxgxException (the file is then closed).
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_File.IsOpen(); }

    // Warnings raised while opening (texts to show with a warning icon).
    const std::vector<std::string>& GetWarnings() const { return m_Warnings; }

    int GetVersion() const { return m_nVersion; }
    const std::string& GetTimeTitle() const { return m_TimeTitle; }
    double GetStartTime() const { return m_StartTime; }           // s, first value of the time base
    double GetSampleInterval() const { return m_SampleInterval; } // ms
    const std::string& GetComment() const { return m_Comment; }
    int GetPointsPerColumn() const { return m_nPoints; }
    int GetNumTraces() const { return m_nTraces; }
    int GetNumEpisodes() const { return m_nEpisodes; }
    bool IsEpisodic() const { return m_nEpisodes > 1; }
    // Samples per trace: the episodes back to back.
    std::int64_t GetNumSamples() const { return std::int64_t(m_nPoints) * m_nEpisodes; }
    const std::vector<CAxgxColumn>& GetColumns() const { return m_Columns; }
    const CAxgxColumn& GetColumn(int trace, int episode) const;

    // count samples of trace from position first (episodes back to back) into out, one seek and
    // read per episode touched. gain is the trace's experimental gain: a scaled 16-bit column uses
    // integer * (scale / gain) + offset, any other column value / gain.
    void ReadTrace(int trace, std::int64_t first, int count, float* out, double gain = 1.0);

private:
    void Parse();

    CFile m_File;
    std::vector<std::string> m_Warnings;
    int m_nVersion = 0;
    std::string m_TimeTitle;
    double m_StartTime = 0.0;
    double m_SampleInterval = 0.0;
    std::string m_Comment;
    int m_nPoints = -1;
    int m_nTraces = 0;
    int m_nEpisodes = 0;
    std::vector<CAxgxColumn> m_Columns;
    std::vector<std::uint8_t> m_Buffer;
};
