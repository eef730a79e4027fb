/*
 * Opens a Spike2 file as a document and later refills its sample cache from it. A source answers
 * for the file, a reader built on that source works out traces, gaps and events, and the result is
 * copied into the document model. The open runs in a fixed order, since later steps use what
 * earlier ones left in the reader or the model. Source and reader are kept after a successful open
 * because refills read through them. A failed or cancelled open drops both and clears the gap and
 * no-data flags.
 */
#include "formats/Spike2Doc.h"

#include <algorithm>
#include <numeric>

#include "app/Globals.h"
#include "app/ProgramColourMap.h"
#include "formats/ReaderQuestions.h"
#include "formats/SonFile.h"
#include "platform/Host.h"

CSpike2Doc::~CSpike2Doc() = default;

std::unique_ptr<ISonSource> CSpike2Doc::OpenSource(const std::string& path) { return std::make_unique<CSonFile>(path); }

void CSpike2Doc::ShowOpenError(const CSonError& e)
{
    // One failure, one message: the reader's own text says why.
    Host().MessageBox(e.what(), MB_ICONWARNING);
}

bool CSpike2Doc::FailSpike2Open()
{
    // The reader was built on *m_Source, so it is released before the source.
    m_Reader.reset();
    m_Source.reset();
    SetNoData(false);
    SetHasGaps(0);
    return FailOpen();
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool CSpike2Doc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    try {
        m_Source = OpenSource(path);
        m_Reader = std::make_unique<CSpike2Reader>(*m_Source);
        // A false return needs no message here: the user cancelled, or ReadFile has already said
        // why.
        if (!ReadFile()) return FailSpike2Open();
    } catch (const CSonError& e) {
        // Unreadable at open, or damaged where the open's reads found it.
        ShowOpenError(e);
        return FailSpike2Open();
    }

    CSpike2Reader& r = *m_Reader;
    if (!r.IsDummy()) ShowGapsNoticeUnlessQuiet();
    // These reads can still meet damage after ReadFile has filled the model, so a failure here
    // must undo the whole open and not just skip the events.
    try {
        r.ReadWavemarkEvents(EventChans(), ProgramColourMap.data());
        r.ReadEventChannels(EventChans(), Marks());
    } catch (const CSonError& e) {
        ShowOpenError(e);
        return FailSpike2Open();
    }
    if (!RunDetailsUnlessQuiet()) return FailSpike2Open();
    ShowUnsupportedChannels();

    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    if (!r.IsDummy()) StartCache();   // after the header's gains, which the cached samples are divided by
    // Cleared after the header and template steps, so that changes they make do not leave a newly
    // opened document marked as modified.
    SetModifiedFlag(false);
    return EndOpen();
}

bool CSpike2Doc::ReadFile()
{
    CSpike2Reader& r = *m_Reader;
    r.ReadFileInfo();
    SetFileComment(r.GetFileComment());
    r.ScanChannels();
    if (!ChooseTraces()) return false;
    r.FindChannelOffsets();
    // Checked after the choice of traces, so only the rates of the kept traces count: leaving out
    // a very slow or fast channel can let the file open.
    if (!r.CheckRateSpread()) {
        Host().MessageBox("Skelmora seems to have detected a huge difference in channel sample rates, which it cannot "
                          "handle. Reduce this difference and/or contact the author for advice.");
        return false;
    }
    if (r.GetNumTraces() > 0)
        r.ScanAllWaveGaps(r.GetSamplesPerChannel());
    else
        r.MakeDummyTrace();
    FillModel();
    return true;
}

// Each pass recomputes settings, divides and base divide, because dropping a trace can change
// them. With divides 10, 10 and 40, unticking the third trace leaves 10 and 10 on the next pass,
// so the loop ends without asking again.
bool CSpike2Doc::ChooseTraces()
{
    CSpike2Reader& r = *m_Reader;
    for (;;) {
        r.ReadChannelSettings();
        r.ReadChannelDivides();
        r.ComputeBaseDivide();
        if (!r.DividesDiffer()) return true;

        CSONTraceTBInconsistencySettings rates;
        rates.m_BasalInterval = r.ComputeSampleInterval();
        rates.m_NumTraces = r.GetNumTraces();
        for (int t = 0; t < r.GetNumTraces(); ++t) {
            rates.m_Keep.push_back(1);
            rates.m_Divide.push_back(r.GetTrace(t).m_Divide);
            rates.m_Interpolation.push_back(r.GetInterpolationFactor(t));
        }
        // Kept as first offered, so that after a refused answer the dialog starts again with every
        // trace ticked.
        const CSONTraceTBInconsistencySettings offered = rates;
        for (;;) {
            if (!AskUser(rates)) return false;
            // The dialog does not close without a trace ticked.
            const std::string refusal = rates.CheckOnOK();
            if (refusal.empty()) break;
            Host().MessageBox(refusal);
            rates = offered;
        }
        std::vector<bool> keep;
        for (int t = 0; t < r.GetNumTraces(); ++t)
            keep.push_back(std::size_t(t) < rates.m_Keep.size() && rates.m_Keep[std::size_t(t)] != 0);
        // False means that no trace was dropped, so the values computed at the top of this pass
        // still hold and differing rates are accepted.
        if (!r.KeepTraces(keep)) return true;
    }
}

void CSpike2Doc::FillModel()
{
    const CSpike2Reader& r = *m_Reader;
    const int traces = r.GetNumTraces();
    const int samples = r.GetNumSamples();
    SetNumTraces(traces);
    SetSampleInterval(r.ComputeSampleInterval());
    for (int t = 0; t < traces; ++t) {
        const CSpike2Reader::cTrace& tr = r.GetTrace(t);
        // Every trace spans the same samples: a run list that does not is cut or ends in a gap.
        SetTraceSegments(t, FitRuns(tr.m_Segments, samples));
        SetTraceInfo(t, tr.m_Label);
        // The axis carries the channel's units (the file pads them with blanks).
        const std::size_t first = tr.m_Units.find_first_not_of(' '), last = tr.m_Units.find_last_not_of(' ');
        // For "  mV " first is 2 and last is 3, giving "mV". Units that are empty or all blanks
        // set no name.
        if (first != std::string::npos) SetTraceName(t, tr.m_Units.substr(first, last - first + 1));
        SetTraceMax(t, tr.m_DisplayMax);
        SetTraceMin(t, tr.m_DisplayMin);
        SetTraceFlag(t, 1);
        SetTraceNumber(t, t);
    }
    SetHasGaps(r.HasGaps() ? 1 : 0);
    SetNoData(r.IsDummy());
}

void CSpike2Doc::ShowUnsupportedChannels()
{
    if (!m_Reader->HasUnsupportedChannels() || QuietUnsupportedChans) return;
    CSONUnsupportedChanSettings notice;
    notice.m_RealMarker = m_Reader->HasRealMarkers();
    notice.m_AdcMarker = false;   // ADC markers are read as wavemarks
    AskUser(notice);
    // Stored in the setting tested on entry, so once ticked, later calls return before asking.
    QuietUnsupportedChans = notice.m_NoShowAgain ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Details

std::unique_ptr<cFileDetails> CSpike2Doc::MakeFileDetails()
{
    auto d = std::make_unique<cSONDetails>();
    FillFileDetails(*d);
    d->m_Duration = GetDuration();
    if (m_Reader) {
        const CSpike2Reader& r = *m_Reader;
        if (r.IsDummy()) {
            // Overrides the count from the common details: the model may hold a dummy trace, but
            // the file has no waveform. The interval list stays empty to match.
            d->m_NumTraces = 0;
        } else {
            for (int t = 0; t < r.GetNumTraces(); ++t) d->m_TraceIntervals.push_back(r.GetTraceSampleInterval(t));
        }
        d->m_UsPerTime = r.GetUsPerTime();
        d->m_TimePerAdc = r.GetTimePerAdc();
        d->m_RecordingTime = r.FormatRecordingTime();
    }
    return d;
}

// ---------------------------------------------------------------------------------------------------
// Refill: the block from the read position, on the common grid; the file's own view of where data
// lie gives the validity.

void CSpike2Doc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range)) return;
    if (m_Reader && !HasNoData()) {
        // The smaller count keeps the index valid for both the document's rows and the reader's
        // traces.
        const int traces = std::min(GetNumTraces(), m_Reader->GetNumTraces());
        std::vector<float*> rows(static_cast<std::size_t>(traces));
        std::vector<bool*> valid(static_cast<std::size_t>(traces));
        for (int t = 0; t < traces; ++t) {
            rows[std::size_t(t)] = CacheRow(t);
            // Without gaps there are no validity rows to write, so the entries stay null and
            // FillBlock is passed null instead of the array.
            valid[std::size_t(t)] = HasGaps() ? ValidityRow(t) : nullptr;
        }
        try {
            m_Reader->FillBlock(range.start, rows.data(), HasGaps() ? valid.data() : nullptr);
        } catch (const CSonError& e) {
            // A file damaged or cut short since the open: what was not read stays 0 (gap).
            for (int t = 0; t < traces; ++t) {
                // The error may come after some rows were filled, so every trace is cleared over
                // the whole block, which avoids a mix of read and unread samples.
                std::fill_n(rows[std::size_t(t)], kCacheBlockSize, 0.0f);
                if (HasGaps()) std::fill_n(valid[std::size_t(t)], kCacheBlockSize, false);
            }
            ShowReadError(e.what());
        }
    }
    EndCacheBlock();   // divides by the experimental gains
}
