/*
 * Loads a Neuroshare library at run time, looks up its functions by name and manages the one file
 * open through it. Loading is all or nothing: after a failure the module handle and the function
 * pointers are null and the error text says why. The file handle belongs to the derived class,
 * whose destructor runs before the base one, so the file is closed while the library's code is
 * still mapped.
 */
#include "formats/NsLibrary.h"

#include <dlfcn.h>

#include <vector>

namespace {

// Binds name from module into fn; false when the library lacks it.
template <class Fn> bool NsBind(void* module, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(dlsym(module, name));
    return fn != nullptr;
}

} // namespace

NsLibrary::NsLibrary(const std::string& path)
{
    // A name without a slash would make dlopen search the system's library directories, so
    // anything but an absolute path is refused first.
    if (path.empty() || path.front() != '/') {
        m_LoadError = "the library must be given by its full path";
        return;
    }
    // RTLD_NOW resolves the library's own undefined functions here, so a missing dependency shows
    // up as a load error and not in a later call. RTLD_LOCAL keeps its symbols from being used to
    // resolve those of libraries loaded later.
    m_Module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_Module) {
        const char* why = dlerror();
        m_LoadError = why ? why : "the library does not load";
        return;
    }
    // Binding stops at the first missing name; Unload then clears the pointers already set.
    const bool all = NsBind(m_Module, "ns_GetLibraryInfo", ns_GetLibraryInfo) &&
                     NsBind(m_Module, "ns_OpenFile", ns_OpenFile) &&
                     NsBind(m_Module, "ns_GetFileInfo", ns_GetFileInfo) &&
                     NsBind(m_Module, "ns_CloseFile", ns_CloseFile) &&
                     NsBind(m_Module, "ns_GetEntityInfo", ns_GetEntityInfo) &&
                     NsBind(m_Module, "ns_GetEventInfo", ns_GetEventInfo) &&
                     NsBind(m_Module, "ns_GetEventData", ns_GetEventData) &&
                     NsBind(m_Module, "ns_GetAnalogInfo", ns_GetAnalogInfo) &&
                     NsBind(m_Module, "ns_GetAnalogData", ns_GetAnalogData) &&
                     NsBind(m_Module, "ns_GetSegmentInfo", ns_GetSegmentInfo) &&
                     NsBind(m_Module, "ns_GetSegmentSourceInfo", ns_GetSegmentSourceInfo) &&
                     NsBind(m_Module, "ns_GetSegmentData", ns_GetSegmentData) &&
                     NsBind(m_Module, "ns_GetNeuralInfo", ns_GetNeuralInfo) &&
                     NsBind(m_Module, "ns_GetNeuralData", ns_GetNeuralData) &&
                     NsBind(m_Module, "ns_GetIndexByTime", ns_GetIndexByTime) &&
                     NsBind(m_Module, "ns_GetTimeByIndex", ns_GetTimeByIndex);
    if (!all) {
        m_LoadError = "the library lacks a function of the Neuroshare interface";
        Unload();
    }
}

NsLibrary::~NsLibrary() { Unload(); }

// May be called repeatedly, as happens when the destructor follows a failed bind. The pointers are
// cleared because they lead into code that dlclose may have unmapped.
void NsLibrary::Unload()
{
    if (m_Module) dlclose(m_Module);
    m_Module = nullptr;
    ns_GetLibraryInfo = nullptr;
    ns_OpenFile = nullptr;
    ns_GetFileInfo = nullptr;
    ns_CloseFile = nullptr;
    ns_GetEntityInfo = nullptr;
    ns_GetEventInfo = nullptr;
    ns_GetEventData = nullptr;
    ns_GetAnalogInfo = nullptr;
    ns_GetAnalogData = nullptr;
    ns_GetSegmentInfo = nullptr;
    ns_GetSegmentSourceInfo = nullptr;
    ns_GetSegmentData = nullptr;
    ns_GetNeuralInfo = nullptr;
    ns_GetNeuralData = nullptr;
    ns_GetIndexByTime = nullptr;
    ns_GetTimeByIndex = nullptr;
}

bool NsFileLibrary::OpenFile(const std::string& path)
{
    // One object holds one file, so an earlier one is closed first, even if the new open then
    // fails.
    CloseFile();
    if (!IsLoaded()) return false;
    // The interface takes a writable name.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    std::uint32_t handle = 0;
    if (ns_OpenFile(name.data(), &handle) != ns::ns_OK) return false;
    m_File = handle;
    // Zero stands for "no file" throughout this class, so a library that reports success with
    // handle 0 counts as a failed open.
    return m_File != 0;
}

void NsFileLibrary::CloseFile()
{
    if (m_File != 0 && ns_CloseFile) ns_CloseFile(m_File);
    // Clearing the handle makes a second call harmless, such as the destructor's after an explicit
    // close.
    m_File = 0;
}
