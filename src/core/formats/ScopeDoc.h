#pragma once
// CScopeDoc: recordings of the laboratory oscilloscope (".bfr", file-type code 7), kept as two files
// side by side: the samples (".bfr", no header: one block of signed 16-bit values per enabled
// channel, in channel order) and a 2,803-byte header of the same name with the extension ".fun",
// which says which of 16 channels were recorded, how many samples each holds and the sample tick.
// The samples are read whole at open; refills convert them to physical units from memory:
// value = sample x 20 / 4.096, divided by the experimental gain.
#include <array>
#include <cstdint>
#include <vector>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"

class CScopeDoc : public CReaderDoc {
public:
    static constexpr int kHeaderBytes = 2803;
    static constexpr int kNumChannels = 16;
    // Header fields (byte offsets).
    static constexpr int kMaskLow = 17;        // u8: channels 1-8, bit 0 = channel 1
    static constexpr int kMaskHigh = 18;       // u8: channels 9-16
    static constexpr int kBufferFactors = 36;  // u8 x 16: a channel holds 2^(factor - 2) samples
    static constexpr int kTick = 1073;         // u16: sample tick in microseconds
    static constexpr int kEnabledCount = 1086; // u8: number of enabled channels

    CScopeDoc() = default;
    ~CScopeDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CScopeDoc"; }
    int GetFileType() const override { return kFileTypeScope; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    // The header bytes as read, the channels' enabled flags and sample counts.
    const std::array<std::uint8_t, kHeaderBytes>& GetHeader() const { return m_Header; }
    bool IsChannelEnabled(int c) const { return m_Enabled[std::size_t(c)] != 0; }
    int GetChannelSamples(int c) const { return m_ChannelSamples[std::size_t(c)]; }

private:
    // Reads both files; false after the message that says why.
    bool ReadFiles(const std::string& path);

    std::array<std::uint8_t, kHeaderBytes> m_Header{};
    std::array<std::int16_t, kNumChannels> m_Enabled{};
    std::array<std::uint16_t, kNumChannels> m_ChannelSamples{};
    std::vector<std::vector<std::int16_t>> m_Samples;   // one buffer per enabled channel, in channel order
};
