/*
 * Keeps the parameters for changing samples inside events: stores and loads them, words them for
 * the log and the description, and reads the external waveform from text. Loading follows the
 * version number at the head of this level, since later versions only added fields at the end.
 * GetLogHeader and AppendParamText share ModeText, which has two layouts for the subtract mode.
 * ReadExternalWaveformFile loads the whole file and hands its text to ParseExternalWaveform, which
 * gives one sample per line that is not blank.
 */
#include "transforms/SetValueWithinEventsSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CSetValueWithinEventsSettings::CSetValueWithinEventsSettings()
{
    m_BatchName = "Set data value in events";
}

void CSetValueWithinEventsSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The order here must match the reads below. A new field goes at the end with a higher
        // version, so that older files still load.
        ar << std::int32_t(4) << m_Constant << std::int32_t(m_Mode) << m_Offset;
        ar.WriteString(m_Expression);
        ar << std::int32_t(m_EventChan) << std::uint32_t(m_Waveform.size());
        for (float v : m_Waveform) ar << v;
        ar.WriteString(GetChanListText());
        ar << std::int32_t(m_SourceTrace) << std::int32_t(m_Compensate);
        ar << std::int32_t(m_UseLimits) << m_UpperLimit << m_LowerLimit;
        return;
    }
    if (m_LoadMismatch) return;
    const std::int32_t version = ar.Get<std::int32_t>();
    m_Constant = ar.Get<float>();
    // The mode is held to 0 to 7, so a damaged file cannot select a mode that does not exist.
    m_Mode = std::clamp<int>(ar.Get<std::int32_t>(), kInterpolate, kSubtractAverage);
    m_Offset = ar.Get<float>();
    m_Expression = ar.ReadString();
    m_EventChan = std::clamp<int>(ar.Get<std::int32_t>(), 0, 998);
    // The samples are read one by one: a count larger than the file ends at the file's end with the
    // archive's message, never with a huge allocation.
    const std::uint32_t count = ar.Get<std::uint32_t>();
    m_Waveform.clear();
    for (std::uint32_t i = 0; i < count; ++i) m_Waveform.push_back(ar.Get<float>());
    // Version 1 has no channel list, so the single event channel becomes the list. It also stays
    // when the stored text yields no channel from 0 to 998: channels 3 and 1200 give {3}, 1200
    // alone gives {m_EventChan}.
    m_ChanList = {m_EventChan};
    if (version > 1) {
        std::vector<int> list = ParseEventChanList(ar.ReadString(), false, true, false);
        list.erase(std::remove_if(list.begin(), list.end(), [](int c) { return c < 0 || c > 998; }), list.end());
        if (!list.empty()) m_ChanList = list;
    }
    // For an older version, the fields of this block and the next keep the values they had before
    // loading.
    if (version > 2) {
        m_SourceTrace = std::clamp<int>(ar.Get<std::int32_t>(), 0, 127);
        m_Compensate = ar.Get<std::int32_t>() != 0 ? 1 : 0;
    }
    if (version > 3) {
        m_UseLimits = ar.Get<std::int32_t>() != 0 ? 1 : 0;
        m_UpperLimit = ar.Get<float>();
        m_LowerLimit = ar.Get<float>();
    }
}

std::string CSetValueWithinEventsSettings::GetChanListText() const { return ChanListToText(m_ChanList); }

bool CSetValueWithinEventsSettings::IsWithinLimits(const float* values, int count) const
{
    // An empty run passes, which also keeps minmax_element from returning an end pointer that is
    // then read.
    if (!m_UseLimits || count <= 0) return true;
    const auto [lo, hi] = std::minmax_element(values, values + count);
    return *lo >= m_LowerLimit && *hi <= m_UpperLimit;
}

std::string CSetValueWithinEventsSettings::ModeText(bool forDescription) const
{
    switch (m_Mode) {
    case kInterpolate: return "Interpolate between start and end";
    case kAverage: return "Average within event";
    case kConstant: return StrFormat("Constant value %f", double(m_Constant));
    case kOffset: return StrFormat("Offset by constant value %f", double(m_Offset));
    case kExpression: return "Expression: " + m_Expression;
    case kAddWaveform: return "Add external waveform";
    case kReplaceWaveform: return "Replace with external waveform";
    default: break;
    }
    // The subtract mode gets here, as would a mode outside the enum. This layout ends with its own
    // line break; the log layout below does not, and only that one reports the rolling average.
    if (forDescription) {
        std::string text = StrFormat("subtract within-event average of trace %d\r\n", m_SourceTrace + 1);
        if (m_Compensate) text += "\tWith baseline offset compensation\r\n";
        if (m_UseLimits)
            text += StrFormat("\tUsing limit cursors: Lower = %f, upper = %f\r\n", double(m_LowerLimit),
                              double(m_UpperLimit));
        return text;
    }
    std::string text = StrFormat("subtract within-event average of trace %d ", m_SourceTrace + 1);
    if (m_Compensate) text += "with baseline offset compensation ";
    if (m_RollingCount > 0) text += StrFormat("\r\nRolling average = %d", m_RollingCount);
    return text;
}

std::string CSetValueWithinEventsSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Set data value in events transform parameters:\r\n" +
           GetTransformLogText() + "Event source: " + GetChanListText() + "\r\n" + ModeText(false) + "\r\n" +
           GetTraceLogText() + "\r\n";
}

void CSetValueWithinEventsSettings::AppendParamText()
{
    m_Description += "\r\nSet data value in events transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    m_Description += "Event source: " + GetChanListText() + "\r\n";
    m_Description += ModeText(true);
    // The subtract text already ends its line, so only the other modes need a break before the
    // blank line.
    if (m_Mode != kSubtractAverage) m_Description += "\r\n";
    m_Description += "\r\n";
}

bool CSetValueWithinEventsSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}

namespace {

float ParseWaveformNumber(std::string line)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) return 0.0f;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    if (line[i] == '+') ++i;
    float v = 0.0f;
    // The decimal separator here is "." whatever the locale, and text after the number is ignored:
    // "1.5 mV" gives 1.5 and an unconverted "2,5" gives 2. A number too large for a float gives 0.
    const auto result = std::from_chars(line.data() + i, line.data() + line.size(), v);
    return result.ec == std::errc() ? v : 0.0f;
}

}  // namespace

bool ParseExternalWaveform(const std::string& text, std::vector<float>& out)
{
    out.clear();
    const bool commaLocale = DecimalSeparator == ",";
    bool asked = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline leaves the carriage return of a CRLF line ending; once it is dropped, an
        // otherwise empty line counts as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (commaLocale) {
            // A line with a "." is parsed as it stands, and after a Yes the question is not
            // repeated. Lines without one still have their commas changed, so "2,5" becomes 2.5.
            if (line.find('.') != std::string::npos) {
                if (!asked) {
                    asked = true;
                    if (Host().MessageBox("This file seems to use '.' as the decimal separator (the locale uses ','). "
                                          "Continue, using '.' as separator?",
                                          MB_YESNO) != IDYES) {
                        // Samples from earlier lines are dropped too, so a refusal leaves no
                        // partial waveform.
                        out.clear();
                        return false;
                    }
                }
            } else {
                std::replace(line.begin(), line.end(), ',', '.');
            }
        }
        out.push_back(ParseWaveformNumber(line));
    }
    return true;
}

bool ReadExternalWaveformFile(const std::string& path, std::vector<float>& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        out.clear();
        Host().MessageBox(StrFormat("Couldn't open input file %s", path.c_str()), MB_ICONERROR);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseExternalWaveform(text.str(), out);
}
