// Mark data gaps / no gaps: the stretches valid in every trace and the gaps between them, written
// into the chosen channels; a locked channel or one channel for both refuses before anything changes.
#include <gtest/gtest.h>

#include "EventTestDoc.h"
#include "doc/EventChan.h"
#include "events/edit/MarkGapsNoGapsSettings.h"
#include "support/ScriptedHost.h"

namespace {

std::vector<std::pair<int, int>> MarkGapsEvents(const CDataDoc& doc, int chan)
{
    std::vector<std::pair<int, int>> out;
    const CEventChan& c = *doc.GetEventChan(chan);
    for (int i = 0; i < c.GetNumEvents(); ++i) out.emplace_back(c.GetEventStart(i), c.GetEventEnd(i));
    return out;
}

using Stretches = std::vector<std::pair<int, int>>;

}  // namespace

TEST(MarkGapsNoGaps, ValidStretchesOfEveryTraceAndTheGapsBetween)
{
    CScriptedHost host;
    // Trace 1 has a gap at 5-7, trace 2 at 10-11.
    CArrayDoc doc({std::vector<float>(20, 1.0f), std::vector<float>(20, 2.0f)});
    doc.SetTraceSegments(0, {5, 3, 12});
    doc.SetTraceSegments(1, {10, 2, 8});
    doc.SetHasGaps(1);
    EXPECT_EQ(FindAllValidStretches(doc), (Stretches{{0, 5}, {8, 10}, {12, 20}}));

    doc.EventChans().AddEvent(3, std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0));   // replaced
    CMarkGapsNoGapsSettings s;
    s.m_Gaps = s.m_NoGaps = 1;
    s.m_NoGapsChan = 2;
    s.m_GapsChan = 3;
    ASSERT_TRUE(MarkGapsNoGaps(doc, s));
    EXPECT_EQ(MarkGapsEvents(doc, 2), (Stretches{{0, 5}, {8, 10}, {12, 20}}));
    EXPECT_EQ(MarkGapsEvents(doc, 3), (Stretches{{5, 8}, {10, 12}}));
    EXPECT_TRUE(doc.IsModified());

    // One channel for both, or a locked one: refused, nothing written.
    s.m_GapsChan = 2;
    EXPECT_FALSE(MarkGapsNoGaps(doc, s));
    EXPECT_EQ(host.LastMessage(), "Gaps and valid data must be marked in two different event channels.");
    s.m_NoGapsChan = 4;
    s.m_GapsChan = 5;
    doc.GetEventChan(5)->SetLocked(true);
    EXPECT_FALSE(MarkGapsNoGaps(doc, s));
    EXPECT_EQ(doc.GetNumEvents(4), 0);

    // Without gaps: one stretch over the whole recording and no gap events.
    CArrayDoc plain({std::vector<float>(12, 0.0f)});
    s.m_NoGapsChan = 0;
    s.m_GapsChan = 1;
    ASSERT_TRUE(MarkGapsNoGaps(plain, s));
    EXPECT_EQ(MarkGapsEvents(plain, 0), (Stretches{{0, 12}}));
    EXPECT_TRUE(MarkGapsEvents(plain, 1).empty());
}
