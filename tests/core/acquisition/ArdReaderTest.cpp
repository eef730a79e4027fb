// The Arduino reader against a board played on a pseudo-terminal: the command bytes, the header,
// the blocks of the rate table holding exactly the bytes sent, the stop byte after a stop, a full
// storage ring and a stall; a wrong header, a hang-up and a missing device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/SampleRingBuffer.h"
#include "acquisition/arduino/ArdReader.h"
#include "acquisition/arduino/SerialPort.h"
#include "support/FakeArduino.h"

namespace {

struct cArdPosted {
    std::mutex m_Lock;
    std::vector<EAcqMessage> m_List;
    AcqPostFn Fn()
    {
        return [this](EAcqMessage m) {
            const std::lock_guard lock(m_Lock);
            m_List.push_back(m);
        };
    }
    int Count(EAcqMessage m)
    {
        const std::lock_guard lock(m_Lock);
        return int(std::count(m_List.begin(), m_List.end(), m));
    }
};

template <class Pred>
bool ArdWaitFor(Pred pred, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}   // namespace

TEST(ArdReader, BlockSizesFollowTheRateTable)
{
    // Two channels at 500 Hz: 50 frames of 4 bytes; one at 1 Hz: 2 frames; four at 1 kHz: 100 frames.
    EXPECT_EQ(CArdReader::BlockBytes(2, 8), 200u);
    EXPECT_EQ(CArdReader::BlockBytes(1, 0), 4u);
    EXPECT_EQ(CArdReader::BlockBytes(4, 9), 800u);
    EXPECT_EQ(CArdReader::BlockBytes(1, 11), 1000u);
}

// Two channels at 500 Hz ("2", "i"): every stored block is the next 200 bytes the board sent; a
// stop sends "z" and the reader ends at once.
TEST(ArdReader, StoresTheBytesSentAndStopsWithZ)
{
    CFakeArduino board({});
    CSerialPort port;
    port.Open(board.SlavePath());
    CArdReader reader;
    reader.SetLine(&port);
    reader.SetUp(2, 8);
    SampleRingBuffer storage(64, reader.GetBlockBytes()), display(64, reader.GetBlockBytes());
    cArdPosted posted;
    std::vector<std::uint8_t> stored;
    reader.Start(&storage, &display, posted.Fn());
    ASSERT_TRUE(ArdWaitFor(
        [&] {
            const std::uint8_t* item = nullptr;
            while (storage.Front(item)) {
                stored.insert(stored.end(), item, item + 200);
                storage.Pop();
            }
            return stored.size() >= 2000;
        },
        3000));
    const auto t0 = std::chrono::steady_clock::now();
    reader.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    ASSERT_TRUE(ArdWaitFor([&] { return board.StopSeen(); }, 1000));
    const std::string received = board.Received();
    EXPECT_EQ(received.substr(0, 2), "2i");
    EXPECT_EQ(received.back(), 'z');
    const std::vector<std::uint8_t> sent = board.Sent();
    ASSERT_GE(sent.size(), stored.size());
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), sent.begin()));
    // Frame 0 is counts 0 and 1, frame 1 counts 2 and 3, little-endian.
    EXPECT_EQ(stored[4], 2);
    EXPECT_EQ(stored[5], 0);
    EXPECT_EQ(reader.GetFault(), CArdReader::EFault::kNone);
    EXPECT_GE(posted.Count(EAcqMessage::kDataReady), 10);
}

// Index 0 travels as "a", index 11 as "l"; four channels at 1 kHz as "4j".
TEST(ArdReader, CommandBytesOfTheIndexAndChannels)
{
    for (const auto& [channels, index, expected] :
         {std::tuple{1, 0, "1a"}, std::tuple{1, 11, "1l"}, std::tuple{4, 9, "4j"}, std::tuple{1, 7, "1h"}}) {
        CFakeArduino board({});
        CSerialPort port;
        port.Open(board.SlavePath());
        CArdReader reader;
        reader.SetLine(&port);
        reader.SetUp(channels, index);
        SampleRingBuffer storage(64, reader.GetBlockBytes());
        reader.Start(&storage, nullptr, {});
        ASSERT_TRUE(ArdWaitFor([&] { return board.Received().size() >= 2; }, 1000));
        reader.Stop();
        EXPECT_EQ(board.Received().substr(0, 2), expected);
    }
}

TEST(ArdReader, WrongHeaderIsRefusedWithZ)
{
    CFakeArduino::cScript script;
    script.m_Header[1] = 0x05;
    CFakeArduino board(script);
    CSerialPort port;
    port.Open(board.SlavePath());
    CArdReader reader;
    reader.SetLine(&port);
    reader.SetUp(1, 7);
    SampleRingBuffer storage(64, reader.GetBlockBytes());
    cArdPosted posted;
    reader.Start(&storage, nullptr, posted.Fn());
    ASSERT_TRUE(ArdWaitFor([&] { return reader.HasEnded(); }, 1000));
    reader.Stop();
    EXPECT_EQ(reader.GetFault(), CArdReader::EFault::kHeader);
    EXPECT_EQ(reader.GetFaultText(), CArdReader::kHeaderMessage);
    EXPECT_EQ(posted.Count(EAcqMessage::kOpenFailed), 1);
    ASSERT_TRUE(ArdWaitFor([&] { return board.Received().size() >= 3; }, 1000));
    EXPECT_EQ(board.Received(), "1hz");
}

// A stall in the middle of the third block's frame ends the reader 1.5 s later; the two complete
// blocks are stored, the partial one is not, and "z" is sent.
TEST(ArdReader, StallEndsAfterTheReadTimeOutDroppingThePartialBlock)
{
    CFakeArduino::cScript script;
    script.m_nStallAfter = 2 * 200 + 37;
    CFakeArduino board(script);
    CSerialPort port;
    port.Open(board.SlavePath());
    CArdReader reader;
    reader.SetLine(&port);
    reader.SetUp(2, 8);
    SampleRingBuffer storage(64, reader.GetBlockBytes());
    reader.Start(&storage, nullptr, {});
    ASSERT_TRUE(ArdWaitFor([&] { return board.Sent().size() == script.m_nStallAfter; }, 1000));
    const auto stalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(ArdWaitFor([&] { return reader.HasEnded(); }, 3000));
    const auto waited = std::chrono::steady_clock::now() - stalled;
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
    EXPECT_EQ(reader.GetBlocksPushed(), 2u);
    EXPECT_EQ(storage.GetWriteIndex(), 2u);
    EXPECT_EQ(reader.GetFault(), CArdReader::EFault::kNone);
    ASSERT_TRUE(ArdWaitFor([&] { return board.StopSeen(); }, 1000));
    reader.Stop();
}

// The board's end closed while streaming: a communication fault with its message, kStopped, no
// quiet end.
TEST(ArdReader, HangUpIsACommunicationError)
{
    CFakeArduino::cScript script;
    script.m_nHangUpAfter = 1000;
    script.m_bPaced = true;
    CFakeArduino board(script);
    CSerialPort port;
    port.Open(board.SlavePath());
    CArdReader reader;
    reader.SetLine(&port);
    reader.SetUp(1, 9);
    SampleRingBuffer storage(64, reader.GetBlockBytes());
    cArdPosted posted;
    reader.Start(&storage, nullptr, posted.Fn());
    ASSERT_TRUE(ArdWaitFor([&] { return reader.HasEnded(); }, 2000));
    reader.Stop();
    EXPECT_EQ(reader.GetFault(), CArdReader::EFault::kCommunication);
    EXPECT_EQ(reader.GetFaultText().rfind("Error communicating with Arduinio. ", 0), 0u) << reader.GetFaultText();
    EXPECT_NE(reader.GetFaultText().find("Suggest unplug and replug board."), std::string::npos);
    EXPECT_EQ(posted.Count(EAcqMessage::kStopped), 1);
    EXPECT_EQ(reader.GetBlocksPushed(), 5u);   // 1,000 bytes in blocks of 200
}

TEST(ArdReader, FullStorageRingOverrunsOnceAndSendsZ)
{
    CFakeArduino board({});
    CSerialPort port;
    port.Open(board.SlavePath());
    CArdReader reader;
    reader.SetLine(&port);
    reader.SetUp(1, 9);
    SampleRingBuffer storage(3, reader.GetBlockBytes());   // holds 2 blocks
    cArdPosted posted;
    reader.Start(&storage, nullptr, posted.Fn());
    ASSERT_TRUE(ArdWaitFor([&] { return reader.HasEnded(); }, 1000));
    ASSERT_TRUE(ArdWaitFor([&] { return board.StopSeen(); }, 1000));
    reader.Stop();
    EXPECT_EQ(posted.Count(EAcqMessage::kOverrun), 1);
    EXPECT_EQ(posted.Count(EAcqMessage::kDataReady), 2);
}

TEST(ArdReader, MissingDeviceThrowsWithTheSystemText)
{
    CSerialPort port;
    try {
        port.Open("/dev/no-such-arduino");
        FAIL();
    } catch (const CSerialException& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(port.IsOpen());
}
