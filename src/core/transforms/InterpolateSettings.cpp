/*
 * Stores the multiplier and type and builds the log text, which for the filter type also describes
 * the low-pass filter. The order logged there is computed by InterpolationFilterOrder from the
 * current multiplier, not stored.
 */
#include "transforms/InterpolateSettings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"

void CInterpolateSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_Multiplier) << std::int32_t(m_Type);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Multiplier = ar.Get<std::int32_t>();
    m_Type = ar.Get<std::int32_t>();
}

int InterpolationFilterOrder(int multiplier)
{
    // The product is taken in 64 bits so that a large multiplier cannot overflow before the clamp.
    // Multiplier 4 gives 80, raised to 200; multiplier 50 gives 1000.
    return int(std::clamp<std::int64_t>(20 * std::int64_t(multiplier), 200, INT_MAX - 1));
}

std::string CInterpolateSettings::GetLogHeader() const
{
    std::string text = CBatchBaseSettings::GetLogHeader() + GetTransformLogText() +
                       StrFormat("Frequency multiplier: %d\r\nType: ", m_Multiplier) +
                       (m_Type == kLinear ? "Linear interpolation" : "Filter (specs in following transform)") + "\r\n";
    // The upper cut below divides by the sample interval, so the filter lines need a document with
    // a positive one; the negated comparison also turns away NaN.
    if (m_Type == kLinear || !GetDoc() || !(GetDoc()->GetSampleInterval() > 0.0)) return text;
    // The filter applied to the zero-filled samples, written as the FIR filter writes its own.
    return text + "FIR filter transform parameters\r\n" +
           StrFormat("Band pass: lower cut %f, upper cut %f, order %d\r\n", 0.0, 480.0 / GetDoc()->GetSampleInterval(),
                     InterpolationFilterOrder(m_Multiplier)) +
           "Window: Blackman\r\nGain 1 at 0 Hz, no delay; each stretch of valid data (each episode) filtered with "
           "zeros beyond its ends\r\n";
}

bool CInterpolateSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
