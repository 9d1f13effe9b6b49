/*
 * Appends a gtest event listener to the run's listeners, and that listener points XDG_DATA_HOME at
 * a new numbered folder under the root as each test starts.
 */
#include "platform/testing/DataFolderPerTest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace Testing {

namespace {

class DataFolderPerTest : public ::testing::EmptyTestEventListener {
public:
    explicit DataFolderPerTest(QString root)
        : m_root(std::move(root)) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        // Folders are numbered from 1 in start order, so the third test gets root/data-3. Removing
        // the folder first drops whatever an earlier run left at that path.
        const QString path = QStringLiteral("%1/data-%2").arg(m_root).arg(++m_tests);
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }

private:
    QString m_root;
    int m_tests = 0;
};

} // namespace

void giveEachTestItsOwnDataFolder(const QString& root) {
    // The listener list owns what is appended.
    ::testing::UnitTest::GetInstance()->listeners().Append(new DataFolderPerTest(root));
}

} // namespace Testing
