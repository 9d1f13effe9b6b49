/*
 * Checks the list of recently used documents that RecentDocuments keeps in a UserDefaults file
 * inside a temporary folder. The tests cover the order, duplicates, the size bound, leaving out
 * files that no longer exist, and clearing the list.
 */
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/RecentDocuments.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RecentDocumentsTest, MostRecentFirstWithoutDuplicatesAndBounded) {
    QTemporaryDir folder;
    Platform::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    Platform::RecentDocuments recent(defaults);
    QStringList made;
    // maximumCount + 2 files are noted in turn, so the two oldest (made[0] and made[1]) must drop
    // off the end.
    for (int index = 0; index < Platform::RecentDocuments::maximumCount + 2; ++index) {
        const QString path = folder.filePath(QStringLiteral("doc%1.txt").arg(index));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        made << path;
        recent.note(path);
    }
    // Noting made[5] again moves it to the front instead of adding it a second time. With
    // maximumCount at 10, as made[11] being second implies, the list reads 5, 11, 10, …, 6, 4, 3,
    // 2.
    recent.note(made[5]);
    const QStringList paths = recent.paths();
    ASSERT_EQ(paths.size(), Platform::RecentDocuments::maximumCount);
    EXPECT_EQ(paths[0], made[5]);
    EXPECT_EQ(paths[1], made[11]);
    EXPECT_EQ(paths.count(made[5]), 1);
    EXPECT_FALSE(paths.contains(made[0]));
}

TEST(RecentDocumentsTest, FilesThatAreGoneAreLeftOutAndClearEmpties) {
    QTemporaryDir folder;
    Platform::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    Platform::RecentDocuments recent(defaults);
    const QString kept = folder.filePath(QStringLiteral("kept.txt"));
    const QString gone = folder.filePath(QStringLiteral("gone.txt"));
    for (const QString& path : {kept, gone}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        recent.note(path);
    }
    ASSERT_TRUE(QFile::remove(gone));
    // paths() leaves out the removed file even though it was noted, so the list is checked against
    // the disk when it is read.
    EXPECT_EQ(recent.paths(), QStringList{kept});
    recent.clear();
    EXPECT_TRUE(recent.paths().isEmpty());
}

} // namespace
