/*
 * Supplies the OK checks of the text-file and Spike2 trace requests, and the DeepLabCut preset of
 * the table layout.
 */
#include "formats/ReaderQuestions.h"

std::string CReadAscSettings::CheckOnOK() const
{
    // Without non-data rows the label-row edit is disabled, so its value is not checked.
    if (m_NonDataRows > 0 && m_LabelRow > m_NonDataRows) return "The label row must be within the specified non-data rows.";
    return {};
}

void CReadDataFormatSettings::SetDeepLabCut()
{
    m_TopRows = 3;
    m_LeftColumns = 1;
    m_BeforeX = 0;
    m_BetweenXY = 0;
    m_AfterY = 1;
}

std::string CSONTraceTBInconsistencySettings::CheckOnOK() const
{
    for (int t = 0; t < m_NumTraces && t < int(m_Keep.size()); ++t)
        if (m_Keep[std::size_t(t)]) return {};
    return "You must select at least one trace.";
}
