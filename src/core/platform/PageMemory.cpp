#include "platform/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Mappings of kAny memory given up by their owners, kept for the next of the same size; counted by
// the bytes their owners asked for (what they hold in memory), oldest first.
struct cKept {
    void* base;
    std::size_t mapped;
    std::size_t bytes;
};

struct cReusePool {
    std::mutex lock;
    std::vector<cKept> kept;
    std::size_t bytes = 0;
    std::size_t limit = 0;
    std::size_t reused = 0;
};

cReusePool& Pool()
{
    // Never destroyed: memory of documents that outlive it (static ones) is given back at exit.
    static cReusePool& pool = *new cReusePool;
    return pool;
}

void* TakeKept(std::size_t mapped)
{
    cReusePool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    // The newest first: its pages are the likeliest still to be there.
    for (auto it = pool.kept.rbegin(); it != pool.kept.rend(); ++it)
        if (it->mapped == mapped) {
            void* base = it->base;
            pool.bytes -= it->bytes;
            pool.kept.erase(std::next(it).base());
            ++pool.reused;
            return base;
        }
    return nullptr;
}

bool Keep(void* base, std::size_t mapped, std::size_t bytes) noexcept
{
    cReusePool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (pool.bytes + bytes > pool.limit) return false;
    try {
        pool.kept.push_back({base, mapped, bytes});
    } catch (...) {
        return false;   // no room to note it: given back instead
    }
#ifdef MADV_FREE
    // The system may take the pages back under pressure; reused untouched, they cost nothing.
    madvise(base, mapped, MADV_FREE);
#endif
    pool.bytes += bytes;
    return true;
}
} // namespace

bool ExceedsPhysicalMemory(double bytes) noexcept
{
    const std::int64_t physical = PhysicalMemoryBytes();
    return physical > 0 && bytes > double(physical);
}

std::int64_t PhysicalMemoryBytes() noexcept
{
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? std::int64_t(pages) * std::int64_t(size) : 0;
}

void CPageMemory::SetReuseLimit(std::size_t bytes) noexcept
{
    cReusePool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.limit = bytes;
    // The oldest go first.
    std::size_t drop = 0;
    while (pool.bytes > pool.limit && drop < pool.kept.size()) {
        munmap(pool.kept[drop].base, pool.kept[drop].mapped);
        pool.bytes -= pool.kept[drop].bytes;
        ++drop;
    }
    pool.kept.erase(pool.kept.begin(), pool.kept.begin() + std::ptrdiff_t(drop));
}

std::size_t CPageMemory::ReuseCount() noexcept
{
    cReusePool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    return pool.reused;
}

void CPageMemory::DropKept() noexcept
{
    cReusePool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    for (const cKept& k : pool.kept) munmap(k.base, k.mapped);
    pool.kept.clear();
    pool.bytes = 0;
}

CPageMemory::CPageMemory(std::size_t bytes, EContent content)
{
    if (bytes == 0) return;
    // Large enough for a 2 MB page: map one page more, to start at its boundary.
    const bool large = bytes >= kLargePage;
    const std::size_t mapped = large ? (bytes + kLargePage - 1) / kLargePage * kLargePage + kLargePage : bytes;
    void* base = content == EContent::kAny ? TakeKept(mapped) : nullptr;
    if (!base) {
        base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
    }
    m_base = base;
    m_mapped = mapped;
    m_size = bytes;
    m_data = base;
    m_reusable = content == EContent::kAny;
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
    if (m_base && !(m_reusable && Keep(m_base, m_mapped, m_size))) munmap(m_base, m_mapped);
    m_base = m_data = nullptr;
    m_mapped = m_size = 0;
    m_reusable = false;
}

void CPageMemory::Swap(CPageMemory& other) noexcept
{
    std::swap(m_base, other.m_base);
    std::swap(m_mapped, other.m_mapped);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_reusable, other.m_reusable);
}

CPagePrefault::CPagePrefault(void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (!data || bytes < kLargePage) return;
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(data) & ~std::uintptr_t(4095);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(data) + bytes;
    try {
        m_thread = std::thread([this, from, to] {
            for (std::uintptr_t at = from; at < to && !m_stop.load(std::memory_order_relaxed); at += kLargePage) {
                const std::size_t n = std::size_t(std::min<std::uintptr_t>(kLargePage, to - at));
                if (madvise(reinterpret_cast<void*>(at), n, MADV_POPULATE_WRITE) != 0) break;
            }
        });
    } catch (...) {
        // No thread: the caller's own touches fault the pages in.
    }
#else
    (void)data;
    (void)bytes;
#endif
}

CPagePrefault::~CPagePrefault()
{
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}
