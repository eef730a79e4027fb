#pragma once
// A board played on a pseudo-terminal: the reader opens SlavePath() as its serial device; a thread
// on the master side answers the channel and rate bytes with the header and streams frames of
// unsigned 16-bit little-endian ramp counts (sample k of the stream is k modulo 1024, channel 0
// first) at the rate of the index received, or as fast as the line takes them. It can stall after
// a given number of stream bytes, hang up (close its end) after them, or answer a wrong header.
// Every byte it received and sent is kept for the checks.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <poll.h>

class CFakeArduino {
public:
    struct cScript {
        std::uint8_t m_Header[2] = {0x04, 0x04};
        int m_nHeaderBytes = 2;
        bool m_bPaced = false;              // at the rate table's interval, else as fast as it goes
        std::uint64_t m_nStallAfter = 0;    // stream bytes, then silence (0: never)
        std::uint64_t m_nHangUpAfter = 0;   // stream bytes, then close the master (0: never)
    };
    static constexpr double kIntervalsMs[12] = {1000, 500, 200, 100, 50, 20, 10, 5, 2, 1, 0.5, 0.2};

    explicit CFakeArduino(const cScript& script) : m_Script(script)
    {
        char name[128] = {};
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&m_nMaster, &m_nSlave, name, &raw, nullptr) != 0) throw std::runtime_error("openpty");
        m_strSlave = name;
        ::fcntl(m_nMaster, F_SETFL, ::fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
        m_Thread = std::thread([this] { Play(); });
    }
    ~CFakeArduino()
    {
        m_bQuit.store(true);
        if (m_Thread.joinable()) m_Thread.join();
        if (m_nMaster >= 0) ::close(m_nMaster);
        if (m_nSlave >= 0) ::close(m_nSlave);
    }
    CFakeArduino(const CFakeArduino&) = delete;
    CFakeArduino& operator=(const CFakeArduino&) = delete;

    const std::string& SlavePath() const { return m_strSlave; }
    std::string Received() const
    {
        const std::lock_guard lock(m_Lock);
        return m_strReceived;
    }
    // The stream bytes sent (after the header).
    std::vector<std::uint8_t> Sent() const
    {
        const std::lock_guard lock(m_Lock);
        return m_Sent;
    }
    // When the stop byte arrived (after the first stream byte), and whether it did.
    bool StopSeen() const { return m_bStopSeen.load(); }
    std::chrono::steady_clock::time_point StopTime() const
    {
        const std::lock_guard lock(m_Lock);
        return m_StopTime;
    }
    // The ramp sample k.
    static std::uint16_t Sample(std::uint64_t k) { return std::uint16_t(k % 1024); }

private:
    void Play()
    {
        int channels = 0, rate = -1;
        bool streaming = false;
        std::uint64_t sentBytes = 0;
        const auto t0 = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point streamStart = t0;
        while (!m_bQuit.load() && m_nMaster >= 0) {
            pollfd p{m_nMaster, POLLIN, 0};
            if (::poll(&p, 1, streaming ? 0 : 5) > 0 && (p.revents & POLLIN)) {
                std::uint8_t buf[64];
                const ssize_t n = ::read(m_nMaster, buf, sizeof buf);
                for (ssize_t i = 0; i < n; ++i) {
                    const std::uint8_t c = buf[i];
                    {
                        const std::lock_guard lock(m_Lock);
                        m_strReceived.push_back(char(c));
                        if (c == 'z' && streaming) m_StopTime = std::chrono::steady_clock::now();
                    }
                    if (c == 'z') {
                        if (streaming) m_bStopSeen.store(true);
                        streaming = false;
                    } else if (c >= '1' && c <= '4') {
                        channels = c - '0';
                    } else if (c >= 'a' && c <= 'l' && channels > 0) {
                        rate = c - 'a';
                        if (::write(m_nMaster, m_Script.m_Header, std::size_t(m_Script.m_nHeaderBytes)) < 0) return;
                        streaming = true;
                        streamStart = std::chrono::steady_clock::now();
                    }
                }
            }
            if (!streaming) continue;
            // How many bytes are due by now.
            std::uint64_t due = sentBytes + 64;
            if (m_Script.m_bPaced) {
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - streamStart).count();
                due = std::uint64_t(ms / kIntervalsMs[rate]) * std::uint64_t(2 * channels);
            }
            if (m_Script.m_nStallAfter && due > m_Script.m_nStallAfter) due = m_Script.m_nStallAfter;
            if (m_Script.m_nHangUpAfter && sentBytes >= m_Script.m_nHangUpAfter) {
                // A hang-up throws away what the other end has not read yet: let it read first.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ::close(m_nMaster);
                m_nMaster = -1;
                return;
            }
            if (m_Script.m_nHangUpAfter && due > m_Script.m_nHangUpAfter) due = m_Script.m_nHangUpAfter;
            std::vector<std::uint8_t> out;
            for (std::uint64_t b = sentBytes; b < due; ++b) {
                const std::uint16_t v = Sample(b / 2);
                out.push_back(b % 2 == 0 ? std::uint8_t(v & 0xFF) : std::uint8_t(v >> 8));
            }
            if (out.empty()) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                continue;
            }
            pollfd w{m_nMaster, POLLOUT, 0};
            if (::poll(&w, 1, 5) <= 0) continue;
            const ssize_t n = ::write(m_nMaster, out.data(), out.size());
            if (n <= 0) continue;
            {
                const std::lock_guard lock(m_Lock);
                m_Sent.insert(m_Sent.end(), out.begin(), out.begin() + n);
            }
            sentBytes += std::uint64_t(n);
        }
    }

    cScript m_Script;
    int m_nMaster = -1, m_nSlave = -1;
    std::string m_strSlave;
    std::atomic<bool> m_bQuit{false};
    std::atomic<bool> m_bStopSeen{false};
    mutable std::mutex m_Lock;
    std::string m_strReceived;
    std::vector<std::uint8_t> m_Sent;
    std::chrono::steady_clock::time_point m_StopTime;
    std::thread m_Thread;
};
