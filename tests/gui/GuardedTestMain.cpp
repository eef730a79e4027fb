// main() for the shell's test programs: the program's guarded application around GoogleTest.
#include <clocale>
#include <gtest/gtest.h>

#include "app/GuardedApplication.h"

int main(int argc, char** argv)
{
    CGuardedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
