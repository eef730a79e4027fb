#pragma once
// Value handles to reference-counted rows x cols matrices, stored row-major, with copy-on-write.
// Copying a handle shares its block; the first write through a shared handle copies it. Released
// blocks go into a four-slot cache per element type and are handed out again to the next request
// of exactly the same shape, so that windows rebuilding many same-shape sweep buffers do not
// allocate each time (a reused double block is cleared first). The cache is emptied whenever the
// last block in use is released. Main thread only: the block manager's state is program-wide and
// unlocked.
//
// Indices are not checked: callers keep rows, columns and flat indices inside the shape.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <valarray>
#include <vector>

template <typename T>
class CSharedMatrix {
public:
    // One storage block per distinct matrix value; created and destroyed only by the block
    // manager (and the fill constructor).
    struct Block {
        std::unique_ptr<T[]> elements;
        std::uint32_t rows = 0;
        std::uint32_t cols = 0;
        std::uint32_t useCount = 0;
    };

    class ElementRef;

    // A strided run of elements (a row, a column), read and written through the handle, so that
    // a copy-on-write made through the handle is seen by the view.
    class RowRef {
    public:
        RowRef(CSharedMatrix* mat, std::uint32_t start, std::uint32_t size, std::uint32_t stride)
            : m_pMat(mat), m_Start(start), m_Size(size), m_Stride(stride) {}
        RowRef(const RowRef&) = default;

        ElementRef operator[](std::uint32_t i) const { return ElementRef(m_pMat, m_Start + m_Stride * i); }
        std::uint32_t GetSize() const { return m_Size; }

        // Writes array[i] to the run's i-th element; the array holds at least GetSize() values.
        RowRef& operator=(const T* array)
        {
            T* data = m_pMat->WritableData();
            for (std::uint32_t i = 0; i < m_Size; ++i)
                data[m_Start + m_Stride * i] = array[i];
            return *this;
        }
        RowRef& operator=(const std::valarray<T>& array) { return *this = std::begin(array); }
        RowRef& operator=(const std::vector<T>& array) { return *this = array.data(); }
        // Copies the values of another run (read first, so overlapping runs are safe).
        RowRef& operator=(const RowRef& other)
        {
            const std::vector<T> values = other;
            return *this = values.data();
        }

        operator std::valarray<T>() const { return m_pMat->template CopyRun<std::valarray<T>>(m_Start, m_Size, m_Stride); }
        operator std::vector<T>() const { return m_pMat->template CopyRun<std::vector<T>>(m_Start, m_Size, m_Stride); }

    private:
        CSharedMatrix* m_pMat;
        std::uint32_t m_Start, m_Size, m_Stride;
    };

    // A read-only run: rows of a read-only matrix, diagonals.
    class ConstRowRef {
    public:
        ConstRowRef(const CSharedMatrix* mat, std::uint32_t start, std::uint32_t size, std::uint32_t stride)
            : m_pMat(mat), m_Start(start), m_Size(size), m_Stride(stride) {}

        T operator[](std::uint32_t i) const { return m_pMat->m_pBlock->elements[m_Start + m_Stride * i]; }
        std::uint32_t GetSize() const { return m_Size; }

        operator std::valarray<T>() const { return m_pMat->template CopyRun<std::valarray<T>>(m_Start, m_Size, m_Stride); }
        operator std::vector<T>() const { return m_pMat->template CopyRun<std::vector<T>>(m_Start, m_Size, m_Stride); }

    private:
        const CSharedMatrix* m_pMat;
        std::uint32_t m_Start, m_Size, m_Stride;
    };

    // One element by flat index. Reading never copies; every write detaches a shared block first.
    class ElementRef {
    public:
        ElementRef(CSharedMatrix* mat, std::uint32_t index) : m_pMat(mat), m_Index(index) {}
        ElementRef(const ElementRef&) = default;

        operator T() const { return m_pMat->m_pBlock->elements[m_Index]; }

        ElementRef& operator=(T value)
        {
            Ref() = value;
            return *this;
        }
        // Assigns the other element's value (read first), not the reference.
        ElementRef& operator=(const ElementRef& other)
        {
            const T value = other;
            return *this = value;
        }
        T& operator+=(T value)
        {
            T& e = Ref();
            e = Add(e, value);
            return e;
        }
        T& operator-=(T value)
        {
            T& e = Ref();
            e = Sub(e, value);
            return e;
        }
        T& operator/=(T value)
            requires std::is_floating_point_v<T>
        {
            T& e = Ref();
            e /= value;
            return e;
        }
        // A writable reference to the element, after detaching a shared block.
        T& Ref() { return m_pMat->WritableData()[m_Index]; }

    private:
        CSharedMatrix* m_pMat;
        std::uint32_t m_Index;
    };

    // A rectangle of a matrix, used only to construct a new matrix from it.
    class SubMatrixRef {
    public:
        SubMatrixRef(std::uint32_t firstRow, std::uint32_t firstCol, std::uint32_t rows, std::uint32_t cols,
                     const CSharedMatrix* source)
            : m_FirstRow(firstRow), m_FirstCol(firstCol), m_Rows(rows), m_Cols(cols), m_pSource(source) {}

    private:
        friend class CSharedMatrix;
        std::uint32_t m_FirstRow, m_FirstCol, m_Rows, m_Cols;
        const CSharedMatrix* m_pSource;
    };

    // Names under which the clustering code knows the views.
    using cSliceRef = RowRef;
    using cElementRef = ElementRef;

    // The block manager's state, for tests and diagnostics.
    struct CacheSlot {
        const Block* block = nullptr;   // null when the slot is empty
        std::uint32_t rows = 0;
        std::uint32_t cols = 0;
    };
    struct CacheState {
        CacheSlot cacheSlots[4];
        int liveBlocks = 0;
        int nesting = 0;
    };
    static CacheState GetCacheState()
    {
        CacheState state;
        for (int i = 0; i < 4; ++i) {
            if (const Block* b = s_Manager.cacheSlots[i])
                state.cacheSlots[i] = {b, b->rows, b->cols};
        }
        state.liveBlocks = s_Manager.liveBlocks;
        state.nesting = s_Manager.nesting;
        return state;
    }

    // --- Construction and assignment ---

    CSharedMatrix() : m_pBlock(AllocBlock(kAcquire, 0, 0)) {}

    // Zeros when the block is new. A float or integer block from the cache holds whatever its last
    // user left (sweep buffers overwrite it all); a double block is cleared, so that tables and
    // accumulators of the clustering code never start from another matrix's values.
    CSharedMatrix(std::uint32_t rows, std::uint32_t cols) : m_pBlock(AllocBlock(kAcquire, rows, cols))
    {
        if constexpr (std::is_same_v<T, double>) std::fill_n(m_pBlock->elements.get(), Count(m_pBlock), 0.0);
    }

    // Every element = value, always in a new block (never from the cache).
    CSharedMatrix(std::uint32_t rows, std::uint32_t cols, T value) : m_pBlock(NewBlock(rows, cols))
    {
        std::fill_n(m_pBlock->elements.get(), Count(m_pBlock), value);
        AllocBlock(kCount, rows, cols);
    }

    CSharedMatrix(const CSharedMatrix& other) : m_pBlock(other.m_pBlock) { ++m_pBlock->useCount; }

    CSharedMatrix(const SubMatrixRef& sub) : m_pBlock(AllocBlock(kAcquire, sub.m_Rows, sub.m_Cols))
    {
        const Block* src = sub.m_pSource->m_pBlock;
        T* dst = m_pBlock->elements.get();
        for (std::uint32_t i = 0; i < sub.m_Rows; ++i)
            for (std::uint32_t j = 0; j < sub.m_Cols; ++j)
                dst[std::size_t(i) * sub.m_Cols + j] =
                    src->elements[std::size_t(sub.m_FirstRow + i) * src->cols + sub.m_FirstCol + j];
    }

    // Raises the other's count before dropping our own, so self-assignment is safe.
    CSharedMatrix& operator=(const CSharedMatrix& other)
    {
        Block* b = other.m_pBlock;
        ++b->useCount;
        DropBlock();
        m_pBlock = b;
        return *this;
    }

    ~CSharedMatrix() { DropBlock(); }

    void Reset()
    {
        DropBlock();
        m_pBlock = AllocBlock(kAcquire, 0, 0);
    }

    // Keeps the elements inside both the old and the new shape and sets the others to fill.
    // Nothing happens (contents included) when the shape is unchanged.
    void Resize(std::uint32_t rows, std::uint32_t cols, T fill = T(0))
    {
        if (rows == m_pBlock->rows && cols == m_pBlock->cols)
            return;
        Block* nb = AllocBlock(kAcquire, rows, cols);
        const Block* old = m_pBlock;
        for (std::uint32_t i = 0; i < rows; ++i)
            for (std::uint32_t j = 0; j < cols; ++j)
                nb->elements[std::size_t(i) * cols + j] =
                    i < old->rows && j < old->cols ? old->elements[std::size_t(i) * old->cols + j] : fill;
        DropBlock();
        m_pBlock = nb;
    }

    // --- Shape ---

    std::uint32_t GetNumRows() const { return m_pBlock->rows; }
    std::uint32_t GetNumCols() const { return m_pBlock->cols; }
    std::uint32_t GetNumElements() const { return m_pBlock->rows * m_pBlock->cols; }
    std::uint32_t GetSize() const { return GetNumElements(); }
    bool IsShared() const { return m_pBlock->useCount > 1; }
    // Identity and use count of the block, for tests and diagnostics.
    const Block* GetBlockId() const { return m_pBlock; }
    std::uint32_t GetUseCount() const { return m_pBlock->useCount; }

    // Copy-on-write: gives this handle a block of its own when the block is shared.
    void Detach()
    {
        if (m_pBlock->useCount == 1)
            return;
        Block* nb = AllocBlock(kAcquire, m_pBlock->rows, m_pBlock->cols);
        std::copy_n(m_pBlock->elements.get(), Count(m_pBlock), nb->elements.get());
        --m_pBlock->useCount;
        m_pBlock = nb;
    }

    // --- Views ---

    RowRef operator[](std::uint32_t r) { return RowRef(this, r * m_pBlock->cols, m_pBlock->cols, 1); }
    ConstRowRef operator[](std::uint32_t r) const { return ConstRowRef(this, r * m_pBlock->cols, m_pBlock->cols, 1); }
    RowRef GetRowRef(std::uint32_t r) { return (*this)[r]; }
    ConstRowRef GetRowRef(std::uint32_t r) const { return (*this)[r]; }
    RowRef GetRow(std::uint32_t r) { return (*this)[r]; }
    ConstRowRef GetRow(std::uint32_t r) const { return (*this)[r]; }
    RowRef Row(std::uint32_t r) { return (*this)[r]; }
    ConstRowRef Row(std::uint32_t r) const { return (*this)[r]; }

    RowRef Column(std::uint32_t j) { return RowRef(this, j, m_pBlock->rows, m_pBlock->cols); }
    ConstRowRef Column(std::uint32_t j) const { return ConstRowRef(this, j, m_pBlock->rows, m_pBlock->cols); }

    SubMatrixRef SubMatrix(std::uint32_t firstRow, std::uint32_t firstCol, std::uint32_t rows, std::uint32_t cols) const
    {
        return SubMatrixRef(firstRow, firstCol, rows, cols, this);
    }

    // The k-th diagonal, element j being (j, j + k) for k >= 0 and (j - k, j) for k < 0.
    // k outside -(rows - 1) .. cols - 1 gives an empty run.
    ConstRowRef Diagonal(int k) const
    {
        const std::int64_t rows = m_pBlock->rows, cols = m_pBlock->cols;
        std::int64_t start = 0, size = 0;
        if (k >= 0) {
            start = k;
            size = std::min(cols - k, rows);
        } else {
            start = -std::int64_t(k) * cols;
            size = std::min(rows + k, cols);
        }
        if (size <= 0)
            return ConstRowRef(this, 0, 0, 0);
        return ConstRowRef(this, std::uint32_t(start), std::uint32_t(size), std::uint32_t(cols + 1));
    }
    std::vector<T> GetDiagonal(int k) const { return Diagonal(k); }

    // Read access without copy-on-write, for fast read loops.
    const T* GetElementPtr(std::uint32_t i, std::uint32_t j) const
    {
        return m_pBlock->elements.get() + std::size_t(i) * m_pBlock->cols + j;
    }
    const T* ElementAt(std::uint32_t i, std::uint32_t j) const { return GetElementPtr(i, j); }
    T At(std::uint32_t i, std::uint32_t j) const { return *GetElementPtr(i, j); }

    // --- Whole-matrix values (0 for an empty matrix) ---

    T Max() const
    {
        const std::size_t n = Count(m_pBlock);
        const T* e = m_pBlock->elements.get();
        return n ? *std::max_element(e, e + n) : T(0);
    }
    T Min() const
    {
        const std::size_t n = Count(m_pBlock);
        const T* e = m_pBlock->elements.get();
        return n ? *std::min_element(e, e + n) : T(0);
    }
    // Accumulated in the element type from element 0 in index order.
    T Sum() const
    {
        T s = T(0);
        const T* e = m_pBlock->elements.get();
        for (std::size_t i = 0, n = Count(m_pBlock); i < n; ++i)
            s = Add(s, e[i]);
        return s;
    }

    // --- Arithmetic; a shared block is never modified, the result goes into a block of its own ---

    CSharedMatrix& operator=(T value)
    {
        if (IsShared()) {
            Block* nb = AllocBlock(kAcquire, m_pBlock->rows, m_pBlock->cols);
            --m_pBlock->useCount;
            m_pBlock = nb;
        }
        std::fill_n(m_pBlock->elements.get(), Count(m_pBlock), value);
        return *this;
    }

    CSharedMatrix& operator*=(T value)
    {
        return Apply([value](T a, std::size_t) { return Mul(a, value); });
    }

    CSharedMatrix& operator/=(T value)
        requires std::is_floating_point_v<T>
    {
        return *this *= T(1) / value;
    }

    // Element-wise this - other over this matrix's elements; other has the same shape.
    CSharedMatrix& operator-=(const CSharedMatrix& other)
    {
        // A block shared with other stays alive (other holds it) and is never written here.
        const T* b = other.m_pBlock->elements.get();
        return Apply([b](T a, std::size_t i) { return Sub(a, b[i]); });
    }

    // Matrix product this (rows x cols) times other (cols x other.cols).
    CSharedMatrix& operator*=(const CSharedMatrix& other)
    {
        const std::uint32_t rows = m_pBlock->rows, inner = m_pBlock->cols, cols = other.m_pBlock->cols;
        CSharedMatrix product(rows, cols);
        const T* a = m_pBlock->elements.get();
        const T* b = other.m_pBlock->elements.get();
        T* p = product.m_pBlock->elements.get();
        for (std::uint32_t i = 0; i < rows; ++i)
            for (std::uint32_t j = 0; j < cols; ++j) {
                T s = T(0);
                for (std::uint32_t k = 0; k < inner; ++k)
                    s = Add(s, Mul(a[std::size_t(i) * inner + k], b[std::size_t(k) * cols + j]));
                p[std::size_t(i) * cols + j] = s;
            }
        return *this = product;
    }

private:
    enum { kAcquire = 0, kRelease = 1, kCount = 2 };

    struct Manager {
        Block* cacheSlots[4];
        int liveBlocks;
        int nesting;
    };
    // Program-wide per element type; constant-initialised and trivially destructible, so handles
    // destroyed during program exit still find it intact.
    static inline Manager s_Manager{};

    static std::size_t Count(const Block* b) { return std::size_t(b->rows) * b->cols; }

    // Integer elements wrap on overflow instead of being undefined.
    static T Add(T a, T b)
    {
        if constexpr (std::is_integral_v<T>)
            return T(std::make_unsigned_t<T>(a) + std::make_unsigned_t<T>(b));
        else
            return a + b;
    }
    static T Sub(T a, T b)
    {
        if constexpr (std::is_integral_v<T>)
            return T(std::make_unsigned_t<T>(a) - std::make_unsigned_t<T>(b));
        else
            return a - b;
    }
    static T Mul(T a, T b)
    {
        if constexpr (std::is_integral_v<T>)
            return T(std::make_unsigned_t<T>(a) * std::make_unsigned_t<T>(b));
        else
            return a * b;
    }

    // A new block of zeros with use count 1; flat indices must fit in 32 bits.
    static Block* NewBlock(std::uint32_t rows, std::uint32_t cols)
    {
        const std::uint64_t n = std::uint64_t(rows) * cols;
        if (n > UINT32_MAX)
            throw std::bad_alloc();
        auto b = std::make_unique<Block>();
        b->elements = std::make_unique<T[]>(std::size_t(n));
        b->rows = rows;
        b->cols = cols;
        b->useCount = 1;
        return b.release();
    }

    // The block manager: mode 0 acquires a block for a new value, 1 releases this handle's block
    // (whose use count has just reached 0) and clears the handle's pointer, 2 counts a block made
    // by the fill constructor. Any other mode does nothing.
    Block* AllocBlock(int mode, std::uint32_t rows, std::uint32_t cols)
    {
        Manager& s = s_Manager;
        switch (mode) {
        case kAcquire: {
            ++s.nesting;
            if (s.nesting == 1) {
                for (Block*& slot : s.cacheSlots) {
                    if (slot && slot->rows == rows && slot->cols == cols) {
                        Block* b = slot;
                        slot = nullptr;
                        --s.nesting;
                        b->useCount = 1;
                        ++s.liveBlocks;
                        return b;   // contents as the last user left them
                    }
                }
            }
            --s.nesting;
            Block* b = NewBlock(rows, cols);   // may throw; nothing counted yet
            ++s.liveBlocks;
            return b;
        }
        case kRelease: {
            Block* released = m_pBlock;
            --s.liveBlocks;
            ++s.nesting;
            if (s.liveBlocks == 0) {
                for (Block*& slot : s.cacheSlots) {
                    delete slot;
                    slot = nullptr;
                }
                delete released;
            } else if (s.nesting == 1) {
                // Push in at the front; occupied slots move back up to the first empty one, and a
                // block pushed out of slot 3 is destroyed.
                Block* carry = released;
                for (Block*& slot : s.cacheSlots) {
                    std::swap(slot, carry);
                    if (!carry)
                        break;
                }
                delete carry;
            } else {
                delete released;
            }
            --s.nesting;
            m_pBlock = nullptr;
            return nullptr;
        }
        case kCount:
            ++s.liveBlocks;
            return nullptr;
        default:
            return nullptr;
        }
    }

    // One use less of this handle's block, releasing it at 0.
    void DropBlock()
    {
        if (!m_pBlock)
            return;
        if (--m_pBlock->useCount == 0)
            AllocBlock(kRelease, 0, 0);
        m_pBlock = nullptr;
    }

    T* WritableData()
    {
        Detach();
        return m_pBlock->elements.get();
    }

    // target[i] = f(own[i], i), in place when the block is ours alone, else into a new block.
    template <typename F>
    CSharedMatrix& Apply(F f)
    {
        Block* old = m_pBlock;
        Block* target = IsShared() ? AllocBlock(kAcquire, old->rows, old->cols) : old;
        const T* src = old->elements.get();
        T* dst = target->elements.get();
        for (std::size_t i = 0, n = Count(old); i < n; ++i)
            dst[i] = f(src[i], i);
        if (target != old) {
            --old->useCount;
            m_pBlock = target;
        }
        return *this;
    }

    template <typename Array>
    Array CopyRun(std::uint32_t start, std::uint32_t size, std::uint32_t stride) const
    {
        Array out(size);
        const T* e = m_pBlock->elements.get();
        for (std::uint32_t i = 0; i < size; ++i)
            out[i] = e[start + std::size_t(stride) * i];
        return out;
    }

    Block* m_pBlock;
};

using CSharedFloatMatrix = CSharedMatrix<float>;
using CSharedIntMatrix = CSharedMatrix<std::int32_t>;

// The outer product: size(u) rows by size(v) columns, element [i][j] = u[i] x v[j].
template <typename T>
CSharedMatrix<T> OuterProduct(const std::vector<T>& u, const std::vector<T>& v)
{
    CSharedMatrix<T> m(std::uint32_t(u.size()), std::uint32_t(v.size()));
    for (std::uint32_t i = 0; i < m.GetNumRows(); ++i)
        for (std::uint32_t j = 0; j < m.GetNumCols(); ++j) m[i][j] = u[i] * v[j];
    return m;
}

// a - b element by element in a new handle (sharing a's block until it is written); a is unchanged.
template <typename T>
CSharedMatrix<T> SubtractMatrices(const CSharedMatrix<T>& a, const CSharedMatrix<T>& b)
{
    CSharedMatrix<T> d(a);
    d -= b;
    return d;
}
