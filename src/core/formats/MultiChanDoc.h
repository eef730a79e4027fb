#pragma once
// CMultiChanDoc: recordings read through a Neuroshare library (".mcd", file-type code 18). The user
// names the maker's library once per run (an absolute path chosen in a file dialog; it is never
// searched for); the document loads its own copy of it and keeps the file open through it. Analog
// entities become traces (at most 128, of one common length); a sweep recording (a segment entity
// mirroring the first analog entity and a "trig" event entity of word events) becomes episodic with a
// locked event per sweep in channel a; other entities are only counted in the load log. Traces in
// volts over a small range get a pre-scale factor of 1,000 or 1,000,000.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "formats/NsLibrary.h"
#include "formats/ReaderDoc.h"

// Program-wide: the Neuroshare library chosen this run ("" until the user names one, and again after
// one failed to load). Never stored.
extern std::string NeuroshareLibraryPath;

// What "File Information" of a Neuroshare recording shows besides the common details.
struct cMultiChanInfo : cFileDetails {
    bool m_CheckForGaps = false;   // "Check for gaps on exit dialog" (handed back)
    bool m_PreScale = false;       // shows the pre-scale note
    bool m_Triggered = false;      // "Data are triggered: marker in event channel a" / "Data are continuous"
    std::string m_LoadLog;
    std::string m_CreationDate;
    std::string m_CreatingApplication;
    std::string GetPreScaleNote() const;
    std::string GetTriggerNote() const;
};

class CMultiChanDoc : public CReaderDoc {
public:
    CMultiChanDoc();
    ~CMultiChanDoc() override;

    const char* GetRuntimeClassName() const override { return "CMultiChanDoc"; }
    int GetFileType() const override { return kFileTypeMultiChan; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;
    void WriteTraceSamples(CArchive& ar, int t) override;
    // Trace by trace: the library reads one trace at a time.
    void WriteAllTraceSamples(CArchive& ar) override;
    void OnFileInfo() override;

    const std::string& GetLoadLog() const { return m_LoadLog; }
    const std::string& GetCreationDate() const { return m_CreationDate; }
    const std::string& GetCreatingApplication() const { return m_AppName; }
    float GetPreScale(int t) const { return m_PreScale[std::size_t(t)]; }
    const NsFileLibrary* GetLibrary() const { return m_pLibrary.get(); }

protected:
    // The maker's library opens the file itself.
    const CFile* GetSampleFile() const override { return nullptr; }
    bool SamplesReadByPath() const override { return true; }
    std::unique_ptr<cFileDetails> MakeFileDetails() override;

private:
    // The library of this run: asks for it when none was named. Null when none is usable.
    std::unique_ptr<NsFileLibrary> LoadLibrary();
    bool ReadEntities();
    bool ReadAnalogInfo();
    bool FindSweeps();
    void CountHiddenEntities(bool sweeps);
    // Checks every trace's contiguous count against its length and says what it found.
    void CheckForGaps();
    // Analog data of trace t from start; false after an error of the library.
    bool ReadAnalog(int t, std::uint32_t start, std::uint32_t count, std::uint32_t* contiguous, double* out);
    bool FailMultiChanOpen();

    std::unique_ptr<NsFileLibrary> m_pLibrary;
    std::vector<std::uint32_t> m_Analog, m_Segment, m_Event;
    std::vector<ns::ns_ENTITYINFO> m_AnalogInfo, m_SegmentInfo, m_EventInfo;
    std::uint32_t m_EntityCount = 0;
    std::array<float, kMaxTraces> m_PreScale{};
    std::string m_LoadLog;
    std::string m_CreationDate;
    std::string m_AppName;
    std::vector<double> m_Buffer;
};
