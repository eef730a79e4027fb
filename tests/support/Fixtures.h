#pragma once
// Where the real recordings are: the folder named by the environment variable SKM_FIXTURES, else
// the shared fixtures folder beside the checkout. Tests that need them skip, naming the folder,
// when it is absent (a fresh clone without the shared folder).
#include <cstdlib>
#include <filesystem>
#include <string>

namespace skmtest {

inline std::string FixturesDir()
{
    if (const char* env = std::getenv("SKM_FIXTURES"); env && *env) return env;
    return SKM_DEFAULT_FIXTURES;
}

inline bool HaveFixtures() { return std::filesystem::is_regular_file(FixturesDir() + "/reference.json"); }

inline std::string FixturesMissingText()
{
    return "fixture recordings not found in " + FixturesDir() + " (set SKM_FIXTURES to their folder)";
}

} // namespace skmtest

// Skips the current test when the fixture recordings are absent.
#define SKM_REQUIRE_FIXTURES()                                                                    \
    do {                                                                                          \
        if (!skmtest::HaveFixtures()) GTEST_SKIP() << skmtest::FixturesMissingText();             \
    } while (0)
