#pragma once
// CAbfFile: reader of Axon Binary Format recordings, versions 1.x (signature "ABF ") and 2.x
// ("ABF2"). It opens the file read-only, checks every count, offset and size of the header against
// the file before using it, and returns what the acquisition programs show: the acquired channels
// with their names, units and scaling to physical values (gains, offsets and telegraphed amplifier
// gains included), the episodes (sweeps) laid back to back, a gap-free recording cut into
// pseudo-episodes of a chosen size, episode start times and the tags.
//
// Episodes are numbered from 1, as the acquisition programs number them; channels are indexed from 0
// in acquisition order. Sample positions count samples of one channel from the start of the
// recording with the episodes placed back to back. Errors throw CAbfException with a readable text.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/File.h"

class CAbfException : public std::runtime_error {
public:
    enum Cause {
        cannotOpen,    // the file could not be opened
        notAbf,        // no ABF signature
        badHeader,     // a header value is impossible (damaged file)
        unsupported,   // a valid file of a kind this reader does not handle
        truncated,     // the header describes bytes beyond the end of the file
        readError,     // reading samples or tags failed
        badArgument,   // a request outside the recording (caller's error)
    };
    CAbfException(Cause cause, const std::string& text) : std::runtime_error(text), m_cause(cause) {}
    Cause m_cause;
};

// One acquired channel.
struct CAbfChannel {
    int m_nPhysical = 0;      // ADC number, 0 to 15
    std::string m_Name;       // channel title, trailing blanks removed
    std::string m_Units;      // physical units ("mV", "pA")
    // Integer samples: physical value = raw * m_Scale + m_Offset. Float samples are stored physical.
    double m_Scale = 1.0;
    double m_Offset = 0.0;
};

// One tag (a comment or time mark entered during the recording).
struct CAbfTag {
    std::int64_t m_Time = 0;  // in samples of all channels together, from the start of the recording
    std::string m_Comment;    // up to 56 characters, cut at the first zero, trailing blanks removed
    int m_nType = 0;          // 0 time, 1 comment, 2 external, 3 voice, 4 new file, 5 annotation
};

class CAbfFile {
public:
    // The file the samples are read through.
    const CFile* GetFile() const { return &m_File; }
    enum OperationMode {
        variableLengthEvents = 1, fixedLengthEvents = 2, gapFree = 3, highSpeedOscilloscope = 4,
        episodicStimulation = 5,
    };
    static constexpr int kMaxChannels = 16;          // ABF holds at most 16 ADC channels
    static constexpr unsigned kDefaultChunk = 32768; // default pseudo-episode of a gap-free file

    CAbfFile();
    ~CAbfFile();
    CAbfFile(const CAbfFile&) = delete;
    CAbfFile& operator=(const CAbfFile&) = delete;

    // Opens path read-only and reads its header. chunkSamples (at least 1) is the length, in samples
    // per channel, of the pseudo-episodes a gap-free recording is cut into. Throws CAbfException.
    void Open(const std::string& path, unsigned chunkSamples = kDefaultChunk);
    void Close();
    bool IsOpen() const { return m_File.IsOpen(); }
    const std::string& GetPath() const { return m_Path; }

    // Header.
    int GetMajorVersion() const { return m_nMajor; }               // 1 or 2
    float GetFileVersion() const { return m_fVersion; }            // 1.83, 2.9 ...
    int GetOperationMode() const { return m_nMode; }               // OperationMode
    unsigned GetStartDate() const { return m_uStartDate; }         // yyyymmdd
    unsigned GetStartTimeMs() const { return m_uStartTimeMs; }     // ms since midnight
    int GetNumChannels() const { return int(m_Channels.size()); }
    const CAbfChannel& GetChannel(int index) const;
    float GetSampleIntervalUs() const { return m_fIntervalUs; }   // between two samples of one channel
    std::int64_t GetSamplesPerEpisode() const { return m_nSamplesPerEpisode; }  // all channels together
    std::int64_t GetPreTriggerSamples() const { return m_nPreTrigger; }         // all channels together
    const std::string& GetComment() const { return m_Comment; }
    bool IsFloatData() const { return m_nSampleBytes == 4; }

    // Episodes. A gap-free recording is made of pseudo-episodes of GetChunkSize() samples (the last
    // one shorter); every other mode of its real episodes.
    bool HasData() const { return m_nTotal > 0; }
    std::int64_t GetTotalSamples() const { return m_nTotal; }      // per channel, all episodes
    // The most samples per channel that one episode holds (the buffer size ReadEpisode needs).
    unsigned GetChunkSize() const { return m_uChunk; }
    unsigned GetNumEpisodes() const { return m_uEpisodes; }
    unsigned GetEpisodeLength(unsigned episode) const;             // samples per channel
    std::int64_t GetEpisodeFirstSample(unsigned episode) const;    // position of its first sample
    // Start time of an episode in ms from the start of the recording; false when the file does not
    // say (the episode numbers are checked all the same).
    bool GetEpisodeStartTime(unsigned episode, double& ms) const;

    // Tags: the count from the header; ReadTags reads count tags from first (from 0) and throws
    // CAbfException when they lie outside the file.
    // Damage found by Open that lost something but did not stop the open ("" when none).
    const std::string& GetDamageNote() const { return m_DamageNote; }

    int GetNumTags() const { return m_nTags; }
    // How many of those tags have their whole record inside the file (fewer in a damaged or cut
    // file); known without reading them.
    int GetNumTagsInFile() const;
    std::vector<CAbfTag> ReadTags(int first, int count);

    // Samples in physical units.
    // One channel of one episode into buffer (bufferSize floats); returns the number stored.
    unsigned ReadEpisode(int channel, unsigned episode, float* buffer, unsigned bufferSize);
    // count samples of every channel from position first: rows[c] receives channel c (a null row
    // is skipped). Reads the file in large blocks.
    void ReadSamples(std::int64_t first, int count, float* const* rows);
    // count samples of one channel from position first.
    void ReadChannelSamples(int channel, std::int64_t first, int count, float* out);

private:
    void ParseAbf1(std::uint64_t fileLength);
    void ParseAbf2(std::uint64_t fileLength);
    void CheckAcquisition(int dataFormat, float adcRange, std::int32_t resolution);
    // Lays out the episodes from the mode, the data size and the synch array.
    void SetUpEpisodes(std::int64_t totalValues, unsigned chunkSamples);
    void ReadSynchArray(std::uint64_t offset, std::int64_t entries, std::uint64_t stride,
                        std::uint64_t fileLength);
    void CheckEpisode(unsigned episode) const;
    std::int64_t SynchToSamples(double synchTime) const;
    // count bytes at offset, or CAbfException.
    void ReadBytes(std::uint64_t offset, void* buffer, std::size_t count);
    // The first count bytes of a file of fileLength bytes; CAbfException when it is shorter.
    std::vector<std::uint8_t> ReadStart(std::uint64_t fileLength, std::size_t count, const char* what);
    // Up to count bytes at offset (fewer at the end of the file); CAbfException on a read error.
    std::size_t ReadSome(std::uint64_t offset, void* buffer, std::size_t count);
    void Reset();

    CFile m_File;
    std::string m_Path;

    int m_nMajor = 0;
    float m_fVersion = 0.0f;
    int m_nMode = 0;
    unsigned m_uStartDate = 0;
    unsigned m_uStartTimeMs = 0;
    float m_fIntervalUs = 0.0f;        // per channel
    float m_fSynchTimeUnit = 0.0f;     // µs per synch-array and tag time unit; 0: samples
    float m_fEpisodeStartToStart = 0.0f;  // s
    std::int64_t m_nSamplesPerEpisode = 0;
    std::int64_t m_nPreTrigger = 0;
    std::string m_Comment;
    std::vector<CAbfChannel> m_Channels;
    std::vector<double> m_Scales, m_Offsets;   // of the channels, for the sample conversion

    std::uint64_t m_DataOffset = 0;    // byte position of the first sample
    int m_nSampleBytes = 2;            // 2: int16, 4: float
    std::int64_t m_nTotal = 0;         // samples per channel
    unsigned m_uChunk = 0;
    unsigned m_uEpisodes = 0;
    unsigned m_uEpisodeLength = 0;     // fixed-length modes and gap-free chunks
    std::vector<std::int64_t> m_EpisodeFirst;   // variable-length mode: episodes + 1 positions
    std::vector<std::int32_t> m_SynchStart;     // synch-array start of each episode, when present
    std::string m_DamageNote;                   // damage that did not stop the open

    std::uint64_t m_TagOffset = 0;
    std::uint64_t m_TagStride = 64;
    int m_nTags = 0;

    std::unique_ptr<std::int16_t[]> m_Buffer;   // raw frames read ahead
    std::int64_t m_BufferFirst = 0;             // first frame in the buffer
    std::int64_t m_BufferFrames = 0;            // frames in the buffer
};
