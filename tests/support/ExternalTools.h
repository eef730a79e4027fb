#pragma once
// Independent programs that open what the exports write (rsvg-convert, Ghostscript, hp2xx,
// LibreOffice, ffprobe, soxi). Tests that use one skip, naming it, when it is not installed
// (scripts/install-deps installs them all).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace skmtest {

struct ToolResult {
    int exitCode = -1;
    std::string output;   // standard output and standard error together
};

// Runs a shell command line (arguments quoted by the caller with Quote()).
inline ToolResult RunTool(const std::string& commandLine)
{
    ToolResult r;
    FILE* p = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline bool HaveTool(const std::string& name)
{
    return RunTool("command -v " + Quote(name) + " >/dev/null").exitCode == 0;
}

} // namespace skmtest

// Skips the current test when the program name is not installed.
#define SKM_REQUIRE_TOOL(name)                                                                     \
    do {                                                                                           \
        if (!skmtest::HaveTool(name))                                                              \
            GTEST_SKIP() << (name) << " is not installed (scripts/install-deps installs it)";      \
    } while (0)
