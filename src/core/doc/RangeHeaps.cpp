#include "doc/RangeHeaps.h"

void CRangeHeaps::Add(float v)
{
    if (m_High.GetSize() < m_HighCapacity)
        m_High.Push(v);
    else if (m_HighCapacity > 0 && v > m_High.Top())
        m_High.ReplaceTop(v);
    if (m_Low.GetSize() < m_LowCapacity)
        m_Low.Push(-v);
    else if (m_LowCapacity > 0 && -v > m_Low.Top())
        m_Low.ReplaceTop(-v);
}
