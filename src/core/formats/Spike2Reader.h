#pragma once
// CSpike2Reader: the work of the Spike2 document on an open Spike2 file, apart from its dialogs and
// the document itself: which channels become traces, their labels, scaling and display ranges, the
// common time grid of traces sampled at different rates, where each trace has data and where it has
// gaps, the event channels and markers made from event, level, marker, wavemark and text-marker
// channels, and the refill of a cache block.
//
// The common grid: the base divide g is the greatest common divisor of the traces' divides (ticks
// per sample); the document's sample interval is g ticks. Base sample k of trace t lies at tick
// k x g + origin(t), origin(t) = phase offset(t) + base offset. A trace with divide m x g (m > 1) is
// stretched onto the grid by linear interpolation between its own samples.
//
// The document calls the steps in this order: ReadFileInfo, ScanChannels, then ReadChannelSettings,
// ReadChannelDivides and ComputeBaseDivide (again after KeepTraces when the user drops traces of other
// rates), FindChannelOffsets, CheckRateSpread, GetSamplesPerChannel, ScanAllWaveGaps (or
// MakeDummyTrace), ReadWavemarkEvents, ReadEventChannels; then FillBlock for each cache block.
// Messages of the steps go through Host() with the texts users know.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/SonSource.h"
#include "platform/GdiTypes.h"

class CEventChanSet;
class CDocMarks;

class CSpike2Reader {
public:
    static constexpr int kMaxTraces = 128;
    static constexpr int kBlockSize = 32768;       // samples per trace in a cache block
    static constexpr int kMaxRateSpread = 16384;   // largest ratio of common multiple to smallest divide
    static constexpr int kEventBatch = 64;         // events read per call

    struct cTrace {
        int m_Chan = 0;              // file channel (from 0)
        bool m_WaveMark = false;     // from a wavemark channel
        int m_Divide = 1;            // ticks per sample
        float m_Scale = 1.0f;        // value = sample x scale / 6553.6 + offset
        float m_Offset = 0.0f;
        std::string m_Label;         // title, then the comment unless it is "No comment"
        std::string m_Units;
        double m_DisplayMax = 1000.0;
        double m_DisplayMin = -1000.0;
        std::int32_t m_FirstTick = 0;
        std::int32_t m_PhaseOffset = 0;
        std::vector<int> m_Segments; // valid and gap runs, valid first
    };

    explicit CSpike2Reader(ISonSource& source) : m_Source(source) {}

    // ---- Steps of the open ----
    // Recording time, file comment (lines 0-4 joined), microseconds per tick, ticks per conversion.
    void ReadFileInfo();
    // Waveform and wavemark channels become traces (at most 128, with a message past that); a
    // real-waveform channel gets a warning.
    void ScanChannels();
    // Display range from the ideal limits, scale and offset, label from title and comment.
    void ReadChannelSettings();
    void ReadChannelDivides();
    // g = greatest common divisor of the divides (1 without traces).
    int ComputeBaseDivide();
    // Sample interval in ms: microseconds per tick x g x time base x 1000.
    double ComputeSampleInterval() const;
    bool DividesDiffer() const { return m_DividesDiffer; }
    // Interpolation factor divide / g of trace t.
    int GetInterpolationFactor(int t) const { return m_Traces[std::size_t(t)].m_Divide / m_BaseDivide; }
    // Keeps only the traces whose flag is set, in their order; true when any was dropped.
    bool KeepTraces(const std::vector<bool>& keep);
    void FindChannelOffsets();
    bool CheckRateSpread() const;
    int GetSamplesPerChannel() const;
    // Segments of trace t from the samples present; true when the trace has gaps.
    bool ScanWaveGaps(int t, int numSamples);
    // ScanWaveGaps for every trace; sets the samples per trace and returns the has-gaps flag.
    bool ScanAllWaveGaps(int numSamples);
    // With no trace: one trace of a 0-long data run and a gap of (file end + 1) samples at one tick
    // per sample, display range -1 to 1 (the dummy-data document). Shows the specified message.
    void MakeDummyTrace();
    // Events of each wavemark trace into consecutive channels from the first free one, coloured by
    // their first code through colourMap (256 entries).
    void ReadWavemarkEvents(CEventChanSet& chans, const COLORREF* colourMap);
    // Event, level and marker channels into the first free channel each; text markers into marks.
    void ReadEventChannels(CEventChanSet& chans, CDocMarks& marks);

    // The steps above in their order with every trace kept (no rate check), for code that opens
    // a file without asking which traces to keep.
    void LayOutAllTraces();

    // ---- Refill ----
    // Where the block that serves position p starts: at the latest base sample at or before p where
    // the grids of all traces coincide, when such a block holds p; otherwise at p itself.
    int GetBlockStart(int position) const;
    // Fills 32,768 base samples of every trace from blockStart: rows[t] (values, 0.0 where no data)
    // and, when valid is not null, valid[t] (true where the value comes from the file). Samples on the
    // grid between two samples of a slower trace are interpolated; values before a trace's first
    // sample in the block are interpolated from the sample before it. Any blockStart gives the same
    // value for the same sample. Positions from the samples per trace on stay 0.0 (invalid).
    void FillBlock(int blockStart, float* const* rows, bool* const* valid);

    // ---- Results ----
    int GetNumTraces() const { return int(m_Traces.size()); }
    const cTrace& GetTrace(int t) const { return m_Traces[std::size_t(t)]; }
    int GetBaseDivide() const { return m_BaseDivide; }
    std::int32_t GetBaseOffset() const { return m_BaseOffset; }
    std::int32_t GetOrigin(int t) const { return m_Traces[std::size_t(t)].m_PhaseOffset + m_BaseOffset; }
    std::int32_t GetFileEnd() const { return m_FileEnd; }
    bool HasGaps() const { return m_HasGaps; }
    bool IsDummy() const { return m_Dummy; }
    int GetNumSamples() const { return m_NumSamples; }   // base samples per trace
    const std::string& GetFileComment() const { return m_FileComment; }
    int GetUsPerTime() const { return m_UsPerTime; }
    int GetTimePerAdc() const { return m_TimePerAdc; }
    double GetTimeBase() const { return m_TimeBase; }
    // Trace t's own sample interval in ms.
    float GetTraceSampleInterval(int t) const;
    // "%d:%d:%d on %d-%d-%d": hours, minutes, seconds, day, month, year.
    std::string FormatRecordingTime() const;
    const std::array<std::uint8_t, 8>& GetTimeDate() const { return m_TimeDate; }
    bool HasUnsupportedChannels() const { return m_Unsupported; }
    bool HasRealMarkers() const { return m_RealMarkers; }

private:
    // Up to 32,768 contiguous samples of a channel into m_Buffer (see ISonSource::GetAdcData).
    int ReadSamples(int chan, std::int64_t start, std::int64_t end, std::int32_t& first);
    void FillFullSpeed(const cTrace& tr, std::int64_t tick0, float* row, bool* valid);
    void FillSlower(const cTrace& tr, std::int64_t tick0, float* row, bool* valid);
    static float Convert(const cTrace& tr, float v) { return v * tr.m_Scale / 6553.6f + tr.m_Offset; }

    ISonSource& m_Source;
    std::vector<cTrace> m_Traces;
    int m_BaseDivide = 1;
    int m_SmallestDivideTrace = 0;
    int m_LargestDivideTrace = 0;
    bool m_DividesDiffer = false;
    std::int32_t m_BaseOffset = 0;
    std::int32_t m_FileEnd = 0;
    bool m_HasGaps = false;
    bool m_Dummy = false;
    int m_NumSamples = 0;
    bool m_Unsupported = false;
    bool m_RealMarkers = false;
    double m_SampleInterval = 1.0;
    std::string m_FileComment;
    int m_UsPerTime = 1;
    int m_TimePerAdc = 1;
    double m_TimeBase = 1e-6;
    std::array<std::uint8_t, 8> m_TimeDate{};
    std::vector<std::int16_t> m_Buffer;   // one read of samples
};
