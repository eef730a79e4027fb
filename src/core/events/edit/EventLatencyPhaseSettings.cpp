/*
 * Pairs events of a relative channel with events of a base channel and writes each pair as one
 * event spanning both. DetectLatencyPhaseGroups drives it: it empties the destination, fills the
 * settings' event block from the document, then runs the latency or the phase detection, both of
 * which read only that block. Latency mode looks for the best relative event for each base event;
 * phase mode starts from the relative events and then keeps the best one for each base event.
 */
#include "events/edit/EventLatencyPhaseSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "doc/DataDoc.h"
#include "doc/EventCollation.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Host.h"

CDetectEventLatencyPhaseGroupsSettings::CDetectEventLatencyPhaseGroupsSettings()
{
    m_BatchName = "Latency/Phase detect";
    m_HasSecondSource = true;
}

std::string CDetectEventLatencyPhaseGroupsSettings::GetLogHeader() const
{
    std::string t = CBatchBaseSettings::GetLogHeader() + GetRegionText() + "Base channel: " + EventChanName(m_SecondChan) + "\r\n";
    t += m_Type == kPhase ? StrFormat("Phase: %f, slop %f", double(m_TargetPhase), double(m_PhaseSlop))
                          : StrFormat("Latency: %.2f, slop %.2f", double(m_TargetLatency), double(m_LatencySlop));
    return t + "\r\n";
}

namespace {

void AddCouple(CDataDoc& doc, int dest, int start, int end)
{
    doc.GetEventChan(dest)->AddEvent(std::make_unique<CEventSK>(start, end, 0.0f, 0, 0));
}

}  // namespace

void DetectLatencyGroups(CDataDoc& doc, const CDetectEventLatencyPhaseGroupsSettings& s)
{
    // The block's channel 1 is the relative channel, channel 2 the base channel.
    const CEventBlock& block = s.m_Block;
    const int L = TimeToSampleHeld(doc, s.m_TargetLatency), W = TimeToSampleHeld(doc, s.m_LatencySlop);
    const int dest = s.GetDestChan();
    for (const cEventBlockEntry& b : block.m_Blocks) {
        if (b.count1 == 0 || b.count2 == 0) continue;
        for (int k = 0; k < b.count2; ++k) {
            const int bs = block.Start2(b, k), be = block.End2(b, k);
            // Held in 64 bits, because the sum of a start and a latency may exceed the range of
            // int.
            const long long t = (long long)bs + L;
            int chosen = -1;
            // The starts must ascend within a block, as both breaks depend on it. With a base at
            // 1000, L = 50 and W = 10, the target is 1050: relative starts 1035, 1045, 1052 and
            // 1058 are skipped, chosen, chosen instead, and rejected as farther away, so 1052
            // wins. On equal distance the later one wins. A relative event is not used up and may
            // serve several base events.
            for (int r = 0; r < b.count1; ++r) {
                const long long rs = block.Start1(b, r);
                if (rs > t + W) break;
                if (rs < t - W) continue;
                if (chosen < 0 || std::llabs(rs - t) <= std::llabs(block.Start1(b, chosen) - t)) chosen = r;
                else break;   // the distance grew
            }
            if (chosen < 0) continue;
            const int rs = block.Start1(b, chosen), re = block.End1(b, chosen);
            // The rs + 1 keeps the end at least one sample after the start, whichever of the two
            // events comes first.
            AddCouple(doc, dest, std::min(bs, rs), std::max(rs + 1, std::max(re, be)));
        }
    }
    if (doc.GetNumEvents(dest) > 0) doc.GetEventChan(dest)->SetType(kDetectLatency);
}

void DetectPhaseGroups(CDataDoc& doc, const CDetectEventLatencyPhaseGroupsSettings& s)
{
    const CEventBlock& block = s.m_Block;
    const int dest = s.GetDestChan();
    std::vector<float> phases;
    CalcPhaseInCycles(block, nullptr, phases, false);
    float lo = s.m_TargetPhase - s.m_PhaseSlop, hi = s.m_TargetPhase + s.m_PhaseSlop, p = s.m_TargetPhase;
    // A window crossing the cycle boundary is shifted, with all phases, so that one plain range
    // test is enough. Target 0.05 with slop 0.1 gives -0.05 to 0.15, shifted to 0 to 0.2 around
    // 0.1; a phase of 0.98 becomes 1.03, wraps to 0.03 and deviates by 0.07, its true distance
    // round the cycle. Phases that are not numbers stay so and are dropped later.
    if (lo < 0.0f) {
        const float shift = -lo;
        lo += shift, hi += shift, p += shift;
        for (float& x : phases) {
            x += shift;
            if (x > 1.0f) x -= 1.0f;
        }
    } else if (hi > 1.0f) {
        const float shift = -(hi - 1.0f);
        lo += shift, hi += shift, p += shift;
        for (float& x : phases) {
            x += shift;
            if (x < 0.0f) x += 1.0f;
        }
    }
    struct cRecord {
        int base;
        int relStart, relEnd, baseStart, baseEnd;
        float deviation;
    };
    std::vector<cRecord> records;
    std::size_t index = 0;
    for (const cEventBlockEntry& b : block.m_Blocks) {
        if (b.count1 < 1) continue;
        int k = 0;
        // index runs on across blocks and also advances on continue, since phases must hold one
        // entry for each relative event in block order.
        for (int r = 0; r < b.count1; ++r, ++index) {
            const float ph = phases[index];
            if (std::isnan(ph) || ph < lo || ph > hi || b.count2 == 0) continue;
            const int rs = block.Start1(b, r);
            // Moves to the nearest base event, the later one on a tie: for bases at 100 and 200, a
            // relative start of 150 takes 200. k is not set back for the next relative event,
            // which relies on ascending starts.
            while (k + 1 < b.count2 && std::llabs((long long)rs - block.Start2(b, k + 1)) <= std::llabs((long long)rs - block.Start2(b, k)))
                ++k;
            records.push_back({b.first2 + k, rs, block.End1(b, r), block.Start2(b, k), block.End2(b, k), std::fabs(ph - p)});
        }
    }
    // Records of one base event stand next to each other, so each run is reduced to the one with
    // the smallest deviation; the strict comparison keeps the earliest on a tie.
    for (std::size_t i = 0; i < records.size();) {
        std::size_t j = i, best = i;
        while (j < records.size() && records[j].base == records[i].base) {
            if (records[j].deviation < records[best].deviation) best = j;
            ++j;
        }
        const cRecord& r = records[best];
        AddCouple(doc, dest, std::min(r.baseStart, r.relStart), std::max(r.relEnd, r.baseEnd));
        i = j;
    }
    if (doc.GetNumEvents(dest) > 0) doc.GetEventChan(dest)->SetType(kDetectPhase);
}

bool DetectLatencyPhaseGroups(CDataDoc& doc, CDetectEventLatencyPhaseGroupsSettings& s)
{
    const int dest = s.GetDestChan();
    if (dest < 0 || dest >= kMaxEventChans || !doc.GetEventChan(dest)->Reset()) return false;
    // Must come before either detection, since neither fills the block itself.
    s.FillEventBlock(doc);
    if (s.m_Type == CDetectEventLatencyPhaseGroupsSettings::kPhase) DetectPhaseGroups(doc, s);
    else DetectLatencyGroups(doc, s);
    doc.OnEventChansChanged();
    doc.AppendHistory(s.GetLogHeader());
    // True also when no pair was found; the history is written in that case too.
    return true;
}
