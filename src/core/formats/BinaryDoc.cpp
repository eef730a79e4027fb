#include "formats/BinaryDoc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/Globals.h"
#include "platform/Host.h"

CBinaryFormatSettings BinaryDefaults{1, 1.0f, kBinaryInt16, 0};

int BinarySampleBytes(int type)
{
    switch (type) {
    case kBinaryInt16: return 2;
    case kBinaryInt32:
    case kBinaryFloat: return 4;
    case kBinaryDouble: return 8;
    default: return 0;
    }
}

namespace {

bool IsUsableLayout(const CBinaryFormatSettings& f)
{
    return f.m_NumTraces >= 1 && f.m_NumTraces <= kBinaryMaxTraces && BinarySampleBytes(f.m_SampleType) > 0 &&
           f.m_SampleInterval > 0.0f && std::isfinite(f.m_SampleInterval);
}

// Little-endian values from bytes, converted to float without scaling.
template <class T>
T Load(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A double beyond the float range becomes an infinity of its sign (NaN stays NaN).
float ToFloat(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return float(v);
}

} // namespace

bool CBinaryDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);   // the path is kept as given: file names differ by case on this system

    if (!ContainsNoCase(path, ".bin")) {
        Host().MessageBox("You must select a .bin file", MB_ICONERROR);
        return FailOpen();
    }
    if (!OpenDataFile(path)) {
        Host().MessageBox("Failed to open file.", MB_OK);
        return FailOpen();
    }

    CBinaryFormatSettings layout;
    if (BinaryDefaults.m_MakeDefault == 1) {
        layout = BinaryDefaults;
    } else {
        layout = {1, 1.0f, m_SampleType, BinaryDefaults.m_MakeDefault};
        if (!AskUser(layout)) return FailOpen();
        // Ticking "Make default" keeps the layout just entered for the later files it opens silently.
        if (layout.m_MakeDefault) BinaryDefaults = layout;
        BinaryDefaults.m_MakeDefault = layout.m_MakeDefault ? 1 : 0;
    }
    if (!IsUsableLayout(layout)) {
        MessageBoxF(MB_ICONERROR,
                    "The binary layout cannot be used: %d traces (1 to %d), sample type %d (0 to 3), sample interval %g ms.",
                    layout.m_NumTraces, kBinaryMaxTraces, layout.m_SampleType, double(layout.m_SampleInterval));
        return FailOpen();
    }
    m_SampleType = layout.m_SampleType;
    SetNumTraces(layout.m_NumTraces);
    SetSampleInterval(layout.m_SampleInterval);
    const int frameBytes = layout.m_NumTraces * BinarySampleBytes(m_SampleType);
    SetFrameSize(frameBytes);
    SetDataStartOffset(0);

    // Whole frames only; a part-frame at the end is left out.
    std::uint64_t length = 0;
    try {
        length = GetDataFile().GetLength();
    } catch (const CFileException& e) {
        MessageBoxF(MB_ICONEXCLAMATION, "Failed to open file.\n%s", e.what());
        return FailOpen();
    }
    const std::uint64_t frames = length / std::uint64_t(frameBytes);
    if (length % std::uint64_t(frameBytes) != 0)
        Host().MessageBox("It seems that not all channels contain the same number of samples. Discarding remainder.",
                          MB_OK);
    SetNumSamples(std::int64_t(std::min<std::uint64_t>(frames, std::uint64_t(kMaxSamplesPerTrace) + 1)));
    for (int t = 0; t < GetNumTraces(); ++t) SetTraceFlag(t, 1);

    if (!RunDetailsUnlessQuiet()) return FailOpen();
    // The first block is read after the header and template, which may change the gains.
    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    StartCache();
    UpdateAllViews(0);
    return EndOpen();
}

void CBinaryDoc::FillCacheBlock()
{
    cBlockRange range;
    // Every frame of the block is converted, frames a short read missed as 0.
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    const int traces = GetNumTraces();
    const int bytes = BinarySampleBytes(m_SampleType);
    const std::size_t frameBytes = std::size_t(traces) * std::size_t(bytes);
    const std::size_t total = frameBytes * std::size_t(range.count);
    if (m_Frames.size() < total) m_Frames.resize(total);
    // Frames a short read did not deliver read as 0, never as an earlier block's values.
    ReadDataAt(std::uint64_t(range.start) * frameBytes, m_Frames.data(), total);

    // Frames are taken a tile at a time, so that the strided reads of every trace stay in the
    // processor's nearest cache.
    constexpr int kTile = 256;
    for (int j0 = 0; j0 < range.count; j0 += kTile) {
        const int m = std::min(kTile, range.count - j0);
        const std::uint8_t* tile = m_Frames.data() + std::size_t(j0) * frameBytes;
        for (int t = 0; t < traces; ++t) {
            float* row = CacheRow(t) + j0;
            const std::uint8_t* p = tile + std::size_t(t) * std::size_t(bytes);
            switch (m_SampleType) {
            case kBinaryInt16:
                for (int j = 0; j < m; ++j) row[j] = float(Load<std::int16_t>(p + std::size_t(j) * frameBytes));
                break;
            case kBinaryInt32:
                for (int j = 0; j < m; ++j) row[j] = float(Load<std::int32_t>(p + std::size_t(j) * frameBytes));
                break;
            case kBinaryFloat:
                for (int j = 0; j < m; ++j) row[j] = Load<float>(p + std::size_t(j) * frameBytes);
                break;
            case kBinaryDouble:
                for (int j = 0; j < m; ++j) row[j] = ToFloat(Load<double>(p + std::size_t(j) * frameBytes));
                break;
            default: break;
            }
        }
    }
    EndCacheBlock();
}
