/*
 * Keeps the handlers for each request type, and the dispatcher, behind one mutex. A scope's Handle
 * pushes an entry and stores its serial, Ask copies the type's last entry before calling it, and
 * the scope's destructor removes its entries by serial.
 */
#include "platform/UiRequests.h"

#include <algorithm>

CUiRequests& UiRequests()
{
    static CUiRequests requests;
    return requests;
}

CUiRequests::Dispatcher CUiRequests::SetDispatcher(Dispatcher dispatch)
{
    const std::lock_guard lock(m_Mutex);
    std::swap(m_Dispatch, dispatch);
    return dispatch;
}

unsigned CUiRequests::Push(std::type_index type, std::function<bool(void*)> call)
{
    const std::lock_guard lock(m_Mutex);
    const unsigned serial = m_NextSerial++;
    m_Handlers[type].push_back({std::move(call), serial});
    return serial;
}

void CUiRequests::Remove(std::type_index type, unsigned serial)
{
    const std::lock_guard lock(m_Mutex);
    const auto it = m_Handlers.find(type);
    if (it == m_Handlers.end()) return;
    std::vector<SEntry>& v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), [serial](const SEntry& e) { return e.serial == serial; }), v.end());
    // Ask takes back() of any list it finds, so an emptied list must leave the map.
    if (v.empty()) m_Handlers.erase(it);
}

CUiRequestScope::~CUiRequestScope()
{
    CUiRequests& requests = UiRequests();
    for (const SInstalled& i : m_Installed) requests.Remove(i.type, i.serial);
}
