// CSpike2Reader: event channels and markers from the event, level, marker, wavemark and text-marker
// channels of a Spike2 file.
#include <limits>
#include <memory>

#include "doc/DocMarks.h"
#include "doc/EventChans.h"
#include "formats/FormatBytes.h"
#include "formats/Spike2Reader.h"
#include "platform/GdiTypes.h"
#include "platform/Host.h"

namespace {

using cEventList = std::vector<std::unique_ptr<CEventSK>>;

// The one-character label of a marker code: the character the byte stands for in the Windows Latin
// code page when it is a letter or digit, else empty.
std::string MarkerLabel(std::uint8_t code)
{
    const bool ascii = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    const bool latinLetter = code == 0xAA || code == 0xB5 || code == 0xBA || (code >= 0xC0 && code != 0xD7 && code != 0xF7);
    if (!ascii && !latinLetter)
        return std::string();
    return skm::Latin1ToUtf8(std::string(1, char(code)));
}

// Reads batches of up to kEventBatch items from tick 0 to end: read(start, end) returns the count
// and the tick of its last item through last; a full batch is followed by another from last + 1.
template <class Read>
void ReadBatches(std::int32_t end, Read read)
{
    std::int32_t start = 0;
    while (start <= end) {
        std::int32_t last = 0;
        const int n = read(start, end, last);
        if (n < CSpike2Reader::kEventBatch || last == std::numeric_limits<std::int32_t>::max())
            break;
        start = last + 1;
    }
}

void AddToChannel(CEventChanSet& chans, int k, cEventList& events)
{
    if (!events.empty())
        chans.GetEventChan(k).AddEvents(std::move(events));
    events.clear();
}

}  // namespace

void CSpike2Reader::ReadWavemarkEvents(CEventChanSet& chans, const COLORREF* colourMap)
{
    int k = chans.GetFirstFreeEventChan();
    bool warned = false;
    const std::int64_t g = m_BaseDivide;
    cSonMarker marks[kEventBatch];
    for (const cTrace& tr : m_Traces) {
        if (!tr.m_WaveMark)
            continue;
        if (k < 0 || k >= CEventChanSet::kNumEventChans)
            break;   // no channel left for this trace's events
        int points = 0, preTrig = 0;
        m_Source.GetExtMarkInfo(tr.m_Chan, points, preTrig);
        const std::int64_t length = std::int64_t(points - 1) * tr.m_Divide / g;
        cEventList events;
        ReadBatches(m_FileEnd - 1, [&](std::int32_t start, std::int32_t end, std::int32_t& last) {
            const int n = m_Source.GetMarkData(tr.m_Chan, marks, kEventBatch, start, end);
            for (int i = 0; i < n; ++i) {
                const int begin = int(marks[i].m_Time / g);
                int entry = 20 * marks[i].m_Codes[0];
                if (entry > 255) {
                    entry = 128;
                    if (!warned) {
                        Host().MessageBox("There are too many wavemark event colours for each to be different. "
                                          "Contact the author if this is a problem.");
                        warned = true;
                    }
                }
                events.push_back(std::make_unique<CEventSK>(begin, int(begin + length), 0.0f, 0, colourMap[entry]));
                last = marks[i].m_Time;
            }
            return n;
        });
        AddToChannel(chans, k, events);
        if (chans.GetNumEvents(k) > 0)
            chans.GetEventChan(k).SetDescription(StrFormat("wavemark: pre-trig samples = %d", preTrig));
        ++k;
    }
}

void CSpike2Reader::ReadEventChannels(CEventChanSet& chans, CDocMarks& marks)
{
    const std::int64_t g = m_BaseDivide;
    const int numChans = m_Source.MaxChannels();
    for (int c = 0; c < numChans; ++c) {
        const int kind = m_Source.ChanKind(c);
        switch (kind) {
        case kSonEventFall:
        case kSonEventRise: {
            const int k = chans.GetFirstFreeEventChan();
            if (k < 0)
                break;
            cEventList events;
            std::int32_t ticks[kEventBatch];
            ReadBatches(m_FileEnd, [&](std::int32_t start, std::int32_t end, std::int32_t& last) {
                const int n = m_Source.GetEventData(c, ticks, kEventBatch, start, end, nullptr);
                for (int i = 0; i < n; ++i) {
                    const int s = int(ticks[i] / g);
                    events.push_back(std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, COLORREF(0)));
                    last = ticks[i];
                }
                return n;
            });
            AddToChannel(chans, k, events);
            if (chans.GetNumEvents(k) > 0)
                chans.GetEventChan(k).SetDescription(kind == kSonEventRise ? "CED Event Rise" : "CED Event Fall");
            break;
        }
        case kSonEventBoth: {
            // One event per high period of the level.
            const int k = chans.GetFirstFreeEventChan();
            if (k < 0)
                break;
            cEventList events;
            std::int32_t ticks[kEventBatch];
            bool firstBatch = true;
            int pendingStart = -1;   // -1: not set yet
            ReadBatches(m_FileEnd, [&](std::int32_t start, std::int32_t end, std::int32_t& last) {
                bool high = false;
                const int n = m_Source.GetEventData(c, ticks, kEventBatch, start, end, &high);
                if (firstBatch && high)
                    pendingStart = 0;
                firstBatch = false;
                for (int i = 0; i < n; ++i) {
                    const int s = int(ticks[i] / g);
                    const bool falling = high ? (i % 2 == 0) : (i % 2 == 1);
                    if (falling) {
                        if (pendingStart >= 0)
                            events.push_back(std::make_unique<CEventSK>(pendingStart, s, 0.0f, 0, COLORREF(0)));
                        pendingStart = -1;
                    } else {
                        pendingStart = s;
                    }
                    last = ticks[i];
                }
                return n;
            });
            if (pendingStart >= 0)
                events.push_back(std::make_unique<CEventSK>(pendingStart, std::numeric_limits<int>::max(), 0.0f, 0,
                                                            COLORREF(0)));
            AddToChannel(chans, k, events);
            if (chans.GetNumEvents(k) > 0)
                chans.GetEventChan(k).SetDescription("CED Event Level");
            break;
        }
        case kSonMarker: {
            const int k = chans.GetFirstFreeEventChan();
            if (k < 0)
                break;
            cEventList events;
            cSonMarker batch[kEventBatch];
            ReadBatches(m_FileEnd, [&](std::int32_t start, std::int32_t end, std::int32_t& last) {
                const int n = m_Source.GetMarkData(c, batch, kEventBatch, start, end);
                for (int i = 0; i < n; ++i) {
                    const int s = int(batch[i].m_Time / g);
                    auto ev = std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, COLORREF(0));
                    ev->SetLabel(MarkerLabel(batch[i].m_Codes[0]));
                    events.push_back(std::move(ev));
                    last = batch[i].m_Time;
                }
                return n;
            });
            AddToChannel(chans, k, events);
            break;
        }
        case kSonRealMark:
            m_Unsupported = true;
            m_RealMarkers = true;
            break;
        case kSonTextMark: {
            marks.SetMarkersLocked(true);
            const int size = m_Source.ItemSize(c);
            if (size < 8)
                break;
            std::vector<std::uint8_t> records(std::size_t(size) * kEventBatch);
            std::vector<std::unique_ptr<CMarker>> textMarks;
            ReadBatches(m_FileEnd, [&](std::int32_t start, std::int32_t end, std::int32_t& last) {
                const int n = m_Source.GetExtMarkData(c, records.data(), kEventBatch, start, end);
                for (int i = 0; i < n; ++i) {
                    const std::uint8_t* r = records.data() + std::size_t(i) * std::size_t(size);
                    const std::int32_t tick = GetI32LE(r);
                    const std::string text = GetZeroEndedString(r + 8, std::size_t(size) - 8);
                    const double ms = double(tick / g) * m_SampleInterval;
                    textMarks.push_back(std::make_unique<CMarker>(ms, skm::Latin1ToUtf8(text)));
                    last = tick;
                }
                return n;
            });
            marks.AddMarkers(std::move(textMarks));
            break;
        }
        default:
            break;
        }
    }
}
