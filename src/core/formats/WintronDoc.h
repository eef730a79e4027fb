#pragma once
// CWintronDoc: Wintrontech data files (".vet", file-type code 11): a 5,120-byte header of fixed-width
// ASCII fields (channel count, sample rate, byte order, sample range, each channel's full scale and
// label, a comment), then frames of one signed 16-bit little-endian sample per channel until the end
// of the file. The file stays open; refills read whole frames. value = sample x full scale x 1000 /
// 32,767, divided by the experimental gain.
#include <array>
#include <cstdint>
#include <vector>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"

class CWintronDoc : public CReaderDoc {
public:
    static constexpr int kHeaderBytes = 5120;
    // The header has full-scale fields and labels for at most this many channels.
    static constexpr int kMaxChannels = 49;

    CWintronDoc() = default;
    ~CWintronDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CWintronDoc"; }
    int GetFileType() const override { return kFileTypeWintron; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    // Scale of channel k: full scale x 1000 / 32,767 per count.
    float GetScale(int k) const { return m_Scale[std::size_t(k)]; }

private:
    // Reads and checks the header; false after the message that says why.
    bool ReadHeader();

    std::array<float, kMaxTraces> m_Scale{};
};
