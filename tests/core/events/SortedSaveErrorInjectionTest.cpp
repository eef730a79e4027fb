// File > Save of a document the spike sorter has written its channels into (unassigned spikes and one
// channel per template), with every file call of the save failing in turn: a save reported done
// keeps the sorted channels at the next opening, one reported failed leaves the file as it was.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/doc/NativeTestUtil.h"
#include "doc/EventChan.h"
#include "doc/FloatDoc.h"
#include "sorting/SortedChannels.h"
#include "support/SaveFaultSweep.h"

namespace {

constexpr int kFirstSorted = 2, kTemplates = 4, kSpikes = 6000;

// The block the sorter writes after a classification: spike j goes to template j % 5 (0: unassigned).
std::vector<cSortedChannel> SortedBlock()
{
    std::vector<cSortedChannel> block(kTemplates + 1);
    block[0].description = "unassigned wavType";
    for (int k = 1; k <= kTemplates; ++k) block[std::size_t(k)].description = StrFormat("wavType %d", k);
    for (int j = 0; j < kSpikes; ++j)
        block[std::size_t(j % (kTemplates + 1))].events.push_back({3 * j + 1, j % 7 == 0 ? 1 : 0, float(j) * 0.5f});
    return block;
}

TEST(SortedSaveErrorInjection, EveryFailedCallOfTheSaveKeepsTheSortedChannelsOrTheOldFile)
{
    CGlobalsGuard globals;
    TempDir dir;
    CNativeFixture fx;
    fx.traces = 1;
    fx.samples = 3 * kSpikes + 10;
    const std::string path = dir.File("sorted.skmr-dat");
    const std::vector<cSortedChannel> block = SortedBlock();
    const cSaveSweepCounts counts = SweepSaveFaults(
        path, fx.Build(),
        [&](CFloatDoc& doc) {
            CSortedChannelWriter writer;
            ASSERT_TRUE(writer.Write(doc, kFirstSorted, block));
            writer.Keep();
        },
        [&](CFloatDoc& doc, bool saved) {
            for (int k = 0; k <= kTemplates; ++k) {
                const int chan = kFirstSorted + k;
                const std::vector<cSortedEvent>& events = block[std::size_t(k)].events;
                ASSERT_EQ(doc.GetNumEvents(chan), saved ? int(events.size()) : 0) << chan;
                if (!saved) continue;
                EXPECT_EQ(doc.GetEventChanDescription(chan), block[std::size_t(k)].description);
                for (std::size_t i = 0; i < events.size(); i += 97) {
                    EXPECT_EQ(doc.GetEventStart(chan, int(i)), events[i].start);
                    EXPECT_EQ(doc.GetEvent(chan, int(i))->GetValue(), events[i].value);
                }
            }
            EXPECT_EQ(doc.GetNumEvents(0), 1);   // the fixture's own event
        });
    EXPECT_GT(counts.refused, 10);
    EXPECT_GT(counts.saved, 0);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sorted.skmr-dat"});
}

}   // namespace
