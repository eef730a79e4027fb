#pragma once
// The one seam through which core asks the user for something in the middle of its work (a dialog's
// settings, a choice, a details window) without showing anything itself.
//
// A request is a plain struct of what the dialog edits, defined beside the core code that asks
// (CReadAscSettings, CBinaryFormatSettings, cFileDetails ...). Core asks with
//     if (!AskUser(layout)) return FailOpen();   // true: OK, layout holds what the user left
// and the gui library that owns the dialog answers through the handler it installs for that type
// (CUiRequestScope::Handle, for instance in CQtReaderDialogs). Tests install scripted answers the
// same way. Without a handler a request is answered as its dialog's default button would: OK with
// the values offered (true, the request unchanged). A request that only shows something (a details
// window) returns what its struct says (m_Cancelled ...) and ignores the result.
//
// Any thread may ask. The program installs a dispatcher that carries each answer to the window's
// thread (the calling thread waits for it); without one the handler runs on the asking thread. A
// thread with a host of its own (a batch worker, ThreadHost.h) is answered by no handler.
//
// Requests are told apart by type. A family of records that one handler answers (the details
// records derived from cFileDetails) names its base in the base struct,
//     using UiRequest = cFileDetails;
// so that asking with a derived record reaches the base's handler.
#include <functional>
#include <map>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/ThreadHost.h"

// The type a request is answered as: T, or T::UiRequest where T names one.
template <class T, class = void> struct SUiRequestKey {
    using type = T;
};
template <class T> struct SUiRequestKey<T, std::void_t<typename T::UiRequest>> {
    using type = typename T::UiRequest;
};

class CUiRequests {
public:
    template <class T> using Handler = std::function<bool(T& request)>;
    // Runs an answer where answers are given (the window's thread) and returns its result.
    using Dispatcher = std::function<bool(const std::function<bool()>& answer)>;

    // Whether a handler answers requests of type T.
    template <class T> bool Has() const
    {
        if (ThreadHasOwnHost()) return false;
        const std::lock_guard lock(m_Mutex);
        return m_Handlers.count(std::type_index(typeid(typename SUiRequestKey<T>::type))) != 0;
    }
    // Asks the handler of T installed last, through the dispatcher; true when none is installed.
    template <class T> bool Ask(T& request) const
    {
        using Key = typename SUiRequestKey<T>::type;
        std::function<bool(void*)> call;   // a copy: the handler may uninstall itself
        Dispatcher dispatch;
        if (ThreadHasOwnHost()) return true;
        {
            const std::lock_guard lock(m_Mutex);
            const auto it = m_Handlers.find(std::type_index(typeid(Key)));
            if (it == m_Handlers.end()) return true;
            call = it->second.back().call;
            dispatch = m_Dispatch;
        }
        Key& asked = request;
        if (!dispatch) return call(&asked);
        return dispatch([&call, &asked] { return call(&asked); });
    }
    // Installs the dispatcher (empty: answers on the asking thread); returns the previous one.
    Dispatcher SetDispatcher(Dispatcher dispatch);

private:
    friend class CUiRequestScope;
    struct SEntry {
        std::function<bool(void*)> call;
        unsigned serial = 0;
    };
    // Installs a handler of type over those installed before; returns its serial.
    unsigned Push(std::type_index type, std::function<bool(void*)> call);
    // Removes the handler of that serial, wherever it stands.
    void Remove(std::type_index type, unsigned serial);

    mutable std::mutex m_Mutex;   // guards the handlers and the dispatcher
    std::map<std::type_index, std::vector<SEntry>> m_Handlers;
    unsigned m_NextSerial = 1;
    Dispatcher m_Dispatch;
};

// The program's requests (never null).
CUiRequests& UiRequests();

// Asks the user through the installed handler of T (see above).
template <class T> bool AskUser(T& request) { return UiRequests().Ask(request); }

// Installs handlers for its lifetime; the handler installed last answers. When a scope goes, its
// handlers go with it, and each type is answered again by the one installed before.
class CUiRequestScope {
public:
    CUiRequestScope() = default;
    ~CUiRequestScope();
    CUiRequestScope(const CUiRequestScope&) = delete;
    CUiRequestScope& operator=(const CUiRequestScope&) = delete;

    template <class T> void Handle(CUiRequests::Handler<T> handler)
    {
        static_assert(std::is_same_v<T, typename SUiRequestKey<T>::type>, "handle the family's base request");
        const std::type_index type(typeid(T));
        auto call = [handler = std::move(handler)](void* request) { return handler(*static_cast<T*>(request)); };
        m_Installed.push_back({type, UiRequests().Push(type, std::move(call))});
    }

private:
    struct SInstalled {
        std::type_index type;
        unsigned serial;
    };
    std::vector<SInstalled> m_Installed;
};
