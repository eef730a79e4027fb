#pragma once
// CProgressPoll: asks a progress object for Cancel by elapsed time rather than by a count of items
// whose cost varies. Due() is cheap enough to call for every item; it says yes at the first call
// and then once 25 ms have passed since the last poll, and Poll(pos) then reports the position and
// asks for Cancel. Without a progress object nothing is ever due.
#include <chrono>
#include <cstdint>

#include "platform/Host.h"

class CProgressPoll {
public:
    static constexpr std::chrono::milliseconds kInterval{25};

    explicit CProgressPoll(IProgress* progress) : m_Progress(progress), m_Last(std::chrono::steady_clock::now()) {}

    bool Due() const
    {
        return m_Progress && (m_First || std::chrono::steady_clock::now() - m_Last >= kInterval);
    }
    // When due: sets the position and returns true when the user asked to cancel.
    bool Poll(std::int64_t pos)
    {
        if (!Due()) return false;
        m_First = false;
        m_Last = std::chrono::steady_clock::now();
        m_Progress->SetPos(pos);
        return m_Progress->Cancelled();
    }

private:
    IProgress* m_Progress;
    std::chrono::steady_clock::time_point m_Last;
    bool m_First = true;
};
