#pragma once
// ISon64Source: what the 64-bit Spike2 reader asks of an open 64-bit Spike2 data file (".smrx"), one
// member per call of the filing library the reader was written against, returning what that call
// returns. Channels are numbered from 1; times are 64-bit clock ticks; every read takes a start tick
// and an end tick and returns items at or after the start and before the end.
//
// No reader of the file layout stands behind it in this program (no public description of the
// layout could be found), so ".smrx" files are not offered; tests put a scripted file in its place.
#include <cstdint>
#include <string>

// Channel kinds, as the library reports them.
enum ESon64ChanKind : int {
    kS64Off = 0,
    kS64Adc = 1,          // waveform (16-bit samples)
    kS64EventFall = 2,
    kS64EventRise = 3,
    kS64EventBoth = 4,    // level: alternating transitions
    kS64Marker = 5,
    kS64AdcMark = 6,      // wavemark
    kS64RealMark = 7,
    kS64TextMark = 8,
    kS64RealWave = 9,
};

// A marker: its tick and four code bytes.
struct cS64Marker {
    std::int64_t m_Tick = 0;
    std::uint8_t m_Codes[4] = {0, 0, 0, 0};
};

class ISon64Source {
public:
    virtual ~ISon64Source() = default;

    virtual std::int64_t MaxTime() const = 0;                  // the file's last tick; -1 for an empty file
    // Hundredths, seconds, minutes, hours, day, month, year (u16 little-endian).
    virtual void TimeDate(std::uint8_t out[8]) const = 0;
    virtual std::string GetFileComment(int number) const = 0;  // comments 1 to 5
    virtual double GetTimeBase() const = 0;                    // seconds per tick
    virtual int MaxChans() const = 0;                          // channel slots
    virtual int ChanType(int chan) const = 0;                  // ESon64ChanKind
    virtual double GetChanScale(int chan) const = 0;
    virtual double GetChanOffset(int chan) const = 0;
    virtual std::string GetChanTitle(int chan) const = 0;
    virtual std::string GetChanComment(int chan) const = 0;
    virtual std::int64_t ChanDivide(int chan) const = 0;       // ticks per sample
    virtual std::int64_t ChanMaxTime(int chan) const = 0;      // the channel's last tick
    // Pre-trigger points; rows receives the points per wavemark (for a text marker: its text size).
    virtual int GetExtMarkInfo(int chan, int* rows) const = 0;

    // Up to max contiguous samples; *first receives the first one's tick. Returns the number read.
    virtual int ReadWaveS(int chan, std::int16_t* buffer, int max, std::int64_t start, std::int64_t end,
                          std::int64_t* first) = 0;
    // One wavemark at or after start: its tick and samples (buffer of its points). 1 or more when read.
    virtual int Read1WaveMark(int chan, std::int64_t* tick, std::int16_t* buffer, std::int64_t start,
                              std::int64_t end) = 0;
    // Up to max event ticks.
    virtual int ReadEvents(int chan, std::int64_t* buffer, int max, std::int64_t start, std::int64_t end) = 0;
    // Up to max transition ticks of a level channel; *level receives the level with the batch.
    virtual int ReadLevels(int chan, std::int64_t* buffer, int max, std::int64_t start, std::int64_t end,
                           int* level) = 0;
    virtual int ReadMarkers(int chan, cS64Marker* buffer, int max, std::int64_t start, std::int64_t end) = 0;
    // One text mark: its tick and text. 0 or more when read, negative when none.
    virtual int Read1TextMark(int chan, std::int64_t* tick, std::string* text, std::int64_t start,
                              std::int64_t end) = 0;
};
