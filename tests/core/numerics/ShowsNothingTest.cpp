// The numerics never show anything: a routine that fails returns its reason (or throws it) for the
// caller to report, and a question goes through AskUser, so that any thread may call them. The
// sources are read and every call that would show a window is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// src/core/numerics of this checkout (from the test data folder tests/core/numerics/data, which
// need not exist).
fs::path NumericsSources()
{
    return (fs::path(SKM_TEST_DATA) / "../../../../src/core/numerics").lexically_normal();
}

}   // namespace

TEST(NumericsShowNothing, NoSourceShowsAWindow)
{
    // What the host would show (messages, notices, reports, progress, file choosers, documents),
    // and Qt itself.
    const std::vector<std::string> refused = {"MessageBox",     "ShowNotice",      "ShowReport", "BeginProgress",
                                              "ChooseSaveFile", "ChooseOpenFiles", "DocShell",   "#include <Q"};
    const fs::path folder = NumericsSources();
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            for (const std::string& word : refused)
                EXPECT_EQ(line.find(word), std::string::npos)
                    << e.path().filename().string() << ":" << n << " shows something (" << word
                    << "): return the reason to the caller or ask through AskUser\n    " << line;
    }
    EXPECT_GT(files, 10);   // the folder was read
}
