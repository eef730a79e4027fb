/*
 * Marks the settings-file level with the class name and compares that name on loading.
 */
#include "transforms/ConcatGapsSettings.h"

#include "platform/Archive.h"
#include "platform/Host.h"

void CConcatGapsSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString("CConcatGaps");
        return;
    }
    // After a mismatch in the base level the name is neither read nor checked.
    if (m_LoadMismatch) return;
    const std::string read = ar.ReadString();
    if (read != "CConcatGaps")
        Host().MessageBox(StrFormat("Unrecognized configuration file. Expected %s, but read %s.", "CConcatGaps",
                                    read.c_str()),
                          MB_ICONSTOP);
}

bool CConcatGapsSettings::IsKindOf(std::string_view dialogClass) const
{
    // Its own class name matches first, then whatever the base class accepts.
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
