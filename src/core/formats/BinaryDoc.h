#pragma once
// CBinaryDoc: raw binary recordings (".bin", file-type code 9). The file has no header: frames of one
// sample of every trace, interleaved, in one little-endian type throughout. The user gives the layout
// in "Binary File Properties" (a CBinaryFormatSettings request), or the program-wide defaults give it
// silently once "Make default" was ticked. Bytes after the last whole frame are ignored, with a notice.
// The file stays open; refills read whole frames from it and divide by the experimental gains.
#include <cstdint>
#include <vector>

#include "app/FileTypes.h"
#include "formats/ReaderDialogs.h"
#include "formats/ReaderDoc.h"

// Sample types of a raw binary file, in the order of the dialog's radio buttons.
enum EBinarySampleType : int {
    kBinaryInt16 = 0,    // "2-byte (short) signed integer"
    kBinaryInt32 = 1,    // "4-byte (long) signed integer"
    kBinaryFloat = 2,    // "4-byte float"
    kBinaryDouble = 3,   // "8-byte double"
};
constexpr int kBinaryMaxTraces = 16;
// Bytes per sample of a type; 0 for an unknown code.
int BinarySampleBytes(int type);

// Program-wide layout for raw binary files, kept until the program closes (never stored):
// 1 trace, 1.0 ms, 16-bit integers, "Make default" off. File > Open options > Set binary defaults
// edits all four.
extern CBinaryFormatSettings BinaryDefaults;

class CBinaryDoc : public CReaderDoc {
public:
    CBinaryDoc() = default;
    ~CBinaryDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CBinaryDoc"; }
    int GetFileType() const override { return kFileTypeBinary; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    int GetSampleType() const { return m_SampleType; }

private:
    int m_SampleType = kBinaryInt16;
    std::vector<std::uint8_t> m_Frames;   // one refill's frames as read
};
