#pragma once
// CAcqRecorder: one recording run of a recording window, apart from the drawing: it creates the
// rings, writes the header onto the document's temporary file (unless monitoring), starts the storage
// thread and then the device; it stops them in the reverse order (device, storage thread) and leaves
// the document with the frames stored. The threads' messages wait in a queue until the window's
// thread handles them (HandleMessages): kDone stops the run; kOverrun and kWriteFailed stop
// it with a message. What was stored up to then stays in the temporary file and can be saved.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "acquisition/AcqMessages.h"
#include "acquisition/AcqStorage.h"
#include "acquisition/SampleRingBuffer.h"

class CAcqDoc;
class IAcqDevice;

class CAcqRecorder {
public:
    CAcqRecorder(CAcqDoc& doc, IAcqDevice& device) : m_Doc(doc), m_pDevice(&device) {}
    // A recorder whose device is given later (SetDevice, before the first start).
    explicit CAcqRecorder(CAcqDoc& doc) : m_Doc(doc) {}
    void SetDevice(IAcqDevice* device) { m_pDevice = device; }
    IAcqDevice* GetDevice() const { return m_pDevice; }
    ~CAcqRecorder() { Stop(); }
    CAcqRecorder(const CAcqRecorder&) = delete;
    CAcqRecorder& operator=(const CAcqRecorder&) = delete;

    // Starts a run that stores wantedFrames frames (a monitor run stores nothing but counts them);
    // false after a message when it cannot start. A saved recording holds at most 2^31 - 1 frames
    // per channel: a longer wish is shortened to that, with a message. False without a device.
    bool Start(std::uint64_t wantedFrames, bool monitor);
    // Stops the device, then the storage thread; the document then holds the frames stored.
    void Stop();
    bool IsRunning() const { return m_bRunning; }

    // Called on any thread after a message was queued (the window schedules HandleMessages).
    void SetWakeUp(std::function<void()> wake) { m_Wake = std::move(wake); }
    // Handles the queued messages on the window's thread; returns them in order.
    std::vector<EAcqMessage> HandleMessages();
    // Takes the queued messages, in order, without acting on them (a window that handles each
    // itself); forgets those of kind m still queued (a display that skips ahead).
    std::vector<EAcqMessage> TakeMessages();
    void DropQueued(EAcqMessage m);
    // Tells the user why a run stopped on kOverrun or kWriteFailed (after the stop).
    void ReportStop(EAcqMessage m) const;
    // Waits until a message is queued (true) or the time is up.
    bool WaitForMessage(int milliseconds);

    SampleRingBuffer* GetDisplayRing() { return m_pDisplayRing.get(); }
    const CAcqStorage& GetStorage() const { return m_Storage; }
    CAcqStorage& GetStorage() { return m_Storage; }

private:
    void Post(EAcqMessage m);

    CAcqDoc& m_Doc;
    IAcqDevice* m_pDevice = nullptr;
    std::unique_ptr<SampleRingBuffer> m_pStorageRing, m_pDisplayRing;
    CAcqStorage m_Storage;
    bool m_bRunning = false;
    bool m_bMonitor = false;
    std::mutex m_QueueLock;
    std::condition_variable m_QueueChanged;
    std::deque<EAcqMessage> m_Queue;
    std::function<void()> m_Wake;
};
