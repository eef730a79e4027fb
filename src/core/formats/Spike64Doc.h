#pragma once
// CSpike64Doc: 64-bit Spike2 data files (".smrx"), read through ISon64Source. Waveform and wavemark
// channels become traces on one common grid: the base divide g is the greatest common divisor of the
// traces' divides (ticks per sample) and the document's sample interval is g ticks; sample k of a
// waveform trace t lies at tick k x g + origin(t), and a trace recorded m times slower than g is
// stretched onto the grid by linear interpolation. Acquisition pauses become gaps; event, level,
// marker and wavemark channels become event channels, text markers locked markers. A file without
// waveforms opens as one read-only dummy trace of zeros. Samples are read on demand, one cache block
// at a time, the block starting at the position asked for.
//
// It shares the details dialog, the rate question and the unsupported-channel notice of the Spike2
// reader. No source of the file layout exists in this program (see Son64Source.h), so no extension
// is registered for it; OpenSource is where one would join.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/ReaderDoc.h"
#include "formats/Son64Source.h"

class CSpike64Doc : public CReaderDoc {
public:
    static constexpr int kEventBatch = 64;
    static constexpr int kMaxRateSpread = 16384;

    struct cTrace {
        int m_Chan = 0;                 // library channel, from 1
        bool m_WaveMark = false;
        int m_PreTrig = -1;
        int m_Points = -1;
        int m_PaddedPoints = -1;
        double m_Scale = 1.0;
        double m_Offset = 0.0;
        std::int64_t m_Divide = 1;
        std::int64_t m_FirstTick = 0;
        std::int64_t m_PhaseOffset = 0;
        CSegmentList m_Segments;
    };

    CSpike64Doc() = default;
    ~CSpike64Doc() override;

    const char* GetRuntimeClassName() const override { return "CSpike64Doc"; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    int GetNumLayoutTraces() const { return int(m_Traces.size()); }
    const cTrace& GetLayoutTrace(int t) const { return m_Traces[std::size_t(t)]; }
    std::int64_t GetBaseDivide() const { return m_BaseDivide; }
    std::int64_t GetOrigin(int t) const { return m_Traces[std::size_t(t)].m_PhaseOffset + m_BaseOffset; }
    double GetTimeBase() const { return m_TimeBase; }
    std::int64_t GetFileEnd() const { return m_FileEnd; }
    // "%d:%d:%d on %d-%d-%d": hours, minutes, seconds, day, month, year.
    std::string FormatRecordingTime() const;
    // The value of a file sample of trace t: sample x scale / 6553.6 (single precision) + offset.
    static float ConvertSample(const cTrace& tr, double sample);

protected:
    std::unique_ptr<cFileDetails> MakeFileDetails() override;
    // Opens path: result > 0 with the file in source; 0 when no more files may be open; negative
    // when the file is not a 64-bit Spike2 file. This program has no reader of the layout: -1.
    virtual int OpenSource(const std::string& path, std::unique_ptr<ISon64Source>& source);

private:
    bool ReadLayout();
    bool ChooseTraces();
    void ScanChannels();
    void ReadChannelSettings();
    void ReadChannelDivides();
    void FindChannelOffsets();
    bool CheckRateSpread() const;
    std::int64_t GetSamplesPerChannel() const;
    bool ScanWaveGaps(int t, std::int64_t n);
    // Wavemark events into the first free channel and the trace's runs; false after the length message.
    bool ReadWavemarkTrace(int t, std::int64_t n);
    bool ReadEventChannels();
    void MakeDummyTrace();
    void ShowUnsupportedChannels();
    bool FailSpike64Open();
    static void ShowTooLong();

    // Refill.
    int ReadWave(int chan, std::int64_t start, std::int64_t end, std::int64_t& first);
    void FillFullSpeed(const cTrace& tr, std::int64_t tick0, float* row, bool* valid);
    void FillSlower(const cTrace& tr, std::int64_t tick0, float* row, bool* valid);
    void FillWavemark(const cTrace& tr, std::int64_t blockStart, float* row, bool* valid);

    std::unique_ptr<ISon64Source> m_Source;
    std::array<std::uint8_t, 8> m_TimeDate{};
    double m_TimeBase = 1e-6;
    std::vector<cTrace> m_Traces;
    bool m_DividesDiffer = false;
    int m_SmallestDivideTrace = 0;
    int m_LargestDivideTrace = 0;
    std::int64_t m_BaseDivide = 1;
    std::int64_t m_FileEnd = 0;
    std::int64_t m_BaseOffset = 0;
    bool m_HasGaps = false;
    bool m_Dummy = false;
    bool m_Unsupported = false;
    bool m_RealMarkers = false;
    std::vector<std::int16_t> m_Buffer;
};
