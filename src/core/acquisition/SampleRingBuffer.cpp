/*
 * Moves fixed-size blocks through a circular byte array between one pushing and one popping
 * thread, each of which advances only its own index. Push copies a block and then publishes it,
 * Front lends a pointer into the array, and Pop gives that slot back. Both waits run through
 * SleepUntil, which counts the sleeper so that Push and Pop know when a notification is needed.
 */
#include "acquisition/SampleRingBuffer.h"

#include <cstring>
#include <stdexcept>

SampleRingBuffer::SampleRingBuffer(std::uint32_t slotCount, std::uint32_t itemSize)
    : m_nSlots(slotCount), m_nItemSize(itemSize)
{
    if (slotCount == 0 || itemSize == 0) throw std::invalid_argument("a sample ring needs slots and a block size");
    m_pData = std::make_unique<std::uint8_t[]>(std::size_t(slotCount) * itemSize);
}

int SampleRingBuffer::Push(const void* item)
{
    const std::uint32_t w = m_nWrite.load();
    const std::uint32_t next = (w + 1) % m_nSlots;
    // With 4 slots, w = 3 and a read index of 0, next wraps to 0 and the push is refused with
    // three blocks held.
    if (m_nRead.load() == next) return 0;
    std::memcpy(m_pData.get() + std::size_t(w) * m_nItemSize, item, m_nItemSize);
    m_nWrite.store(next);
    if (m_nItemWaiters.load() != 0) {
        const std::lock_guard lock(m_WaitLock);
        m_ItemPushed.notify_all();
    }
    return 1;
}

int SampleRingBuffer::Front(const std::uint8_t*& item) const
{
    const std::uint32_t r = m_nRead.load();
    if (r == m_nWrite.load()) return 0;
    item = m_pData.get() + std::size_t(r) * m_nItemSize;
    return 1;
}

void SampleRingBuffer::Pop()
{
    m_nRead.store((m_nRead.load() + 1) % m_nSlots);
    if (m_nRoomWaiters.load() != 0) {
        const std::lock_guard lock(m_WaitLock);
        m_SlotFreed.notify_all();
    }
}

bool SampleRingBuffer::SleepUntil(std::condition_variable& cv, std::atomic<int>& waiters,
                                  bool (SampleRingBuffer::*done)() const, std::chrono::milliseconds timeout,
                                  std::uint64_t wakeSeen) const
{
    std::unique_lock lock(m_WaitLock);
    // Counting comes before the first look at the indices: a Push that misses the count has
    // already stored its index, so the predicate sees the block and does not sleep.
    waiters.fetch_add(1);
    cv.wait_for(lock, timeout, [&] { return (this->*done)() || m_nWakes.load() != wakeSeen; });
    waiters.fetch_sub(1);
    return (this->*done)();
}

bool SampleRingBuffer::HasItem() const
{
    return !IsEmpty();
}
bool SampleRingBuffer::HasRoom() const
{
    return !IsFull();
}

bool SampleRingBuffer::WaitForItem(std::chrono::milliseconds timeout, std::uint64_t wakeSeen) const
{
    return SleepUntil(m_ItemPushed, m_nItemWaiters, &SampleRingBuffer::HasItem, timeout, wakeSeen);
}

bool SampleRingBuffer::WaitForRoom(std::chrono::milliseconds timeout, std::uint64_t wakeSeen) const
{
    return SleepUntil(m_SlotFreed, m_nRoomWaiters, &SampleRingBuffer::HasRoom, timeout, wakeSeen);
}

void SampleRingBuffer::Wake()
{
    const std::lock_guard lock(m_WaitLock);
    // The count changes under the lock, so it cannot slip between a sleeper's check and its wait.
    m_nWakes.fetch_add(1);
    m_ItemPushed.notify_all();
    m_SlotFreed.notify_all();
}
