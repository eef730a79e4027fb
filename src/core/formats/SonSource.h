#pragma once
// ISonSource: what the Spike2 reader asks of an open Spike2 data file (".smr"), one member per
// operation of the filing library the reader was first written against, with the results it relies
// on. CSonFile (SonFile.h) answers them from a file; tests answer them from a script, so that the
// reader's own work (common time grid, gaps, events, refill) is checked without a file.
//
// Channels are numbered from 0. Times are 32-bit clock ticks; a waveform channel takes one sample
// every "divide" ticks. Reads return items whose times lie in [start tick, end tick].
#include <cstdint>
#include <stdexcept>
#include <string>

class CFile;

// Channel kinds.
enum ESonChanKind : int {
    kSonChanOff = 0,
    kSonAdc = 1,          // waveform (16-bit samples)
    kSonEventFall = 2,    // event times, falling edges
    kSonEventRise = 3,    // event times, rising edges
    kSonEventBoth = 4,    // level: times of alternating transitions
    kSonMarker = 5,       // time and four 8-bit codes
    kSonAdcMark = 6,      // wavemark: marker with a waveform
    kSonRealMark = 7,     // marker with floats
    kSonTextMark = 8,     // marker with text
    kSonRealWave = 9,     // waveform of floats
};

// A marker record: its time and four codes.
struct cSonMarker {
    std::int32_t m_Time = 0;
    std::uint8_t m_Codes[4] = {0, 0, 0, 0};
};

// The filing library's error codes (-1 to -21 and -600) with their texts; "" for any other code.
std::string SonErrorText(int code);

// An open that failed: the library's error code, and its text as what().
class CSonError : public std::runtime_error {
public:
    explicit CSonError(int code) : std::runtime_error(SonErrorText(code)), m_Code(code) {}
    // The code's text followed by what the system said ("SON disk read error: Cannot read the file ...").
    CSonError(int code, const std::string& detail)
        : std::runtime_error(SonErrorText(code) + (detail.empty() ? std::string() : ": " + detail)), m_Code(code)
    {}
    int GetCode() const { return m_Code; }

private:
    int m_Code;
};

// Error codes used by CSonFile.
enum : int {
    kSonNoFile = -2,          // "File cannot be found"
    kSonNoAccess = -5,        // "File access denied"
    kSonNoMemory = -8,        // "System out of memory"
    kSonBadChannel = -9,      // "Data channel out of allowed range"
    kSonNotSon = -13,         // "Not a SON library file, or from newer version"
    kSonReadError = -17,      // "SON disk read error"
    kSonCorrupt = -19,        // "SON file is corrupt past header section"
};

class ISonSource {
public:
    virtual ~ISonSource() = default;
    // The file the samples are read through; null for a source that is not a file.
    virtual const CFile* GetFile() const { return nullptr; }

    // Recording time and date: hundredths, seconds, minutes, hours, day, month, year (u16 LE).
    virtual void GetTimeDate(std::uint8_t out[8]) const = 0;
    // File comment line 0 to 4 (at most 79 characters).
    virtual std::string GetFileComment(int line) const = 0;
    virtual int GetUsPerTime() const = 0;     // microseconds per clock tick (with the time base)
    virtual int GetTimePerAdc() const = 0;    // clock ticks per ADC conversion
    virtual int MaxChannels() const = 0;
    virtual int ChanKind(int chan) const = 0; // ESonChanKind, other values for unknown kinds
    virtual std::int32_t MaxTime() const = 0;                // the file's last tick
    virtual std::int32_t ChanMaxTime(int chan) const = 0;    // a channel's last tick (-1 when empty)
    virtual std::int32_t ChanDivide(int chan) const = 0;     // ticks per sample of a waveform channel
    // Seconds per (microseconds-per-tick) unit: 1e-6 unless the file says otherwise.
    virtual double GetTimeBase() const = 0;
    // Ideal sampling rate and the display range of a channel's values.
    virtual void GetIdealLimits(int chan, float& rate, float& low, float& high) const = 0;
    // Waveform scaling: value = sample x scale / 6553.6 + offset.
    virtual void GetAdcInfo(int chan, float& scale, float& offset, std::string& units) const = 0;
    virtual std::string GetChanTitle(int chan) const = 0;     // at most 9 characters
    virtual std::string GetChanComment(int chan) const = 0;   // at most 71 characters

    // Up to max contiguous samples of a waveform or wavemark channel, the first at or after start
    // and none after end; *first receives the first one's tick. Returns the number read (0: none).
    virtual int GetAdcData(int chan, std::int16_t* buffer, int max, std::int32_t start, std::int32_t end,
                           std::int32_t* first) = 0;
    // Up to max event times (kinds 2-4). For a level channel *levelHigh says whether the level is
    // high before the first time returned.
    virtual int GetEventData(int chan, std::int32_t* buffer, int max, std::int32_t start, std::int32_t end,
                             bool* levelHigh) = 0;
    // Up to max markers (time and codes) of a marker channel of kind 5 to 8.
    virtual int GetMarkData(int chan, cSonMarker* buffer, int max, std::int32_t start, std::int32_t end) = 0;
    // Points and pre-trigger points of a wavemark channel.
    virtual void GetExtMarkInfo(int chan, int& points, int& preTrig) const = 0;
    // Bytes per record of a marker channel (kinds 5 to 8; 0 for other kinds).
    virtual int ItemSize(int chan) const = 0;
    // Up to max whole records of ItemSize bytes (time, codes, then the extra data) into buffer.
    virtual int GetExtMarkData(int chan, std::uint8_t* buffer, int max, std::int32_t start, std::int32_t end) = 0;
};
