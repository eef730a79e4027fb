#pragma once
// IDataQSource: what the DataQ reader asks of an open WinDaq recording (".wdq"), one member per
// property or method of the file-reading control the reader was first written against. CWinDaqFile
// (WinDaqFile.h) answers from a file; tests answer from a script.
#include <cstdint>
#include <string>

class CFile;

class IDataQSource {
public:
    virtual ~IDataQSource() = default;
    // The file the samples are read through; null for a source that is not a file.
    virtual const CFile* GetFile() const { return nullptr; }

    virtual std::int32_t GetSampleCount() const = 0;     // samples per channel
    virtual double GetSampleRate() const = 0;            // samples per second of each channel
    virtual std::int16_t GetChannelCount() const = 0;
    virtual std::string GetChannelText(std::int16_t channel) const = 0;   // channel from 0
    // The next GetData starts at this sample (value: 0).
    virtual void SetPosition(std::int32_t sample, std::int16_t value) = 0;
    // count frames of all channels, interleaved frame by frame, in calibrated units.
    virtual void GetData(double* buffer, std::int32_t count) = 0;
};
