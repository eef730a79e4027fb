#pragma once
// main() of a window benchmark: the application is made first, offscreen unless a platform is set,
// and goes last of the program's own objects but before Qt's own statics (a function-local static
// application was destroyed after them and crashed the exit). beforeExit runs while it still lives:
// windows or documents the benchmark keeps go there.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}
