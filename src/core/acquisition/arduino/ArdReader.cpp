/*
 * Runs one serial acquisition on its own thread. Start resets the per-run state and launches
 * ReaderThread, which sends the set-up commands, checks the two-byte answer and then cuts the byte
 * stream into blocks for the rings. ReadByte serves it single bytes out of buffered line reads. A
 * fault is stored before the end flag is set and the message posted, so whoever reacts to the
 * message finds the text in place. The line and the set-up must be given before Start, since the
 * thread uses them without a lock.
 */
#include "acquisition/arduino/ArdReader.h"

#include <algorithm>
#include <vector>

#include "acquisition/AcqDoc.h"
#include "acquisition/SampleRingBuffer.h"
#include "acquisition/arduino/SerialPort.h"

// From 50 Hz up a block is a tenth of a second; below, two frames.
const std::array<int, CArdReader::kRates> CArdReader::kFramesPerBlock = {2, 2, 2, 2, 2, 5, 10, 20, 50, 100, 200, 500};

const char* const CArdReader::kHeaderMessage =
    "Header from Arduino incorrect. Suggest re-plug board and try again. If that fails, reload sketch sk_ard.ino.";

void CArdReader::SetUp(int channels, int rateIndex)
{
    // Out-of-range values are pulled to the nearest limit: rate index 20 becomes 11, so the letter
    // sent to the board stays within 'a' to 'l'.
    m_nChannels = std::clamp(channels, 1, 4);
    m_nRateIndex = std::clamp(rateIndex, 0, kRates - 1);
}

// Four channels at rate index 11 give 2 * 4 * 500 = 4000 bytes. The factor 2 keeps the size even,
// which ReaderThread relies on when it fills a block two bytes at a time.
std::uint32_t CArdReader::BlockBytes(int channels, int rateIndex)
{
    const int k = std::clamp(rateIndex, 0, kRates - 1);
    return std::uint32_t(2 * std::clamp(channels, 1, 4) * kFramesPerBlock[std::size_t(k)]);
}

std::string CArdReader::GetOverrunReason() const
{
    const auto k = std::size_t(std::clamp(m_nRateIndex, 0, kRates - 1));
    const double blockSecs = double(kFramesPerBlock[k]) * CAcqDoc::kArduinoIntervals[k] / 1000.0;
    return StorageFellBehind("the Arduino", blockSecs * double(GetStorageSlots() - 1));
}

void CArdReader::Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post)
{
    // Joins a previous run first; assigning to a thread object that is still joinable would end
    // the program.
    Stop();
    m_pStorage = storage;
    m_pDisplay = display;
    m_Post = std::move(post);
    m_bDisplayResync.store(false);
    m_eFault.store(EFault::kNone);
    {
        const std::lock_guard lock(m_FaultLock);
        m_strFault.clear();
    }
    m_nBlocks.store(0);
    // Bytes left over from the last run would otherwise be taken for the board's answer.
    m_nPending = m_nTaken = 0;
    m_bStopReader.store(0);
    m_bEnded.store(false);
    m_Thread = std::thread([this] { ReaderThread(); });
}

void CArdReader::Stop()
{
    m_bStopReader.store(1);
    if (m_Thread.joinable()) m_Thread.join();
}

std::string CArdReader::GetFaultText() const
{
    const std::lock_guard lock(m_FaultLock);
    return m_strFault;
}

void CArdReader::SetFault(EFault fault, const std::string& text)
{
    {
        const std::lock_guard lock(m_FaultLock);
        m_strFault = text;
    }
    // The text goes in first, so a thread that sees the new fault code can already read its
    // message.
    m_eFault.store(fault);
}

bool CArdReader::ReadByte(std::uint8_t& b)
{
    if (m_nTaken == m_nPending) {
        m_nTaken = 0;
        m_nPending = m_pLine->Read(m_Pending.data(), int(m_Pending.size()), kReadTimeoutMs);
        if (m_nPending <= 0) {
            m_nPending = 0;
            return false;
        }
    }
    b = m_Pending[std::size_t(m_nTaken++)];
    return true;
}

void CArdReader::SendStop()
{
    try {
        m_pLine->Write(&kStopByte, 1);
    } catch (const CSerialException&) {
        // The line is gone: there is nobody to stop.
    }
}

void CArdReader::ReaderThread()
{
    const auto post = [this](EAcqMessage m) {
        if (m_Post) m_Post(m);
    };
    const std::uint32_t blockBytes = GetBlockBytes();
    try {
        m_pLine->Purge();
        // Three channels at rate index 7 send '3' and then 'h'.
        const std::uint8_t commands[2] = {std::uint8_t('0' + m_nChannels), std::uint8_t('a' + m_nRateIndex)};
        m_pLine->Write(commands, 1);
        m_pLine->Write(commands + 1, 1);
        std::uint8_t h0 = 0, h1 = 0;
        const bool got0 = ReadByte(h0);
        const bool got1 = got0 && ReadByte(h1);
        if (!got1 || h0 != 0x04 || h1 != 0x04) {
            SendStop();
            SetFault(EFault::kHeader, kHeaderMessage);
            m_bEnded.store(true);
            post(EAcqMessage::kOpenFailed);
            return;
        }
    } catch (const CSerialException& e) {
        SetFault(EFault::kSetUp,
                 std::string("Error initializing Arduinio. ") + e.what() + " Restart recording session.");
        m_bEnded.store(true);
        post(EAcqMessage::kOpenFailed);
        return;
    }
    std::vector<std::uint8_t> block(blockBytes);
    std::uint32_t p = 0;
    try {
        for (;;) {
            if (m_bStopReader.load()) break;
            if (!ReadByte(block[p])) break;
            ++p;
            if (!ReadByte(block[p])) break;
            ++p;
            if (p == blockBytes) {
                if (!m_pStorage->Push(block.data())) {
                    post(EAcqMessage::kOverrun);
                    break;
                }
                // The block is already in the storage ring here, so a full display ring only
                // raises the resync flag and the run goes on.
                if (m_pDisplay && !m_pDisplay->Push(block.data())) m_bDisplayResync.store(true);
                m_nBlocks.fetch_add(1);
                post(EAcqMessage::kDataReady);
                p = 0;
            }
        }
    } catch (const CSerialException& e) {
        SetFault(EFault::kCommunication,
                 std::string("Error communicating with Arduinio. ") + e.what() + " Suggest unplug and replug board.");
        m_bEnded.store(true);
        post(EAcqMessage::kStopped);
        return;
    }
    // A partial block is dropped.
    SendStop();
    m_bEnded.store(true);
}
