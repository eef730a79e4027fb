#pragma once
// CDtxDoc: the older board recordings (".dtx", file-type code 12) that the program's Data Translation
// recording wrote: an archive holding the recording's header (version, data kind, time, converter
// range, sample coding and resolution, traces, interval, board gains, samples per trace), then the
// samples, then the comment, event channel a, the display window, 16 trace slots, markers and
// annotations. Data kind 0 stores 16-bit converter values in frames (converted to mV by the range,
// resolution, coding and board gain, then divided by the experimental gain); kinds 1 to 3 store each
// trace's 32-bit floats one trace after another, shown as stored. The file is only ever read, and
// nothing is deleted when the document closes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"

// What "Details of Skelmora Acquisition File" shows besides the common details.
struct cDtxDetails : cFileDetails {
    cDtxDetails() { m_Template = "Details of Skelmora Acquisition File"; }
    std::string m_BoardType;             // "Board type:", left empty
    std::array<double, 16> m_BoardGains{};
    int m_NumGainsShown = 0;             // the gains of existing traces show, the others stay empty
    unsigned m_Resolution = 0;           // "resolution (bits)"
    float m_RangeMax = 0.0f;             // "maximum range (V)"
    float m_RangeMin = 0.0f;             // "minimum range (V)"
    std::string m_Created;               // "Created on:", "%d %b, %Y %H:%M:%S"
};

// A refractory-protocol recording's details: the board's, plus the sweep duration, the number of
// sweeps (episode events of channel 1) and of sweeps with a spike.
struct cRefrDetails : cDtxDetails {
    cRefrDetails() { m_Template = "Details of Skelmora Refratory Protocol"; }
    int m_nInterface = 2;       // manual (2) or automatic (3) search
    float m_fSweepDur = 0.0f;   // ms
    int m_nSweeps = 0;
    int m_nSpikes = 0;
};

class CDtxDoc : public CReaderDoc {
public:
    static constexpr int kOldestVersion = 31;
    static constexpr int kSlots = 16;

    CDtxDoc() = default;
    ~CDtxDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CDtxDoc"; }
    int GetFileType() const override { return kFileTypeDtx; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    int GetDataKind() const { return m_DataKind; }
    int GetSampleCoding() const { return m_SampleCoding; }
    std::int64_t GetRecordingTime() const { return m_RecordingTime; }
    double GetBoardGain(int k) const { return m_BoardGains[std::size_t(k)]; }

protected:
    std::unique_ptr<cFileDetails> MakeFileDetails() override;

private:
    // Reads the archive; false after the message that says why (archive errors are thrown).
    bool ReadFile(CArchive& ar);
    // The version check: false after its message.
    static bool CheckDtxVersion(int version);

    int m_DataKind = 0;
    std::int64_t m_RecordingTime = 0;
    float m_RangeMax = 0.0f;
    float m_RangeMin = 0.0f;
    float m_Span = 0.0f;
    float m_Centre = 0.0f;
    int m_SampleCoding = 0;
    std::uint32_t m_Resolution = 0;
    double m_Levels = 0.0;
    std::array<double, kSlots> m_BoardGains{};
    std::uint64_t m_DataOffset = 0;
};
