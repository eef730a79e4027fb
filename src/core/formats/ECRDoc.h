#pragma once
// CECRDoc: recordings of the ECR acquisition system (file-type code 6): a 1,024-byte parameter file
// (".prm", the file the user opens), the samples (".dat", same name: frames of unsigned 16-bit
// converter values, channels stored in groups of 4, 8 or 16) and an optional channel-name file
// (".dis"). value = (v x 20 / 4096 - 10) x 1000 mV, divided by the experimental gain. In triggered
// mode each acquisition buffer is a burst whose start becomes a locked event in channel a. The
// sample file stays open; refills read whole frames.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"

// What "ECR File Information" shows besides the common details.
struct cECRInfo : cFileDetails {
    cECRInfo() { m_Template = "ECR File Information"; }
    int m_BufferSize = 0;   // "Buffer size"
    std::string m_Mode;     // "Scope", "mode = Triggered" or "mode = Continuous"
};

class CECRDoc : public CReaderDoc {
public:
    static constexpr int kParamBytes = 1024;
    static constexpr int kMaxChannels = 16;

    CECRDoc() = default;
    ~CECRDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CECRDoc"; }
    int GetFileType() const override { return kFileTypeECR; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    // Channels stored per frame: 3 becomes 4, 5-7 become 8, 9-15 become 16, others stay.
    static int StoredChannels(int n);
    // Samples per buffer over all channels for a buffer-length code.
    static int BufferLength(int code);
    int GetStoredChannels() const { return m_StoredChannels; }
    int GetBufferLength() const { return m_BufferLength; }
    int GetMode() const { return m_Mode; }
    int GetIntervalMicroseconds() const { return m_IntervalUs; }

protected:
    std::unique_ptr<cFileDetails> MakeFileDetails() override;

private:
    // Parameter file and sample file; false after the message that says why.
    bool ReadFiles(const std::string& path);
    // Markers, names and burst events of the ECR files (when no side-car header was read).
    void ReadExtras(const std::string& path);

    std::array<std::uint8_t, kParamBytes> m_Params{};
    int m_StoredChannels = 0;
    int m_RateValue = 0;
    int m_RateUnit = 0;
    int m_IntervalUs = 0;
    int m_BufferLength = 0;
    int m_Mode = 0;
    std::int64_t m_SampleFileBytes = 0;
};
