#pragma once
// A test's result: what it found (a sorting's agreement, the number of windows a table opened),
// printed on a line of its own under a marker. scripts/load-tests compares these lines, test by test,
// between a run alone and runs under load: a result that changes with the machine's pace shows there
// even when the test still passes.
#include <cstdio>
#include <string>

namespace skmtest {

inline constexpr const char* kResultMarker = "[   RESULT ] ";

inline void PrintResult(const std::string& text)
{
    std::printf("%s%s\n", kResultMarker, text.c_str());
    std::fflush(stdout);
}

}   // namespace skmtest
