// The sample ring: edges, wrap, the recording's 64- and 32-slot rings, a producer and a consumer at
// full speed, spinning or asleep until the other side wakes them (both also run under
// ThreadSanitizer by scripts/tsan-threads), and the overrun latch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/AcqTestSource.h"
#include "acquisition/SampleRingBuffer.h"

namespace {

std::vector<std::uint8_t> Item(std::uint32_t size, std::uint32_t value)
{
    std::vector<std::uint8_t> item(size);
    for (std::uint32_t i = 0; i < size; ++i) item[i] = std::uint8_t(value + i);
    return item;
}

std::uint32_t ValueOf(const std::uint8_t* item)
{
    return item[0];
}

}   // namespace

class RingSlots : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RingSlots, HoldsOneBlockFewerThanSlotsAndKeepsOrderAcrossTheWrap)
{
    const std::uint32_t n = GetParam(), size = 12;
    SampleRingBuffer ring(n, size);
    const std::uint8_t* item = nullptr;
    EXPECT_EQ(ring.Front(item), 0);   // a new ring is empty

    // n - 1 pushes go in, the n-th is refused and changes nothing.
    for (std::uint32_t i = 0; i < n - 1; ++i) ASSERT_EQ(ring.Push(Item(size, i).data()), 1) << i;
    const std::uint32_t w = ring.GetWriteIndex(), r = ring.GetReadIndex();
    EXPECT_EQ(ring.Push(Item(size, 200).data()), 0);
    EXPECT_EQ(ring.GetWriteIndex(), w);
    EXPECT_EQ(ring.GetReadIndex(), r);
    ASSERT_EQ(ring.Front(item), 1);
    EXPECT_EQ(ValueOf(item), 0u);

    // After one Front/Pop the next push goes in: it takes the last slot and the write index wraps.
    ring.Pop();
    EXPECT_EQ(ring.Push(Item(size, n - 1).data()), 1);
    EXPECT_EQ(ring.GetWriteIndex(), 0u);

    // Out in push order, across the wrap, with every byte as pushed.
    for (std::uint32_t i = 1; i < n; ++i) {
        ASSERT_EQ(ring.Front(item), 1);
        EXPECT_EQ(std::memcmp(item, Item(size, i).data(), size), 0) << i;
        ring.Pop();
    }
    EXPECT_EQ(ring.Front(item), 0);
    EXPECT_EQ(ring.GetReadIndex(), ring.GetWriteIndex());
}

INSTANTIATE_TEST_SUITE_P(StorageDisplayAndSmallest, RingSlots, ::testing::Values(64u, 32u, 2u));

TEST(SampleRing, FrontAddressStaysWhileTheProducerFillsTheOtherSlots)
{
    SampleRingBuffer ring(4, 8);
    ring.Push(Item(8, 10).data());
    ring.Push(Item(8, 20).data());
    ring.Pop();   // the oldest slot is free again; the ring's indices stand at 1 and 2
    const std::uint8_t* first = nullptr;
    ASSERT_EQ(ring.Front(first), 1);
    EXPECT_EQ(ring.Push(Item(8, 30).data()), 1);
    EXPECT_EQ(ring.Push(Item(8, 40).data()), 1);   // into slot 0, the wrap
    EXPECT_EQ(ring.Push(Item(8, 50).data()), 0);   // full: 3 of 4 slots hold blocks
    const std::uint8_t* again = nullptr;
    ASSERT_EQ(ring.Front(again), 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(std::memcmp(first, Item(8, 20).data(), 8), 0);
}

TEST(SampleRing, RefusesNoSlotsOrEmptyBlocks)
{
    EXPECT_THROW(SampleRingBuffer(0, 8), std::invalid_argument);
    EXPECT_THROW(SampleRingBuffer(8, 0), std::invalid_argument);
}

// One producer and one consumer at full speed: every block arrives once, in order, intact.
TEST(SampleRing, ProducerAndConsumerAtFullSpeed)
{
    constexpr std::uint32_t kBlocks = 200000, kSize = 64;
    SampleRingBuffer ring(32, kSize);
    std::thread producer([&] {
        std::uint8_t block[kSize];
        for (std::uint32_t i = 0; i < kBlocks; ++i) {
            for (std::uint32_t b = 0; b < kSize; b += 4) std::memcpy(block + b, &i, 4);
            while (!ring.Push(block)) std::this_thread::yield();
        }
    });
    std::uint32_t next = 0, bad = 0;
    while (next < kBlocks) {
        const std::uint8_t* item = nullptr;
        if (!ring.Front(item)) {
            std::this_thread::yield();
            continue;
        }
        for (std::uint32_t b = 0; b < kSize; b += 4) {
            std::uint32_t v;
            std::memcpy(&v, item + b, 4);
            bad += v != next;
        }
        ring.Pop();
        ++next;
    }
    producer.join();
    EXPECT_EQ(bad, 0u);
    const std::uint8_t* item = nullptr;
    EXPECT_EQ(ring.Front(item), 0);
}

// Both sides asleep whenever they cannot go on (the producer on a full ring, the consumer on an
// empty one), each woken only by the other's Push or Pop: every block arrives once, in order (a lost
// wake-up would hang the test, the sleeps being a minute long). Then Wake ends a sleep on the empty
// ring at once.
TEST(SampleRing, SleepingProducerAndConsumerWakeEachOther)
{
    constexpr std::uint32_t kBlocks = 50000, kSize = 16;
    constexpr std::chrono::minutes kLong{1};
    SampleRingBuffer ring(8, kSize);
    const std::uint64_t wakes = ring.GetWakeCount();
    std::thread producer([&] {
        std::uint8_t block[kSize];
        for (std::uint32_t i = 0; i < kBlocks; ++i) {
            for (std::uint32_t b = 0; b < kSize; b += 4) std::memcpy(block + b, &i, 4);
            while (!ring.Push(block)) ring.WaitForRoom(kLong, wakes);
        }
    });
    std::uint32_t next = 0, bad = 0;
    while (next < kBlocks) {
        const std::uint8_t* item = nullptr;
        if (!ring.Front(item)) {
            ring.WaitForItem(kLong, wakes);
            continue;
        }
        std::uint32_t v;
        std::memcpy(&v, item + kSize - 4, 4);
        bad += v != next;
        ring.Pop();
        ++next;
    }
    producer.join();
    EXPECT_EQ(bad, 0u);

    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ring.Wake();
    });
    EXPECT_FALSE(ring.WaitForItem(kLong, wakes));   // woken with nothing to take
    waker.join();
    EXPECT_NE(ring.GetWakeCount(), wakes);
}

// A storage ring that nobody empties: 3 of 10 blocks fit in 4 slots; the first refusal posts one
// kOverrun and every later block is dropped without another.
TEST(SampleRing, OverrunIsLatchedOnce)
{
    CAcqTestSource::cSettings s;
    s.m_nChannels = 2;
    s.m_nFramesPerBlock = 16;
    s.m_nMaxBlocks = 10;
    CAcqTestSource source(s);
    SampleRingBuffer storage(4, source.GetBlockBytes());
    std::vector<EAcqMessage> posted;
    std::mutex lock;
    source.Start(&storage, nullptr, [&](EAcqMessage m) {
        const std::lock_guard guard(lock);
        posted.push_back(m);
    });
    while (!source.IsFinished()) std::this_thread::yield();
    source.Stop();
    EXPECT_EQ(posted, std::vector<EAcqMessage>{EAcqMessage::kOverrun});
    EXPECT_TRUE(source.IsOverrun());
    EXPECT_EQ(source.GetBlocksMade(), 10u);
    // The three that went in are blocks 0, 1 and 2.
    std::vector<std::uint8_t> expected;
    for (std::uint64_t b = 0; b < 3; ++b) {
        const std::uint8_t* item = nullptr;
        ASSERT_EQ(storage.Front(item), 1);
        source.MakeBlock(b, expected);
        EXPECT_EQ(std::memcmp(item, expected.data(), expected.size()), 0) << b;
        storage.Pop();
    }
    const std::uint8_t* item = nullptr;
    EXPECT_EQ(storage.Front(item), 0);
}
