/*
 * Keeps the analysis region of a detector and turns it into a range of samples. AnalysisRegionIn
 * picks the view whose times stand for the visible screen and hands them to GetAnalysisRgnSamples,
 * which converts them and cuts them to the recording. The conversion can change the settings
 * themselves, when the typed times are out of order.
 */
#include "events/detect/EventWndBaseSettings.h"

#include <algorithm>
#include <cstdint>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kStartBeforeEndText = "The start time must be before the end time.";

CEventWndBaseSettings::CEventWndBaseSettings() = default;

void CEventWndBaseSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(m_nAnalysisRgn) << m_dAnalStart << m_dAnalEnd;
        return;
    }
    if (m_LoadMismatch) return;
    const int region = ar.Get<std::int32_t>();
    // An unknown region number falls back to the whole file.
    m_nAnalysisRgn = region >= kWholeFile && region <= kUserTime ? region : kWholeFile;
    m_dAnalStart = ar.Get<double>();
    m_dAnalEnd = ar.Get<double>();
}

std::string CEventWndBaseSettings::GetRegionLogText(const CDataDoc* doc) const
{
    std::string text = "Analysis region: ";
    switch (m_nAnalysisRgn) {
    case kWholeFile: text += "whole file\r\n"; break;
    case kVisibleScreen: {
        std::pair<double, double> w{0.0, 0.0};
        if (doc) {
            w = doc->GetFirstViewTimeRange();
            if (!doc->GetFirstView()) w = {doc->GetDisplayStartTime(), doc->GetDisplayEndTime()};
        }
        text += "visible screen:\r\n\t" + StrFormat("Start = %lf, End = %lf\r\n", w.first, w.second);
        break;
    }
    case kUserTime:
        text += "user set:\r\n\t" + StrFormat("Start = %lf, End = %lf\r\n", m_dAnalStart, m_dAnalEnd);
        break;
    default: break;
    }
    return text;
}

bool CEventWndBaseSettings::CorrectUserTimes()
{
    // Equal times are corrected as well: 50 to 50 ms becomes 50 to 60 ms.
    if (m_dAnalStart < m_dAnalEnd) return false;
    Host().MessageBox(kStartBeforeEndText, MB_ICONERROR);
    m_dAnalEnd = m_dAnalStart + 10.0;
    return true;
}

std::pair<int, int> CEventWndBaseSettings::GetAnalysisRgnSamples(const CDataDoc* doc,
                                                                 const std::pair<double, double>* viewWindow)
{
    if (!doc) return {-1, -1};
    const int length = doc->GetNumSamples(0);
    // Nothing is read outside the recording: a region reaching before its start or past its end is
    // cut to it (the sample index rounded as the document rounds, half away from zero).
    const double dt = doc->GetSampleInterval();
    // The limits are tested as doubles before rounding, so a huge time gives length instead of
    // overflowing an int, and a time that is not a number gives 0. At 0.1 ms per sample, 5 ms is
    // sample 50.
    const auto toSample = [length, dt](double ms) {
        const double s = ms / dt;
        if (!(s > 0.0)) return 0;
        return s >= double(length) ? length : std::clamp(numerics::RoundToInt(s), 0, length);
    };
    std::pair<int, int> r{0, length};
    if (m_nAnalysisRgn == kVisibleScreen) {
        const std::pair<double, double> w =
            viewWindow ? *viewWindow : std::make_pair(doc->GetDisplayStartTime(), doc->GetDisplayEndTime());
        r = {toSample(w.first), toSample(w.second)};
    } else if (m_nAnalysisRgn != kWholeFile) {
        // This may show a message and rewrite the end time, so the caller's settings can differ
        // afterwards.
        CorrectUserTimes();
        r = {toSample(m_dAnalStart), toSample(m_dAnalEnd)};
    }
    // A view range that runs backwards becomes an empty region at its first sample, so end - first
    // is not negative.
    r.second = std::max(r.second, r.first);
    return r;
}

std::pair<int, int> AnalysisRegionIn(const CDataDoc& doc, CEventWndBaseSettings& s)
{
    std::pair<double, double> w = doc.GetActiveViewTimeRange();
    if (!doc.GetActiveMainView()) w = doc.GetFirstViewTimeRange();
    const bool haveView = doc.GetActiveMainView() || !(w.first == -1.0 && w.second == -1.0);
    return s.GetAnalysisRgnSamples(&doc, haveView ? &w : nullptr);
}
