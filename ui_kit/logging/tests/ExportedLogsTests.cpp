/*
 * Tests the export and import of collected logs: the exact tab-separated text, the property-list
 * archive and how Python and the library read it back, the errors raised for malformed or
 * unreadable files, and collection from the shared log store with and without the process filter.
 * Each test starts from a cleared shared store and a fresh temporary folder. Collected entries
 * therefore come only from what the test logs itself, plus the lines the collection logs about
 * itself.
 */
#include "QtPrinters.h"
#include "platform/log/LogCapture.h"
#include "platform/log/Logger.h"
#include "platform/testing/BindingPermissions.h"
#include "platform/testing/TimeZoneScope.h"
#include "ui_kit/logging/ExportedLogs.h"
#include "ui_kit/logging/LogArchive.h"
#include "ui_kit/logging/TabSeparatedLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <sys/stat.h>

using namespace TessLogging;

namespace {

// Dates are built in UTC so that expected strings and round trips do not depend on the machine's
// zone.
QDateTime utc(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// Three messages chosen to probe formatting: level 3 reads Notice, level 5 reads Fault, and level
// 9 is out of range and reads @unknown. The second message holds a tab and a line feed, the third
// holds XML-special characters and quotes. Fields run date, level, subsystem, category, sender,
// message, as the expected tab-separated text shows.
std::vector<LogMessage> sampleMessages() {
    return {
        {utc(2024, 5, 3, 14, 25, 11), 3, QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("Document"),
         QStringLiteral("tessery"), QStringLiteral("Opened <private>")},
        {utc(2024, 5, 3, 14, 25, 12), 5, QStringLiteral("photo.vantmere.Oarlight"),
         QStringLiteral("CaptureOne"), QStringLiteral("tessery"),
         QStringLiteral("tab\there and\na second line")},
        {utc(2024, 12, 31, 23, 59, 59), 9, QStringLiteral("sub"), QStringLiteral("cat"),
         QStringLiteral("helper"), QStringLiteral("odd level & <xml> \"quoted\"")},
    };
}

// Each message gets its own wrapper and random id, just as the viewer's entries would.
ExportedLogs documentOf(const std::vector<LogMessage>& messages) {
    std::vector<LogWrapper> wrappers;
    for (const LogMessage& message : messages) {
        wrappers.emplace_back(message);
    }
    return ExportedLogs(std::move(wrappers));
}

class ExportedLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing the shared store keeps entries logged by earlier tests out of the collections
        // here.
        Platform::LogStore::shared().clear();
        ASSERT_TRUE(folder.isValid());
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
};

TEST_F(ExportedLogsTest, tabSeparatedTextIsExact) {
    // The tab and line feed in the second message pass through unescaped, so that entry spans two
    // lines; the last line has no trailing line feed.
    const QString expected = QStringLiteral(
        "level\tsender\tsubsystem\tcategory\tdate\tmessage\n"
        "Notice\ttessery\tphoto.vantmere.Tessery\tDocument\t2024-05-03 14:25:11 +0000\tOpened <private>\n"
        "Fault\ttessery\tphoto.vantmere.Oarlight\tCaptureOne\t2024-05-03 14:25:12 +0000\ttab\there and\na "
        "second line\n"
        "@unknown\thelper\tsub\tcat\t2024-12-31 23:59:59 +0000\todd level & <xml> \"quoted\"");
    EXPECT_EQ(QString::fromUtf8(documentOf(sampleMessages()).write(ExportedLogs::tabSeparatedTextType)),
              expected);
}

TEST_F(ExportedLogsTest, emptyTabSeparatedTextIsTheHeaderAlone) {
    // With no entries the output is the header alone, again with no line feed after it.
    EXPECT_EQ(ExportedLogs().write(ExportedLogs::tabSeparatedTextType),
              QByteArray("level\tsender\tsubsystem\tcategory\tdate\tmessage"));
}

TEST_F(ExportedLogsTest, otherContentTypesGetTabSeparatedText) {
    const ExportedLogs logs = documentOf(sampleMessages());
    // An unrecognised content type falls back to tab-separated text, byte for byte.
    EXPECT_EQ(logs.write(QStringLiteral("public.plain-text")),
              logs.write(ExportedLogs::tabSeparatedTextType));
    // Writable types are tab-separated text and then property list, in that order; only the
    // property list can be read back.
    EXPECT_EQ(ExportedLogs::writableContentTypes(),
              (QStringList{ExportedLogs::tabSeparatedTextType, ExportedLogs::propertyListType}));
    EXPECT_EQ(ExportedLogs::readableContentTypes(), QStringList{ExportedLogs::propertyListType});
}

TEST_F(ExportedLogsTest, levelWords) {
    const QStringList words{QStringLiteral("Undefined"), QStringLiteral("Debug"), QStringLiteral("Info"),
                            QStringLiteral("Notice"),    QStringLiteral("Error"), QStringLiteral("Fault")};
    // Levels 0 through 5 map to the six words in order; 6 and -1 lie outside that range and both
    // give @unknown.
    for (int level = 0; level < words.size(); ++level) {
        EXPECT_EQ(levelDescription(level), words.at(level));
    }
    EXPECT_EQ(levelDescription(6), QStringLiteral("@unknown"));
    EXPECT_EQ(levelDescription(-1), QStringLiteral("@unknown"));
}

TEST_F(ExportedLogsTest, propertyListRoundTripsAndPythonReadsIt) {
    const std::vector<LogMessage> messages = sampleMessages();
    // The archive goes to disk so that an outside reader, Python's plistlib in XML mode, can load
    // it.
    documentOf(messages).writeFile(path(QStringLiteral("logs.plist")), ExportedLogs::propertyListType);

    QProcess python;
    // The script prints the entries as JSON, with each date turned into a plain string because
    // JSON has no date type.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, plistlib, sys\n"
                                 "with open(sys.argv[1], 'rb') as f:\n"
                                 "    entries = plistlib.load(f, fmt=plistlib.FMT_XML)\n"
                                 "print(json.dumps([dict(e, date=e['date'].strftime('%Y-%m-%d %H:%M:%S')) "
                                 "for e in entries]))\n"),
                  path(QStringLiteral("logs.plist"))});
    // The interpreter gets up to 30 seconds; a nonzero exit puts Python's stderr into the failure
    // message.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray parsed = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(parsed.size(), 3);
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        const QJsonObject entry = parsed.at(i).toObject();
        const LogMessage& message = messages.at(std::size_t(i));
        EXPECT_EQ(entry.value(QStringLiteral("composedMessage")).toString(), message.composedMessage);
        EXPECT_EQ(entry.value(QStringLiteral("subsystem")).toString(), message.subsystem);
        EXPECT_EQ(entry.value(QStringLiteral("category")).toString(), message.category);
        EXPECT_EQ(entry.value(QStringLiteral("sender")).toString(), message.sender);
        EXPECT_EQ(entry.value(QStringLiteral("level")).toInt(), message.level);
        // Python's date string carries no zone, so it is compared with the sample's UTC date in
        // the same pattern.
        EXPECT_EQ(entry.value(QStringLiteral("date")).toString(),
                  message.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    const ExportedLogs read = ExportedLogs::readFile(path(QStringLiteral("logs.plist")));
    // messages() strips the wrappers, so the ids play no part in this comparison.
    EXPECT_EQ(read.messages(), messages);
}

TEST_F(ExportedLogsTest, readingGivesNewIdsAndLogs) {
    const ExportedLogs written = documentOf(sampleMessages());
    // Only the library's own subsystem is captured, so the lines checked are those that the write
    // and read calls log.
    Platform::LogCapture capture(QStringLiteral("photo.vantmere.tess-widgets"));
    const ExportedLogs read = ExportedLogs::read(written.write(ExportedLogs::propertyListType));
    ASSERT_EQ(read.logEntries.size(), written.logEntries.size());
    // Reading builds fresh wrappers, so ids never carry over from the written document.
    EXPECT_NE(read.logEntries.front().id, written.logEntries.front().id);
    // The write logs its count, then the read logs its source as <private> and finally its count.
    EXPECT_EQ(capture.messages(), (QStringList{QStringLiteral("Archiving 3 as property list."),
                                               QStringLiteral("Reading logs from <private>"),
                                               QStringLiteral("Read 3 logs from disk")}));
}

// An archive's dates are UTC; a local clock that skips or repeats that hour changes nothing.
TEST_F(ExportedLogsTest, archivedDatesReadAsUTCWhateverTheLocalClockSkipsOrRepeats) {
    // Sets the process's zone for the test's duration, so local-time conversions pass through a
    // zone with daylight saving.
    const Testing::TimeZoneScope zone("America/New_York");
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        // The hour New York's clocks skip in spring and repeat in autumn.
        {"2024-03-10T02:15:00Z", utc(2024, 3, 10, 2, 15, 0)},
        {"2024-03-10T02:59:59Z", utc(2024, 3, 10, 2, 59, 59)},
        {"2024-11-03T01:30:00Z", utc(2024, 11, 3, 1, 30, 0)},
        {"2024-11-03T01:00:00Z", utc(2024, 11, 3, 1, 0, 0)},
        {"2024-07-01T12:00:00Z", utc(2024, 7, 1, 12, 0, 0)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        // A minimal archive holding one entry, whose date is the case's text and whose string
        // fields are all empty.
        const QByteArray archive =
            QByteArray("<plist version=\"1.0\"><array><dict><key>level</key><integer>3</integer>"
                       "<key>date</key><date>") +
            testCase.text +
            "</date><key>subsystem</key><string/><key>category</key><string/>"
            "<key>sender</key><string/><key>composedMessage</key><string/>"
            "</dict></array></plist>";
        const std::vector<LogMessage> read = unarchivedLogMessages(archive);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read.front().date, testCase.expected);
        // The date read back carries a zero offset, not the local zone's.
        EXPECT_EQ(read.front().date.offsetFromUtc(), 0);

        // The written date is the same instant expressed in local time; archiving it and reading
        // it back must still give the UTC instant.
        LogMessage written = sampleMessages().front();
        written.date = testCase.expected.toLocalTime();
        const std::vector<LogMessage> roundTrip = unarchivedLogMessages(archivedLogMessages({written}));
        ASSERT_EQ(roundTrip.size(), 1u);
        EXPECT_EQ(roundTrip.front().date, testCase.expected);
    }
}

// One malformed-archive row: a name for the test log and the bytes to read.
struct MalformedCase {
    const char* name;
    const char* contents;
};

// Names the case where the test log shows its parameter.
void PrintTo(const MalformedCase& row, std::ostream* out) {
    *out << row.name;
}

class MalformedArchive : public ExportedLogsTest, public ::testing::WithParamInterface<MalformedCase> {};

// Reading must throw LogFileError with the fixed description and a nonempty failure reason; if
// read returns normally, the test fails.
TEST_P(MalformedArchive, isAnErrorNotACrash) {
    try {
        ExportedLogs::read(QByteArray(GetParam().contents));
        FAIL() << "read " << GetParam().name;
    } catch (const LogFileError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The log file could not be read."));
        EXPECT_FALSE(error.failureReason().isEmpty());
    }
}

// The rows cover empty input, plain text, truncated XML, a dictionary root, an array of
// non-dictionaries, an entry missing keys, a non-integer level and an impossible hour 25. The name
// generator appends each row's name to the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedArchive,
    ::testing::Values(
        MalformedCase{"empty", ""}, MalformedCase{"text", "level\tsender\n"},
        MalformedCase{"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>level"},
        MalformedCase{"dictionaryRoot",
                      "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>"},
        MalformedCase{"foreignEntries", "<plist version=\"1.0\"><array><string>b</string></array></plist>"},
        MalformedCase{"missingKey", "<plist version=\"1.0\"><array><dict><key>level</key><integer>3</integer>"
                                    "</dict></array></plist>"},
        MalformedCase{
            "badLevel",
            "<plist version=\"1.0\"><array><dict><key>level</key><integer>x</integer>"
            "<key>date</key><date>2024-05-03T14:25:11Z</date><key>subsystem</key><string/>"
            "<key>category</key><string/><key>sender</key><string/><key>composedMessage</key><string/>"
            "</dict></array></plist>"},
        MalformedCase{
            "badDate",
            "<plist version=\"1.0\"><array><dict><key>level</key><integer>3</integer>"
            "<key>date</key><date>2024-03-10T25:15:00Z</date><key>subsystem</key><string/>"
            "<key>category</key><string/><key>sender</key><string/><key>composedMessage</key><string/>"
            "</dict></array></plist>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportedLogsTest, readingAFolderIsAnError) {
    // A folder path and a missing path both throw rather than return an empty document.
    EXPECT_THROW(ExportedLogs::readFile(folder.path()), LogFileError);
    EXPECT_THROW(ExportedLogs::readFile(path(QStringLiteral("missing.plist"))), LogFileError);
}

// A file that cannot be read is told in plain words with what to do, never in the
// system's own ("Permission denied"): a folder, and a file the user may not read.
TEST_F(ExportedLogsTest, aFileThatCannotBeReadIsToldInPlainWordsWithWhatToDo) {
    const Testing::BindingPermissions permissions;
    // The unreadable-file case relies on permissions taking effect, so the test skips where they
    // are not active.
    if (!permissions.active()) {
        GTEST_SKIP() << "permissions cannot bind here";
    }
    const QString unreadable = path(QStringLiteral("unreadable.plist"));
    QFile file(unreadable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Mode 0 clears every permission bit on the empty file.
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0), 0);
    for (const QString& tried : {folder.path(), unreadable}) {
        SCOPED_TRACE(tried.toStdString());
        try {
            ExportedLogs::readFile(tried);
            ADD_FAILURE() << "an unreadable file was read";
        } catch (const LogFileError& error) {
            // The reason must not contain the system's text for EACCES, in any letter case, and
            // the suggestion must be a sentence ending in a full stop.
            EXPECT_FALSE(error.failureReason().contains(QString::fromLocal8Bit(std::strerror(EACCES)),
                                                        Qt::CaseInsensitive))
                << error.failureReason().toStdString();
            EXPECT_TRUE(error.recoverySuggestion().endsWith(u'.'))
                << error.recoverySuggestion().toStdString();
        }
    }
}

TEST_F(ExportedLogsTest, collectingReadsTheStoreAndLogs) {
    // Entries logged here carry this process as their sender, so they pass the process filter.
    const Platform::Logger app(QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("Tests"));
    // Only the %{public}s argument is shown, so the entry's text is "first entry".
    app.notice("first %{public}s", "entry");
    app.error("second");
    // The capture starts after the two entries, so it sees only the collection's own lines.
    Platform::LogCapture capture(QStringLiteral("photo.vantmere.tess-widgets"));
    ExportedLogs logs;
    logs.collectLogs(Platform::LogStore::shared(), true);
    // The collection's own first lines are in the store by the time it is read.
    ASSERT_EQ(logs.logEntries.size(), 4u);
    // When the store is read it holds the two test entries plus the collection's "Beginning" and
    // "Filtering" lines, four in all; "Read 4 logs from store" is logged after that.
    EXPECT_EQ(logs.logEntries.at(2).log->composedMessage, QStringLiteral("Beginning to read logs"));
    // Drops the collection's own lines so the checks below see only the test's two entries.
    logs.logEntries.erase(logs.logEntries.begin() + 2, logs.logEntries.end());
    EXPECT_EQ(logs.logEntries.at(0).log->composedMessage, QStringLiteral("first entry"));
    // The logger's notice and error calls map to the notice and error values of LogEntryLevel.
    EXPECT_EQ(logs.logEntries.at(0).log->level, int(LogEntryLevel::notice));
    EXPECT_EQ(logs.logEntries.at(1).log->level, int(LogEntryLevel::error));
    EXPECT_EQ(logs.logEntries.at(1).log->sender, processName());
    EXPECT_EQ(capture.messages(),
              (QStringList{QStringLiteral("Beginning to read logs"),
                           QStringLiteral("Filtering logs for process name '%1'").arg(processName()),
                           QStringLiteral("Read 4 logs from store")}));
}

TEST_F(ExportedLogsTest, collectingTwiceGivesNewIds) {
    Platform::Logger(QStringLiteral("s"), QStringLiteral("c")).notice("one");
    ExportedLogs logs;
    logs.collectLogs(Platform::LogStore::shared(), false);
    std::set<QUuid> first;
    for (const LogWrapper& wrapper : logs.logEntries) {
        first.insert(wrapper.id);
    }
    // The second collection rebuilds every wrapper, so no id from the first collection may appear
    // again.
    logs.collectLogs(Platform::LogStore::shared(), false);
    for (const LogWrapper& wrapper : logs.logEntries) {
        EXPECT_EQ(first.count(wrapper.id), 0u);
    }
}

TEST_F(ExportedLogsTest, filterDropsEntriesOfOtherImages) {
    // An entry appended straight to the store under a sender other than this process.
    Platform::LogStore::shared().append({QDateTime::currentDateTime(), Platform::LogLevel::Info,
                                         QStringLiteral("org.example.framework"), QStringLiteral("Net"),
                                         QStringLiteral("libexample"), QStringLiteral("from a library")});
    Platform::Logger(QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("Tests")).notice("own");
    ExportedLogs logs;
    logs.collectLogs(Platform::LogStore::shared(), true);
    for (const LogWrapper& wrapper : logs.logEntries) {
        EXPECT_EQ(wrapper.log->sender, processName());
    }
    // The foreign entry was stored first, yet the first kept entry is the test's own, so the
    // filter removed the foreign one.
    EXPECT_EQ(logs.logEntries.front().log->composedMessage, QStringLiteral("own"));
    // Collecting unfiltered keeps the entry from the foreign sender.
    logs.collectLogs(Platform::LogStore::shared(), false);
    // Collecting also logs; the library's own lines are among the entries now.
    bool foundLibrary = false;
    for (const LogWrapper& wrapper : logs.logEntries) {
        foundLibrary = foundLibrary || wrapper.log->sender == QStringLiteral("libexample");
    }
    EXPECT_TRUE(foundLibrary);
}

TEST_F(ExportedLogsTest, privateArgumentsStayPrivateInBothExports) {
    // The plain %s argument is private and must be redacted; the %{public}s argument is shown.
    Platform::Logger(QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("Tests"))
        .notice("Opened %s for %{public}s", "/home/someone/secret.shotlist", "Ada");
    ExportedLogs logs;
    logs.collectLogs(Platform::LogStore::shared(), true);
    for (const QString& type : ExportedLogs::writableContentTypes()) {
        const QByteArray contents = logs.write(type);
        // The property list escapes angle brackets as entities while the tab-separated text keeps
        // them raw, so the test accepts either form.
        EXPECT_TRUE(contents.contains("Opened &lt;private&gt; for Ada") ||
                    contents.contains("Opened <private> for Ada"))
            << type.toStdString();
        EXPECT_FALSE(contents.contains("secret")) << type.toStdString();
    }
}

TEST_F(ExportedLogsTest, controlCharactersKeepThePropertyListReadable) {
    LogMessage message = sampleMessages().front();
    // U+0007 is not allowed in XML 1.0, so writing it raw would leave the archive unreadable.
    message.composedMessage = QStringLiteral("bell\x07here");
    const ExportedLogs read = ExportedLogs::read(documentOf({message}).write(ExportedLogs::propertyListType));
    ASSERT_EQ(read.logEntries.size(), 1u);
    // The bell comes back as U+FFFD, the replacement character, and the text around it is kept.
    EXPECT_EQ(read.logEntries.front().log->composedMessage, QStringLiteral("bell\uFFFDhere"));
}

} // namespace
