/*
 * Checks saveSafely, which writes a FileWrapper's contents to a target path. The tests cover a
 * first write and a replacement with no stray files left, the permissions of new files under
 * several umasks with saves running on several threads, copying a wrapper made from an existing
 * file, and saving through symbolic links whether or not their target is there. They also check
 * that a folder at the destination and a missing parent folder both fail without changing the
 * disk.
 */
#include "platform/documents/DocumentError.h"
#include "platform/documents/SafeSave.h"
#include "platform/testing/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Testing::readFile;

TEST(SafeSaveTest, WritesANewFileAndReplacesAnExistingOne) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("doc.bin"));
    Platform::saveSafely(Platform::FileWrapper("first"), target);
    EXPECT_EQ(readFile(target), QByteArray("first"));
    Platform::saveSafely(Platform::FileWrapper("second"), target);
    EXPECT_EQ(readFile(target), QByteArray("second"));
    // QDir::Hidden is included so that any dot-named file a save left beside the document would
    // show up in the list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.bin")});
}

// A new file gets the permissions the user's umask allows. Saves on several threads at
// once read the mask without setting it for a moment, so none of them sees (or leaves)
// another's passing value.
TEST(SafeSaveTest, ANewFileFollowsTheUmaskWhichSavesLeaveAsItWas) {
    QTemporaryDir folder;
    // Sets a known mask and keeps the one the process had, which is put back after the loop.
    const mode_t previous = ::umask(022);
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        std::vector<std::thread> savers;
        // Each thread has a vector of its own, so the threads record modes without a lock and read
        // them only after all have joined.
        std::vector<std::vector<mode_t>> modes(4);
        for (std::size_t thread = 0; thread < modes.size(); ++thread) {
            savers.emplace_back([&, thread] {
                for (int index = 0; index < 25; ++index) {
                    const QString target =
                        folder.filePath(QStringLiteral("new %1 %2 %3").arg(mask).arg(thread).arg(index));
                    Platform::saveSafely(Platform::FileWrapper("contents"), target);
                    struct stat info {};
                    ::stat(QFile::encodeName(target).constData(), &info);
                    modes[thread].push_back(info.st_mode & 0777);
                }
            });
        }
        for (std::thread& saver : savers) {
            saver.join();
        }
        for (const std::vector<mode_t>& saved : modes) {
            for (const mode_t mode : saved) {
                // For example, a mask of 027 gives 0666 & ~027 = 0640, and a mask of 077 gives
                // 0600.
                EXPECT_EQ(mode, 0666 & ~mask);
            }
        }
        // umask returns the mask it replaces, so getting the test's own mask back shows that the
        // saves left it unchanged. Setting it again to that same value changes nothing.
        EXPECT_EQ(::umask(mask), mask);
    }
    ::umask(previous);
}

TEST(SafeSaveTest, AFileWrapperOfAFileCopiesIt) {
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source"));
    // A little over 3 MiB, so the copy cannot be a single small buffer. Distinct first and last
    // bytes make a truncated or shifted copy fail the comparison.
    QByteArray large(3 * 1024 * 1024 + 17, 'x');
    large[0] = 'a';
    large[large.size() - 1] = 'z';
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(large);
    }
    // forFile refers to the file by its path rather than holding its bytes, as path() shows.
    const auto wrapper = Platform::FileWrapper::forFile(source);
    EXPECT_EQ(wrapper->path(), source);
    Platform::saveSafely(*wrapper, folder.filePath(QStringLiteral("copy")));
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("copy"))), large);
}

TEST(SafeSaveTest, SavingThroughASymbolicLinkReplacesTheFileItPointsTo) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("doc.bin"));
    const QString link = folder.filePath(QStringLiteral("link.bin"));
    Platform::saveSafely(Platform::FileWrapper("first"), target);
    ASSERT_TRUE(QFile::link(target, link));
    Platform::saveSafely(Platform::FileWrapper("second"), link);
    // The link is still a link after the save: the new contents went to the file it points to.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("second"));
}

// A link whose file is gone (its disk unmounted, the file removed) stays a link: the
// save writes the file it points to where its folder is there, and fails naming that
// folder where it is not, never replacing the link with a file of its own.
TEST(SafeSaveTest, SavingThroughALinkWhoseFileIsGoneWritesItsTargetOrFails) {
    QTemporaryDir folder;
    const QString removed = folder.filePath(QStringLiteral("removed.bin"));
    const QString link = folder.filePath(QStringLiteral("link.bin"));
    // The link dangles from the start, because removed.bin was never created.
    ASSERT_TRUE(QFile::link(removed, link));
    Platform::saveSafely(Platform::FileWrapper("written"), link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(removed), QByteArray("written"));

    // The folder Drive is never made, so this link leads into a folder that does not exist.
    const QString unmounted = folder.filePath(QStringLiteral("Drive/doc.bin"));
    const QString away = folder.filePath(QStringLiteral("away.bin"));
    ASSERT_TRUE(QFile::link(unmounted, away));
    try {
        Platform::saveSafely(Platform::FileWrapper("lost"), away);
        // Reaching this line means the save returned normally instead of throwing.
        FAIL() << "saved where the link was";
    } catch (const Platform::DocumentError& error) {
        // The reason must name the missing folder itself, not the link or the file.
        EXPECT_TRUE(error.failureReason().contains(folder.filePath(QStringLiteral("Drive"))))
            << error.failureReason().toStdString();
    }
    EXPECT_TRUE(QFileInfo(away).isSymLink());
    // QFileInfo::exists follows the link, so false means it still dangles and no file was made in
    // its place.
    EXPECT_FALSE(QFileInfo::exists(away));
}

TEST(SafeSaveTest, AFolderAtTheDestinationIsNotReplaced) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken")));
    try {
        Platform::saveSafely(Platform::FileWrapper("x"), folder.filePath(QStringLiteral("taken")));
        FAIL() << "replaced a folder";
    } catch (const Platform::DocumentError& error) {
        EXPECT_EQ(error.kind(), Platform::DocumentError::Kind::couldNotReplace);
    }
    // The folder survives the failed save as a folder.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("taken"))).isDir());
}

TEST(SafeSaveTest, AMissingFolderFailsWithoutCreatingIt) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("nowhere/doc.bin"));
    EXPECT_THROW(Platform::saveSafely(Platform::FileWrapper("x"), target), Platform::DocumentError);
    // The save fails without making the missing parent folder.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("nowhere"))));
}

} // namespace
