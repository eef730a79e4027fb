#pragma once
// SampleRingBuffer: the lock-free first-in first-out queue of fixed-size blocks between one producer
// thread (a device reader) and one consumer thread (the storage thread, or the window's thread for
// the display ring). n slots hold n - 1 blocks: one slot always stays free so that "empty" (indices
// equal) and "full" (the next write index equals the read index) can be told apart. A push into a
// full ring fails at once; the consumer reads a block in place (Front), then releases it (Pop).
//
// Every index load and store is sequentially consistent: a block's bytes are written before its
// write index is published, and a slot is not reused before the consumer has published its Pop.
// Creating and deleting a ring happen while neither thread runs.
//
// A side that would otherwise poll can sleep instead: the consumer until a block arrives
// (WaitForItem), the producer until a slot comes free (WaitForRoom). Push and Pop wake a sleeper of
// the other side; they take the wake-up lock only while one sleeps, so the lock-free path stays
// lock-free. Wake ends every sleep at once (a stop).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class SampleRingBuffer {
public:
    // Both greater than zero (std::invalid_argument otherwise).
    SampleRingBuffer(std::uint32_t slotCount, std::uint32_t itemSize);
    ~SampleRingBuffer() = default;
    SampleRingBuffer(const SampleRingBuffer&) = delete;
    SampleRingBuffer& operator=(const SampleRingBuffer&) = delete;

    // Producer: copies one item in; 0 (nothing changed) when the ring is full, else 1.
    int Push(const void* item);
    // Consumer: the oldest item, in place, and 1; 0 when empty. The item stays until Pop.
    int Front(const std::uint8_t*& item) const;
    // Consumer: releases the oldest item (only after a Front that returned 1).
    void Pop();

    // Sleeps until the ring holds a block (consumer) or has a free slot (producer), Wake was called
    // since wakeSeen was read from GetWakeCount, or timeout passed; whether the block or slot is
    // there.
    bool WaitForItem(std::chrono::milliseconds timeout, std::uint64_t wakeSeen) const;
    bool WaitForRoom(std::chrono::milliseconds timeout, std::uint64_t wakeSeen) const;
    std::uint64_t GetWakeCount() const { return m_nWakes.load(); }
    // Ends every sleep, and every sleep begun by a side that read the wake count before.
    void Wake();

    std::uint32_t GetSlotCount() const { return m_nSlots; }
    std::uint32_t GetItemSize() const { return m_nItemSize; }
    // For tests: the two indices as they stand.
    std::uint32_t GetWriteIndex() const { return m_nWrite.load(); }
    std::uint32_t GetReadIndex() const { return m_nRead.load(); }

private:
    const std::uint32_t m_nSlots;
    const std::uint32_t m_nItemSize;
    std::unique_ptr<std::uint8_t[]> m_pData;
    std::atomic<std::uint32_t> m_nWrite{0};   // written by the producer only
    std::atomic<std::uint32_t> m_nRead{0};    // written by the consumer only

    bool IsEmpty() const { return m_nRead.load() == m_nWrite.load(); }
    bool IsFull() const { return (m_nWrite.load() + 1) % m_nSlots == m_nRead.load(); }
    // One sleeper's wait on cv until done() holds, a Wake() or the timeout; waiters counts it.
    bool SleepUntil(std::condition_variable& cv, std::atomic<int>& waiters, bool (SampleRingBuffer::*done)() const,
                    std::chrono::milliseconds timeout, std::uint64_t wakeSeen) const;
    bool HasItem() const;
    bool HasRoom() const;

    // The sleepers of each side (counted before they look, so that a push or pop that follows sees
    // them and wakes them under the lock).
    mutable std::mutex m_WaitLock;
    mutable std::condition_variable m_ItemPushed, m_SlotFreed;
    mutable std::atomic<int> m_nItemWaiters{0}, m_nRoomWaiters{0};
    std::atomic<std::uint64_t> m_nWakes{0};
};
