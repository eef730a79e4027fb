#include "platform/PageMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
}

CPageMemory::CPageMemory(std::size_t bytes)
{
    if (bytes == 0) return;
    // Large enough for a 2 MB page: map one page more, to start at its boundary.
    const bool large = bytes >= kLargePage;
    const std::size_t mapped = large ? (bytes + kLargePage - 1) / kLargePage * kLargePage + kLargePage : bytes;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    m_base = base;
    m_mapped = mapped;
    m_size = bytes;
    m_data = base;
    if (large) {
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(base) + kLargePage - 1) & ~(kLargePage - 1);
        m_data = reinterpret_cast<void*>(at);
#ifdef MADV_HUGEPAGE
        // Only the whole 2 MB pages the bytes fill: a last part that fills a page only in part stays in
        // 4 KB pages, so that a block slightly over 2 MB does not take 4 MB. Advice only.
        madvise(m_data, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
#endif
    }
}

void CPageMemory::Release() noexcept
{
    if (m_base) munmap(m_base, m_mapped);
    m_base = m_data = nullptr;
    m_mapped = m_size = 0;
}

void CPageMemory::Swap(CPageMemory& other) noexcept
{
    std::swap(m_base, other.m_base);
    std::swap(m_mapped, other.m_mapped);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}
