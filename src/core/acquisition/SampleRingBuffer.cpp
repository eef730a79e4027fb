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
}
