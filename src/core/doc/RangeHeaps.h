#pragma once
// CRangeHeaps: the m-th smallest and the k-th largest of a stream of values in one pass, with memory
// for m + k floats: a heap of the negated m smallest values and a heap of the k largest.
#include "doc/FloatHeap.h"

class CRangeHeaps {
public:
    CRangeHeaps(int m, int k) { Setup(m, k); }

    // Starts again, keeping the m smallest and the k largest of the values added from now on.
    void Setup(int m, int k)
    {
        m_Low.Setup(m);
        m_High.Setup(k);
        m_LowCapacity = m;
        m_HighCapacity = k;
    }

    void Add(float v);
    // The m-th smallest value added (ties count separately); with fewer than m values added, the
    // largest of them.
    float GetLow() const { return -m_Low.Top(); }
    // The k-th largest value added.
    float GetHigh() const { return m_High.Top(); }

private:
    CFloatHeap m_Low;
    CFloatHeap m_High;
    int m_LowCapacity = 0;
    int m_HighCapacity = 0;
};
