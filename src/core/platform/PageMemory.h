#pragma once
// CPageMemory: zeroed memory taken straight from the system for large working buffers (the sample
// cache's blocks), in 2 MB pages where the system offers them. On a virtual machine the first touch
// of each 4 KB page of fresh memory can cost tens of microseconds, while a 2 MB page costs about as
// much as one of them; the blocks a whole-file pass fills are that fresh memory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

// The machine's memory in bytes (0 when the system does not say).
std::int64_t PhysicalMemoryBytes() noexcept;
// True when bytes is more than the machine holds (false when the system does not say): such a
// request is refused before it is made, since the system may grant it and then stop the program when
// the pages are written.
bool ExceedsPhysicalMemory(double bytes) noexcept;

class CPageMemory {
public:
    // kZeroed: fresh zeroes. kAny: whatever it held; such memory is kept for reuse when freed (up to
    // SetReuseLimit bytes, which the system may take back under memory pressure meanwhile), because
    // the first touch of fresh memory costs about as much as filling it once more.
    enum class EContent { kZeroed, kAny };
    CPageMemory() = default;
    // Throws std::bad_alloc when the system has none.
    explicit CPageMemory(std::size_t bytes, EContent content = EContent::kZeroed);
    static void SetReuseLimit(std::size_t bytes) noexcept;
    // Gives every kept mapping back to the system.
    static void DropKept() noexcept;
    // How many times kept memory has been handed out again.
    static std::size_t ReuseCount() noexcept;
    ~CPageMemory() { Release(); }
    CPageMemory(CPageMemory&& other) noexcept { Swap(other); }
    CPageMemory& operator=(CPageMemory&& other) noexcept
    {
        if (this != &other) {
            Release();
            Swap(other);
        }
        return *this;
    }
    CPageMemory(const CPageMemory&) = delete;
    CPageMemory& operator=(const CPageMemory&) = delete;

    void* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    void Swap(CPageMemory& other) noexcept;

private:
    void Release() noexcept;
    void* m_base = nullptr;   // the mapping
    bool m_reusable = false;
    std::size_t m_mapped = 0;
    void* m_data = nullptr;   // its first 2 MB boundary when the pages are large
    std::size_t m_size = 0;
};

// Faults in the pages of [data, data + bytes) on a thread of its own, from the start on, while the
// caller fills them from the start: on a virtual machine the first touch of fresh memory costs more
// than most work that fills it, and the two then overlap. The contents are never changed (pages
// already there are passed over). Advice only: where the system cannot, it does nothing. The
// destructor stops it and waits for it.
class CPagePrefault {
public:
    CPagePrefault(void* data, std::size_t bytes);
    ~CPagePrefault();
    CPagePrefault(const CPagePrefault&) = delete;
    CPagePrefault& operator=(const CPagePrefault&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Rows of equal length in one piece of CPageMemory, with the few calls of CMatrix the sample cache
// makes. Rows start 64 bytes apart modulo the page, so that reading many rows at the same column
// does not put them all in one set of the processor's cache.
template <typename T> class CPageRows {
public:
    void Resize(int rows, int cols, CPageMemory::EContent content = CPageMemory::EContent::kZeroed)
    {
        if (rows == m_rows && cols == m_cols) return;
        m_memory = CPageMemory();
        m_rows = m_cols = 0;
        m_stride = 0;
        if (rows <= 0 || cols < 0) return;
        const std::size_t stride = (std::size_t(cols) * sizeof(T) + 64 + 63) / 64 * 64 / sizeof(T);
        m_memory = CPageMemory(std::size_t(rows) * stride * sizeof(T), content);
        m_rows = rows;
        m_cols = cols;
        m_stride = stride;
    }
    int GetNumRows() const { return m_rows; }
    T* operator[](int r) { return static_cast<T*>(m_memory.Data()) + std::size_t(r) * m_stride; }
    const T* GetRow(int r) const { return static_cast<const T*>(m_memory.Data()) + std::size_t(r) * m_stride; }
    void Swap(CPageRows& other) noexcept
    {
        m_memory.Swap(other.m_memory);
        std::swap(m_rows, other.m_rows);
        std::swap(m_cols, other.m_cols);
        std::swap(m_stride, other.m_stride);
    }

private:
    CPageMemory m_memory;
    int m_rows = 0;
    int m_cols = 0;
    std::size_t m_stride = 0;
};
