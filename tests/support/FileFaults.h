#pragma once
// Error injection on the program's file calls (SetFileCallHook): while a CFileFaults lives, the calls
// are counted and the one numbered failAt (from 0) fails with err, as if the system had reported it.
// Reads can be left out (neither counted nor failed) for runs that read long recordings, or be the
// only calls counted; a path filter leaves out the calls on other files. Only one lives at a time.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/File.h"

class CFileFaults {
public:
    enum class ECalls { kAll, kNoReads, kOnlyReads };
    // failAt -1: count only. err: the errno of the failed call.
    CFileFaults(int failAt, int err, bool withReads = true, std::function<bool(const std::string&)> onPath = {})
        : CFileFaults(failAt, err, withReads ? ECalls::kAll : ECalls::kNoReads, std::move(onPath))
    {}
    CFileFaults(int failAt, int err, ECalls calls, std::function<bool(const std::string&)> onPath)
    {
        s_failAt = failAt;
        s_err = err;
        s_counted = calls;
        s_onPath = std::move(onPath);
        s_calls = 0;
        s_injected = false;
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            s_failed = {};
        }
        SetFileCallHook(&Hook);
    }
    ~CFileFaults()
    {
        SetFileCallHook(nullptr);
        s_onPath = {};
    }
    CFileFaults(const CFileFaults&) = delete;
    CFileFaults& operator=(const CFileFaults&) = delete;

    // The calls made so far (those counted).
    static int Calls() { return s_calls; }
    // Whether the call failAt was made (and failed).
    static bool Injected() { return s_injected; }
    // What the failed call was, for the test's messages ("write /tmp/x/a.skmr-dat").
    static std::string Failed()
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        return s_failed;
    }
    static const char* Name(eFileCall call)
    {
        switch (call) {
        case eFileCall::open: return "open";
        case eFileCall::read: return "read";
        case eFileCall::write: return "write";
        case eFileCall::truncate: return "truncate";
        case eFileCall::sync: return "sync";
        case eFileCall::close: return "close";
        case eFileCall::rename: return "rename";
        case eFileCall::remove: return "remove";
        case eFileCall::syncFolder: return "sync folder";
        case eFileCall::makeFolder: return "make folder";
        }
        return "?";
    }

private:
    static int Hook(eFileCall call, const std::string& path)
    {
        if ((call == eFileCall::read) != (s_counted == ECalls::kOnlyReads) && s_counted != ECalls::kAll) return 0;
        if (s_onPath && !s_onPath(path)) return 0;
        if (s_calls.fetch_add(1) != s_failAt) return 0;
        s_injected = true;
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            s_failed = std::string(Name(call)) + " " + path;
        }
        return s_err;
    }

    static inline std::atomic<int> s_calls{0};
    static inline std::atomic<bool> s_injected{false};
    static inline int s_failAt = -1;
    static inline int s_err = 0;
    static inline ECalls s_counted = ECalls::kAll;
    static inline std::function<bool(const std::string&)> s_onPath;
    static inline std::mutex s_mutex;
    static inline std::string s_failed;
};
