#pragma once
// The recording file ".skmr-rec": its common prefix and the header of the board layout (kinds 1 to
// 4), written and read through the program's archive, and the rules that say how many bytes a sample
// takes. All values are little-endian; the frame count is a plain u32 written after the archive's
// bytes, so the header's length follows its two device strings and every position is taken from the
// file as written.
//
//   u16 file version (48), u16 recording-format version (1), u32 interface kind;
//   string manufacturer, string device, i64 date and time (seconds since 1970, UTC),
//   f32 converter max, f32 converter min, i32 sample encoding, i32 converter bits, i32 channels n,
//   f64 sample interval (ms), n x f64 channel gains, string "before byte count", u32 frames N.
#include <cstdint>
#include <string>
#include <vector>

class CArchive;
class CFile;

// The interface that recorded: how the samples are stored and turned into values.
enum AcqInterface : int {
    eIfMicrophone = 0,     // sound layout: WAVE header and PCM frames
    eIfDTGeneral = 1,      // converter codes, frame after frame
    eIfDTRefrManual = 2,   // f32 values, channel after channel
    eIfDTRefrAuto = 3,
    eIfArduino = 4,   // u16 counts of a 10-bit converter, frame after frame
};

constexpr std::uint16_t kRecFileVersion = 1;          // the recording-format version written and read
constexpr std::uint16_t kOldestRecFileVersion = 37;   // the oldest file version read
constexpr int kAcqChanSlots = 16;                     // channel slots of a recording set-up

struct cAcqFileHeader {
    std::uint16_t m_wFileVersion = 0;
    std::uint16_t m_wRecVersion = 0;
    std::uint32_t m_nInterface = 0;
    std::string m_strManufacturer;
    std::string m_strDevice;
    std::int64_t m_Time = 0;
    float m_fADCMax = 0.0f;
    float m_fADCMin = 0.0f;
    std::int32_t m_nEncoding = 0;   // 0 offset binary, 1 two's complement, 2 f32 values
    std::int32_t m_nBits = 0;
    std::int32_t m_nChannels = 0;
    double m_dInterval = 0.0;
    std::vector<double> m_dGains;   // one per channel
    std::uint32_t m_nCount = 0;     // frames per channel
    // Where the count field lies and where the data begin (set by the writer and the reader).
    std::uint64_t m_nCountPos = 0;
    std::uint64_t m_nDataStart = 0;

    // The manufacturer text that kind writes.
    static const char* ManufacturerOf(std::uint32_t kind);
    // Bytes per stored sample: 4 for f32 values (encoding 2) and for converters above 16 bits, else 2.
    static int BytesPerSample(std::int32_t encoding, std::int32_t bits);
    int BytesPerSample() const { return BytesPerSample(m_nEncoding, m_nBits); }
    int BytesPerFrame() const { return BytesPerSample() * m_nChannels; }
    // Whether two headers describe the same set-up (kind, converter, encoding, bits, channels,
    // interval, gains): what appending one recording to another's file needs. Names the first
    // difference in *why.
    bool SameSetup(const cAcqFileHeader& other, std::string* why) const;

    // Writes prefix and header onto file from its current position through a storing archive
    // (4,096-byte buffer), then the count with a plain write; sets m_nCountPos and m_nDataStart.
    void Write(CFile& file);
    // Reads the board header after the prefix (ar stands after the interface kind), then the count;
    // leaves ar flushed at the first data byte and sets m_nCountPos and m_nDataStart. Throws
    // CArchiveException when the file is damaged; the values are checked by Check.
    void ReadBoardHeader(CArchive& ar);
    // Empty when the header's values can be used to read the samples; else why not.
    std::string Check() const;
};
