/*
 * Finds the windows of lowest and highest activity in a trace and writes them as events.
 * AnalyseActivity turns the window and the region into sample counts, leaves the search to
 * FindExtremeWindows, and touches the destination channel only once there is a result. The
 * settings object brings in the choices and also carries, in m_pLogDoc, the document that the
 * history text describes.
 */
#include "events/detect/ActivityDetection.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "doc/TraceSearch.h"
#include "events/edit/EventOperationRunner.h"
#include "platform/Archive.h"
#include "platform/Host.h"

namespace {
constexpr int kDetectionTypeActivity = 13;
// The refusal message in AnalyseActivity spells this number out, so change both together.
constexpr int kMinWindowSamples = 5;
}   // namespace

CEventActivitySettings::CEventActivitySettings()
{
    m_BatchName = "Activity level";
    m_HasSource = false;
    m_HasParentTrace = true;
    m_NeedParentTrace = true;
    m_AllowSameSourceDest = true;
}

void CEventActivitySettings::Serialize(CArchive& ar)
{
    CEventWndBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_fActivityWindow << std::int32_t(m_nActivityType);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    // The version number read just above is not used, as the block has a single layout.
    m_fActivityWindow = ar.GetFinite<float>("the time window");
    const int type = ar.Get<std::int32_t>();
    // A stored type outside 0 to 2 becomes low and high, so that both events are made.
    m_nActivityType = type >= kLowAndHigh && type <= kHigh ? type : kLowAndHigh;
}

std::string CEventActivitySettings::GetLogHeader() const
{
    static const char* const kTypes[] = {"High + Low\r\n", "Low\r\n", "High\r\n"};
    return CBatchBaseSettings::GetLogHeader() + GetRegionLogText(m_pLogDoc) +
           "Destination event channel: " + EventChanName(m_DestChan) + "\r\n" +
           StrFormat("Parent trace: %d\r\n", m_ParentTrace + 1) + "Activity type: " +
           kTypes[m_nActivityType == kLow    ? 1
                  : m_nActivityType == kHigh ? 2
                                             : 0] +
           StrFormat("Time window = %f\r\n", m_fActivityWindow) + "\r\n";
}

bool AnalyseActivity(CDataDoc& doc, CEventActivitySettings& s)
{
    const int dest = s.GetDestChan(), trace = s.GetParentTrace();
    if (dest < 0 || dest >= kMaxEventChans || trace < 0 || trace >= doc.GetNumTraces()) return false;
    CEventChan& chan = *doc.GetEventChan(dest);
    if (chan.IsLocked()) return false;
    // A search that cannot run, or is cancelled, leaves the channel as it was. The window is measured
    // in samples before it is made an int: one longer than the data is refused as such.
    const double samples = double(s.m_fActivityWindow) / doc.GetSampleInterval();
    const double dataSamples = double(doc.GetNumSamples(trace));
    // The test is negated so that a window that is not a number is refused as well.
    if (!(samples <= dataSamples)) {
        AppendProcessError(doc, s.GetBatchName(),
                           StrFormat("The time window (%g ms) is longer than the data (%g ms). Abandoned analysis.",
                                     double(s.m_fActivityWindow), dataSamples * doc.GetSampleInterval()));
        return false;
    }
    const int w = doc.TimeToSample(s.m_fActivityWindow);
    if (w < kMinWindowSamples) {
        AppendProcessError(doc, s.GetBatchName(), "Time window contains fewer than 5 samples. Abandoned analysis.");
        return false;
    }
    const std::pair<double, double> window =
        doc.GetActiveMainView() ? doc.GetActiveViewTimeRange() : doc.GetFirstViewTimeRange();
    // Two times of -1 from the first view mean that there is no view. The null pointer passed then
    // makes the region fall back on the document's stored display times.
    const bool haveView = doc.GetActiveMainView() || !(window.first == -1.0 && window.second == -1.0);
    const auto [first, end] = s.GetAnalysisRgnSamples(&doc, haveView ? &window : nullptr);
    const int n = end - first;
    std::pair<int, int> found{first, first};   // a region shorter than the window: both at its start
    if (n >= w) {
        std::unique_ptr<IProgress> progress;
        if (n > 1024) {
            progress = Host().BeginProgress("Searching for max and/or min active regions", true);
            progress->SetRange(0, n);
        }
        FindExtremeWindows(doc, found, trace, w, first, n, progress.get(),
                           s.m_nActivityMeasure == CEventActivitySettings::kSSD);
        // The search puts the start of the lowest window in first and of the highest in second; a
        // negative first marks a cancelled search. This return has to stay ahead of
        // DeleteAllEvents, or cancelling would lose the old events.
        if (found.first < 0) return false;   // cancelled
    }
    chan.DeleteAllEvents();
    chan.SetType(kDetectionTypeActivity);
    chan.SetParentTrace(trace);
    chan.SetEdited(0);
    // A window of 50 samples found at 200 becomes an event from 200 to 250.
    const auto make = [w](int at, const char* label) {
        auto ev = std::make_unique<CEventSK>(at, at + w, 0.0f, 1, 0);
        ev->SetLabel(label);
        return ev;
    };
    std::vector<std::unique_ptr<CEventSK>> events;
    if (s.m_nActivityType != CEventActivitySettings::kLow) events.push_back(make(found.second, "Max"));
    if (s.m_nActivityType != CEventActivitySettings::kHigh) events.push_back(make(found.first, "Min"));
    chan.AddEvents(std::move(events));
    // Set before GetLogHeader is called, because its region text takes the view times from this
    // document.
    s.m_pLogDoc = &doc;
    s.UpdateDestChanText(doc);
    doc.AppendHistory(s.GetLogHeader());
    doc.OnEventChansChanged();
    return true;
}

void RegisterEventActivityClasses(CSettingsRegistry& registry)
{
    registry.Add<CEventActivitySettings>();
    CEventOperationTable::Instance().Register<CEventActivitySettings>(
        EEventOpRow::Activity, [](CDataDoc& doc, CEventActivitySettings& s) { return AnalyseActivity(doc, s); });
}
