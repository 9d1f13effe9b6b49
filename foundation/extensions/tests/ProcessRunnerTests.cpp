/*
 * Tests run, which starts a QProcess and collects its standard output and standard error. The
 * tests expect a ProcessOutput back when the process exits with status 0, a ProcessError holding
 * both outputs for any other exit status or a signal, and a ProcessLaunchError when the program
 * cannot start. Most tests build their process with shell, so a one-line sh script sets the
 * output, exit status or signal. The last argument of run turns on verbose printing of the working
 * path and command line, captured here from standard output. The Pipe tests write into a pipe's
 * writing end and check how its contents are read, decoded and printed.
 */
#include "foundation/extensions/Pipe.h"
#include "foundation/extensions/ProcessRunner.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace TessExtensions;

namespace {

// Returns an unstarted process that runs the script through /bin/sh -c, leaving run to start it.
std::shared_ptr<QProcess> shell(const QString& script) {
    auto process = std::make_shared<QProcess>();
    process->setProgram(QStringLiteral("/bin/sh"));
    process->setArguments({QStringLiteral("-c"), script});
    return process;
}

TEST(ProcessRunner, SuccessKeepsStandardOutputOnly) {
    // false turns verbose printing off; standard error is dropped from a successful result.
    const ProcessOutput output = run(shell(QStringLiteral("printf out; printf err >&2")), false);
    EXPECT_EQ(output.terminationStatus, 0);
    EXPECT_EQ(output.response, QByteArray("out"));
    EXPECT_EQ(output.responseString(), QStringLiteral("out"));
}

TEST(ProcessRunner, NonZeroStatusThrowsWithBothOutputs) {
    try {
        run(shell(QStringLiteral("printf out; printf 'went wrong' >&2; exit 3")), false);
        FAIL() << "no error";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.stdOut(), QByteArray("out"));
        EXPECT_EQ(error.stdErr(), QByteArray("went wrong"));
        EXPECT_EQ(error.stdOutString(), QStringLiteral("out"));
        EXPECT_EQ(error.failureReason(), QStringLiteral("went wrong"));
        // The description tells how the process ended, not its status, so exit 3 still reads
        // "exited normally".
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("exited normally"));
        EXPECT_EQ(error.task()->exitCode(), 3);
        EXPECT_TRUE(error.recoverySuggestion().isEmpty());
        EXPECT_FALSE(error.description().isEmpty());
    }
}

TEST(ProcessRunner, InvalidUtf8GivesAbsentTexts) {
    try {
        // The printf octal escapes emit bytes that are not valid UTF-8, so both text forms are
        // nullopt and failureReason is empty.
        run(shell(QStringLiteral("printf '\\377\\376'; printf '\\303' >&2; exit 1")), false);
        FAIL() << "no error";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.stdOut(), QByteArray("\xff\xfe"));
        EXPECT_EQ(error.stdErr(), QByteArray("\xc3"));
        EXPECT_EQ(error.stdOutString(), std::nullopt);
        EXPECT_EQ(error.stdErrString(), std::nullopt);
        EXPECT_EQ(error.failureReason(), QString());
    }
    const ProcessOutput output = run(shell(QStringLiteral("printf '\\377'")), false);
    EXPECT_EQ(output.response, QByteArray("\xff"));
    EXPECT_EQ(output.responseString(), std::nullopt);
}

TEST(ProcessRunner, KilledProcessDescribesTheSignal) {
    try {
        // $$ is the shell's own process id, so the shell kills itself and the description names
        // the signal number.
        run(shell(QStringLiteral("kill -KILL $$")), false);
        FAIL() << "no error";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.localizedDescription(),
                  QStringLiteral("exited with uncaught signal: %1").arg(SIGKILL));
    }
    try {
        run(shell(QStringLiteral("kill -TERM $$")), false);
        FAIL() << "no error";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.localizedDescription(),
                  QStringLiteral("exited with uncaught signal: %1").arg(SIGTERM));
    }
}

TEST(ProcessRunner, LargeOutputOnBothChannelsDoesNotBlock) {
    // A megabyte on standard error before anything on standard output, far more than a pipe holds.
    const ProcessOutput output = run(
        shell(QStringLiteral("head -c 1048576 /dev/zero >&2; head -c 2097152 /dev/zero; printf end")), false);
    // 2097152 zero bytes plus the 3 bytes of "end".
    EXPECT_EQ(output.response.size(), 2097152 + 3);
    EXPECT_TRUE(output.response.endsWith("end"));
    try {
        // tr turns the zero bytes into 'e', so a megabyte of printable error text must come back
        // whole in the error.
        run(shell(QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' e >&2; exit 2")), false);
        FAIL() << "no error";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.stdErr().size(), 1048576);
    }
}

TEST(ProcessRunner, WorkingDirectory) {
    QTemporaryDir folder;
    // pwd -P prints the physical path, so it is compared with canonicalPath in case the temporary
    // folder's path passes through a symbolic link; pwd adds the newline.
    const ProcessOutput output = run(shell(QStringLiteral("pwd -P")), folder.path(), false);
    EXPECT_EQ(output.responseString(), QDir(folder.path()).canonicalPath() + u'\n');

    // Without one, the child works where we do.
    const ProcessOutput inherited = run(shell(QStringLiteral("pwd -P")), std::nullopt, false);
    EXPECT_EQ(inherited.responseString(), QDir::current().canonicalPath() + u'\n');

    // The form without a directory leaves the caller's setting alone.
    auto process = shell(QStringLiteral("pwd -P"));
    process->setWorkingDirectory(folder.path());
    EXPECT_EQ(run(process, false).responseString(), QDir(folder.path()).canonicalPath() + u'\n');
}

TEST(ProcessRunner, VerboseLines) {
    auto echo = std::make_shared<QProcess>();
    echo->setProgram(QStringLiteral("/bin/echo"));
    echo->setArguments({QStringLiteral("a"), QStringLiteral("b")});
    testing::internal::CaptureStdout();
    run(echo, std::nullopt, true);
    // Verbose mode prints the working path line, or "Working path not set" for nullopt, then the
    // program and its arguments joined by spaces.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Working path not set\n/bin/echo a b\n");

    auto bare = std::make_shared<QProcess>();
    bare->setProgram(QStringLiteral("/bin/true"));
    testing::internal::CaptureStdout();
    run(bare, QStringLiteral("/tmp"), true);
    // A program with no arguments still gets a trailing space after its name.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/tmp\n/bin/true \n");

    auto kept = std::make_shared<QProcess>();
    kept->setProgram(QStringLiteral("/bin/true"));
    testing::internal::CaptureStdout();
    run(kept, true);
    // The form without a directory argument prints only the command line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/bin/true \n");
}

TEST(ProcessRunner, MissingProgramIsALaunchError) {
    auto process = std::make_shared<QProcess>();
    process->setProgram(QStringLiteral("/nonexistent/tool"));
    // A program that cannot be started throws ProcessLaunchError rather than ProcessError.
    EXPECT_THROW(run(process, false), ProcessLaunchError);
}

TEST(Pipe, ReadsToEndOfFile) {
    Pipe pipe;
    // Six bytes of valid UTF-8 are written and must decode to the expected text.
    ASSERT_EQ(::write(pipe.writingDescriptor(), "h\xc3\xa9llo", 6), 6);
    EXPECT_EQ(pipe.readStringToEndOfFile(), QStringLiteral("héllo"));

    Pipe invalid;
    ASSERT_EQ(::write(invalid.writingDescriptor(), "\xff", 1), 1);
    // A byte that is not valid UTF-8 makes the whole read nullopt.
    EXPECT_EQ(invalid.readStringToEndOfFile(), std::nullopt);

    Pipe printed;
    ASSERT_EQ(::write(printed.writingDescriptor(), "line", 4), 4);
    testing::internal::CaptureStdout();
    printed.printPipe();
    Pipe bad;
    ASSERT_EQ(::write(bad.writingDescriptor(), "\xff", 1), 1);
    bad.printPipe();
    // The invalid pipe prints nothing, so only the valid pipe's line appears.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line\n");
}

TEST(Pipe, PrintDecoding) {
    testing::internal::CaptureStdout();
    // Each ill-formed unit, whether a stray byte, a lone surrogate or a code point above the
    // Unicode range, is printed as one replacement character.
    printDecoding(QByteArray("a\xff"), QStringConverter::Utf8);
    printDecoding(std::u16string_view(u"b\xD800"));
    printDecoding(std::u32string_view(U"c\x110000"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\xEF\xBF\xBD\nb\xEF\xBF\xBD\nc\xEF\xBF\xBD\n");
}

} // namespace
