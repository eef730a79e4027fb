#include "app/NumberText.h"
#include "platform/Host.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string_view>

namespace {

// The C locale, made once; passed to the *_l functions or installed for this thread around printf.
locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// printf in the C locale into a string (the thread's locale is switched only for the call).
std::string FormatCV(const char* format, va_list args)
{
    const locale_t old = uselocale(CLocale());
    std::string out = StrFormatV(format, args);
    uselocale(old);
    return out;
}

std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatCV(format, args);
    va_end(args);
    return out;
}

// printf with a format that IsNumberFormat accepted; one argument of the matching kind.
template <typename T> std::string FormatChecked(const std::string& format, T value)
{
    const locale_t old = uselocale(CLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(nullptr, 0, format.c_str(), value);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n));
        std::snprintf(out.data(), out.size() + 1, format.c_str(), value);
    }
#pragma GCC diagnostic pop
    uselocale(old);
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

bool ScanIntPrefix(const std::string& text, int& value)
{
    errno = 0;
    char* end = nullptr;
    const long v = strtol_l(text.c_str(), &end, 10, CLocale());
    if (end == text.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool ScanIntUnlessReal(const std::string& text, int& value)
{
    char* realEnd = nullptr;
    (void)strtod_l(text.c_str(), &realEnd, CLocale());
    char* intEnd = nullptr;
    (void)strtol_l(text.c_str(), &intEnd, 10, CLocale());
    if (realEnd > intEnd) return false;
    return ScanIntPrefix(text, value);
}

bool ScanFloatPrefix(const std::string& text, float& value)
{
    char* end = nullptr;
    const float v = strtof_l(text.c_str(), &end, CLocale());
    if (end == text.c_str()) return false;
    value = v;   // out of range reads as +-HUGE_VALF or 0, as scanf gives; the range checks refuse it
    return true;
}

bool ExceedsFloat(const std::string& text)
{
    char* end = nullptr;
    const double v = strtod_l(text.c_str(), &end, CLocale());
    return end != text.c_str() && std::isfinite(v) && std::fabs(v) > double(std::numeric_limits<float>::max());
}

bool ScanDoubleStrict(const std::string& text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const char* start = text.c_str() + i;
    char* end = nullptr;
    const double v = strtod_l(start, &end, CLocale());
    if (end == start) return false;
    if (v == 0.0 && !(start[0] == '0' || (start[0] == '-' && start[1] == '0'))) return false;
    while (IsBlank(*end)) ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

bool IsAllDigits(const std::string& text)
{
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int ReadDigits(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -v : v);
}

bool IsNumberFormat(const std::string& format, bool integer)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
        int digits = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') { ++i; ++digits; }
        if (digits > 2) return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            digits = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') { ++i; ++digits; }
            if (digits > 2) return false;
        }
        if (!integer && i < format.size() && format[i] == 'l') ++i;
        if (i >= format.size()) return false;
        const char c = format[i];
        const bool ok = integer ? (c == 'd' || c == 'i')
                                : std::string_view("feEgGaAF").find(c) != std::string_view::npos;
        if (!ok) return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string FormatIntValue(const std::string& format, int value)
{
    return IsNumberFormat(format, true) ? FormatChecked(format, value) : FormatC("%d", value);
}

std::string FormatFloatValue(const std::string& format, double value)
{
    return IsNumberFormat(format, false) ? FormatChecked(format, value) : FormatC("%g", value);
}

std::string FormatFixed(double value, int decimals)
{
    if (decimals < 0) decimals = 0;
    if (decimals > 60) decimals = 60;
    return FormatC("%.*f", decimals, value);
}

namespace {
template <typename T>
std::string FixedOrShortest(T value, int decimals, std::size_t maxChars)
{
    std::string text = FormatFixed(value, decimals);
    if (text.size() <= maxChars || !std::isfinite(value)) return text;
    char shortest[40];
    const std::to_chars_result r = std::to_chars(shortest, shortest + sizeof shortest, value);
    return std::string(shortest, r.ptr);
}
}   // namespace

std::string FormatFixedOrShortest(double value, int decimals, std::size_t maxChars)
{
    return FixedOrShortest(value, decimals, maxChars);
}

std::string FormatFixedOrShortest(float value, int decimals, std::size_t maxChars)
{
    return FixedOrShortest(value, decimals, maxChars);
}

double FloatAsDecimal(float value)
{
    if (!std::isfinite(value)) return double(value);
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    double decimal = double(value);
    std::from_chars(text, r.ptr, decimal);
    return decimal;
}

std::string FormatGeneral(double value, int significant)
{
    return FormatC("%.*g", significant, value);
}

std::string FormatDoubleSig(double value, int digits)
{
    if (value == 0.0) return "0";
    if (!std::isfinite(value)) return FormatC("%g", value);
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    const int d = digits - e;
    // Round to d decimals; d may be negative (tens, hundreds ...). Scale by a power of ten without
    // overflowing for very large or small d.
    double rounded = value;
    if (d >= 0 && d <= 300) {
        const double p = std::pow(10.0, d);
        rounded = std::round(value * p) / p;
    } else if (d < 0 && d >= -300) {
        const double p = std::pow(10.0, -d);
        rounded = std::round(value / p) * p;
    }
    std::string text = FormatFixed(rounded, d > 0 ? d : 0);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

std::string FormatCLocale(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatCV(format, args);
    va_end(args);
    return out;
}

CCLocaleScope::CCLocaleScope() : m_pOld(uselocale(CLocale())) {}

CCLocaleScope::~CCLocaleScope() { uselocale(static_cast<locale_t>(m_pOld)); }
