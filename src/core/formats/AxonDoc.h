#pragma once
// CAxonDoc: Axon Binary Format recordings (".abf", file-type code 8), versions 1 and 2, read through
// CAbfFile. Every acquired channel is one trace, labelled with the channel's title, its name the
// channel's units. A gap-free recording is one stretch of samples; every other acquisition mode shows
// its episodes back to back: the document is episodic and event channel a marks the first sample of
// every episode (valued and labelled with the episode's start time, ms) and is locked. Tags become
// markers, which are locked. The file stays open and each refill reads one block of every channel.
#include <memory>
#include <string>

#include "app/FileTypes.h"
#include "formats/AbfFile.h"
#include "formats/ReaderDoc.h"

// The details of an ABF file (template "File Information").
struct cAxonDetails : cFileDetails {
    float m_FileVersion = 0.0f;    // "File version"
    std::string m_FileType;        // "File Type": "Episodic" or "Gap free"
    std::string m_AcquisitionText; // the acquisition description (no control of the dialog shows it)
};

class CAxonDoc : public CReaderDoc {
public:
    static constexpr unsigned kChunkSize = 32768;   // samples per channel of a gap-free pseudo-episode

    CAxonDoc() = default;
    ~CAxonDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CAxonDoc"; }
    int GetFileType() const override { return kFileTypeAxon; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    int GetOperationMode() const { return m_Abf.GetOperationMode(); }
    unsigned GetNumEpisodes() const { return m_Abf.GetNumEpisodes(); }
    const std::string& GetAcquisitionText() const { return m_AcquisitionText; }

    // The acquisition description: creation date and time, then the mode with its sweeps. date is
    // yyyymmdd, timeMs ms since midnight; episodes N, traces M, samples per episode P and pre-trigger
    // samples Q of all channels together; intervalMs per channel.
    static std::string ComposeAcquisitionText(unsigned date, unsigned timeMs, int mode, unsigned episodes, int traces,
                                              std::int64_t samplesPerEpisode, std::int64_t preTrigger,
                                              double intervalMs);

protected:
    const CFile* GetSampleFile() const override { return m_Abf.IsOpen() ? m_Abf.GetFile() : nullptr; }
    std::unique_ptr<cFileDetails> MakeFileDetails() override;

private:
    // "ABF Error: " and the reader's text (stop icon).
    static void ShowAbfError(const CAbfException& e);
    // Event channel a: one event at the first sample of every episode.
    void MarkEpisodes();
    // Tags as markers, read in chunks; false after its message when a read fails (the open fails).
    bool AddTagMarkers(bool headerRead);

    CAbfFile m_Abf;
    std::string m_AcquisitionText;
};
