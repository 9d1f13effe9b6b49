#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <ctime>
#include <unistd.h>

namespace BenchSupport {

// The CPU time, user and system, the process's threads named `name` have spent so far,
// from /proc/self/task, in milliseconds; a thread that has ended no longer counts.
inline double threadCpuMs(const QByteArray& name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    double ticks = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) {
            continue;
        }
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The fields after the name, which is in parentheses and may hold spaces: state is
        // the first, utime and stime the 12th and 13th.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) {
            ticks += fields[11].toDouble() + fields[12].toDouble();
        }
    }
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// The CPU time, user and system, that `clock` has counted so far, in milliseconds.
inline double cpuMs(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The CPU time the calling thread has spent so far: what its work cost, whatever else the
// machine ran meanwhile.
inline double callingThreadCpuMs() {
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// The CPU time every thread of the process has spent so far.
inline double processCpuMs() {
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

} // namespace BenchSupport
