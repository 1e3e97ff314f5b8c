#pragma once
// The end of the main of a benchmark program whose code needs a Qt application (the database
// layer's objects, timers, events): the application, then the benchmarks the command line picks.
// The benchmarks are registered before it is called.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace lumo::test {

inline int RunBenchmarksInQtApplication(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace lumo::test
