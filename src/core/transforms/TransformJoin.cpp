// Whole-file routines that join data: concatenate the stretches between gaps, append other files.
// Both can give the new file a channel of start times in channel 1; the source's channels then move
// up by one as far as the last empty channel, so that no channel that holds events is lost.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/Globals.h"
#include "doc/Annotation.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/ConcatGapsSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/FileAppendSettings.h"
#include "transforms/TraceRuns.h"

namespace {

struct SJoinOutputGuard {
    CDataTransform& t;
    ~SJoinOutputGuard() { t.ReleaseOutputDoc(); }
};

// The highest channel of doc that holds no event, or -1.
int JoinLastEmptyChannel(const CDataDoc& doc)
{
    for (int c = kMaxEventChans - 1; c >= 0; --c)
        if (doc.GetNumEvents(c) == 0) return c;
    return -1;
}

// Makes dest a copy of src (parameters, events, lock); dest keeps its own display position.
void JoinCopyChannel(CEventChan& dest, const CEventChan& src)
{
    const double pos = dest.GetDisplayPos();
    ISampleReader* doc = dest.GetDocument();
    dest.SetLocked(false);
    dest.DeleteAllEvents();
    dest.CopyParamsFrom(src);
    src.CopyEventsTo(dest, 0);
    dest.SetLocked(src.GetLockedFlag());
    dest.SetDisplayPos(pos);
    dest.SetDocument(doc);
}

// Moves channels 0 .. lastEmpty - 1 of doc up by one and puts in channel 0 the locked channel name
// with one event of one sample at each start (tag 1, labelled and valued with its time in ms).
void JoinInsertStartChannel(CDataDoc& doc, int lastEmpty, const std::string& name, const std::vector<std::int64_t>& starts)
{
    for (int c = lastEmpty; c >= 1; --c) JoinCopyChannel(*doc.GetEventChan(c), *doc.GetEventChan(c - 1));
    CEventChan& first = *doc.GetEventChan(0);
    const CEventChan blank;
    JoinCopyChannel(first, blank);
    first.SetName(name);
    std::vector<std::unique_ptr<CEventSK>> events;
    for (std::int64_t s : starts) {
        const double ms = double(s) * doc.GetSampleInterval();
        auto ev = std::make_unique<CEventSK>(int(s), int(s) + 1, float(ms), 1, 0);
        ev->SetLabel(StrFormat("%.1lf", ms));
        events.push_back(std::move(ev));
    }
    first.AddEvents(std::move(events));
    first.SetLocked(true);
}

// Joins the run list add to the end of list, merging runs of the same kind at the joint.
void JoinRunLists(std::vector<int>& list, const std::vector<int>& add)
{
    if (add.empty()) return;
    if (list.empty()) {
        list = add;
        return;
    }
    if (list.size() % 2 == 1) {   // ends valid
        list.back() += add[0];
        list.insert(list.end(), add.begin() + 1, add.end());
    } else if (add[0] != 0) {
        list.insert(list.end(), add.begin(), add.end());
    } else if (add.size() > 1) {
        list.back() += add[1];
        list.insert(list.end(), add.begin() + 2, add.end());
    }
}

constexpr const char* kNoEmptyChannelText =
    "There are no empty event channels in which to write episode markers. Delete an event channel and try again.";

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Concatenate gaps

bool CDataTransform::ConcatenateGaps(CFile& out, CConcatGapsSettings& settings)
{
    const bool quiet = settings.IsBatchMode() == 1;
    const int numTraces = m_Doc.GetNumTraces();
    const double dt = m_Doc.GetSampleInterval();
    const int lastEmpty = JoinLastEmptyChannel(m_Doc);
    if (lastEmpty < 0) {
        if (!quiet) Host().MessageBox(kNoEmptyChannelText, MB_ICONEXCLAMATION);
        return false;
    }
    // The blocks: where every trace is valid.
    auto blocks = ValidIntervalsOfRuns(GetStoredRuns(0));
    for (int t = 1; t < numTraces; ++t) blocks = IntersectIntervals(blocks, ValidIntervalsOfRuns(GetStoredRuns(t)));
    if (blocks.empty()) {
        if (!quiet)
            Host().MessageBox("No stretch of this file holds valid data in every trace: there is nothing to concatenate.",
                              MB_ICONEXCLAMATION);
        return false;
    }
    const std::size_t numBlocks = blocks.size();
    std::vector<std::int64_t> S(numBlocks), E(numBlocks), O(numBlocks);
    std::int64_t kept = 0;
    for (std::size_t k = 0; k < numBlocks; ++k) {
        S[k] = blocks[k].first;
        E[k] = blocks[k].second;
        O[k] = S[k] - kept;   // the block's shift to the left
        kept += E[k] - S[k];
    }
    // The block holding a position, or -1 in a gap.
    auto blockOf = [&](std::int64_t pos) -> int {
        const auto it = std::upper_bound(S.begin(), S.end(), pos);
        if (it == S.begin()) return -1;
        const std::size_t k = std::size_t(it - S.begin()) - 1;
        return pos < E[k] ? int(k) : -1;
    };
    auto blockOfTime = [&](double x) -> int {
        std::size_t lo = 0, hi = numBlocks;   // first block whose start time is above x
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (double(S[mid]) * dt > x) hi = mid;
            else lo = mid + 1;
        }
        if (lo == 0) return -1;
        return x < double(E[lo - 1]) * dt ? int(lo - 1) : -1;
    };

    CFloatDoc& output = MakeOutputDoc();
    SJoinOutputGuard guard{*this};
    for (int t = 0; t < numTraces; ++t) output.SetTraceSegments(t, {int(kept)});
    output.SetHasGaps(0);

    // Markers and annotations in the joined time axis; those in gaps are dropped.
    bool droppedMarkers = false, droppedNotes = false, droppedEvents = false;
    output.DeleteAllMarkers();
    for (int i = 0; i < m_Doc.GetNumMarkers(); ++i) {
        const CMarker& m = *m_Doc.GetMarker(i);
        const int k = blockOfTime(m.m_Time);
        if (k < 0) {
            droppedMarkers = true;
            continue;
        }
        auto* copy = new CMarker(m);
        copy->m_Time = m.m_Time - double(O[std::size_t(k)]) * dt;
        output.AddMarker(copy);
    }
    output.DeleteAllAnnotations();
    for (int t = 0; t < 128; ++t)
        for (int i = 0; i < m_Doc.GetNumTraceAnnotations(t); ++i) {
            const CAnnotation& a = *m_Doc.GetTraceAnnotation(t, i);
            const int k = blockOfTime(a.m_Time);
            if (k < 0) {
                droppedNotes = true;
                continue;
            }
            auto* copy = new CAnnotation(a);
            copy->m_Time = a.m_Time - double(O[std::size_t(k)]) * dt;
            output.AddTraceAnnotation(t, copy);
        }
    // Events keep their durations; one that starts in a gap is dropped.
    for (int c = 0; c < kMaxEventChans; ++c) {
        CEventChan& chan = *output.GetEventChan(c);
        const bool locked = chan.GetLockedFlag();
        chan.SetLocked(false);
        const int before = chan.GetNumEvents();
        chan.DeleteEventsWhere([&](int, const CEventSK& ev) { return blockOf(ev.GetStart()) < 0; });
        droppedEvents = droppedEvents || chan.GetNumEvents() != before;
        for (int i = 0; i < chan.GetNumEvents(); ++i) {
            CEventSK* ev = chan.GetEvent(i);
            ev->MoveBy(-int(O[std::size_t(blockOf(ev->GetStart()))]));
        }
        chan.SetLocked(locked);
    }
    std::vector<std::int64_t> starts(numBlocks);
    for (std::size_t k = 0; k < numBlocks; ++k) starts[k] = S[k] - O[k];
    JoinInsertStartChannel(output, lastEmpty, "Contiguous data block start times", starts);
    // The labels give the source time of each block.
    CEventChan& first = *output.GetEventChan(0);
    for (std::size_t k = 0; k < numBlocks; ++k) {
        const double ms = double(S[k]) * dt;
        first.GetEvent(int(k))->SetLabel(StrFormat("%.1lf", ms));
        first.GetEvent(int(k))->SetValue(float(ms));
    }
    output.SetEpisodic(1);

    CArchive ar(out, CArchive::store, 131072);
    output.WriteFloatHeader(ar);
    std::vector<float> buffer(kTransformBlock);
    for (int t = 0; t < numTraces; ++t)
        for (std::size_t k = 0; k < numBlocks; ++k)
            for (std::int64_t p = S[k]; p < E[k];) {
                const int n = int(std::min<std::int64_t>(kTransformBlock, E[k] - p));
                m_Doc.ReadSamples(t, int(p), n, buffer.data());
                ar.Write(buffer.data(), std::size_t(n) * sizeof(float));
                p += n;
            }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));

    // One notice key for the three of this run: ticking the box silences the rest of the run only,
    // and the next run shows its notices again.
    static int run = 0;
    const std::string noticeKey = StrFormat("ConcatGapsNotice%d", ++run);
    const char* const what[] = {"markers", "annotations", "events"};
    const bool dropped[] = {droppedMarkers, droppedNotes, droppedEvents};
    for (int i = 0; i < 3 && !quiet; ++i)
        if (dropped[i])
            Host().ShowNotice(noticeKey,
                              StrFormat("NOTE: some %s occurred in the gaps between valid trace segments. These "
                                        "have been deleted from the new file.",
                                        what[i]));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// File append

bool CDataTransform::AppendFiles(CFile& out, CFileAppendSettings& settings)
{
    const int numTraces = m_Doc.GetNumTraces();
    const double dt = m_Doc.GetSampleInterval();
    std::int64_t total = m_Doc.GetNumSamples(0);
    for (CDataDoc* d : settings.m_Selected) {
        if (!d || d->GetNumTraces() != numTraces || std::abs(d->GetSampleInterval() - dt) > 1e-5) {
            Host().MessageBox("A file to append no longer has the same sample rate and number of traces as the primary "
                              "file. Nothing was appended.",
                              MB_ICONEXCLAMATION);
            return false;
        }
        total += d->GetNumSamples(0);
    }
    if (total > INT_MAX) {
        Host().MessageBox(StrFormat("The appended file would hold %lld samples per trace, more than a data file can hold "
                                    "(%d). Append fewer files.",
                                    static_cast<long long>(total), INT_MAX),
                          MB_ICONEXCLAMATION);
        return false;
    }
    int lastEmpty = -1;
    CFloatDoc& output = MakeOutputDoc();
    SJoinOutputGuard guard{*this};
    std::vector<std::vector<int>> runs(static_cast<std::size_t>(numTraces));
    for (int t = 0; t < numTraces; ++t) runs[std::size_t(t)] = GetStoredRuns(t);

    std::vector<std::int64_t> starts{0};
    std::int64_t n = m_Doc.GetNumSamples(0);
    for (CDataDoc* d : settings.m_Selected) {
        // In double: a single-precision offset is milliseconds off after hours.
        const double offset = double(n) * dt;
        for (int i = 0; i < d->GetNumMarkers(); ++i) {
            auto* m = new CMarker(*d->GetMarker(i));
            m->m_Time += offset;
            output.AddMarker(m);
        }
        for (int t = 0; t < numTraces; ++t)
            for (int i = 0; i < d->GetNumTraceAnnotations(t); ++i) {
                auto* a = new CAnnotation(*d->GetTraceAnnotation(t, i));
                a->m_Time += offset;
                output.AddTraceAnnotation(t, a);
            }
        // Every channel, whatever the channel option.
        for (int c = 0; c < kMaxEventChans; ++c) {
            const CEventChan& src = *d->GetEventChan(c);
            if (src.GetNumEvents() == 0) continue;
            CEventChan& dest = *output.GetEventChan(c);
            const bool locked = dest.GetLockedFlag();
            dest.SetLocked(false);
            std::vector<std::unique_ptr<CEventSK>> events;
            for (int i = 0; i < src.GetNumEvents(); ++i) {
                auto ev = std::make_unique<CEventSK>(*src.GetEvent(i));
                ev->MoveBy(int(n));
                events.push_back(std::move(ev));
            }
            dest.AddEvents(std::move(events));
            dest.SetLocked(locked);
        }
        for (int t = 0; t < numTraces; ++t) {
            const std::vector<int> add = d->HasGaps() ? d->GetTraceSegments(t) : std::vector<int>{d->GetNumSamples(0)};
            JoinRunLists(runs[std::size_t(t)], add);
        }
        starts.push_back(n);   // this document's start
        n += d->GetNumSamples(0);
    }
    if (settings.m_SetEventMarkers) {
        lastEmpty = JoinLastEmptyChannel(output);
        if (lastEmpty < 0) {
            Host().MessageBox(kNoEmptyChannelText, MB_ICONEXCLAMATION);
            return false;
        }
    }

    bool gaps = false;
    for (int t = 0; t < numTraces; ++t) {
        output.SetTraceSegments(t, runs[std::size_t(t)]);
        gaps = gaps || runs[std::size_t(t)].size() > 1;
    }
    output.SetHasGaps(gaps ? 1 : 0);
    if (settings.m_SetEventMarkers) {
        JoinInsertStartChannel(output, lastEmpty, "File start times", starts);
        output.SetEpisodic(1);
    }

    CArchive ar(out, CArchive::store, 4096);
    output.WriteFloatHeader(ar);
    for (int t = 0; t < numTraces; ++t) {
        m_Doc.WriteTraceSamples(ar, t);
        for (CDataDoc* d : settings.m_Selected) d->WriteTraceSamples(ar, t);
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}
