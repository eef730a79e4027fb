// CSpike64Doc: wavemark traces' events and runs, and the event channels and markers made from the
// event, level, marker and text-marker channels of a 64-bit Spike2 file.
#include <algorithm>
#include <limits>
#include <memory>

#include "doc/Marker.h"
#include "formats/FormatBytes.h"
#include "formats/Spike64Doc.h"
#include "platform/GdiTypes.h"
#include "platform/Host.h"

namespace {

using cS64EventList = std::vector<std::unique_ptr<CEventSK>>;
// Events hold their positions as int, so this is the highest sample number one can carry.
constexpr std::int64_t kS64LastSample = 2147483647;

// The one-character label of a marker code: the character the byte stands for (Windows Latin) when
// it is a letter or digit, else empty.
std::string S64MarkerLabel(std::uint8_t code)
{
    const bool ascii = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    // Besides the ordinal signs and the micro sign, these are the accented letters from 0xC0 up,
    // without the multiplication (0xD7) and division (0xF7) signs.
    const bool latinLetter = code == 0xAA || code == 0xB5 || code == 0xBA || (code >= 0xC0 && code != 0xD7 && code != 0xF7);
    if (!ascii && !latinLetter) return std::string();
    return skm::Latin1ToUtf8(std::string(1, char(code)));
}

} // namespace

// Reads the marks one at a time, turns each into an event, then merges the events into the trace's
// data and gap runs. The marks at 100-132, 120-152 and 200-232 with n = 300 give the segments 0,
// 100, 52, 48, 32, 68.
bool CSpike64Doc::ReadWavemarkTrace(int t, std::int64_t n)
{
    cTrace& tr = m_Traces[std::size_t(t)];
    tr.m_Segments.clear();
    const std::int64_t g = m_BaseDivide;
    const std::int64_t span = std::int64_t(std::max(tr.m_Points, 0)) * tr.m_Divide / g;
    // Negative when no event channel is free. The marks are still read then, since the runs are
    // built from them.
    const int k = EventChans().GetFirstFreeEventChan();
    std::vector<std::int16_t> buffer(std::size_t(std::max(tr.m_PaddedPoints, 4)));
    cS64EventList events;
    std::int64_t start = 0, tick = 0;
    while (start <= m_FileEnd && m_Source->Read1WaveMark(tr.m_Chan, &tick, buffer.data(), start, m_FileEnd) >= 1) {
        if (tick < start) break;   // a read that goes backwards would never end
        const std::int64_t s = tick / g;
        // Tested before the casts to int below, which would otherwise cut off the end position.
        if (s + span > kS64LastSample) {
            ShowTooLong();
            return false;
        }
        events.push_back(std::make_unique<CEventSK>(int(s), int(s + span), 0.0f, 0, COLORREF(0)));
        // One tick on, so the same mark is not delivered again.
        start = tick + 1;
    }
    if (events.empty()) return true;   // no marks: the trace gets no runs (all gap)

    // Runs of touching or overlapping marks.
    std::int64_t runStart = events.front()->GetStart(), runEnd = events.front()->GetEnd(), lastEnd = 0;
    bool firstRun = true;
    // Appends the current run, preceded by the gap since the last one. Only the first run can
    // start at 0 and so have no gap before it; if it starts later, an empty data run goes first to
    // keep the data-first order.
    auto closeRun = [&]() {
        if (firstRun) {
            if (runStart == 0) {
                tr.m_Segments.push_back(int(runEnd - runStart));
            } else {
                tr.m_Segments.push_back(0);
                tr.m_Segments.push_back(int(runStart));
                tr.m_Segments.push_back(int(runEnd - runStart));
            }
            firstRun = false;
        } else {
            tr.m_Segments.push_back(int(runStart - lastEnd));
            tr.m_Segments.push_back(int(runEnd - runStart));
        }
        lastEnd = runEnd;
    };
    for (std::size_t i = 1; i < events.size(); ++i) {
        const std::int64_t s = events[i]->GetStart(), e = events[i]->GetEnd();
        // A mark starting exactly at runEnd joins the run, which avoids a gap of length 0.
        if (s > runEnd) {
            closeRun();
            runStart = s;
        }
        // Takes the maximum because an overlapping mark need not end later. After a closed run it
        // simply yields e, which lies beyond the old end.
        runEnd = std::max(runEnd, e);
    }
    // The last run is still open when the loop ends.
    closeRun();
    // The last mark may reach past n, and then there is no closing gap.
    if (n - lastEnd > 0) tr.m_Segments.push_back(int(n - lastEnd));

    // The events stay in their channel, when one is free.
    if (k >= 0) {
        // Moving empties the list, so this has to follow the building of the runs.
        EventChans().GetEventChan(k).AddEvents(std::move(events));
        EventChans().GetEventChan(k).SetDescription(StrFormat("wavemark: pre-trig samples = %d", tr.m_PreTrig));
    }
    return true;
}

// Gives each edge, level and marker channel the first free event channel, or skips it when none is
// left; text marks become document markers instead. An event channel is touched only if there are
// events to put in it. Needs m_BaseDivide from ReadLayout.
bool CSpike64Doc::ReadEventChannels()
{
    const std::int64_t g = m_BaseDivide;
    const int chans = m_Source->MaxChans();
    bool tooLong = false;
    // Reads batches of up to 64 items from tick 0: read(start, items) returns the count and the tick
    // of the last item through last; a full batch is followed by another from last + 1.
    auto batches = [&](auto read) {
        std::int64_t start = 0;
        while (start <= m_FileEnd + 1 && !tooLong) {
            std::int64_t last = 0;
            const int n = read(start, last);
            // A batch that is not full was the last one, and a zero or negative count ends the
            // loop as well. The test on last stops a source that makes no progress.
            if (n < kEventBatch || last < start) break;
            start = last + 1;
        }
    };
    // Converts a tick to a grid sample, rounding down: tick 1234 with g = 10 is sample 123. An
    // excess is noted in tooLong, which ends the loops. The cap one below the maximum lets callers
    // form s + 1 without overflow.
    auto sample = [&](std::int64_t tick) {
        const std::int64_t s = tick / g;
        if (s > kS64LastSample || s < 0) tooLong = true;
        return int(std::clamp<std::int64_t>(s, 0, kS64LastSample - 1));
    };
    for (int c = 1; c <= chans && !tooLong; ++c) {
        const int kind = m_Source->ChanType(c);
        switch (kind) {
        case kS64EventFall:
        case kS64EventRise: {
            const int k = EventChans().GetFirstFreeEventChan();
            if (k < 0) break;
            cS64EventList events;
            std::int64_t ticks[kEventBatch];
            batches([&](std::int64_t start, std::int64_t& last) {
                // Capped at the array size, so the loop below stays within ticks whatever count
                // comes back.
                const int n = std::min(m_Source->ReadEvents(c, ticks, kEventBatch, start, m_FileEnd + 1), kEventBatch);
                for (int i = 0; i < n; ++i) {
                    const int s = sample(ticks[i]);
                    // An edge has no duration, so its event is one sample wide.
                    events.push_back(std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, COLORREF(0)));
                    last = ticks[i];
                }
                return n;
            });
            if (!events.empty()) {
                EventChans().GetEventChan(k).AddEvents(std::move(events));
                EventChans().GetEventChan(k).SetDescription(kind == kS64EventRise ? "CED Event Rise" : "CED Event Fall");
            }
            break;
        }
        // Pairs edges into events, with pending holding the start of the open one across batches.
        // If level is 0, the batch's first edge ends an event: edges at 50, 80 and 120 give 0-50
        // and 80-120. Otherwise the first edge starts one, giving 50-80 with 120 left open.
        case kS64EventBoth: {
            const int k = EventChans().GetFirstFreeEventChan();
            if (k < 0) break;
            cS64EventList events;
            std::int64_t ticks[kEventBatch];
            bool firstBatch = true;
            std::int64_t pending = -1;   // -1: start not set
            batches([&](std::int64_t start, std::int64_t& last) {
                int level = 0;
                const int n = std::min(m_Source->ReadLevels(c, ticks, kEventBatch, start, m_FileEnd + 1, &level),
                                       kEventBatch);
                // Only the first batch can begin inside an event with no known start, so that
                // event is taken from sample 0. Later batches carry pending over.
                if (firstBatch && level == 0) pending = 0;
                firstBatch = false;
                for (int i = 0; i < n; ++i) {
                    const int s = sample(ticks[i]);
                    // Edges alternate, so position in the batch and the level reported for this
                    // batch decide the direction.
                    const bool ends = (level == 0 && i % 2 == 0) || (level != 0 && i % 2 == 1);
                    if (ends) {
                        if (pending >= 0)
                            events.push_back(std::make_unique<CEventSK>(int(pending), s, 0.0f, 0, COLORREF(0)));
                        pending = -1;
                    } else {
                        pending = s;
                    }
                    last = ticks[i];
                }
                return n;
            });
            // An event still open after the last edge runs to the highest sample number.
            if (pending >= 0)
                events.push_back(std::make_unique<CEventSK>(int(pending), int(kS64LastSample), 0.0f, 0, COLORREF(0)));
            if (!events.empty()) {
                EventChans().GetEventChan(k).AddEvents(std::move(events));
                EventChans().GetEventChan(k).SetDescription("CED Event Level");
            }
            break;
        }
        case kS64Marker: {
            const int k = EventChans().GetFirstFreeEventChan();
            if (k < 0) break;
            cS64EventList events;
            cS64Marker batch[kEventBatch];
            batches([&](std::int64_t start, std::int64_t& last) {
                const int n = std::min(m_Source->ReadMarkers(c, batch, kEventBatch, start, m_FileEnd + 1), kEventBatch);
                for (int i = 0; i < n; ++i) {
                    const int s = sample(batch[i].m_Tick);
                    auto ev = std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, COLORREF(0));
                    // Only the first code of a marker is used, and one that is not a letter or
                    // digit leaves the label empty.
                    ev->SetLabel(S64MarkerLabel(batch[i].m_Codes[0]));
                    events.push_back(std::move(ev));
                    last = batch[i].m_Tick;
                }
                return n;
            });
            if (!events.empty()) EventChans().GetEventChan(k).AddEvents(std::move(events));
            break;
        }
        case kS64RealMark:
            // Not an error: the flags make ShowUnsupportedChannels tell the user later, and the
            // rest of the file still opens.
            m_Unsupported = true;
            m_RealMarkers = true;
            break;
        case kS64TextMark: {
            SetMarkersLocked(true);
            std::int64_t start = 0, tick = 0;
            std::string text;
            std::vector<std::unique_ptr<CMarker>> textMarks;
            while (start <= m_FileEnd + 1 && m_Source->Read1TextMark(c, &tick, &text, start, m_FileEnd + 1) >= 0) {
                if (tick < start) break;
                const int s = sample(tick);
                // The sample was capped, so no marker may be made from it.
                if (tooLong) break;
                // Marker times are in milliseconds on the grid. With g = 50 and 1 microsecond
                // ticks, tick 1234 is sample 24 and the marker sits at 1.2 ms.
                textMarks.push_back(std::make_unique<CMarker>(double(s) * GetSampleInterval(), skm::Latin1ToUtf8(text)));
                start = tick + 1;
            }
            Marks().AddMarkers(std::move(textMarks));
            break;
        }
        default:
            break;
        }
    }
    // Shown once here, after the loops have stopped; false makes the caller clear the channels and
    // markers already added.
    if (tooLong) {
        ShowTooLong();
        return false;
    }
    return true;
}
