/*
 * Runs a caller-configured QProcess to completion and returns its standard output, or throws. Both
 * run overloads go through runConfigured, which optionally echoes the working directory and
 * command line, starts the process with separate output channels, waits without a time limit, and
 * collects standard output and standard error. A failed start becomes ProcessLaunchError; a crash
 * or non-zero status becomes ProcessError, which keeps the process, both outputs and their UTF-8
 * decodings for the messages it builds.
 */
#include "foundation/extensions/ProcessRunner.h"

#include "foundation/extensions/TextDecoding.h"

#include <QFileInfo>
#include <cstdio>

namespace TessExtensions {

namespace {

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ProcessOutput runConfigured(const std::shared_ptr<QProcess>& process, bool verbose,
                            bool printWorkingDirectory) {
    if (verbose) {
        if (printWorkingDirectory) {
            const QString directory = process->workingDirectory();
            // An empty directory prints "Working path not set" so the echoed line is never blank.
            printLine(directory.isEmpty() ? QStringLiteral("Working path not set") : directory);
        }
        // Arguments are joined with single spaces and no quoting, e.g. "git status --short".
        printLine(process->program() + u' ' + process->arguments().join(u' '));
    }
    // Both channels stay separate pipes; QProcess reads them together while waiting, so a child
    // that fills one of them never blocks.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // QProcess manages the child's standard input, so the child does not read this process's own
    // input.
    process->setInputChannelMode(QProcess::ManagedInputChannel);
    process->start(QIODevice::ReadOnly);
    // -1 waits with no time limit.
    if (!process->waitForStarted(-1)) {
        throw ProcessLaunchError(QStringLiteral("The process %1 could not be started: %2")
                                     .arg(process->program(), process->errorString()));
    }
    // The return value is not needed: the exit status and code read below tell how it ended.
    process->waitForFinished(-1);
    const QByteArray stdOut = process->readAllStandardOutput();
    const QByteArray stdErr = process->readAllStandardError();
    const bool normal = process->exitStatus() == QProcess::NormalExit;
    const int status = process->exitCode();
    // Example: exit code 2 throws ProcessError with both outputs; exit code 0 returns status 0 and
    // standard output, so a returned terminationStatus is always 0.
    if (!normal || status != 0) {
        throw ProcessError(process, stdOut, stdErr);
    }
    return ProcessOutput{status, stdOut};
}

} // namespace

std::optional<QString> ProcessOutput::responseString() const {
    return decodingUtf8(response);
}

// Both streams are decoded once here; each decoding is absent when its bytes are not valid UTF-8.
ProcessError::ProcessError(std::shared_ptr<QProcess> task, QByteArray stdOut, QByteArray stdErr)
    : m_task(std::move(task))
    , m_stdOut(std::move(stdOut))
    , m_stdErr(std::move(stdErr))
    , m_stdOutString(decodingUtf8(m_stdOut))
    , m_stdErrString(decodingUtf8(m_stdErr)) {}

QString ProcessError::localizedDescription() const {
    // Without a process, the error reads as a normal exit.
    if (m_task && m_task->exitStatus() == QProcess::CrashExit) {
        return QStringLiteral("exited with uncaught signal: %1").arg(m_task->exitCode());
    }
    return QStringLiteral("exited normally");
}

QString ProcessError::description() const {
    if (!m_task) {
        return QStringLiteral("A program failed.");
    }
    // fileName drops the directory, e.g. "/usr/bin/git" gives "git"; a program that is empty or
    // ends in a slash gives an empty name, and the full program text is used instead.
    QString program = QFileInfo(m_task->program()).fileName();
    if (program.isEmpty()) {
        program = m_task->program();
    }
    if (m_task->exitStatus() == QProcess::CrashExit) {
        return QStringLiteral("The program “%1” failed: it was stopped by signal %2.")
            .arg(program)
            .arg(m_task->exitCode());
    }
    return QStringLiteral("The program “%1” failed: it ended with status %2.")
        .arg(program)
        .arg(m_task->exitCode());
}

QString ProcessError::failureReason() const {
    // Standard error that is not valid UTF-8 gives an empty reason.
    return m_stdErrString.value_or(QString());
}

ProcessOutput run(const std::shared_ptr<QProcess>& process, const std::optional<QString>& workingDir,
                  bool verbose) {
    // An absent directory sets an empty one, replacing any directory the caller had set.
    process->setWorkingDirectory(workingDir.value_or(QString()));
    // This overload also echoes the working directory when verbose.
    return runConfigured(process, verbose, true);
}

ProcessOutput run(const std::shared_ptr<QProcess>& process, bool verbose) {
    // Neither the working directory is changed nor echoed.
    return runConfigured(process, verbose, false);
}

} // namespace TessExtensions
