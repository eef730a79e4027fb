#pragma once
// CExportProgress: the progress of a long export, polled by elapsed time. Step() is cheap to call
// often; it reports the position and asks for Cancel only when 25 ms have passed since it last
// did. Without a progress object it never cancels.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/Host.h"

class CExportProgress {
public:
    explicit CExportProgress(IProgress* progress) : m_Progress(progress) {}

    void SetRange(std::int64_t total)
    {
        m_Total = total > 0 ? total : 1;
        if (m_Progress) m_Progress->SetRange(0, 100);
    }
    // done out of the range; false when the user cancelled.
    bool Step(std::int64_t done)
    {
        m_Done = done;
        if (!m_Progress) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_Last < std::chrono::milliseconds(25)) return true;
        m_Last = now;
        m_Progress->SetPos(std::min<std::int64_t>(100, m_Done * 100 / m_Total));
        return !m_Progress->Cancelled();
    }
    std::int64_t Done() const { return m_Done; }

private:
    IProgress* m_Progress;
    std::int64_t m_Total = 1;
    std::int64_t m_Done = 0;
    std::chrono::steady_clock::time_point m_Last{};
};
