// The one main of every benchmark program: a private sandbox for HOME and the XDG folders,
// an offscreen Qt application (or one on the display given with ZV_BENCH_DISPLAY=1), then
// Google Benchmark. Children a benchmark starts of its own
// program share the sandbox.

#include "foundation/DispatchQueue.h"

#include <QDir>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// A benchmark that times whole launches runs children of its own program ("--launch …"); it
// defines this, and such a child runs nothing below but it.
int zvBenchChild(int argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--launch") == 0 && zvBenchChild)
        return zvBenchChild(argc, argv);
    QByteArray root("/tmp/zvbench-XXXXXX");
    if (!::mkdtemp(root.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR", "ZV_HOME"}) {
        const QByteArray path = root + '/' + QByteArray(name).toLower();
        QDir().mkpath(QString::fromLocal8Bit(path));
        ::chmod(path.constData(), 0700);
        ::setenv(name, path.constData(), 1);
    }
    // Offscreen, unless the benchmark runs on a display it was given (the private desktop).
    if (qgetenv("ZV_BENCH_DISPLAY") != "1")
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        zv::DispatchQueue::shutdownAll();
    }
    QDir(QString::fromLocal8Bit(root)).removeRecursively();
    return result;
}
