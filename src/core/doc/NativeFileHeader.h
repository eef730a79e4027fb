#pragma once
// The header of a native data file (".skmr-dat", legacy ".flt") as plain values, independent of the
// document: version, sample interval, traces with their run lists, and where each trace's samples and
// the settings tail lie.
//
// Version 22 and later: u16 version, f64 sample interval (ms), i32 trace count N, then N counted i32
// run lists. The samples follow trace after trace (only the valid runs, as f32), then the tail.
// Before version 22: i16 version, the comment, f64 interval, i32 N, i32 samples per trace and, before
// version 18, an i32 zoom exponent; the tail follows directly and the samples, interleaved frame by
// frame, come after the tail's closing string.
//
// Loading checks every count and length before it is used: a trace count outside 1 to 128, a negative
// run, traces of different lengths, a sample interval that is not a positive number, or samples that
// would reach past the end of the file throw CArchiveException with a message naming the file.
#include <cstdint>
#include <string>
#include <vector>

class CArchive;

struct cNativeFileHeader {
    static constexpr int kMaxTraces = 128;
    // First version whose samples stand trace after trace between header and tail.
    static constexpr int kTraceMajorVersion = 22;

    int m_Version = 0;
    double m_SampleInterval = 1.0;
    int m_NumTraces = 0;
    std::vector<std::vector<int>> m_RunLists;   // one per trace: valid, gap, valid, ... lengths

    // Older layout only.
    std::string m_Comment;
    int m_ZoomExponent = 0;                     // stored before version 18

    // Worked out while loading a file of version 22 or later (64-bit byte offsets).
    std::vector<std::uint64_t> m_TraceStart;
    std::uint64_t m_TailPos = 0;

    bool IsTraceMajor() const { return m_Version >= kTraceMajorVersion; }
    // Samples of trace 0 (all runs), 0 without traces.
    std::int64_t GetNumSamples() const;
    // Samples a trace stores in the file: the sum of its even (valid) runs.
    static std::int64_t GetNumValidSamples(const std::vector<int>& runs);
    static std::int64_t GetNumSamples(const std::vector<int>& runs);
    // Some trace has more than one run, or a first run that differs from trace 0's.
    bool HasGaps() const;

    // The version word (read as i16). The caller checks it and then calls LoadBody.
    static int LoadVersion(CArchive& ar);
    // Everything after the version word. Leaves the archive at the end of the header: for version 22
    // or later that is trace 0's first sample, before it the first field of the tail.
    void LoadBody(CArchive& ar, int version);
    // For the older layout, once the tail has been read: the interleaved samples start at
    // firstSample and must fit in a file of fileLength bytes.
    void CheckInterleavedSamples(std::uint64_t firstSample, std::uint64_t fileLength, const std::string& path) const;

    // Writes the version-22-and-later header with m_Version.
    void Store(CArchive& ar) const;
};

// 'The file "<path>" is damaged: ' (or 'The data is damaged: ' without a path).
std::string DamagedFileText(const std::string& path);
