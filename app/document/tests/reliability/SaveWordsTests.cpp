// A save whose new file SQLite cannot write says why in the words of the file system, and
// what to do, never SQLite's own, which the log keeps.
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/tests/DocumentFixtures.h"
#include "platform/log/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace DocumentTesting;

struct UnwritableFile {
    const char* name;
    // Makes what stands at `path`, the file the document is written to.
    void (*make)(const QString& path);
    // The reason told, given the path.
    QString (*reason)(const QString& path);
    // SQLite's words, which only the log carries.
    const char* sqliteWords;
};

void PrintTo(const UnwritableFile& file, std::ostream* out) {
    *out << file.name;
}

class SaveWordsReliability : public ::testing::TestWithParam<UnwritableFile> {};

TEST_P(SaveWordsReliability, theReasonIsTheFileSystemsAndTheLogKeepsSqlitesWords) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = savedWithShots(*controller, folder.filePath(QStringLiteral("Shoot.shotlist")), 2);
    Platform::Document* document = controller->openDocument(source);
    ASSERT_NE(document, nullptr);
    const QString path = folder.filePath(QStringLiteral("Other/.Shoot.shotlist.a1B2c3"));
    GetParam().make(path);
    const Platform::LogCapture log;
    try {
        shotlist(document).fileWrapperForSaving({})->write(path, std::nullopt);
        ADD_FAILURE() << "written";
    } catch (const Tessery::ShotlistDocumentError& error) {
        EXPECT_EQ(error.kind(), Tessery::ShotlistDocumentError::Kind::couldNotSave);
        EXPECT_EQ(error.failureReason().toStdString(), GetParam().reason(path).toStdString());
        EXPECT_TRUE(error.recoverySuggestion().contains(QStringLiteral("Save As")))
            << error.recoverySuggestion().toStdString();
    }
    const QStringList logged = log.messages().filter(QStringLiteral("Failed to write database to"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QString::fromLatin1(GetParam().sqliteWords))) << logged[0].toStdString();
    controller->discard(*document);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveWordsReliability,
    ::testing::Values(
        // Its folder went away.
        UnwritableFile{
            "missingFolder", [](const QString&) {},
            [](const QString& path) {
                return QStringLiteral("The folder “%1” doesn’t exist.").arg(QFileInfo(path).absolutePath());
            },
            "unable to open database file"},
        UnwritableFile{"aFolderWhereTheFileBelongs",
                       [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
                       [](const QString&) {
                           return QStringLiteral("“.Shoot.shotlist.a1B2c3” is a folder, not a file.");
                       },
                       "unable to open database file"},
        // Another program wrote something of its own there.
        UnwritableFile{"notADatabase",
                       [](const QString& path) {
                           ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
                           writeFile(path, QByteArray(4096, 'x'));
                       },
                       [](const QString&) {
                           return QStringLiteral(
                               "Another program changed the new file while it was written.");
                       },
                       "file is not a database"}),
    [](const ::testing::TestParamInfo<UnwritableFile>& info) { return std::string(info.param.name); });

} // namespace
