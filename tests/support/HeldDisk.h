#pragma once
// A disk that holds the writes of files written behind (CFile::SetWriteBehind): while one lives, the
// writer thread of such a file waits before its next piece until Release() (or the end).
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/File.h"

class CHeldDisk {
public:
    CHeldDisk()
    {
        s_hold = true;
        s_entered = 0;
        SetFileWriteBehindHook(&Hold);
    }
    ~CHeldDisk()
    {
        Release();
        SetFileWriteBehindHook(nullptr);
    }
    CHeldDisk(const CHeldDisk&) = delete;
    CHeldDisk& operator=(const CHeldDisk&) = delete;

    void Release() { s_hold = false; }
    // Whether a writer thread has come to the disk (and, before Release, waits there).
    static bool Reached() { return s_entered > 0; }

private:
    static void Hold()
    {
        ++s_entered;
        while (s_hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static inline std::atomic<bool> s_hold{false};
    static inline std::atomic<int> s_entered{0};
};

// Sets this thread's file wait poll for its lifetime.
class CFileWaitPollScope {
public:
    explicit CFileWaitPollScope(std::function<void()> poll) : m_previous(SetFileWaitPoll(std::move(poll))) {}
    ~CFileWaitPollScope() { SetFileWaitPoll(std::move(m_previous)); }
    CFileWaitPollScope(const CFileWaitPollScope&) = delete;
    CFileWaitPollScope& operator=(const CFileWaitPollScope&) = delete;

private:
    std::function<void()> m_previous;
};
