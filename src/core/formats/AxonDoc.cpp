#include "formats/AxonDoc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Globals.h"
#include "doc/Marker.h"
#include "platform/Host.h"

// ---------------------------------------------------------------------------------------------------
// Opening

void CAxonDoc::ShowAbfError(const CAbfException& e)
{
    Host().MessageBox(std::string("ABF Error: ") + e.what(), MB_ICONSTOP);
}

bool CAxonDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    try {
        m_Abf.Open(path, kChunkSize);
    } catch (const CAbfException& e) {
        // One failure, one message: the reader's own text says why.
        ShowAbfError(e);
        SetOpenAborted(true);
        return FailOpen();
    }
    if (!m_Abf.GetDamageNote().empty()) Host().MessageBox(m_Abf.GetDamageNote(), MB_ICONWARNING);
    if (!m_Abf.HasData()) {
        Host().MessageBox("This file does not contain any data.", MB_ICONSTOP);
        SetOpenAborted(true);
        m_Abf.Close();
        return FailOpen();
    }

    const int traces = m_Abf.GetNumChannels();
    SetNumTraces(traces);
    SetNumSamples(m_Abf.GetTotalSamples());   // the episodes back to back
    for (int t = 0; t < traces; ++t) SetTraceFlag(t, 1);
    // In double precision: a single-precision 0.1 ms would move late samples and tags by up to
    // half a sample over an hour of recording.
    SetSampleInterval(double(m_Abf.GetSampleIntervalUs()) / 1000.0);
    SetFileComment(m_Abf.GetComment());
    for (int t = 0; t < traces; ++t) {
        const CAbfChannel& ch = m_Abf.GetChannel(t);
        SetTraceInfo(t, ch.m_Name);
        if (!ch.m_Units.empty()) SetTraceName(t, ch.m_Units);
    }

    const bool headerRead = ReadHeaderIfWanted();
    const bool episodic = m_Abf.GetOperationMode() != CAbfFile::gapFree;
    if (!headerRead && episodic) MarkEpisodes();
    if (episodic) SetEpisodic(1);   // also locks event channel a
    if (!AddTagMarkers(headerRead)) {
        m_Abf.Close();
        return FailOpen();
    }
    SetMarkersLocked(true);
    ApplyTemplateIfWanted();
    StartCache();

    m_AcquisitionText = ComposeAcquisitionText(m_Abf.GetStartDate(), m_Abf.GetStartTimeMs(), m_Abf.GetOperationMode(),
                                               m_Abf.GetNumEpisodes(), traces, m_Abf.GetSamplesPerEpisode(),
                                               m_Abf.GetPreTriggerSamples(), GetSampleInterval());
    if (!RunDetailsUnlessQuiet()) {
        m_Abf.Close();
        return FailOpen();
    }
    SetModifiedFlag(false);
    return EndOpen();
}

void CAxonDoc::MarkEpisodes()
{
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(m_Abf.GetNumEpisodes());
    for (unsigned e = 1; e <= m_Abf.GetNumEpisodes(); ++e) {
        auto ev = std::make_unique<CEventSK>();
        const std::int64_t start = m_Abf.GetEpisodeFirstSample(e);
        ev->SetStart(int(std::min<std::int64_t>(start, kMaxSamplesPerTrace - 2)));
        ev->SetEnd(ev->GetStart() + 2);
        double ms = 0.0;
        if (m_Abf.GetEpisodeStartTime(e, ms)) {
            ev->SetValue(float(ms));
            ev->FormatLabel("%.f", double(float(ms)));
        }
        events.push_back(std::move(ev));
    }
    CEventChan* a = GetEventChan(0);
    a->AddEvents(std::move(events));
    a->SetName("Episode trigger point.");
}

bool CAxonDoc::AddTagMarkers(bool headerRead)
{
    // The count in the header is checked against the file before any tag is read: a damaged count
    // is reported and only the tags the file holds are read.
    const int tags = m_Abf.GetNumTags();
    const int inFile = m_Abf.GetNumTagsInFile();
    if (inFile < tags)
        ShowAbfError(CAbfException(CAbfException::truncated,
                                   StrFormat("The ABF file is damaged: its header counts %d tags but the file holds "
                                             "only %d of them. Those are read as markers; the rest are lost.",
                                             tags, inFile)));
    // A side-car header brings back the markers the tags made when it was saved: those are not
    // doubled. Times and labels of the markers already there, sorted for lookup.
    std::vector<std::pair<double, std::string>> known;
    if (headerRead) {
        for (int i = 0; i < GetNumMarkers(); ++i)
            known.emplace_back(GetMarker(i)->m_Time, GetMarker(i)->m_Label);
        std::sort(known.begin(), known.end());
    }
    const auto isKnown = [&known](double ms, const std::string& label) {
        for (auto it = std::lower_bound(known.begin(), known.end(), std::make_pair(ms - 1e-9, std::string()));
             it != known.end() && it->first <= ms + 1e-9; ++it)
            if (it->second == label) return true;
        return false;
    };
    const double perTag = GetSampleInterval() / GetNumTraces();   // tags count samples of all channels
    constexpr int kTagsPerRead = 4096;
    std::vector<std::unique_ptr<CMarker>> markers;
    for (int first = 0; first < inFile; first += kTagsPerRead) {
        std::vector<CAbfTag> chunk;
        try {
            chunk = m_Abf.ReadTags(first, std::min(kTagsPerRead, inFile - first));
        } catch (const CAbfException& e) {
            // The tags after it would be lost: the open fails, saying why.
            ShowAbfError(e);
            return false;
        }
        for (CAbfTag& tag : chunk) {
            const double ms = double(tag.m_Time) * perTag;
            if (!isKnown(ms, tag.m_Comment)) markers.push_back(std::make_unique<CMarker>(ms, std::move(tag.m_Comment)));
        }
    }
    Marks().AddMarkers(std::move(markers));
    return true;
}

std::string CAxonDoc::ComposeAcquisitionText(unsigned date, unsigned timeMs, int mode, unsigned episodes, int traces,
                                             std::int64_t samplesPerEpisode, std::int64_t preTrigger,
                                             double intervalMs)
{
    const std::string digits = StrFormat("%d", int(date));
    const auto part = [&](std::size_t from, std::size_t n) { return from < digits.size() ? digits.substr(from, n) : ""; };
    const unsigned hours = timeMs / 3600000u;
    const unsigned minutes = (timeMs - hours * 3600000u) / 60000u;
    const unsigned seconds = (timeMs - hours * 3600000u - minutes * 60000u) / 1000u;
    std::string text = "Created: " + part(6, 2) + "/" + part(4, 2) + "/" + part(0, 4) + " (d/m/y) at " +
                       StrFormat("%02u:%02u:%02u", hours, minutes, seconds) + "\r\n\r\n";
    const int m = std::max(1, traces);
    const long long p = samplesPerEpisode / m, q = preTrigger / m;
    const double duration = double(samplesPerEpisode) * intervalMs / m;
    const std::string sweeps = StrFormat(episodes == 1 ? "%d sweep of %.2lf ms (%lld samples per channel)\r\n"
                                                       : "%d sweeps of %.2lf ms (%lld samples per channel)\r\n",
                                         int(episodes), duration, p);
    switch (mode) {
    case CAbfFile::fixedLengthEvents:
        text += "Acquisition mode: fixed-length event-detection\r\n" + sweeps +
                StrFormat("Pre-trigger length: %lld samples per channel\r\n", q) +
                "\tNote: sweeps may overlap.\r\n\tDisplay is concatenated (gaps closed).\r\n";
        break;
    case CAbfFile::gapFree:
        text += "Acquisition mode: gap free\r\n\t (standard chart type)\r\n";
        break;
    case CAbfFile::variableLengthEvents:
        text += "Acquisition mode: variable-length event-detection\r\n" +
                StrFormat("%d variable-length segments\r\nPre- and post-trigger length: %lld samples per channel\r\n",
                          int(episodes), q) +
                "\tNote: Display is concatenated (gaps closed).\r\n";
        break;
    case CAbfFile::highSpeedOscilloscope:
        text += "Acquisition mode: high-speed oscilloscope\r\n" + sweeps +
                StrFormat("Pre-trigger length: %lld samples per channel\r\n", q) +
                "\tNote: Display is concatenated (gaps closed).\r\n";
        break;
    case CAbfFile::episodicStimulation:
        text += "Acquisition mode: episodic stimulation\r\n" + sweeps + "\tNote: Display is concatenated (gaps closed).\r\n";
        break;
    default:
        break;
    }
    return text;
}

std::unique_ptr<cFileDetails> CAxonDoc::MakeFileDetails()
{
    auto d = std::make_unique<cAxonDetails>();
    FillFileDetails(*d);
    if (GetOperationMode() == CAbfFile::episodicStimulation)
        d->m_Comment += "\r\n\r\nConcatenated sweeps: start marked by events in channel a.\r\n";
    d->m_FileVersion = m_Abf.GetFileVersion();
    d->m_FileType = IsEpisodic() ? "Episodic" : "Gap free";
    d->m_AcquisitionText = m_AcquisitionText;
    return d;
}

// ---------------------------------------------------------------------------------------------------
// Refill: one read of every channel from the block start; the episodes lie back to back.

void CAxonDoc::FillCacheBlock()
{
    cBlockRange range;
    // The read writes every sample of the block, or fails and the catch clears the rows.
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    std::vector<float*> rows(static_cast<std::size_t>(GetNumTraces()));
    for (int t = 0; t < GetNumTraces(); ++t) rows[std::size_t(t)] = CacheRow(t);
    try {
        m_Abf.ReadSamples(range.start, range.count, rows.data());
    } catch (const CAbfException& e) {
        // A block the file no longer holds reads as 0; the message is shown once per document.
        ClearCacheRows();
        if (NoteSampleReadFailure(e.what())) ShowAbfError(e);
    }
    EndCacheBlock();   // divides by the experimental gains
}
