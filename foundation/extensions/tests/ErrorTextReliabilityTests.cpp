/*
 * Pins the texts shown for string-replacement and process errors. Each table row pairs a function
 * that causes a real failure and returns its description with the exact expected wording. A second
 * test fixes failureReason and localizedDescription separately. The process rows run real shell
 * commands through run.
 */
#include "foundation/extensions/BatchReplacement.h"
#include "foundation/extensions/ProcessRunner.h"
#include "foundation/extensions/StringReplacementError.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>

using namespace TessExtensions;

namespace {

std::shared_ptr<QProcess> program(const QString& path, const QStringList& arguments) {
    // The process is only set up here, not started.
    auto process = std::make_shared<QProcess>();
    process->setProgram(path);
    process->setArguments(arguments);
    return process;
}

// The description of the error a real run throws.
std::function<QString()> failingRun(const QString& path, const QStringList& arguments) {
    // Path and arguments are captured by value, and the program runs only when the row's function
    // is called inside the test.
    return [=] {
        try {
            run(program(path, arguments), false);
        } catch (const ProcessError& error) {
            return error.description();
        }
        // Any run that does not throw returns this text, which then shows up as a mismatch against
        // the expected description.
        return QStringLiteral("(no error)");
    };
}

struct TextRow {
    const char* name;
    std::function<QString()> describe;
    QString description;
};

void PrintTo(const TextRow& row, std::ostream* out) {
    *out << row.name;
}

// Every text an error shows says what failed and why in this system's words; none is the generic
// "The operation couldn’t be completed. (<type> error <n>.)" of another platform.
class ErrorTextReliability : public ::testing::TestWithParam<TextRow> {};

TEST_P(ErrorTextReliability, DescriptionsSayWhatFailedAndWhy) {
    EXPECT_EQ(GetParam().describe(), GetParam().description);
}

// The rows cover too few replacements, a non-zero exit, a program found on PATH ("false" exits
// with 1), and deaths by SIGKILL (9) and SIGTERM (15). The message names the program by its file
// name, so "/bin/sh" appears as "sh".
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTextReliability,
    ::testing::Values(
        TextRow{"replacementsTooFew",
                [] {
                    try {
                        batchReplacingOccurrences({QStringLiteral("a-b"), QStringLiteral("c-d")},
                                                  QStringLiteral("-"), {QStringLiteral("+")});
                    } catch (const StringReplacementError& error) {
                        return error.description();
                    }
                    return QStringLiteral("(no error)");
                },
                QStringLiteral("The texts couldn’t be replaced because there are fewer replacement texts "
                               "than texts to change.")},
        TextRow{"exitStatus",
                failingRun(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}),
                QStringLiteral("The program “sh” failed: it ended with status 3.")},
        TextRow{"statusOfAProgramFoundOnThePath", failingRun(QStringLiteral("false"), {}),
                QStringLiteral("The program “false” failed: it ended with status 1.")},
        TextRow{
            "killed",
            failingRun(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -KILL $$")}),
            QStringLiteral("The program “sh” failed: it was stopped by signal 9.")},
        TextRow{
            "terminated",
            failingRun(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -TERM $$")}),
            QStringLiteral("The program “sh” failed: it was stopped by signal 15.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeptErrorTextReliability, TheFailureReasonsStayAsTheyWere) {
    EXPECT_EQ(StringReplacementError::tooManyElements(3, 2).failureReason(),
              QStringLiteral("More input strings (3) given than replacement strings (2)."));
    try {
        // The text the program writes to stderr becomes failureReason. The test also fixes
        // localizedDescription as "exited normally", even though the exit status is 2.
        run(program(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("printf 'disk on fire' >&2; exit 2")}),
            false);
        FAIL() << "no error";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.failureReason(), QStringLiteral("disk on fire"));
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("exited normally"));
    }
}

} // namespace
