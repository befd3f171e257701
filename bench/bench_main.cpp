#include <benchmark/benchmark.h>

#include "platform/memory.h"

#include <QApplication>

// A run that only measures the memory of opening one picture.
bool PeakProbe(int argc, char** argv, int& exitCode);
// A run that only times the first cut of a fresh process.
bool FirstCutProbe(int argc, char** argv, int& exitCode);

// Some benchmarks draw with Qt, which wants an application object. The
// allocator is set up as the game sets it up.
int main(int argc, char** argv)
{
    TuneAllocator();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (int exitCode = 0; PeakProbe(argc, argv, exitCode) || FirstCutProbe(argc, argv, exitCode))
        return exitCode;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
