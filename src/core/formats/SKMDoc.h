#pragma once
// CSKMDoc: the older binary board recordings (".dtb", file-type code 4). No document template offers
// them: the document factory opens them by their extension for the commands that work on files. An
// optional 19-byte signature ("DT board raw" or "DT board processed"), then the sample interval (f64
// ms), the trace count (u16), 128 board gains (f32), the samples per trace (i32), then frames of one
// signed 16-bit sample per trace. value = a x 20 / 65,536 x 1000 / (experimental gain x board gain).
// The file stays open; refills read whole frames. Its details ("Details of SKM File") show at every
// open until their box is ticked (QuietBoardFileDetails); QuietOpen does not hide them.
#include <array>
#include <cstdint>
#include <vector>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"

// Program-wide: while set, ".dtb" files open without their details (0 at start, never stored).
extern int QuietBoardFileDetails;

// What "Details of SKM File" shows (all read-only) with its box.
struct cSKMDetails : cFileDetails {
    cSKMDetails() { m_Template = "Details of SKM File"; }
    std::array<float, 16> m_BoardGains{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                       1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

class CSKMDoc : public CReaderDoc {
public:
    static constexpr int kSignatureBytes = 19;
    static constexpr int kHeaderBytes = 526;   // after the signature

    CSKMDoc() = default;
    ~CSKMDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CSKMDoc"; }
    int GetFileType() const override { return kFileTypeSKM; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    float GetBoardGain(int t) const { return m_BoardGains[std::size_t(t)]; }

private:
    bool ReadHeader();
    void ShowDetails();

    std::array<float, kMaxTraces> m_BoardGains{};
};
