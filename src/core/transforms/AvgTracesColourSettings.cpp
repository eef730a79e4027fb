/*
 * Groups traces by display colour and words the groups for the log. BuildSets must run before
 * GetSetListText and GetLogHeader, since both print whatever sets its last call left.
 */
#include "transforms/AvgTracesColourSettings.h"

#include <algorithm>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"

void CAvgTracesColourSettings::BuildSets(const CDataDoc& doc)
{
    m_Sets.clear();
    m_SetColours.clear();
    // Colours 5, 2, 5 sort and shrink to 2, 5. The second loop then makes the sets {1} and {0, 2},
    // so the trace with the lowest colour value is listed first.
    for (int t = 0; t < doc.GetNumTraces(); ++t) m_SetColours.push_back(doc.GetTraceColour(t));
    std::sort(m_SetColours.begin(), m_SetColours.end());
    m_SetColours.erase(std::unique(m_SetColours.begin(), m_SetColours.end()), m_SetColours.end());
    m_Sets.resize(m_SetColours.size());
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        // The colour came from this same document, so the search finds an exact match.
        const auto at = std::lower_bound(m_SetColours.begin(), m_SetColours.end(), doc.GetTraceColour(t));
        m_Sets[std::size_t(at - m_SetColours.begin())].push_back(t);
    }
}

std::string CAvgTracesColourSettings::GetSetListText() const
{
    std::string text;
    for (std::size_t i = 0; i < m_Sets.size(); ++i)
        text += StrFormat("%d:\t", int(i + 1)) + FormatNumberList(m_Sets[i]) + "\r\n";
    return text;
}

std::string CAvgTracesColourSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Trace sets:\r\n" + GetSetListText() +
           (m_WriteSD ? "Average + S.D. traces appendended\r\n" : "Average traces appendended\r\n");
}

bool CAvgTracesColourSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
