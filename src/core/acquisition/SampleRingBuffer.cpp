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

bool SampleRingBuffer::WaitForItem(std::chrono::milliseconds timeout, std::uint64_t wakeSeen) const
{
    std::unique_lock lock(m_WaitLock);
    m_nItemWaiters.fetch_add(1);
    m_ItemPushed.wait_for(lock, timeout, [&] { return !IsEmpty() || m_nWakes.load() != wakeSeen; });
    m_nItemWaiters.fetch_sub(1);
    return !IsEmpty();
}

bool SampleRingBuffer::WaitForRoom(std::chrono::milliseconds timeout, std::uint64_t wakeSeen) const
{
    std::unique_lock lock(m_WaitLock);
    m_nRoomWaiters.fetch_add(1);
    m_SlotFreed.wait_for(lock, timeout, [&] { return !IsFull() || m_nWakes.load() != wakeSeen; });
    m_nRoomWaiters.fetch_sub(1);
    return !IsFull();
}

void SampleRingBuffer::Wake()
{
    const std::lock_guard lock(m_WaitLock);
    m_nWakes.fetch_add(1);
    m_ItemPushed.notify_all();
    m_SlotFreed.notify_all();
}
