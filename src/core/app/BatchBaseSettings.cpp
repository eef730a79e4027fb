#include "app/BatchBaseSettings.h"

#include <cstdint>

#include "app/Globals.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Host.h"

void CBatchBaseSettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(GetRuntimeClassName());
        ar << std::int32_t(1) << std::int32_t(m_Batch);
        return;
    }
    m_LoadMismatch = false;
    std::string name = ar.ReadString();
    const std::string own = GetRuntimeClassName();
    if (name == own) {
        (void)ar.Get<std::int32_t>();   // schema of the head; only 1 exists
        m_Batch = ar.Get<std::int32_t>();
        return;
    }
    if (name.empty()) name = "no identifier";
    Host().MessageBox(StrFormat("Unrecognized configuration file format. Expected %s but read %s.", own.c_str(),
                                name.c_str()),
                      MB_OK | MB_ICONERROR);
    m_LoadMismatch = true;
}

std::string CBatchBaseSettings::GetLogHeader() const
{
    return MakeLogStartText() + m_BatchName + "\r\n";
}

void StoreSettingsFile(CBatchBaseSettings& settings, const std::string& path)
{
    CAtomicFile file(path);
    {
        CArchive ar(file, CArchive::store, 4096);
        settings.Serialize(ar);
        ar.Close();
    }
    file.Close();
    file.Commit();
}

bool LoadSettingsFile(CBatchBaseSettings& settings, const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    CArchive ar(file, CArchive::load, 4096);
    settings.Serialize(ar);
    return true;
}

std::string ReadSettingsClassName(const std::string& path, std::string* readError)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return {};
    try {
        CArchive ar(file, CArchive::load, 4096);
        return ar.ReadString();
    } catch (const std::runtime_error& e) {
        if (readError) *readError = e.what();
        return {};
    }
}
