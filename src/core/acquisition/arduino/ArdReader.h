#pragma once
// CArdReader: the Arduino board as a recording device. Its thread sets the board up ("0" + n
// channels, then "a" + k for the rate index k; the board answers 0x04 0x04), then gathers the
// stream of frames (n unsigned 16-bit counts, low byte first, channel 0 first) into blocks of the
// rate table's frames per block and pushes each complete block into the storage ring, then the
// display ring. It ends, sending the stop byte "z", when stopped, after 1.5 s without a byte (the
// partial block is dropped) or when the storage ring is full (kOverrun).
//
// The thread never shows anything: a wrong header or a failed set-up posts kOpenFailed, a line that
// fails while streaming (an unplugged board) posts kStopped; the window's thread then reads
// GetFault and GetFaultText and tells the user.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "acquisition/AcqDevice.h"

class ISerialLine;

class CArdReader : public IAcqDevice {
public:
    enum class EFault { kNone, kHeader, kSetUp, kCommunication };
    static constexpr int kRates = 12;
    static constexpr int kReadTimeoutMs = 1500;
    static constexpr std::uint8_t kStopByte = 'z';
    static const std::array<int, kRates> kFramesPerBlock;
    static const char* const kHeaderMessage;

    CArdReader() = default;
    ~CArdReader() override { Stop(); }
    CArdReader(const CArdReader&) = delete;
    CArdReader& operator=(const CArdReader&) = delete;

    // The line and the set-up of the next run (before Start).
    void SetLine(ISerialLine* line) { m_pLine = line; }
    void SetUp(int channels, int rateIndex);
    int GetChannels() const { return m_nChannels; }
    int GetRateIndex() const { return m_nRateIndex; }

    // Frame bytes x frames per block of the rate index.
    static std::uint32_t BlockBytes(int channels, int rateIndex);
    std::uint32_t GetBlockBytes() const override { return BlockBytes(m_nChannels, m_nRateIndex); }
    void Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post) override;
    // Sets the stop flag and waits for the thread (it ends within one sample, or one read time-out).
    void Stop() override;
    bool TakeDisplayResync() override { return m_bDisplayResync.exchange(false); }
    std::string GetOverrunReason() const override;

    // Whether the thread has ended (by itself or stopped).
    bool HasEnded() const { return m_bEnded.load(); }
    EFault GetFault() const { return m_eFault.load(); }
    // The message for the user of the last fault (empty: none).
    std::string GetFaultText() const;
    std::uint64_t GetBlocksPushed() const { return m_nBlocks.load(); }

private:
    void ReaderThread();
    bool ReadByte(std::uint8_t& b);
    void SendStop();
    void SetFault(EFault fault, const std::string& text);

    ISerialLine* m_pLine = nullptr;
    int m_nChannels = 1;
    int m_nRateIndex = 7;
    SampleRingBuffer* m_pStorage = nullptr;
    SampleRingBuffer* m_pDisplay = nullptr;
    AcqPostFn m_Post;
    std::atomic<int> m_bStopReader{1};
    std::atomic<bool> m_bDisplayResync{false};
    std::atomic<bool> m_bEnded{true};
    std::atomic<EFault> m_eFault{EFault::kNone};
    std::atomic<std::uint64_t> m_nBlocks{0};
    mutable std::mutex m_FaultLock;
    std::string m_strFault;
    // Bytes read from the line and not yet taken (one read call returns what has arrived).
    std::array<std::uint8_t, 512> m_Pending{};
    int m_nPending = 0, m_nTaken = 0;
    std::thread m_Thread;
};
