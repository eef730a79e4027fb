#pragma once
// CCfsReader: the work of the CFS document on an open CFS file, apart from its dialogs and the
// document itself: evenly sampled channels become traces, the data sections are laid end to end as
// one stream of samples (each section contributes the fewest points any traced channel holds in
// it), each section's start is marked by an event of channel a with its start time and comment,
// and a cache block is refilled across sections.
//
// The document calls Open (file counts, channels, time bases, section lengths), then, unless a
// side-car header was read, uses each trace's display range and MakeSectionEvents; it also calls
// CheckSectionVariables and ReadComment, and FillBlock for each cache block. Failures that end the
// open throw CCfsError whose what() is the message to show; warnings go through Host().
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CfsSource.h"

class CEventChanSet;

class CCfsReader {
public:
    static constexpr int kMaxTraces = 128;
    static constexpr int kBlockSize = 32768;

    struct cTrace {
        int m_FileChan = 0;
        int m_Type = kCfsInt2;
        std::string m_Label;     // the channel's name
        std::string m_Name;      // its y units
        std::string m_XUnits;
        int m_Points = 0;        // points in data section 1
        float m_YScale = 1.0f, m_YOffset = 0.0f, m_XScale = 1.0f;
        double m_DisplayMax = 0.0, m_DisplayMin = 0.0;   // the values of the extreme 16-bit numbers
    };

    explicit CCfsReader(ICfsSource& source) : m_Source(source) {}

    // File counts, channels, time-base checks and section lengths. Throws CCfsError.
    void Open();
    // Warns when the section variables 3 and 4 are not the start time (s, f64) and comment (text).
    void CheckSectionVariables();
    // Names channel a "Sweep trigger point." (description "trigger") and marks each section's first
    // sample with an event 2 samples long: value the start time in ms, tag 1, label "%.f" of it and
    // ": comment" when the section has one.
    void MakeSectionEvents(CEventChanSet& chans);
    // The file comment (a library error is shown and the comment read as empty).
    std::string ReadComment();
    // "Created on %s at %s\r\n" with the date and time (8 characters each), for the details dialog.
    std::string GetCreationText();

    // Copies up to 32,768 samples of every trace from position on, across sections, into rows;
    // positions after the last section are left as they were. Returns the samples filled (0 when
    // the position lies outside the data).
    int FillBlock(std::int64_t position, float* const* rows);
    // n = out.size() points of file channel chan from point first of a section, converted to float.
    int ReadChannelSection(int chan, int section, int first, std::vector<float>& out);

    int GetNumTraces() const { return int(m_Traces.size()); }
    const cTrace& GetTrace(int t) const { return m_Traces[std::size_t(t)]; }
    double GetSampleInterval() const { return m_SampleInterval; }
    const std::vector<int>& GetSectionLengths() const { return m_SectionLengths; }
    std::int64_t GetTotalSamples() const { return m_Total; }
    bool IsEpisodic() const { return m_Sections > 1; }
    int GetNumSections() const { return m_Sections; }
    int GetNumFileVars() const { return m_FileVars; }
    int GetNumDSVars() const { return m_DSVars; }
    // The library's report ("Error %d %d %d") of a read that failed in the last FillBlock; empty when
    // every read succeeded. The document reports it (the samples it missed read as 0).
    const std::string& GetBlockReadError() const { return m_BlockReadError; }
    // file channel -> 1 when it became a trace.
    const std::vector<int>& GetChanIsTrace() const { return m_ChanIsTrace; }

private:
    // Throws CCfsError with the library report when an error is pending.
    void Check();
    // Shows the library report when an error is pending; true when none was.
    bool Inform();
    void FillSection(int section, int first, int count, int column, float* const* rows);

    ICfsSource& m_Source;
    std::vector<cTrace> m_Traces;
    std::vector<int> m_ChanIsTrace;
    std::vector<int> m_SectionLengths;
    std::vector<std::int64_t> m_SectionStarts;
    std::int64_t m_Total = 0;
    double m_SampleInterval = 1.0;
    int m_Channels = 0, m_FileVars = 0, m_DSVars = 0, m_Sections = 0;
    std::vector<float> m_Piece;
    std::string m_BlockReadError;   // the first library report of the last FillBlock
};
