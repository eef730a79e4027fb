#include "doc/FloatHeap.h"

#include <utility>

void CFloatHeap::Push(float v)
{
    ++m_Last;
    if (m_Last >= GetCapacity()) {
        --m_Last;
        throw CHeapFullError();
    }
    int i = m_Last;
    m_Data[std::size_t(i)] = v;
    while (i > 0) {
        const int parent = (i - 1) / 2;
        if (!(m_Data[std::size_t(i)] < m_Data[std::size_t(parent)]))
            break;
        std::swap(m_Data[std::size_t(i)], m_Data[std::size_t(parent)]);
        i = parent;
    }
}

void CFloatHeap::ReplaceTop(float v)
{
    if (m_Last < 0)
        return;
    m_Data[0] = v;
    int i = 0;
    for (;;) {
        const int l = 2 * i + 1, r = l + 1;
        int smallest = i;
        if (l <= m_Last && m_Data[std::size_t(l)] < m_Data[std::size_t(smallest)])
            smallest = l;
        if (r <= m_Last && m_Data[std::size_t(r)] < m_Data[std::size_t(smallest)])
            smallest = r;
        if (smallest == i)
            return;
        std::swap(m_Data[std::size_t(i)], m_Data[std::size_t(smallest)]);
        i = smallest;
    }
}
