// What a document file owes its capture folder, kept with the application per file.
#include "app/document/OwedCatchUps.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Tessery::OwedCatchUps::DocumentFile;
using Tessery::OwedCatchUps::Owed;

class OwedCatchUpsTest : public ::testing::Test {
protected:
    QString write(const QString& name) const {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("document");
        return path;
    }
    QTemporaryDir m_folder;
};

// Two copies of one document each keep their own: a save of the second leaves the
// first's, and a copy that kept nothing yet owes from the earliest moment any file of
// its document owes, knowing nothing of the folder counted in.
TEST_F(OwedCatchUpsTest, copiesOfOneDocumentEachKeepTheirOwn) {
    const QUuid document = QUuid::createUuid();
    const QString first = write(QStringLiteral("First.shotlist"));
    const QString second = write(QStringLiteral("Second.shotlist"));
    const std::optional<DocumentFile> firstFile = Tessery::OwedCatchUps::fileAt(document, first);
    const std::optional<DocumentFile> secondFile = Tessery::OwedCatchUps::fileAt(document, second);
    ASSERT_TRUE(firstFile && secondFile);
    ASSERT_NE(firstFile->key, secondFile->key);
    const QDateTime early = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QDateTime late = QDateTime::currentDateTimeUtc();
    Tessery::OwedCatchUps::keep(*firstFile, Owed{early, std::nullopt, 20});
    Tessery::OwedCatchUps::keep(*secondFile, Owed{late, std::nullopt, std::nullopt});

    const std::optional<Owed> firstOwes = Tessery::OwedCatchUps::kept(*firstFile);
    ASSERT_TRUE(firstOwes);
    EXPECT_EQ(firstOwes->since, early);
    EXPECT_EQ(firstOwes->countedUpTo, 20);
    const std::optional<Owed> secondOwes = Tessery::OwedCatchUps::kept(*secondFile);
    ASSERT_TRUE(secondOwes);
    EXPECT_EQ(secondOwes->since, late);

    const std::optional<DocumentFile> third =
        Tessery::OwedCatchUps::fileAt(document, write(QStringLiteral("Third.shotlist")));
    ASSERT_TRUE(third);
    const std::optional<Owed> thirdOwes = Tessery::OwedCatchUps::kept(*third);
    ASSERT_TRUE(thirdOwes);
    EXPECT_EQ(thirdOwes->since, early);
    EXPECT_FALSE(thirdOwes->countedUpTo);
    EXPECT_FALSE(thirdOwes->countedIn);
}

// A save puts a new file in the old one's place: the state moves to it, and the old one's
// is gone.
TEST_F(OwedCatchUpsTest, aSaveKeepsTheStateUnderTheFileItPutInPlace) {
    const QUuid document = QUuid::createUuid();
    const QString path = write(QStringLiteral("Shoot.shotlist"));
    const std::optional<DocumentFile> before = Tessery::OwedCatchUps::fileAt(document, path);
    ASSERT_TRUE(before);
    Tessery::OwedCatchUps::keep(*before, Owed{QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt});
    const QString replacement = write(QStringLiteral(".Shoot.new"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(replacement, path));
    const std::optional<DocumentFile> after = Tessery::OwedCatchUps::fileAt(document, path);
    ASSERT_TRUE(after);
    const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(-60);
    Tessery::OwedCatchUps::keep(*after, Owed{moment, std::nullopt, std::nullopt}, before);
    EXPECT_EQ(Tessery::OwedCatchUps::kept(*after)->since, moment);
    if (!(*before == *after)) {
        EXPECT_FALSE(QFile::exists(Tessery::OwedCatchUps::pathOf(*before)));
    }
}

} // namespace
