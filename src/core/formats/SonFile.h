#pragma once
// CSonFile: our reader of Spike2 data files (".smr", the 32-bit filing system, versions 1 to 9),
// answering ISonSource from the file.
//
// Layout (little-endian): a 512-byte file header (system id, "(C) CED 87", microseconds per tick,
// ticks per ADC conversion, channel count and channel-header size, the last tick, the time base,
// the recording date and five 80-byte counted comment lines), then one 140-byte header per channel
// (kind, title, comment, ideal rate, first and last data block, blocks, extra bytes per marker,
// pre-trigger points, physical block size, the divide, scale, offset and units), then data blocks.
// Each data block has a 20-byte header (previous and next block, first and last tick, channel
// number + 1, item count) followed by its items: 16-bit samples, 32-bit event ticks, or marker
// records (tick, four codes, then the channel's extra bytes).
//
// The file is opened read-only and every channel's chain of blocks is walked and checked at open:
// blocks inside the file, of their channel, holding no more items than they have room for, in time
// order, and no chain that loops. A file that fails throws CSonError with the library's code
// (-13 not a Spike2 file, -19 damaged past the header, -17 read error, -2 not found, -5 denied).
// Reads later on only use what the open checked.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/SonSource.h"
#include "platform/File.h"

class CSonFile : public ISonSource {
public:
    const CFile* GetFile() const override { return &m_File; }
    explicit CSonFile(const std::string& path);
    ~CSonFile() override;
    CSonFile(const CSonFile&) = delete;
    CSonFile& operator=(const CSonFile&) = delete;

    int GetSystemId() const { return m_SystemId; }
    // Items stored in a channel (samples, events, markers); 0 for an empty or unknown channel.
    std::int64_t GetNumItems(int chan) const;
    // Units of any channel kind (waveforms keep theirs in GetAdcInfo as well).
    std::string GetChanUnits(int chan) const;

    // ISonSource
    void GetTimeDate(std::uint8_t out[8]) const override;
    std::string GetFileComment(int line) const override;
    int GetUsPerTime() const override { return m_UsPerTime; }
    int GetTimePerAdc() const override { return m_TimePerAdc; }
    int MaxChannels() const override { return int(m_Chans.size()); }
    int ChanKind(int chan) const override;
    std::int32_t MaxTime() const override { return m_MaxTime; }
    std::int32_t ChanMaxTime(int chan) const override;
    std::int32_t ChanDivide(int chan) const override;
    double GetTimeBase() const override { return m_TimeBase; }
    void GetIdealLimits(int chan, float& rate, float& low, float& high) const override;
    void GetAdcInfo(int chan, float& scale, float& offset, std::string& units) const override;
    std::string GetChanTitle(int chan) const override;
    std::string GetChanComment(int chan) const override;
    int GetAdcData(int chan, std::int16_t* buffer, int max, std::int32_t start, std::int32_t end,
                   std::int32_t* first) override;
    int GetEventData(int chan, std::int32_t* buffer, int max, std::int32_t start, std::int32_t end,
                     bool* levelHigh) override;
    int GetMarkData(int chan, cSonMarker* buffer, int max, std::int32_t start, std::int32_t end) override;
    void GetExtMarkInfo(int chan, int& points, int& preTrig) const override;
    int ItemSize(int chan) const override;
    int GetExtMarkData(int chan, std::uint8_t* buffer, int max, std::int32_t start, std::int32_t end) override;

private:
    struct cBlock {
        std::uint64_t m_Offset = 0;     // of the block header
        std::int32_t m_Start = 0;       // first and last tick
        std::int32_t m_End = 0;
        int m_Items = 0;
        std::int64_t m_FirstItem = 0;   // index of its first item in the channel
    };
    struct cChan {
        int m_Kind = 0;
        std::string m_Title, m_Comment, m_Units;
        float m_IdealRate = 0.0f;
        float m_Scale = 1.0f;
        float m_Offset = 0.0f;
        std::int32_t m_Divide = 1;      // ticks per sample of waveform and wavemark channels
        std::int32_t m_MaxTime = -1;
        int m_ItemSize = 0;
        int m_Extra = 0;                // extra bytes per marker record
        int m_PreTrig = 0;
        bool m_InitLow = false;         // a level channel starts low
        std::vector<cBlock> m_Blocks;
        std::int64_t m_NumItems = 0;
        // Wavemark channels: each mark's tick and the file offset of its record.
        std::vector<std::int32_t> m_MarkTimes;
        std::vector<std::uint64_t> m_MarkOffsets;
    };

    void ReadHeader();
    void ReadChannelHeader(int chan, const std::uint8_t* h);
    void WalkBlocks(int chan, std::int32_t firstBlock, int physicalSize);
    void IndexMarks(cChan& c);
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    const cChan* Chan(int chan) const;
    bool IsMarkerKind(int kind) const { return kind >= kSonMarker && kind <= kSonTextMark; }
    // The first block whose last tick is at or after t (m_Blocks.size() when none).
    std::size_t FirstBlockEndingAtOrAfter(const cChan& c, std::int32_t t) const;
    // The items of block b of channel chan (kept for the next call).
    const std::uint8_t* BlockItems(int chan, std::size_t b);
    // Walks the records of a channel of kinds 2 to 8 with start <= tick <= end: calls take(ptr, index)
    // for at most max of them; returns the count.
    template <class Take>
    int ReadItems(int chan, int max, std::int32_t start, std::int32_t end, Take take);

    CFile m_File;
    std::uint64_t m_Length = 0;
    int m_SystemId = 0;
    int m_UsPerTime = 1;
    int m_TimePerAdc = 1;
    std::int32_t m_MaxTime = 0;
    double m_TimeBase = 1e-6;
    std::uint8_t m_TimeDate[8] = {};
    std::string m_Comments[5];
    std::uint64_t m_DataStart = 0;     // first byte after the channel headers
    std::vector<cChan> m_Chans;

    int m_CachedChan = -1;
    std::size_t m_CachedBlock = 0;
    std::vector<std::uint8_t> m_CachedItems;
};
