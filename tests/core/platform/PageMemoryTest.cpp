// Memory taken straight from the system: pages faulted in on a thread of their own while the caller
// fills them keep what the caller wrote, and the thread stops when asked part way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/PageMemory.h"

TEST(PagePrefault, PagesFaultedInBesideTheWriterKeepItsValues)
{
    for (const bool early : {false, true}) {
        const std::size_t count = std::size_t(16) << 20;   // 64 MB of floats
        CPageMemory memory(count * sizeof(float));
        auto* v = static_cast<float*>(memory.Data());
        {
            CPagePrefault prefault(v, count * sizeof(float));
            // Written from the start while the other thread runs ahead (or stopped at once).
            for (std::size_t i = 0; i < (early ? count / 64 : count); ++i) v[i] = float(i % 1000003);
        }
        for (std::size_t i = 0; i < (early ? count / 64 : count); i += 4099)
            ASSERT_EQ(v[i], float(i % 1000003)) << early << " " << i;
        // What was not written yet reads as the fresh memory's zeros.
        if (early) {
            EXPECT_EQ(v[count - 1], 0.0f);
        }
    }
}
