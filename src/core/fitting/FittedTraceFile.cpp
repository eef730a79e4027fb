/*
 * Writes a copy of a recording in which computed traces follow or replace their sources.
 * WriteFittedTraces first checks the document, the supplied traces and the final count, and only
 * then writes the header, the samples in output order and the tail to one archive. The array of
 * selected flags ties these steps together, since the header, the output indices and the sample
 * loop all rely on it. RegisterFittingRoutines makes the routine reachable through the dispatcher
 * for both dialog classes.
 */
#include "fitting/FittedTraceFile.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/UiRequests.h"
#include "transforms/DataTransform.h"
#include "transforms/TransformDispatch.h"

const char* const kFittedGapsText = "This operation only works with non-episodic and gap-free data.";

CFittedTracesSettings::CFittedTracesSettings(std::string dialogClass, std::string batchName)
    : m_DialogClass(std::move(dialogClass))
{
    // The name is a member of the base class, so it cannot stand in the initialiser list.
    m_BatchName = std::move(batchName);
}

bool CFittedTracesSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == m_DialogClass || CTransformSettings::IsKindOf(dialogClass);
}

std::string CFittedTracesSettings::GetLogHeader() const
{
    return CTransformSettings::GetLogHeader() + m_History;
}

bool CheckFittedTraceCount(int numTraces, int added, bool addMode)
{
    // In add mode 126 traces and 2 new ones just fit, while 126 and 3 are refused.
    if (!addMode || numTraces + added <= 128) return true;
    Host().MessageBox(StrFormat("The final trace count will exceed the maximum allowed (%d).\r\nTry copying file and "
                                "then select Replace rather than Add Trace.",
                                128),
                      MB_ICONEXCLAMATION);
    return false;
}

bool WriteFittedTraces(CDataTransform& transform, CFile& out, CFittedTracesSettings& settings)
{
    CDataDoc& doc = transform.GetDoc();
    const int numTraces = doc.GetNumTraces();
    if (doc.HasGaps() || doc.IsEpisodic()) {
        Host().MessageBox(kFittedGapsText, MB_ICONEXCLAMATION);
        return false;
    }
    const int n = doc.GetNumSamples(0);
    std::array<int, 128> selected{};
    for (const auto& [t, samples] : settings.m_Traces) {
        // The index is tested before it is used on the flags, and a wrong length is refused here
        // because the samples are later written as they stand.
        if (t < 0 || t >= numTraces || int(samples.size()) != n) {
            Host().MessageBox("The selected data trace does not exist", MB_ICONEXCLAMATION);
            return false;
        }
        selected[std::size_t(t)] = 1;
    }
    if (!CheckFittedTraceCount(numTraces, int(settings.m_Traces.size()), settings.m_AddMode)) return false;
    const int outCount = numTraces + (settings.m_AddMode ? int(settings.m_Traces.size()) : 0);
    CFloatDoc& output = transform.MakeOutputDoc();
    struct SRelease {
        CDataTransform& t;
        // Releases the output document on every way out, exceptions included. The archive is
        // declared later and so is destroyed first.
        ~SRelease() { t.ReleaseOutputDoc(); }
    } release{transform};
    if (settings.m_AddMode) output.MakeRoomForAddedTraces(selected.data());
    CArchive ar(out, CArchive::store, 32768);
    doc.WriteFloatHeaderSubset(ar, selected.data(), outCount);
    for (int t = 0; t < numTraces; ++t) {
        // With three traces and trace 1 selected, add mode writes 0, 1, new 1, 2 and replace mode
        // writes 0, new 1, 2. This order has to match outCount and GetOutputTraceIndex.
        if (!selected[std::size_t(t)] || settings.m_AddMode) doc.WriteTraceSamples(ar, t);
        if (!selected[std::size_t(t)]) continue;
        const std::vector<float>& v = settings.m_Traces.at(t);
        ar.Write(v.data(), v.size() * sizeof(float));
        const int o = CDataTransform::GetOutputTraceIndex(t, selected.data(), settings.m_AddMode);
        output.SetTraceInfo(o, doc.GetTraceInfo(t) + settings.m_LabelSuffix);
        output.SetTraceText(o, doc.GetTraceText(t) + settings.m_LabelSuffix);
        if (settings.m_SetDisplayRange && !v.empty()) {
            // Samples from 1000 to 1000.05 span 0.05, below the limit of 0.1 (1e-4 times 1000), so
            // they count as flat.
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            // A trace flat to display resolution keeps its source's range.
            if (!(*hi - *lo > 1e-4f * std::max({1.0f, std::fabs(*hi), std::fabs(*lo)}))) continue;
            output.SetTraceMax(o, *hi);
            output.SetTraceMin(o, *lo);
        }
    }
    // The recording's comment, or the one the user leaves when asked.
    std::string comment = doc.GetFileComment();
    if (settings.m_AskComment) {
        SFittedFileComment asked{doc.GetFileComment()};
        AskUser(asked);
        comment = asked.m_Comment;
    }
    transform.WriteOutputTail(ar, settings, comment);
    // Only a completed replacement sets these global flags; add mode leaves them as they were.
    if (!settings.m_AddMode) TraceRewrittenFlags = selected;
    return true;
}

void RegisterFittingRoutines(CTransformDispatch& dispatch)
{
    for (const char* row : {"CCurveFit", "CRemoveExpDrift"})
        dispatch.SetFileRoutine(row, [](CDataTransform& t, CFile& out, CTransformSettings& s) {
            // The cast to a reference throws std::bad_cast if the runner passes settings of
            // another class.
            return WriteFittedTraces(t, out, dynamic_cast<CFittedTracesSettings&>(s));
        });
}
