/*
 * Strokes each gathered subpath and resets the state for the next sweep.
 */
#include "scopes/SweepPolylines.h"

void CSweepPolylines::Break()
{
    if (m_Points.size() >= 2) {
        if (m_bJoined) {
            // Points 0, 5, 9 along a row are held as 0, 9; 5 goes back in.
            const QPoint last = m_Points.back();
            m_Points.back() = m_JoinedAt;
            m_Points.push_back(last);
        }
        if (m_nDrawn++ > 0 && m_Points.front() == m_Points.back()) m_bOk = false;
        m_Draw(m_Points.data(), int(m_Points.size()));
    }
    m_Points.clear();
    m_bJoined = false;
}

bool CSweepPolylines::End()
{
    Break();
    const bool ok = m_bOk;
    m_nDrawn = 0;
    m_bOk = true;
    return ok;
}
