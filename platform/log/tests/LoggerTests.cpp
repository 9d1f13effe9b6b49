/*
 * Tests the formatter's redaction rules, the path from Logger through LogCapture into LogStore,
 * LogHold replay, the cost of debug lines nobody keeps, the store's bound under concurrent logging
 * and the stderr threshold. The stderr tests rerun this test binary as a child with TESSERY_LOG
 * set. Captures filter by subsystem so that entries from other tests are not counted.
 */
#include "platform/core/Error.h"
#include "platform/log/LogCapture.h"
#include "platform/log/Logger.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Platform::FormattedLogMessage;
using Platform::LogArgument;
using Platform::LogCapture;
using Platform::Logger;
using Platform::LogLevel;

// The message with its full text; the log's own formatting, which keeps only the
// redacted text, must give the same redacted text.
template <typename... Args>
FormattedLogMessage format(const char* text, const Args&... args) {
    const std::array<LogArgument, sizeof...(Args)> arguments{LogArgument(args)...};
    const FormattedLogMessage redactedOnly = Platform::formatLogMessage(text, arguments, false);
    FormattedLogMessage message = Platform::formatLogMessage(text, arguments);
    EXPECT_EQ(redactedOnly.redacted, message.redacted) << text;
    EXPECT_TRUE(redactedOnly.full.isEmpty()) << text;
    return message;
}

// Texts and objects are private unless marked public; numbers are shown unless marked
// private.
TEST(LogFormat, TextsPrivateUnlessMarkedPublicNumbersShownUnlessMarkedPrivate) {
    struct Case {
        FormattedLogMessage message;
        QString redacted;
        QString full;
    };
    // In these cases, "%ld" with the int 2 works because length modifiers are dropped, and
    // "%{private}ld of %s" with 7L and 8 hides the number but shows 8, a number under "%s". "%d"
    // with a QString takes the text path and stays private, and "%{public}.1f" of 2.25 prints 2.2.
    // A brace with no '}' drops the rest of the format, and a final "%5" stays literal.
    const Case cases[] = {
        {format("Saving preset '%{public}s'", QStringLiteral("Web")), "Saving preset 'Web'",
         "Saving preset 'Web'"},
        {format("Failed to add %s to favorites: %s", "Shot 1", "denied"),
         "Failed to add <private> to favorites: <private>", "Failed to add Shot 1 to favorites: denied"},
        {format("Opening %{public}ld folder(s) in Finder", 3L), "Opening 3 folder(s) in Finder",
         "Opening 3 folder(s) in Finder"},
        {format("Duplicating %ld presets", 2), "Duplicating 2 presets", "Duplicating 2 presets"},
        {format("Catching up: %lld files added, %lld removed, %.1f%% of %s", 3LL, 0U, 2.5, "Capture"),
         "Catching up: 3 files added, 0 removed, 2.5% of <private>",
         "Catching up: 3 files added, 0 removed, 2.5% of Capture"},
        {format("%{private}ld of %s", 7L, 8), "<private> of 8", "7 of 8"},
        {format("%d is text", QStringLiteral("seven")), "<private> is text", "seven is text"},
        {format("shown: %{bool}d", false), "shown: 0", "shown: 0"},
        {format("%{ public , bool}d%%", true), "1%", "1%"},
        {format("%{public}04lld|%{public}-5s|%{public}.2s|%{public}.1f", 42, "ab", "xyz", 2.25),
         "0042|ab   |xy|2.2", "0042|ab   |xy|2.2"},
        {format("%{public}s and %{public}s", "one"), "one and <missing>", "one and <missing>"},
        {format("%{public}d is text", QStringLiteral("seven")), "seven is text", "seven is text"},
        {format("%{public}x %{public}u", 255, -1), "ff 18446744073709551615", "ff 18446744073709551615"},
        {format("trailing %"), "trailing %", "trailing %"},
        {format("Größe %{public}s: 50%% of %s", "Vorschau", "Look 1"), "Größe Vorschau: 50% of <private>",
         "Größe Vorschau: 50% of Look 1"},
        {format("kept %{public}s, then %{public", "this"), "kept this, then ", "kept this, then "},
        {format("%{public}s%%%{public}.1s%5", "a", "bc"), "a%b%5", "a%b%5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.redacted, c.redacted);
        EXPECT_EQ(c.message.full, c.full);
    }
}

TEST(LogFormat, ErrorsAndUrlsAsText) {
    // Exceptions log their description as text, and a local-file URL logs as the plain path
    // "/tmp/a b".
    EXPECT_EQ(format("%{public}s", std::runtime_error("boom")).redacted, "boom");
    EXPECT_EQ(format("%{public}s", Platform::Error(QStringLiteral("The disk is full."))).redacted,
              "The disk is full.");
    EXPECT_EQ(format("%{public}s", QUrl::fromLocalFile("/tmp/a b")).redacted, "/tmp/a b");
}

TEST(Logger, StoreKeepsRedactedEntryWithItsOrigin) {
    // The capture only sees entries appended while it is registered, so it must exist before the
    // logging.
    LogCapture capture(QStringLiteral("TestSubsystem"));
    Logger logger(QStringLiteral("TestSubsystem"), QStringLiteral("Category"));
    logger.error("Error reading metadata from %{public}s, with error: %s", "IMG_1.CR3", "secret");

    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Error reading metadata from IMG_1.CR3, with error: <private>");
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_EQ(entries[0].category, "Category");
    EXPECT_FALSE(entries[0].process.isEmpty());
    EXPECT_TRUE(entries[0].date.isValid());

    // The shared store holds the same redacted message as its newest entry.
    const auto stored = Platform::LogStore::shared().entries();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().message, entries[0].message);
}

// Lines logged on a helper thread under a hold reach the log only where they are
// replayed, in their order, each with its level and category; a nested hold keeps its own.
TEST(Logger, HeldLinesAreWrittenWhereTheyAreReplayed) {
    LogCapture capture(QStringLiteral("TestSubsystem"));
    const Logger reader(QStringLiteral("TestSubsystem"), QStringLiteral("Reader"));
    const Logger writer(QStringLiteral("TestSubsystem"), QStringLiteral("Writer"));
    std::vector<Platform::LogHold::Line> held;
    std::vector<Platform::LogHold::Line> inner;
    // The helper thread's hold takes its lines, so they reach neither the store nor the capture
    // until they are replayed.
    std::thread([&] {
        const Platform::LogHold hold(held);
        reader.notice("Reading %{public}s", "X.xmp");
        {
            // The nested hold takes "inner" into its own vector, which is never replayed, so that
            // line never reaches the log.
            const Platform::LogHold nested(inner);
            reader.notice("inner");
        }
        reader.error("Failed to read %s", "X.cos");
    }).join();
    EXPECT_TRUE(capture.entries().empty());

    writer.notice("before");
    // Replaying on this thread places the held lines between "before" and "after", keeping the
    // Reader category and the Error level from the helper thread.
    Platform::LogHold::replay(held);
    writer.notice("after");
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(capture.messages(),
              (QStringList{"before", "Reading X.xmp", "Failed to read <private>", "after"}));
    EXPECT_EQ(entries[1].category, "Reader");
    EXPECT_EQ(entries[2].level, LogLevel::Error);
    EXPECT_EQ(entries[3].category, "Writer");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].redacted, "inner");
}

// An error that counts how often its description is asked for: a log argument that
// is converted asks once.
class CountingError : public Platform::Error {
public:
    explicit CountingError(int& asked)
        : m_asked(asked) {}
    QString description() const override {
        ++m_asked;
        return QStringLiteral("counted");
    }

private:
    int& m_asked;
};

TEST(Logger, DebugLinesCostNothingUnlessSomeoneListens) {
    // With TESSERY_LOG=debug, debug lines are always kept, and the zero count checked below cannot
    // hold.
    if (qgetenv("TESSERY_LOG").trimmed().toLower() == "debug") {
        GTEST_SKIP() << "TESSERY_LOG=debug keeps every debug line";
    }
    Logger logger(QStringLiteral("Quiet"), QStringLiteral("Levels"));
    int asked = 0;
    const CountingError error(asked);
    // This holds only while no observer is registered, since any observer turns debug on.
    EXPECT_FALSE(Logger::isEnabled(LogLevel::Debug));
    EXPECT_TRUE(Logger::isEnabled(LogLevel::Info));
    // A disabled level returns before any LogArgument is built, so description() is not called.
    logger.debug("unheard %s", error);
    EXPECT_EQ(asked, 0);
    for (const auto& entry : Platform::LogStore::shared().entries()) {
        EXPECT_NE(entry.message, "unheard <private>");
    }
    // Info is always enabled, so the argument is built once, even though the stored message shows
    // it as "<private>".
    logger.info("kept %s", error);
    EXPECT_EQ(asked, 1);

    // A listener (the log viewer's stream, a test's capture) hears every level.
    LogCapture capture(QStringLiteral("Quiet"));
    // The capture's observer alone is enough to turn debug on.
    EXPECT_TRUE(Logger::isEnabled(LogLevel::Debug));
    logger.debug("heard %{public}s", error);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(capture.messages(), QStringList{QStringLiteral("heard counted")});
}

TEST(LogStore, BoundedAndSafeFromManyThreads) {
    Platform::LogStore& store = Platform::LogStore::shared();
    const auto previous = store.capacity();
    // Four threads of 500 lines each give 2000 entries for a capacity of 100, so only the newest
    // 100 remain.
    store.setCapacity(100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            Logger logger(QStringLiteral("Threads"), QString::number(t));
            for (int i = 0; i < 500; ++i) {
                logger.info("entry %{public}d", i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto entries = store.entries();
    EXPECT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.back().message.left(6), "entry ");
    // Restores the earlier capacity so that later tests see the bound they started with.
    store.setCapacity(previous);
}

// Run in a child process by StderrFollowsTesseryLog.
TEST(LoggerChild, DISABLED_WriteEachLevel) {
    Logger logger(QStringLiteral("Child"), QStringLiteral("Levels"));
    logger.debug("debug line");
    logger.info("info line");
    logger.notice("notice line %s", "hidden");
    logger.error("error line");
}

// Reruns this binary with only the disabled child test selected and TESSERY_LOG set, and returns
// what the child wrote to stderr, waiting up to 30 seconds for it to exit.
QString runChild(const QByteArray& setting) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSERY_LOG"), QString::fromLatin1(setting));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=LoggerChild.DISABLED_WriteEachLevel")});
    EXPECT_TRUE(child.waitForFinished(30000));
    return QString::fromLocal8Bit(child.readAllStandardError());
}

TEST(Logger, StderrFollowsTesseryLog) {
    // "info" drops debug lines and writes info and above; the notice line shows "<private>"
    // because stderr gets the redacted message.
    const QString info = runChild("info");
    EXPECT_FALSE(info.contains("debug line"));
    EXPECT_TRUE(info.contains("<Info> [Child:Levels] info line"));
    EXPECT_TRUE(info.contains("notice line <private>"));
    EXPECT_TRUE(info.contains("error line"));

    // Uppercase works because the value is lowercased before it is matched.
    const QString error = runChild("ERROR");
    EXPECT_FALSE(error.contains("notice line"));
    EXPECT_TRUE(error.contains("error line"));

    // An unknown level prints its warning exactly once and writes no log line to stderr.
    const QString unknown = runChild("verbose");
    EXPECT_EQ(unknown.count("TESSERY_LOG=verbose is not a log level"), 1);
    EXPECT_FALSE(unknown.contains("error line"));
}

} // namespace
