#pragma once
// CPicoMatDoc: the MAT files (MATLAB version 4 layout) that the oscilloscope software exports
// (".mat", file-type code 15): a flat sequence of named column vectors. "Tstart", "Tinterval" (s) and
// "Length" describe the capture; every other variable is a single-precision channel, its name the
// trace label. At most 16 channels become traces. The file is walked once at open, then samples are
// read straight from the file into the cache.
#include <array>
#include <cstdint>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"

// Type numbers of the variables the reader accepts (little-endian full numeric matrices).
enum EMatV4Type : std::int32_t { kMatDouble = 0, kMatSingle = 10, kMatInt32 = 20 };

class CPicoMatDoc : public CReaderDoc {
public:
    static constexpr int kMaxChannels = 16;

    CPicoMatDoc() = default;
    ~CPicoMatDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CPicoMatDoc"; }
    int GetFileType() const override { return kFileTypePicoMat; }
    // Loading parses the file; storing does nothing.
    void Serialize(CArchive& ar) override;
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    double GetStartTime() const { return m_StartTime; }
    std::int64_t GetDataOffset(int channel) const { return m_DataOffsets[std::size_t(channel)]; }

private:
    // Walks the variables; false after the message that says why.
    bool ParseFile();

    double m_StartTime = -1.0;
    std::array<std::int64_t, kMaxChannels> m_DataOffsets{};
};
