/*
 * Defines the program-wide variables with their start values and builds the opening text of a log
 * entry.
 */
#include "app/Globals.h"

int ExpandContractFocus = 1;
int CancelSelectionAfterAction = 0;
int HitMargin = 3;
int EventChannelNumber = 26;
int BootstrapReps = 1000;

int LoadHeaderIfAvailable = 1;
int TemplateOpenMode = 0;
std::string DecimalSeparator = ".";
int QuietOpen = 0;
int GapsNoticeSuppressed = 0;
int QuietUnsupportedChans = 0;
thread_local std::array<int, 128> TraceRewrittenFlags{};

namespace {
constexpr std::array<int, kRetainFlagCount> InitialRetainFlags()
{
    std::array<int, kRetainFlagCount> flags{};
    // Relies on the enum order: an enumerator inserted between these two would start at 1 as well.
    for (int i = kRetainViewStartEnd; i <= kRetainAxisHideShow; ++i) flags[i] = 1;
    return flags;
}
} // namespace

std::array<int, kRetainFlagCount> RetainFlags = InitialRetainFlags();
std::string PendingConfigPath;
std::set<std::string> SuppressedNotices;
int CurrentEventChan = 0;
int CursorsCoupled = 0;

std::string MakeLogStartText(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char buf[256];
    // strftime returns 0 when the text does not fit, leaving buf unspecified; the length n then
    // yields just the START line.
    const std::size_t n = std::strftime(buf, sizeof buf, "%A, %B %d, %Y, %H:%M:%S\r\n", &local);
    return "START\r\n" + std::string(buf, n);
}

std::string MakeLogStartText() { return MakeLogStartText(std::time(nullptr)); }
