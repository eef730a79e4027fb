#pragma once
// Helpers of the acquisition tests: a recording document set up for a board recording whose frames
// the test writes as the storage thread would, and the system temporary folder pointed at a test
// folder for the life of a scope.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/AcqDoc.h"
#include "platform/File.h"
#include "support/TempDir.h"

// TMPDIR (where recordings in progress go) points into dir while it lives.
class CTmpDirScope {
public:
    explicit CTmpDirScope(const TempDir& dir)
    {
        if (const char* old = std::getenv("TMPDIR")) m_Old = old, m_HadOld = true;
        ::setenv("TMPDIR", dir.Path().c_str(), 1);
    }
    ~CTmpDirScope()
    {
        if (m_HadOld)
            ::setenv("TMPDIR", m_Old.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::string m_Old;
    bool m_HadOld = false;
};

// A board recording of channels traces at interval ms: converter range max..min V of bits bits.
inline void SetUpBoard(CAcqDoc& doc, int channels, double interval, double max, double min, int bits, int encoding,
                       AcqInterface kind = eIfDTGeneral)
{
    doc.m_eInterface = kind;
    doc.SetADCConverter(max, min, bits, encoding, 16, 0);
    doc.SetNumTraces(channels);
    doc.SetSampleInterval(interval);
}

// Appends raw frame bytes to the temporary file, as the storage thread does, and sets the count.
inline void AppendFrames(CAcqDoc& doc, const void* bytes, std::size_t count, int frames)
{
    {
        const std::lock_guard lock(doc.m_csFile);
        doc.RecordingFile().SeekToEnd();
        doc.RecordingFile().Write(bytes, count);
    }
    doc.SetNumSamples(doc.GetNumSamples(0) + frames);
}

// The recording file at path opened as a document, or null after the reader's message.
inline std::unique_ptr<CAcqDoc> OpenRecording(const std::string& path)
{
    auto doc = std::make_unique<CAcqDoc>();
    if (!doc->OnOpenDocument(path)) return nullptr;
    doc->SetPathName(path);
    return doc;
}

// 16-bit frames whose sample k (over frames and channels) is first + k.
inline std::vector<std::uint16_t> RampCodes(int frames, int channels, std::uint16_t first = 0)
{
    std::vector<std::uint16_t> codes(std::size_t(frames) * std::size_t(channels));
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = std::uint16_t(first + i);
    return codes;
}
