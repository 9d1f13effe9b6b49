#include "app/live/CaptureFolderComparison.h"
#include "platform/log/Logger.h"
#include "session_core/indexing/WalkFileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// The disk, but looking at the RAW file at `failing` (relative to the capture folder)
// gives an I/O error, as on a network share.
class OneFileFails : public Keelstone::WalkFileSystem {
public:
    explicit OneFileFails(QString failing)
        : m_failing(std::move(failing)) {}

    int status(int parent, const QString& folder, const char* name, struct stat& result) const override {
        if (folder + QString::fromUtf8(name) == m_failing) {
            errno = EIO;
            return -1;
        }
        return WalkFileSystem::status(parent, folder, name, result);
    }

private:
    QString m_failing;
};

void write(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("raw");
}

void write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

const Platform::Logger& comparisonLogger() {
    static const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("StorageCoordinator"));
    return logger;
}

// A file that cannot be looked at now is not gone, nor is one the walk found gone: no
// stored row is ever to be removed, while the rest of the folder catches up.
TEST(CaptureFolderComparison, AStoredFileThatCannotBeLookedAtIsKeptAndTheRestComparedAsEver) {
    QTemporaryDir capture;
    ASSERT_TRUE(capture.isValid());
    const QString root = capture.path() + QLatin1Char('/');
    for (const char* file : {"A_0001.IIQ", "B_0001.IIQ", "Shot/S_0001.IIQ", "Shot/S_0002.IIQ"}) {
        write(root + QString::fromLatin1(file));
    }
    const QHash<QString, std::int64_t> stored{{QStringLiteral("A_0001.IIQ"), 3},
                                              {QStringLiteral("B_0001.IIQ"), 3},
                                              {QStringLiteral("Shot/S_0002.IIQ"), 3},
                                              {QStringLiteral("gone.IIQ"), 3},
                                              {QStringLiteral("Shot/gone.IIQ"), 3}};
    for (const QString& failing : {QStringLiteral("B_0001.IIQ"), QStringLiteral("Shot/S_0002.IIQ")}) {
        SCOPED_TRACE(failing.toStdString());
        const OneFileFails disk(failing);
        const std::optional<Tessery::CaptureFolderComparison> comparison = Tessery::compareCaptureFolder(
            root, std::nullopt, [&] { return stored; }, std::nullopt, false, [] { return false; },
            comparisonLogger(), disk);
        ASSERT_TRUE(comparison.has_value());
        EXPECT_EQ(comparison->added, QStringList{QStringLiteral("Shot/S_0001.IIQ")});
        ASSERT_EQ(comparison->skipped.size(), 1u);
        EXPECT_EQ(comparison->skipped.front().unreadItems(), QStringList{failing});
        EXPECT_FALSE(comparison->holdsNoneOfTheStored);
        EXPECT_EQ(comparison->stored, 5u);
    }
}

// The disk, but opening the folder `failing` (relative to the capture folder) fails
// with `code`, as a dead network mount inside the capture folder does.
class OneFolderFails : public Keelstone::WalkFileSystem {
public:
    OneFolderFails(QString failing, int code)
        : m_failing(std::move(failing))
        , m_code(code) {}

    int openFolder(int parent, const QString& folder, const char* name) const override {
        if (folder + QString::fromUtf8(name) == m_failing) {
            errno = m_code;
            return -1;
        }
        return WalkFileSystem::openFolder(parent, folder, name);
    }

private:
    QString m_failing;
    int m_code;
};

// What a folder holds against what was counted: a file is the one counted when a row has
// its path and its size, and a folder is the one counted in unless it holds none of them
// and not every counted path either.
struct HeldCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> disk; // path, contents
    std::vector<std::pair<const char*, std::int64_t>> stored;
    QStringList added;
    QStringList changed;
    bool holdsNone;
    // A folder inside whose opening fails (ENOTCONN): what was counted there is not looked for.
    const char* deadFolder = nullptr;
    // Counted files looked for and not found at their paths.
    std::size_t missing = 0;
};

void PrintTo(const HeldCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CaptureFolderHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(CaptureFolderHeld, AddsOnlyToTheFolderTheFilesWereCountedInAndRemovesNothing) {
    const HeldCase& testCase = GetParam();
    QTemporaryDir capture;
    ASSERT_TRUE(capture.isValid());
    const QString root = capture.path() + QLatin1Char('/');
    QDir().mkpath(root);
    for (const auto& [path, contents] : testCase.disk) {
        write(root + QString::fromLatin1(path), QByteArray(contents));
    }
    QHash<QString, std::int64_t> stored;
    for (const auto& [path, size] : testCase.stored) {
        stored.insert(QString::fromLatin1(path), size);
    }
    const OneFolderFails disk(QString::fromLatin1(testCase.deadFolder ? testCase.deadFolder : ""), ENOTCONN);
    // Everything on the disk was written after the document was saved.
    const std::optional<Tessery::CaptureFolderComparison> comparison = Tessery::compareCaptureFolder(
        root, std::nullopt, [&] { return stored; }, QDateTime::currentDateTime().addSecs(-60), true,
        [] { return false; }, comparisonLogger(), disk);
    ASSERT_TRUE(comparison.has_value());
    QStringList added = comparison->added;
    added.sort();
    QStringList changed = comparison->changed;
    changed.sort();
    EXPECT_EQ(added, testCase.added);
    EXPECT_EQ(changed, testCase.changed);
    EXPECT_EQ(comparison->holdsNoneOfTheStored, testCase.holdsNone);
    EXPECT_EQ(comparison->missing, testCase.missing);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CaptureFolderHeld,
    ::testing::Values(
        HeldCase{"FilesAddedAndRemovedWhileUnwatched",
                 {{"A/A_1.IIQ", "raw"}, {"A/A_4.IIQ", "raw"}},
                 {{"A/A_1.IIQ", 3}, {"A/A_2.IIQ", 3}, {"A/A_3.IIQ", 3}},
                 {QStringLiteral("A/A_4.IIQ")},
                 {QStringLiteral("A/A_1.IIQ")},
                 false,
                 nullptr,
                 2},
        HeldCase{"AnotherCardWithTheSameNamesAndOtherSizes",
                 {{"A/A_1.IIQ", "other"}, {"A/A_9.IIQ", "other"}},
                 {{"A/A_1.IIQ", 3}, {"A/A_2.IIQ", 3}},
                 {},
                 {},
                 true},
        // Every counted file rewritten in place: the same folder, whose new frame is counted
        // and whose rewritten files are read again.
        HeldCase{"EveryCountedFileRewrittenInPlace",
                 {{"A/A_1.IIQ", "rewritten"}, {"A/A_2.IIQ", "rewritten"}, {"A/A_9.IIQ", "raw"}},
                 {{"A/A_1.IIQ", 3}, {"A/A_2.IIQ", 3}},
                 {QStringLiteral("A/A_9.IIQ")},
                 {QStringLiteral("A/A_1.IIQ"), QStringLiteral("A/A_2.IIQ")},
                 false},
        // A file counted in the test folder or a hidden one is not looked for.
        HeldCase{"FilesCountedWhereTheWalkDoesNotLookAreNotMissing",
                 {{"A/A_1.IIQ", "raw"}},
                 {{"A/A_1.IIQ", 3}, {"A/.A_2.IIQ", 3}, {"A/CaptureOne/A_3.IIQ", 3}},
                 {},
                 {QStringLiteral("A/A_1.IIQ")},
                 false},
        HeldCase{"AStrayFileInTheBareMountPoint", {{"A/A_26.IIQ", "raw"}}, {{"A/A_1.IIQ", 3}}, {}, {}, true},
        HeldCase{"AnEmptyFolder", {}, {{"A/A_1.IIQ", 3}}, {}, {}, true},
        // Written anew in place beside the counted files: its row takes its size and
        // metadata again.
        HeldCase{"AFileAtACountedPathWithAnotherSizeIsReadAgain",
                 {{"A/A_1.IIQ", "raw"}, {"A/A_2.IIQ", "rewritten"}, {"A/A_3.IIQ", "raw"}},
                 {{"A/A_1.IIQ", 3}, {"A/A_2.IIQ", 3}},
                 {QStringLiteral("A/A_3.IIQ")},
                 {QStringLiteral("A/A_1.IIQ"), QStringLiteral("A/A_2.IIQ")},
                 false},
        HeldCase{"NothingCountedYet", {{"A/A_1.IIQ", "raw"}}, {}, {QStringLiteral("A/A_1.IIQ")}, {}, false},
        HeldCase{"EveryCountedFileInAFolderThatCannotBeOpened",
                 {{"A/A_1.IIQ", "raw"}, {"B/B_1.IIQ", "raw"}},
                 {{"A/A_1.IIQ", 3}},
                 {QStringLiteral("B/B_1.IIQ")},
                 {},
                 false,
                 "A"}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Returns once the file system stamps what changes in `folder` after `moment` (its
// clock may run a tick behind): a probe file there is written until it is.
void stampAfter(const QString& folder, const QDateTime& moment) {
    const std::int64_t after = moment.toMSecsSinceEpoch() * 1'000'000 + 999'999;
    const QString probe = folder + QStringLiteral("/.probe");
    for (;;) {
        write(probe);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(probe).constData(), &status), 0);
        if (static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec >
            after) {
            break;
        }
    }
    QFile::remove(probe);
}

// A counted file put in place by another, after the moment the comparison reads from,
// is read again though its size and its modification time say nothing changed: the
// copy keeps the other file's older time, and a move keeps it too.
struct ReplacedCase {
    const char* name;
    QStringList command; // run in the capture folder
};

void PrintTo(const ReplacedCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CaptureFolderReplaced : public ::testing::TestWithParam<ReplacedCase> {};

TEST_P(CaptureFolderReplaced, IsReadAgain) {
    QTemporaryDir capture;
    ASSERT_TRUE(capture.isValid());
    const QString root = capture.path() + QLatin1Char('/');
    // Counted and left alone, and another card's frame of the same name and size, all
    // written long before.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    for (const char* path : {"A/A_1.IIQ", "A/A_2.IIQ", "Other/A_2.IIQ"}) {
        write(root + QString::fromLatin1(path));
        QFile file(root + QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QDateTime since = QDateTime::currentDateTime();
    stampAfter(capture.path(), since);
    QProcess process;
    process.setWorkingDirectory(root);
    process.start(GetParam().command.front(), GetParam().command.mid(1));
    ASSERT_TRUE(process.waitForFinished());
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_EQ(QFileInfo(root + QStringLiteral("A/A_2.IIQ")).lastModified().date(), old.date());

    const QHash<QString, std::int64_t> stored{{QStringLiteral("A/A_1.IIQ"), 3},
                                              {QStringLiteral("A/A_2.IIQ"), 3}};
    const std::optional<Tessery::CaptureFolderComparison> comparison = Tessery::compareCaptureFolder(
        root, std::nullopt, [&] { return stored; }, since, true, [] { return false; }, comparisonLogger());
    ASSERT_TRUE(comparison.has_value());
    EXPECT_EQ(comparison->changed, QStringList{QStringLiteral("A/A_2.IIQ")});
}

INSTANTIATE_TEST_SUITE_P(
    Files, CaptureFolderReplaced,
    ::testing::Values(ReplacedCase{"CopiedOverWithItsTimesKept",
                                   {QStringLiteral("cp"), QStringLiteral("-p"),
                                    QStringLiteral("Other/A_2.IIQ"), QStringLiteral("A/A_2.IIQ")}},
                      ReplacedCase{"MovedOverIt",
                                   {QStringLiteral("mv"), QStringLiteral("Other/A_2.IIQ"),
                                    QStringLiteral("A/A_2.IIQ")}}),
    [](const ::testing::TestParamInfo<ReplacedCase>& info) { return std::string(info.param.name); });

// A Capture One settings file that gives its RAW file an exposure date.
QByteArray exposureSettings(std::int64_t epochSeconds) {
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\">\n<E K=\"Exp_Date\" V=\"") +
           QByteArray::number(static_cast<qlonglong>(epochSeconds)) + QByteArrayLiteral("\"/>\n</IMG>\n");
}

QDateTime exposure(std::int64_t epochSeconds) {
    return QDateTime::fromSecsSinceEpoch(epochSeconds, QTimeZone::utc());
}

// Files at the stored paths with the stored sizes, as one camera model writes them on every
// card: they are the stored files only where they are the captures the rows know, by the
// exposure date a row holds against the one their files give now.
struct CaptureCase {
    const char* name;
    // The exposure dates the files on the disk give (0: no settings file), by file.
    std::vector<std::pair<const char*, std::int64_t>> disk;
    // The exposure dates the rows hold (0: none), by file.
    std::vector<std::pair<const char*, std::int64_t>> stored;
    bool holdsNone;
    QStringList added;
    QStringList changed;
    // The RAW files in it that are not stored ones.
    std::size_t notStored;
};

void PrintTo(const CaptureCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CaptureFolderCaptures : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureFolderCaptures, AreTheStoredOnesOnlyWhereTheirExposuresAgree) {
    const CaptureCase& testCase = GetParam();
    QTemporaryDir capture;
    ASSERT_TRUE(capture.isValid());
    const QString root = capture.path() + QLatin1Char('/');
    for (const auto& [path, seconds] : testCase.disk) {
        const QString raw = root + QString::fromLatin1(path);
        write(raw);
        if (seconds != 0) {
            const QFileInfo info(raw);
            write(info.absolutePath() + QStringLiteral("/CaptureOne/Settings153/") + info.fileName() +
                      QStringLiteral(".cos"),
                  exposureSettings(seconds));
        }
    }
    Tessery::StoredFiles stored;
    QHash<QString, QDateTime> dates;
    for (const auto& [path, seconds] : testCase.stored) {
        stored.sizes.insert(QString::fromLatin1(path), 3);
        if (seconds != 0) {
            dates.insert(QString::fromLatin1(path), exposure(seconds));
        }
    }
    stored.exposureDates = [&](const QStringList& paths) {
        QHash<QString, QDateTime> asked;
        for (const QString& path : paths) {
            if (dates.contains(path)) {
                asked.insert(path, dates.value(path));
            }
        }
        return asked;
    };
    // Everything on the disk was written after the document was saved.
    const std::optional<Tessery::CaptureFolderComparison> comparison = Tessery::compareCaptureFolder(
        root, std::nullopt, [&] { return stored; }, QDateTime::currentDateTime().addSecs(-60), true,
        [] { return false; }, comparisonLogger());
    ASSERT_TRUE(comparison.has_value());
    EXPECT_EQ(comparison->holdsNoneOfTheStored, testCase.holdsNone);
    QStringList added = comparison->added;
    added.sort();
    QStringList changed = comparison->changed;
    changed.sort();
    EXPECT_EQ(added, testCase.added);
    EXPECT_EQ(changed, testCase.changed);
    EXPECT_EQ(comparison->notStored, testCase.notStored);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CaptureFolderCaptures,
    ::testing::Values(
        CaptureCase{"AnotherCardWithTheSameNamesAndSizes",
                    {{"A/A_1.IIQ", 1800000001}, {"A/A_2.IIQ", 1800000002}, {"A/A_9.IIQ", 1800000009}},
                    {{"A/A_1.IIQ", 1700000001}, {"A/A_2.IIQ", 1700000002}},
                    true,
                    {},
                    {},
                    3},
        CaptureCase{"TheCapturesCounted",
                    {{"A/A_1.IIQ", 1700000001}, {"A/A_2.IIQ", 1700000002}, {"A/A_9.IIQ", 1700000009}},
                    {{"A/A_1.IIQ", 1700000001}, {"A/A_2.IIQ", 1700000002}},
                    false,
                    {QStringLiteral("A/A_9.IIQ")},
                    {QStringLiteral("A/A_1.IIQ"), QStringLiteral("A/A_2.IIQ")},
                    1},
        // One file replaced by another capture beside the counted ones: the folder is
        // the one counted in, and the replaced file is read again.
        CaptureCase{"OneCountedFileReplacedByAnotherCapture",
                    {{"A/A_1.IIQ", 1700000001}, {"A/A_2.IIQ", 1800000002}},
                    {{"A/A_1.IIQ", 1700000001}, {"A/A_2.IIQ", 1700000002}},
                    false,
                    {},
                    {QStringLiteral("A/A_1.IIQ"), QStringLiteral("A/A_2.IIQ")},
                    0},
        // Nothing to tell them apart by: path and size stand.
        CaptureCase{"RowsWithoutExposureDates",
                    {{"A/A_1.IIQ", 1800000001}, {"A/A_9.IIQ", 1800000009}},
                    {{"A/A_1.IIQ", 0}},
                    false,
                    {QStringLiteral("A/A_9.IIQ")},
                    {QStringLiteral("A/A_1.IIQ")},
                    1},
        CaptureCase{"FilesThatGiveNoExposureDate",
                    {{"A/A_1.IIQ", 0}, {"A/A_9.IIQ", 0}},
                    {{"A/A_1.IIQ", 1700000001}},
                    false,
                    {QStringLiteral("A/A_9.IIQ")},
                    {QStringLiteral("A/A_1.IIQ")},
                    1}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

} // namespace
