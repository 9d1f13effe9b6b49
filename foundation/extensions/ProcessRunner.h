#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace TessExtensions {

// The result of a run that ended with termination status 0.
struct ProcessOutput {
    std::int32_t terminationStatus = 0;
    QByteArray response; // everything written to standard output

    // Absent when the output is not valid UTF-8.
    std::optional<QString> responseString() const;
};

// A run that ended with a termination status other than 0.
class ProcessError : public Platform::Error {
public:
    ProcessError(std::shared_ptr<QProcess> task, QByteArray stdOut, QByteArray stdErr);

    const std::shared_ptr<QProcess>& task() const { return m_task; }
    const QByteArray& stdOut() const { return m_stdOut; }
    const QByteArray& stdErr() const { return m_stdErr; }
    const std::optional<QString>& stdOutString() const { return m_stdOutString; }
    const std::optional<QString>& stdErrString() const { return m_stdErrString; }

    // "exited with uncaught signal: <n>" for a process ended by a signal, else "exited normally".
    // Read it once the process has exited.
    QString localizedDescription() const;

    // Names the program and how it ended (its status, or the signal that stopped it). Read it
    // once the process has exited.
    QString description() const override;
    // The standard error as text (empty when it is not UTF-8).
    QString failureReason() const override;

private:
    std::shared_ptr<QProcess> m_task;
    QByteArray m_stdOut;
    QByteArray m_stdErr;
    std::optional<QString> m_stdOutString;
    std::optional<QString> m_stdErrString;
};

// The process could not be started (no such program, not executable).
class ProcessLaunchError : public Platform::Error {
public:
    using Platform::Error::Error;
};

// Runs a process whose program and arguments the caller has set, in `workingDir` (or with no
// working directory set when absent), reading standard output and standard error together while it
// runs so that neither pipe can fill up and block it. Blocks until the process has exited.
// verbose writes the working directory and the command line to standard output first.
// Throws ProcessError for a status other than 0 and ProcessLaunchError when it cannot start.
ProcessOutput run(const std::shared_ptr<QProcess>& process, const std::optional<QString>& workingDir,
                  bool verbose);
// The same, leaving the process's working directory as the caller set it.
ProcessOutput run(const std::shared_ptr<QProcess>& process, bool verbose);

} // namespace TessExtensions
