// CDTThread: the board thread's queue, requests and completion event; CDTDevice.
#include "acquisition/dt/DTThread.h"

#include <algorithm>

#include "acquisition/AcqDoc.h"
#include "platform/Host.h"

CDTThread::~CDTThread()
{
    // The board thread must be joined first, because Run uses m_pHost until its last statement.
    Quit();
    // The host goes while this thread's queue still exists: a board that runs by itself may still
    // hand it a notice until the host has closed the board.
    m_pHost.reset();
}

// Blocks until Run has signalled the end of the set-up. A further call while the thread lives, or
// after a failed set-up, starts nothing and returns the stored result.
bool CDTThread::Start()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_bAlive || m_Thread.joinable()) return m_bInitOk;
        // Set before the thread exists, so that notices arriving during the set-up are queued;
        // Post drops events while this is false.
        m_bAlive = true;
    }
    m_pHost->SetNoticeSink([this](int notice, DTHandle ss) { Post({notice, 0, 0, ss}); });
    m_Thread = std::thread([this] { Run(); });
    // Takes the set-up's own signal; left uncollected, it would let the first request return
    // before it was handled.
    WaitDone();
    return m_bInitOk;
}

bool CDTThread::IsRunning() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_bAlive;
}

void CDTThread::Post(const cEvent& e)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_bAlive) return;
        m_Queue.push_back(e);
    }
    m_Wake.notify_one();
}

bool CDTThread::PostRequest(int wParam, int lParam)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_bAlive) return false;
        m_Queue.push_back({kMsgDT, wParam, lParam, 0});
    }
    m_Wake.notify_one();
    return true;
}

// The signal is counted, so one given before WaitDone begins to wait is kept and lets it return at
// once.
void CDTThread::Signal()
{
    {
        std::lock_guard<std::mutex> hold(m_DoneLock);
        ++m_nSignals;
    }
    m_DoneWake.notify_one();
}

void CDTThread::WaitDone()
{
    std::unique_lock<std::mutex> hold(m_DoneLock);
    m_DoneWake.wait(hold, [this] { return m_nSignals > 0; });
    --m_nSignals;
    // Released before the message boxes, so that the board thread can signal while a box is open.
    hold.unlock();
    // What the board thread had to say is shown here, on the window's thread.
    for (const auto& [text, icon] : m_pHost->TakeReports()) Host().MessageBox(text, icon);
}

// The quit event goes to the back of the queue, so requests posted earlier are still handled. A
// second call finds nothing to join. The board thread must not call this, as it would join itself.
void CDTThread::Quit()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_bAlive) m_Queue.push_back({-1, 0, 0, 0});
    }
    m_Wake.notify_one();
    if (m_Thread.joinable()) m_Thread.join();
}

void CDTThread::OnMsgDT(int wParam, int lParam)
{
    if (wParam == kStart) {
        m_pHost->Trace("CDTThread::OnMsgDT DTstart\n");
        if (lParam == 0)
            m_pHost->StartADC();
        else
            m_pHost->StartADCandDAC();
    } else if (wParam == kStop) {
        m_pHost->Trace("CDTThread::OnMsgDT DTstop\n");
        m_pHost->Stop();
    } else {
        return;
    }
    // Counted before the signal, so that a caller released by it already finds its request in the
    // count.
    ++m_nHandled;
    Signal();
}

void CDTThread::Run()
{
    m_pHost->SetBoardThread(std::this_thread::get_id());
    m_bInitOk = m_pHost->InitBoard();
    bool go = m_bInitOk;
    // After a failed set-up the thread is marked dead before the signal, so whoever Start releases
    // already gets false from PostRequest.
    if (!go) {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_bAlive = false;
        m_Queue.clear();
    }
    Signal();
    while (go) {
        cEvent e;
        {
            std::unique_lock<std::mutex> hold(m_Lock);
            m_Wake.wait(hold, [this] { return !m_Queue.empty(); });
            e = m_Queue.front();
            m_Queue.pop_front();
            // The mark and the emptying share one lock with the removal, so no event can be queued
            // after the last one is taken.
            if (e.m_nMsg == -1) {
                m_bAlive = false;
                m_Queue.clear();
                go = false;
            }
        }
        if (!go) break;
        if (e.m_nMsg == kMsgDT)
            OnMsgDT(e.m_wParam, e.m_lParam);
        else
            m_pHost->OnNotice(e.m_nMsg, e.m_Subsys);
    }
    // The thread's end: a running board is stopped (its outputs back at rest).
    if (m_pHost->IsADCRunning()) m_pHost->Stop();
}

// The host is prepared before the request is posted, since the board thread may act on it at once.
void CDTDevice::Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post)
{
    CDTHost& host = m_Thread.GetHost();
    host.SetDocument(&m_Doc);
    host.SetRecording(storage, display, std::move(post));
    host.SetStreaming(true);
    m_Thread.Request(CDTThread::kStart, m_Doc.m_nDACsInUse);
}

// The rings are withdrawn after the stop is answered, or at once when the thread has ended.
void CDTDevice::Stop()
{
    m_Thread.Request(CDTThread::kStop, 0);
    m_Thread.GetHost().SetRecording(nullptr, nullptr, {});
}

std::string CDTDevice::GetOverrunReason() const
{
    // The ring holds all its slots but one.
    const double frameBytes = double(m_Doc.m_nBytesPerSample) * double(std::max(1, m_Doc.GetNumTraces()));
    // For example 4096-byte blocks with 8-byte frames hold 512 frames; at 0.1 ms each that is
    // 0.0512 s, and 65 slots give 64 times that, about 3.3 s.
    const double blockSecs = double(GetBlockBytes()) / frameBytes * m_Doc.GetSampleInterval() / 1000.0;
    return StorageFellBehind("the board", blockSecs * double(GetStorageSlots() - 1));
}
