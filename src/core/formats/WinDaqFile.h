#pragma once
// CWinDaqFile: our reader of WinDaq recordings in the CODAS storage format (".wdq"), answering
// IDataQSource, and giving the channels' calibration and the recording's event markers as well.
//
// Layout (little-endian): a header of element 4 bytes (1,156 for up to 29 channels): element 1
// holds the channel count (the low 5 bits of byte 0 in a 1,156-byte header), byte 4 the offset of
// the channel records and byte 5 their size (36), element 5 (bytes 8-11) the bytes of sample data,
// element 6 (bytes 12-15) the bytes of event markers in the trailer, element 7 (bytes 16-17) the
// bytes of channel annotations, element 13 (bytes 28-35, f64) the seconds between two samples of a
// channel, element 14 (bytes 36-39) the start of the recording (seconds since 1970), element 27
// (bytes 100-101) the packed (bit 14) and high-resolution (bit 1) flags. A channel record holds the
// display scaling (two f32), the calibration slope and intercept (two f64) and a 6-character units
// tag. The data follow the header as interleaved 16-bit words, one frame of all channels per sample:
// the upper 14 bits are the count (the low 2 bits flag the first channel and event marks), and the
// value is count x slope + intercept. The trailer holds the event markers (a sample number, negative
// when a second word follows: with its top bit set, the offset of the marker's comment from the start
// of the annotations), then the channel annotations (zero-ended texts in channel order), then the
// comments.
//
// The file is opened read-only and every size and offset is checked against the file at open;
// a file that fails throws CWinDaqError with a readable text.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/DataQSource.h"
#include "platform/File.h"

class CWinDaqError : public std::runtime_error {
public:
    explicit CWinDaqError(const std::string& text) : std::runtime_error(text) {}
};

class CWinDaqFile : public IDataQSource {
public:
    const CFile* GetFile() const override { return &m_File; }
    struct cChannel {
        std::string m_Annotation;
        std::string m_Units;
        double m_Slope = 1.0;       // value = count x slope + intercept
        double m_Intercept = 0.0;
    };
    struct cEvent {
        std::int32_t m_Sample = 0;  // sample of each channel
        std::string m_Comment;
    };

    explicit CWinDaqFile(const std::string& path);
    ~CWinDaqFile() override;
    CWinDaqFile(const CWinDaqFile&) = delete;
    CWinDaqFile& operator=(const CWinDaqFile&) = delete;

    const cChannel& GetChannel(int c) const { return m_Channels.at(std::size_t(c)); }
    const std::vector<cEvent>& GetEvents() const { return m_Events; }
    std::int64_t GetStartTime() const { return m_StartTime; }   // seconds since 1970 (UTC)
    int GetHeaderSize() const { return m_HeaderSize; }
    bool IsHighResolution() const { return m_HighRes; }

    // IDataQSource
    std::int32_t GetSampleCount() const override { return m_Samples; }
    double GetSampleRate() const override { return 1.0 / m_Interval; }
    std::int16_t GetChannelCount() const override { return std::int16_t(m_Channels.size()); }
    std::string GetChannelText(std::int16_t channel) const override;
    void SetPosition(std::int32_t sample, std::int16_t value) override;
    void GetData(double* buffer, std::int32_t count) override;

private:
    void Parse();
    [[noreturn]] void Damaged(const std::string& what) const;
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t count);

    CFile m_File;
    std::string m_Path;
    std::uint64_t m_Length = 0;
    int m_HeaderSize = 0;
    std::int32_t m_Samples = 0;
    double m_Interval = 1.0;        // s
    std::int64_t m_StartTime = 0;
    bool m_HighRes = false;
    std::vector<cChannel> m_Channels;
    std::vector<cEvent> m_Events;
    std::int32_t m_Position = 0;
    std::vector<std::uint8_t> m_Raw;
};
