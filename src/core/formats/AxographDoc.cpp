#include "formats/AxographDoc.h"

#include <algorithm>
#include <vector>

#include "app/Globals.h"
#include "platform/GdiTypes.h"
#include "platform/Host.h"

bool CAxographDoc::OnOpenDocument(const std::string& path)
{
    BeginOpen(path);
    if (!CDataDoc::OnOpenDocument(path)) return FailOpen();

    // Warnings raised before a refusal are shown first, in the order they arose.
    try {
        m_Axgx.Open(path);
    } catch (const CAxgxException& e) {
        for (const std::string& w : m_Axgx.GetWarnings()) Host().MessageBox(w, MB_ICONWARNING);
        Host().MessageBox(e.what(), e.m_nIcon);
        SetOpenAborted(true);
        return FailOpen();
    }
    for (const std::string& w : m_Axgx.GetWarnings()) Host().MessageBox(w, MB_ICONWARNING);

    const int traces = m_Axgx.GetNumTraces();
    SetSampleInterval(m_Axgx.GetSampleInterval());
    SetFileComment(m_Axgx.GetComment());
    SetNumTraces(traces);
    for (int t = 0; t < traces; ++t) {
        const std::string& title = m_Axgx.GetColumn(t, 0).m_Title;
        SetTraceInfo(t, title);
        const std::string units = UnitsOfTitle(title);
        if (!units.empty()) SetTraceName(t, units);
        SetTraceFlag(t, 1);
    }
    SetNumSamples(m_Axgx.GetNumSamples());
    if (m_Axgx.IsEpisodic()) {
        const int points = m_Axgx.GetPointsPerColumn();
        std::vector<std::unique_ptr<CEventSK>> events;
        for (int e = 0; e < m_Axgx.GetNumEpisodes(); ++e) {
            const std::int64_t start = std::int64_t(e) * points;
            events.push_back(std::make_unique<CEventSK>(int(std::min<std::int64_t>(start, kMaxSamplesPerTrace - 1)),
                                                        int(std::min<std::int64_t>(start + 1, kMaxSamplesPerTrace)),
                                                        0.0f, 0, COLORREF(0)));
        }
        GetEventChan(0)->AddEvents(std::move(events));
    }

    ReadHeaderIfWanted();   // replaces the event channels when there is one
    if (m_Axgx.IsEpisodic()) SetEpisodic(1);   // locks channel a
    if (!RunDetailsUnlessQuiet()) return FailOpen();
    ApplyTemplateIfWanted();
    StartCache();
    CheckSmallSignals();

    // Views open at the start; an episodic file on its first episode.
    SetDisplayStartTime(0.0);
    if (m_Axgx.IsEpisodic()) SetDisplayEndTime(m_Axgx.GetPointsPerColumn() * GetSampleInterval());
    SetModifiedFlag(false);
    return EndOpen();
}

std::string CAxographDoc::UnitsOfTitle(const std::string& title)
{
    if (title.size() < 3 || title.back() != ')') return {};
    const std::size_t open = title.rfind('(');
    if (open == std::string::npos || open + 2 > title.size() - 1) return {};
    return title.substr(open + 1, title.size() - open - 2);
}

void CAxographDoc::CheckSmallSignals()
{
    // The first block as the view will show it: read again when the open's read of it failed.
    SetReadPosition(0);
    if (HoldBlockAt(0) != 0) return;
    std::string list;
    for (int t = 0; t < GetNumTraces(); ++t) {
        const float* row = CachedRow(t);
        const auto [lo, hi] = std::minmax_element(row, row + kCacheBlockSize);
        const double span = double(*hi) - double(*lo);
        if (span < 0.01) list += StrFormat("Trace %d, max peak-to-peak %e\r\n", t + 1, span);
    }
    if (!list.empty())
        Host().MessageBox("Some traces have very small signals in the initial display.\r\n"
                          "If this is not desired, consider using the Traces: Experimental Gain facility to amplify "
                          "the displayed signal.\r\n\r\n" + list,
                          MB_ICONINFORMATION);
}

std::string CAxographDoc::GetInfoText() const
{
    const int points = m_Axgx.GetPointsPerColumn();
    const double interval = GetSampleInterval();
    return GetPathName() +
           StrFormat("\r\n\r\nNumber of traces: %d\t\tNumber of episodes: %d\r\n", GetNumTraces(), m_Axgx.GetNumEpisodes()) +
           StrFormat("Total samples per trace: %d\t\tNumber of samples pre trace per episode: %d\r\n",
                     GetNumTraces() > 0 ? GetNumSamples(0) : 0, points) +
           StrFormat("Recording duration: %lf\t\tEpisode duration: %lf\r\n", GetDuration(), points * interval) +
           StrFormat("Recording start time: %lf\r\n", m_Axgx.GetStartTime()) +
           StrFormat("Sample interval (ms): %lf\t\tSample frequency (Hz): %lf\r\n", interval, 1000.0 / interval) +
           "\r\nComment\r\n" + GetFileComment() + "\r\n";
}

std::unique_ptr<cFileDetails> CAxographDoc::MakeFileDetails()
{
    auto d = std::make_unique<cFreeFileDetails>();
    FillFileDetails(*d);
    d->m_NoShowAgain = false;   // this dialog always offers its box unticked
    d->m_Text = GetInfoText();
    return d;
}

// Each episode column the block touches is read in one piece. The experimental gain enters as the
// format defines it (a scaled 16-bit column's scale is divided by it, other values are divided), so
// the document's own division by the gains is not applied again.
void CAxographDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range)) return;
    for (int t = 0; t < GetNumTraces(); ++t) {
        try {
            m_Axgx.ReadTrace(t, range.start, range.count, CacheRow(t), GetTraceGainD(t));
        } catch (const CAxgxException& e) {
            MarkRowUnread(t);   // nothing half-read is shown
            if (NoteSampleReadFailure(e.what())) Host().MessageBox(e.what(), e.m_nIcon);
        }
    }
}
