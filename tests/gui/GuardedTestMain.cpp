// main() for the shell's test programs: the program's guarded application around GoogleTest.
#include <clocale>
#include <gtest/gtest.h>

#include "app/GuardedApplication.h"
#include "support/ModalAnswers.h"

int main(int argc, char** argv)
{
    CGuardedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    // A modal window no answer expects fails its test at once; an answer left waiting fails its test.
    InstallModalGuard();
    return RUN_ALL_TESTS();
}
