#pragma once
// CFloatHeap: a bounded min-heap of floats (the smallest on top) with fixed storage.
#include <stdexcept>
#include <vector>

// Push on a full heap.
class CHeapFullError : public std::length_error {
public:
    CHeapFullError() : std::length_error("Heap is full") {}
};

class CFloatHeap {
public:
    explicit CFloatHeap(int capacity = 0) { Setup(capacity); }

    // Empties the heap and gives it room for capacity values.
    void Setup(int capacity)
    {
        m_Data.assign(std::size_t(capacity > 0 ? capacity : 0), 0.0f);
        m_Last = -1;
    }

    int GetSize() const { return m_Last + 1; }
    int GetCapacity() const { return int(m_Data.size()); }
    // Adds v; a full heap throws CHeapFullError and stays as it was.
    void Push(float v);
    float Top() const { return m_Data[0]; }
    // Overwrites the smallest with v and restores the order.
    void ReplaceTop(float v);

private:
    std::vector<float> m_Data;
    int m_Last = -1;
};
