#pragma once
// The Neuroshare interface: the published C interface through which recording makers ship readers of
// their files as shared libraries. The records below have the interface's packed layouts (their sizes
// are checked); NsLibrary loads one library the user named, by its absolute path only (it is never
// searched for), and binds its sixteen functions by name. NsFileLibrary adds the handle of the file
// it opened and closes that file before the library is unloaded.
#include <cstdint>
#include <string>

namespace ns {

using ns_RESULT = std::int32_t;
constexpr ns_RESULT ns_OK = 0;

enum EEntityType : std::uint32_t {
    ns_ENTITY_UNKNOWN = 0,
    ns_ENTITY_EVENT = 1,
    ns_ENTITY_ANALOG = 2,
    ns_ENTITY_SEGMENT = 3,
    ns_ENTITY_NEURALEVENT = 4,
};
constexpr std::uint32_t ns_EVENT_WORD = 3;   // events whose data are one 16-bit word

#pragma pack(push, 1)
struct ns_FILEDESC {
    char szDescription[32];
    char szExtension[8];
    char szMacCodes[8];
    char szMagicCode[16];
};
struct ns_LIBRARYINFO {
    std::uint32_t dwLibVersionMaj, dwLibVersionMin, dwAPIVersionMaj, dwAPIVersionMin;
    char szDescription[64];
    char szCreator[64];
    std::uint32_t dwTime_Year, dwTime_Month, dwTime_Day;
    std::uint32_t dwFlags, dwMaxFiles, dwFileDescCount;
    ns_FILEDESC FileDesc[16];
};
struct ns_FILEINFO {
    char szFileType[32];
    std::uint32_t dwEntityCount;
    double dTimeStampResolution;
    double dTimeSpan;
    char szAppName[64];
    std::uint32_t dwTime_Year, dwTime_Month, dwTime_DayofWeek, dwTime_Day;
    std::uint32_t dwTime_Hour, dwTime_Min, dwTime_Sec, dwTime_MilliSec;
    char szFileComment[256];
};
struct ns_ENTITYINFO {
    char szEntityLabel[32];
    std::uint32_t dwEntityType;
    std::uint32_t dwItemCount;
};
struct ns_EVENTINFO {
    std::uint32_t dwEventType;
    std::uint32_t dwMinDataLength;
    std::uint32_t dwMaxDataLength;
    char szCSVDesc[128];
};
struct ns_ANALOGINFO {
    double dSampleRate;
    double dMinVal;
    double dMaxVal;
    char szUnits[16];
    double dResolution;
    double dLocationX, dLocationY, dLocationZ, dLocationUser;
    double dHighFreqCorner;
    std::uint32_t dwHighFreqOrder;
    char szHighFilterType[16];
    double dLowFreqCorner;
    std::uint32_t dwLowFreqOrder;
    char szLowFilterType[16];
    char szProbeInfo[128];
};
struct ns_SEGMENTINFO {
    std::uint32_t dwSourceCount;
    std::uint32_t dwMinSampleCount;
    std::uint32_t dwMaxSampleCount;
    double dSampleRate;
    char szUnits[32];
};
#pragma pack(pop)

static_assert(sizeof(ns_LIBRARYINFO) == 1192);
static_assert(sizeof(ns_FILEINFO) == 404);
static_assert(sizeof(ns_ENTITYINFO) == 40);
static_assert(sizeof(ns_EVENTINFO) == 140);
static_assert(sizeof(ns_ANALOGINFO) == 264);
static_assert(sizeof(ns_SEGMENTINFO) == 52);

// The sixteen functions, in the order they are bound.
using GetLibraryInfoFn = ns_RESULT (*)(ns_LIBRARYINFO*, std::uint32_t);
using OpenFileFn = ns_RESULT (*)(char*, std::uint32_t*);
using GetFileInfoFn = ns_RESULT (*)(std::uint32_t, ns_FILEINFO*, std::uint32_t);
using CloseFileFn = ns_RESULT (*)(std::uint32_t);
using GetEntityInfoFn = ns_RESULT (*)(std::uint32_t, std::uint32_t, ns_ENTITYINFO*, std::uint32_t);
using GetEventInfoFn = ns_RESULT (*)(std::uint32_t, std::uint32_t, ns_EVENTINFO*, std::uint32_t);
using GetEventDataFn = ns_RESULT (*)(std::uint32_t, std::uint32_t, std::uint32_t, double*, void*, std::uint32_t,
                                     std::uint32_t*);
using GetAnalogInfoFn = ns_RESULT (*)(std::uint32_t, std::uint32_t, ns_ANALOGINFO*, std::uint32_t);
using GetAnalogDataFn = ns_RESULT (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*,
                                      double*);
using GetSegmentInfoFn = ns_RESULT (*)(std::uint32_t, std::uint32_t, ns_SEGMENTINFO*, std::uint32_t);
using GenericFn = void (*)();   // bound, never called: segment sources and data, neural data, index and time

} // namespace ns

class NsLibrary {
public:
    // Loads the library at path and binds every function; IsLoaded() tells whether all went well
    // (a relative path, a library that does not load or a missing name leave nothing loaded).
    explicit NsLibrary(const std::string& path);
    virtual ~NsLibrary();
    NsLibrary(const NsLibrary&) = delete;
    NsLibrary& operator=(const NsLibrary&) = delete;

    bool IsLoaded() const { return m_Module != nullptr; }
    // Why the library is not loaded ("" when it is).
    const std::string& GetLoadError() const { return m_LoadError; }

    ns::GetLibraryInfoFn ns_GetLibraryInfo = nullptr;
    ns::OpenFileFn ns_OpenFile = nullptr;
    ns::GetFileInfoFn ns_GetFileInfo = nullptr;
    ns::CloseFileFn ns_CloseFile = nullptr;
    ns::GetEntityInfoFn ns_GetEntityInfo = nullptr;
    ns::GetEventInfoFn ns_GetEventInfo = nullptr;
    ns::GetEventDataFn ns_GetEventData = nullptr;
    ns::GetAnalogInfoFn ns_GetAnalogInfo = nullptr;
    ns::GetAnalogDataFn ns_GetAnalogData = nullptr;
    ns::GetSegmentInfoFn ns_GetSegmentInfo = nullptr;
    ns::GenericFn ns_GetSegmentSourceInfo = nullptr;
    ns::GenericFn ns_GetSegmentData = nullptr;
    ns::GenericFn ns_GetNeuralInfo = nullptr;
    ns::GenericFn ns_GetNeuralData = nullptr;
    ns::GenericFn ns_GetIndexByTime = nullptr;
    ns::GenericFn ns_GetTimeByIndex = nullptr;

private:
    void Unload();

    void* m_Module = nullptr;
    std::string m_LoadError;
};

class NsFileLibrary : public NsLibrary {
public:
    explicit NsFileLibrary(const std::string& libraryPath) : NsLibrary(libraryPath) {}
    ~NsFileLibrary() override { CloseFile(); }

    // Opens path through the library; false when the library is not loaded or refuses the file.
    bool OpenFile(const std::string& path);
    void CloseFile();
    bool IsFileOpen() const { return m_File != 0; }
    std::uint32_t GetFile() const { return m_File; }

private:
    std::uint32_t m_File = 0;
};
