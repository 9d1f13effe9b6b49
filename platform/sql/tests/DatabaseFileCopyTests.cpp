#include "platform/sql/Database.h"
#include "platform/sql/DatabaseFileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stop_token>

using namespace Platform::Sql;

namespace {

Configuration readOnly() {
    Configuration configuration;
    configuration.readonly = true;
    return configuration;
}

// A database of `rows` rows of 2 KiB each, a table and an index, made in as many commits
// as a destination of one table makes: the change counters of the two files are alike,
// and only a copy that counts a change past the destination's is read afresh.
QString sourceFile(const QTemporaryDir& folder, int rows, const QString& setUp = {}) {
    const QString path = folder.filePath(QStringLiteral("source.db"));
    Database db(path, Configuration());
    if (!setUp.isEmpty()) {
        db.execute(setUp);
    }
    db.execute(QStringLiteral("BEGIN; CREATE TABLE shot (id INTEGER PRIMARY KEY, name TEXT UNIQUE); "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO shot (name) SELECT i || hex(zeroblob(1024)) FROM n; COMMIT")
                   .arg(rows));
    return path;
}

QString destinationFile(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("copy.db"));
    Database db(path, Configuration());
    db.execute(QStringLiteral("CREATE TABLE other (x TEXT, y TEXT)"));
    return path;
}

std::uint32_t changeCounterOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(28);
    return std::uint32_t(static_cast<unsigned char>(header[24])) << 24 |
           std::uint32_t(static_cast<unsigned char>(header[25])) << 16 |
           std::uint32_t(static_cast<unsigned char>(header[26])) << 8 |
           std::uint32_t(static_cast<unsigned char>(header[27]));
}

} // namespace

// The destination's connection, which read its own pages and schema before, reads the
// copy's rows through the copy's schema, and the copy holds what the file does.
TEST(DatabaseFileCopy, TheDestinationReadsTheCopyAfresh) {
    QTemporaryDir folder;
    const QString from = sourceFile(folder, 3000);
    const QString to = destinationFile(folder);
    ASSERT_EQ(changeCounterOf(from), changeCounterOf(to));
    Database source(from, readOnly());
    Database destination(to, Configuration());
    EXPECT_EQ(destination.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM other")), 0);

    source.execute(QStringLiteral("BEGIN"));
    EXPECT_EQ(source.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shot")), 3000);
    std::vector<double> told;
    ASSERT_TRUE(copyDatabaseFile(source, destination, {}, [&](double copied) { told.push_back(copied); }));
    source.execute(QStringLiteral("COMMIT"));

    EXPECT_EQ(destination.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shot NOT INDEXED")),
              3000);
    EXPECT_EQ(destination.fetchValue<std::int64_t>(QStringLiteral(
                  "SELECT id FROM shot INDEXED BY sqlite_autoindex_shot_1 WHERE name = '2999' || "
                  "hex(zeroblob(1024))")),
              2999);
    EXPECT_FALSE(destination.tableExists(QStringLiteral("other")));
    EXPECT_EQ(destination.fetchValue<QString>(QStringLiteral("PRAGMA main.integrity_check")),
              QStringLiteral("ok"));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // The copy goes on to be written as any database.
    destination.execute(QStringLiteral("INSERT INTO shot (name) VALUES ('after')"));
    Database reopened(to, readOnly());
    EXPECT_EQ(reopened.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shot")), 3001);
}

struct UncopiedCase {
    const char* name;
    // Run on the source before its rows are made.
    const char* setUp;
};

void PrintTo(const UncopiedCase& example, std::ostream* out) {
    *out << example.name;
}

class DatabaseFileCopyLeaves : public testing::TestWithParam<UncopiedCase> {};

// Where the file's bytes are not the pages as the destination would hold them, nothing is
// written, and the destination reads what it held.
TEST_P(DatabaseFileCopyLeaves, TheDestinationAsItWas) {
    QTemporaryDir folder;
    const QString from = sourceFile(folder, 10, QString::fromUtf8(GetParam().setUp));
    const QString to = destinationFile(folder);
    Database source(from, readOnly());
    Database destination(to, Configuration());
    source.execute(QStringLiteral("BEGIN"));
    EXPECT_EQ(source.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shot")), 10);
    EXPECT_FALSE(copyDatabaseFile(source, destination));
    source.execute(QStringLiteral("COMMIT"));
    EXPECT_TRUE(destination.tableExists(QStringLiteral("other")));
    EXPECT_FALSE(destination.tableExists(QStringLiteral("shot")));
}

const UncopiedCase uncopiedCases[] = {
    {"InWriteAheadLogMode", "PRAGMA journal_mode = WAL"},
    {"OfAnotherPageSize", "PRAGMA page_size = 8192"},
    {"OfAnotherTextEncoding", "PRAGMA encoding = 'UTF-16le'"},
};

INSTANTIATE_TEST_SUITE_P(DatabaseFileCopy, DatabaseFileCopyLeaves, testing::ValuesIn(uncopiedCases),
                         [](const testing::TestParamInfo<UncopiedCase>& info) { return info.param.name; });

// A stop requested as a part ends copies no part more, and the destination is left empty,
// never a header of what it held over pages of the copy.
TEST(DatabaseFileCopy, StopsBetweenTwoParts) {
    QTemporaryDir folder;
    // About 24 MiB: three parts.
    const QString from = sourceFile(folder, 12000);
    const QString to = destinationFile(folder);
    Database source(from, readOnly());
    Database destination(to, Configuration());
    source.execute(QStringLiteral("BEGIN"));
    EXPECT_EQ(source.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shot")), 12000);
    std::stop_source stop;
    int parts = 0;
    try {
        copyDatabaseFile(source, destination, stop.get_token(), [&](double) {
            ++parts;
            stop.request_stop();
        });
        ADD_FAILURE() << "the copy was not stopped";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_INTERRUPT);
    }
    source.execute(QStringLiteral("COMMIT"));
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(QFileInfo(to).size(), 0);
    EXPECT_FALSE(destination.tableExists(QStringLiteral("other")));
    EXPECT_FALSE(destination.tableExists(QStringLiteral("shot")));
}
