#include "doc/EventSK.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Formats into a 1,000-byte buffer; the text is cut to 999 bytes without splitting a UTF-8 sequence.
std::string FormatCut(const char* format, va_list args)
{
    char buf[1000];
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0)
        return {};
    std::size_t len = std::size_t(n) < sizeof buf ? std::size_t(n) : sizeof buf - 1;
    if (std::size_t(n) > len) {
        // Drop a multi-byte sequence left incomplete by the cut.
        std::size_t i = len;
        while (i > 0 && (static_cast<unsigned char>(buf[i - 1]) & 0xC0) == 0x80)
            --i;
        if (i > 0 && (static_cast<unsigned char>(buf[i - 1]) & 0x80)) {
            const unsigned char lead = static_cast<unsigned char>(buf[i - 1]);
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (len - (i - 1) < need)
                len = i - 1;
        }
    }
    return std::string(buf, len);
}

}  // namespace

void CEventSK::MoveTo(int newStart)
{
    const int duration = GetDuration();
    m_Start = newStart;
    m_End = WrapAdd(newStart, duration);
}

void CEventSK::FormatLabel(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_Label = FormatCut(format, args);
    va_end(args);
}

void CEventSK::AppendFormatLabel(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_Label += FormatCut(format, args);
    va_end(args);
}
