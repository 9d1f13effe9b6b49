#pragma once

#include "platform/concurrency/FreedMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace BenchSupport {

// Points the settings, data, state, runtime and cache folders at private ones in home, so a
// benchmark's settings, working copies and what it keeps of its documents never touch the user's.
inline void usePrivateHome(const QTemporaryDir& home) {
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(path));
    }
}

// The whole of a benchmark program that needs nothing more: a private home, the
// application object and the benchmarks named on the command line.
template <typename Application>
int runInPrivateHome(int argc, char** argv) {
    QTemporaryDir home;
    usePrivateHome(home);
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The same for benchmarks of the window: offscreen, with the application's own names,
// so that its settings and presets are found where the application keeps them, and the
// allocator set up as the application sets it.
template <typename Application>
int runWindowInPrivateHome(int argc, char** argv) {
    Platform::keepAllocatorThresholdsFixed();
    QTemporaryDir home;
    usePrivateHome(home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessery"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessery"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchSupport
