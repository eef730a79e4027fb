#pragma once
// CDTThread: the thread on which a board host lives. It runs the board set-up, then handles, one
// at a time and in order, the start and stop requests of the recording window (message 10: wParam
// 0 start, 1 stop; lParam the output channels in use) and the library's notifications, which
// arrive as events in the same queue. Each start or stop request is answered by exactly one signal
// of the completion event (as is the end of the set-up); a request to a thread that has ended
// cannot be posted and nobody waits for it.
//
// CDTDevice: the board as the recording's device (IAcqDevice): its start and stop are requests to
// the board thread.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "acquisition/AcqDevice.h"
#include "acquisition/dt/DTHost.h"

class CDTThread {
public:
    static constexpr int kMsgDT = 10;
    static constexpr int kStart = 0, kStop = 1;

    CDTThread() : m_pHost(std::make_unique<CDTHost>()) {}
    ~CDTThread();
    CDTThread(const CDTThread&) = delete;
    CDTThread& operator=(const CDTThread&) = delete;

    CDTHost& GetHost() { return *m_pHost; }
    const CDTHost& GetHost() const { return *m_pHost; }
    // Starts the thread, which sets the board up; waits for the end of the set-up. False when the
    // set-up failed (the thread has ended).
    bool Start();
    bool IsRunning() const;
    // Posts message 10; false when the thread has ended (nothing to wait for).
    bool PostRequest(int wParam, int lParam);
    // Waits for the completion event.
    void WaitDone();
    // Posts and, when posted, waits.
    void Request(int wParam, int lParam)
    {
        if (PostRequest(wParam, lParam)) WaitDone();
    }
    // Ends the thread (stopping a running board first) and waits for it.
    void Quit();
    // Requests handled so far (tests).
    int GetRequestsHandled() const { return m_nHandled.load(); }

private:
    struct cEvent {
        int m_nMsg = 0;   // kMsgDT, a notification code, or -1 to quit
        int m_wParam = 0, m_lParam = 0;
        DTHandle m_Subsys = 0;
    };
    void Run();
    void Post(const cEvent& e);
    void Signal();
    void OnMsgDT(int wParam, int lParam);

    std::unique_ptr<CDTHost> m_pHost;
    std::thread m_Thread;
    mutable std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::deque<cEvent> m_Queue;
    bool m_bAlive = false;
    // The auto-reset completion event.
    std::mutex m_DoneLock;
    std::condition_variable m_DoneWake;
    int m_nSignals = 0;
    bool m_bInitOk = false;
    std::atomic<int> m_nHandled{0};
};

class CDTDevice : public IAcqDevice {
public:
    CDTDevice(CDTThread& thread, CAcqDoc& doc) : m_Thread(thread), m_Doc(doc) {}
    std::uint32_t GetBlockBytes() const override { return m_Thread.GetHost().GetADCBufferBytes(); }
    void Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post) override;
    void Stop() override;
    bool TakeDisplayResync() override { return m_Thread.GetHost().TakeDisplayResync(); }
    std::string GetOverrunReason() const override;

private:
    CDTThread& m_Thread;
    CAcqDoc& m_Doc;
};
