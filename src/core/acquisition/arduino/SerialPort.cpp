#include "acquisition/arduino/SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The kernel's termios with free line speeds (BOTHER): 256,000 baud has no B constant.
struct cSerialTermios2 {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};
constexpr tcflag_t kSerialCBaud = 0010017;
constexpr tcflag_t kSerialBOther = 0010000;
constexpr unsigned long kSerialGet2 = _IOR('T', 0x2A, cSerialTermios2);
constexpr unsigned long kSerialSet2 = _IOW('T', 0x2B, cSerialTermios2);

}   // namespace

void CSerialPort::Throw(int error, const std::string& what)
{
    throw CSerialException(error, what + ": " + std::strerror(error));
}

void CSerialPort::Open(const std::string& path, int baud)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Throw(errno, path);
    // Not shared: a second opener of the same line is refused while we hold it.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        const int e = errno;
        ::close(fd);
        Throw(e, path);
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        const int e = errno;
        ::close(fd);
        Throw(e, path);
    }
    ::cfmakeraw(&t);
    t.c_cflag &= tcflag_t(~(CSTOPB | PARENB | CRTSCTS | CSIZE));
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= tcflag_t(~(IXON | IXOFF | IXANY));
    t.c_cc[VMIN] = 1;   // with O_NONBLOCK: an empty line reads as EAGAIN, a read of 0 is a hang-up
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        const int e = errno;
        ::close(fd);
        Throw(e, path);
    }
    cSerialTermios2 t2{};
    m_nBaud = 0;
    if (::ioctl(fd, kSerialGet2, &t2) == 0) {
        t2.c_cflag &= ~kSerialCBaud;
        t2.c_cflag |= kSerialBOther;
        t2.c_ispeed = t2.c_ospeed = speed_t(baud);
        if (::ioctl(fd, kSerialSet2, &t2) != 0) {
            const int e = errno;
            ::close(fd);
            Throw(e, path);
        }
        m_nBaud = baud;
    }
    // DTR up (the board's sketch starts on it); a pseudo-terminal refuses the call, which is fine.
    int dtr = TIOCM_DTR;
    (void)::ioctl(fd, TIOCMBIS, &dtr);
    m_fd = fd;
}

void CSerialPort::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CSerialPort::Purge()
{
    if (m_fd < 0) Throw(EBADF, "serial port");
    if (::tcflush(m_fd, TCIOFLUSH) != 0) Throw(errno, "serial port");
}

void CSerialPort::Write(const std::uint8_t* bytes, int count)
{
    if (m_fd < 0) Throw(EBADF, "serial port");
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, bytes + done, std::size_t(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{m_fd, POLLOUT, 0};
                if (::poll(&p, 1, 1500) <= 0 || (p.revents & (POLLHUP | POLLERR)))
                    Throw(p.revents & POLLHUP ? EIO : ETIMEDOUT, "serial port");
                continue;
            }
            Throw(errno, "serial port");
        }
        done += int(n);
    }
    // Wait until the bytes left (a stop byte must go before the reader thread ends).
    if (::tcdrain(m_fd) != 0 && errno != ENOTTY && errno != EINVAL) Throw(errno, "serial port");
}

int CSerialPort::Read(std::uint8_t* bytes, int count, int timeoutMs)
{
    if (m_fd < 0) Throw(EBADF, "serial port");
    for (;;) {
        const ssize_t n = ::read(m_fd, bytes, std::size_t(count));
        if (n > 0) return int(n);
        if (n == 0) Throw(EIO, "the board hung up (end of file)");
        if (errno == EINTR) continue;
        if (errno != EAGAIN) Throw(errno, "serial port");
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r == 0) return 0;
        if (r < 0) {
            if (errno == EINTR) continue;
            Throw(errno, "serial port");
        }
        if ((p.revents & POLLIN) == 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) Throw(EIO, "the board hung up");
    }
}
