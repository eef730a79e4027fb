/*
 * Saves, loads and logs the settings that file-writing transforms share. The batch base handles
 * its own part first, so its data precedes this level's in the archive and its text precedes this
 * level's in the log header.
 */
#include "transforms/TransformSettings.h"

#include <cstdint>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"

void CTransformSettings::Serialize(CArchive& ar)
{
    CBatchBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        ar.WriteString(m_Description);
        ar << std::int32_t(m_WriteNewFile);
        return;
    }
    // Leaves the description and the flag as they were, with nothing more read from the archive.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();   // level version: never compared
    m_Description = ar.ReadString();
    m_WriteNewFile = ar.Get<std::int32_t>();
}

std::string CTransformSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + GetTransformLogText();
}

std::string CTransformSettings::GetTransformLogText() const
{
    if (!m_WriteNewFile) return {};
    const std::string path = m_pDoc ? m_pDoc->GetDataFilePath() : std::string();
    return StrFormat("Source file: %s\r\n", path.c_str());
}

bool CTransformSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || dialogClass == "CTransformDlg" || dialogClass == "CBatchBaseDlg";
}
