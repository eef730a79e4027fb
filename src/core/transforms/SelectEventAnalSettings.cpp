/*
 * Words the choices of the event analysis for the log and sorts measure codes by label stem and by
 * how long their value holds in a gap trace. The log header names the primary channel and the
 * measure first, then adds only the lines that the measure's code calls for.
 */
#include "transforms/SelectEventAnalSettings.h"

#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "platform/Host.h"

namespace {

std::string EventAnalChanText(int chan)
{
    // Letters cover the first 26 channels: 0 gives "a (1)", 25 gives "z (26)", but 26 gives just
    // "27".
    return chan >= 0 && chan < 26 ? StrFormat("%c (%d)", 'a' + chan, chan + 1) : StrFormat("%d", chan + 1);
}

}  // namespace

std::string CSelectEventAnalSettings::GetLogHeader() const
{
    std::string text = CTransformSettings::GetLogHeader();
    text += "Primary event chan: " + EventAnalChanText(m_Chan) + "\r\n";
    text += "Analysis: " + GetEvParamName(m_Code) + "\r\n";
    if (IsHistogram(m_Code))
        text += StrFormat(m_Sliding ? "\tSliding time bin width (ms): %f\r\n" : "\tStep time bin width (ms): %f\r\n",
                          double(m_Width));
    if (IsEvParamTwoChan(m_Code)) text += "Secondary event chan: " + EventAnalChanText(m_BaseChan) + "\r\n";
    if (IsEvParamTraceBased(m_Code)) text += StrFormat("Parent trace: %d\r\n", m_ParentTrace + 1);
    static const char* const kinds[] = {"All", "Tagged", "Not tagged"};
    // An index outside the table falls back to its first entry, "All"; the interpolation below
    // does the same with "Step".
    text += std::string("Type to write: ") + kinds[m_Kind >= 0 && m_Kind < 3 ? m_Kind : 0] + "\r\n";
    // A histogram has no interpolation line, so its header ends here with a blank line.
    if (IsHistogram(m_Code)) return text + "\r\n";
    static const char* const interps[] = {"Step", "Linear", "Gap"};
    return text + "Interpolation: " + interps[m_Interp >= 0 && m_Interp < 3 ? m_Interp : 0] + "\r\n";
}

bool CSelectEventAnalSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}

std::string CSelectEventAnalSettings::Stem(int code, int detectionType)
{
    switch (code) {
    case 6: return "dur";
    case 8: return "freq";
    case 10: return "interval";
    case 11: return "duty cycle";
    // Code 12 is the one measure whose stem depends on the channel's detection type.
    case 12:
        switch (detectionType) {
        case 1: return "Fixed template error";
        case 2: return "Adaptive template error";
        case 3: return "Scaled template error";
        case 5: return "Poisson surprise";
        case 6: return "Rank surprise";
        case 15: return "Carrier frequency";
        default: return "variable";
        }
    case 13: return "pk-to-pk amp";
    case 14: return "pk-to-pk dur";
    case 16: return "max";
    case 17: return "min";
    case 18: return "avg";
    case 23: return "area";
    case 24: return "area re base";
    case 26: return "RMS";
    case 27: return "energy";
    case 28: return "phase";
    case 31: return "latency";
    case 32: return "nearest latency";
    case 33: return "paired latency";
    default: return "variable";
    }
}

bool CSelectEventAnalSettings::IsPointMeasure(int code)
{
    // These measures belong to an event's start; other codes, unknown ones included, count as
    // lasting over the event.
    return code == 8 || code == 10 || code == 28 || code == 31 || code == 32 || code == 33;
}
