#pragma once
// The serial line to the Arduino board. ISerialLine is what the reader thread needs: purge, write
// one byte (returning once it has left the program, so that a stop byte is really sent before the
// thread ends) and read with a time-out. CSerialPort is the termios implementation on a device path
// (/dev/ttyACM0, /dev/ttyUSB0, a pseudo-terminal in tests). Every failure throws CSerialException
// with the system's text; a board that is unplugged (end of file, hang-up) is a failure too, never
// a quiet end of data.
#include <cstdint>
#include <stdexcept>
#include <string>

class CSerialException : public std::runtime_error {
public:
    CSerialException(int error, const std::string& text) : std::runtime_error(text), m_nError(error) {}
    int GetError() const { return m_nError; }

private:
    int m_nError;
};

class ISerialLine {
public:
    virtual ~ISerialLine() = default;
    // Discards what waits in both directions.
    virtual void Purge() = 0;
    // Writes count bytes and waits until they were sent.
    virtual void Write(const std::uint8_t* bytes, int count) = 0;
    // Reads up to count bytes: returns at once with what has arrived, else waits up to timeoutMs for
    // the first byte; 0 after the time-out.
    virtual int Read(std::uint8_t* bytes, int count, int timeoutMs) = 0;
};

class CSerialPort : public ISerialLine {
public:
    static constexpr int kBaud = 256000;

    CSerialPort() = default;
    ~CSerialPort() override { Close(); }
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens path for reading and writing, not shared, raw 8N1 at baud with no flow control; raises
    // DTR where the device has it (a pseudo-terminal has not: that is not an error).
    void Open(const std::string& path, int baud = kBaud);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The line speed the device accepted (0 when it kept its own).
    int GetBaud() const { return m_nBaud; }

    void Purge() override;
    void Write(const std::uint8_t* bytes, int count) override;
    int Read(std::uint8_t* bytes, int count, int timeoutMs) override;

private:
    [[noreturn]] static void Throw(int error, const std::string& what);
    int m_fd = -1;
    int m_nBaud = 0;
};
