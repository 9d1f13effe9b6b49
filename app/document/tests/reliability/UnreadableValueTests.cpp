// A value another program stored that this version cannot read never hides the rows it
// can: a document opens showing every row of every table, or is refused in words that
// name the table, the column and how many rows, the file left as it was.
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotInfo.h"
#include "session_core/database/SidebarGroupState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace DocumentTesting;
using Platform::Sql::Database;
using Kind = Tessery::ShotlistDocumentError::Kind;

struct StoredValue {
    const char* name;
    // SQL another program ran on the saved document.
    const char* change;
    // What the refusal names; absent when the document opens.
    std::optional<const char*> refused;
};

void PrintTo(const StoredValue& value, std::ostream* out) {
    *out << value.name;
}

// How many rows of each table the document's records read, as the window's fetches do.
std::vector<std::size_t> rowsRead(Database& db) {
    using namespace Platform::Sql;
    return {fetchAll<Keelstone::Shot>(db).size(),
            Keelstone::ShotInfo::request({}).fetchAll(db).size(),
            fetchAll<Keelstone::CaptureFile>(db).size(),
            fetchAll<Keelstone::MatchingPattern>(db).size(),
            fetchAll<Keelstone::OutputFile>(db).size(),
            fetchAll<Keelstone::DocumentSettings>(db).size(),
            fetchAll<Keelstone::SidebarGroupState>(db).size()};
}

class UnreadableValue : public testing::TestWithParam<StoredValue> {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        source = folder->filePath(QStringLiteral("Source.shotlist"));
        SharedController controller;
        auto* document = newSeededDocument(*controller);
        finish(shotlist(document).worker()->shotlist().addShot());
        finish(shotlist(document).worker()->shotlist().addShot());
        controller->saveAs(*document, source);
        controller->discard(*document);
        sqliteCli(
            source,
            QStringLiteral(
                "INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId, exposureDate, "
                "metadataSource) VALUES ('A/1.CR3', 10, 3, 2, (SELECT min(id) FROM shotlist), "
                "'2024-05-01 10:00:00.000', 'xmp'), ('A/2.CR3', 20, 0, 0, (SELECT min(id) FROM "
                "shotlist), NULL, NULL), ('B/1.CR3', 30, 1, 5, (SELECT max(id) FROM shotlist), NULL, "
                "NULL), ('Loose.CR3', 40, 0, 0, NULL, NULL, NULL); INSERT INTO sidebarGroupState "
                "(groupPath, state, mode) VALUES ('Set', 1, 1);"));
    }

    static void TearDownTestSuite() { folder.reset(); }

    static std::unique_ptr<QTemporaryDir> folder;
    static QString source;
};

std::unique_ptr<QTemporaryDir> UnreadableValue::folder;
QString UnreadableValue::source;

TEST_P(UnreadableValue, OpensShowingEveryRowOrIsRefusedNamingTableColumnAndRows) {
    const StoredValue& stored = GetParam();
    SharedController controller;
    const QString path = folder->filePath(QString::fromLatin1(stored.name) + QStringLiteral(".shotlist"));
    ASSERT_TRUE(QFile::copy(source, path));
    sqliteCli(path, QString::fromUtf8(stored.change));
    const QByteArray before = readFile(path);
    const QStringList copiesBefore = QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files);
    Platform::Document* document = nullptr;
    try {
        document = controller->openDocument(path);
        EXPECT_FALSE(stored.refused.has_value()) << "opened";
    } catch (const Tessery::ShotlistDocumentError& error) {
        ASSERT_TRUE(stored.refused.has_value()) << "refused: " << error.failureReason().toStdString();
        EXPECT_EQ(error.kind(), Kind::unreadableValues);
        EXPECT_EQ(error.description(),
                  QStringLiteral("The shotlist holds values this version of Tessery can’t read."));
        EXPECT_EQ(error.failureReason().toStdString(),
                  QStringLiteral("They are in %1.").arg(QString::fromUtf8(*stored.refused)).toStdString());
    }
    EXPECT_EQ(readFile(path), before);
    if (stored.refused) {
        EXPECT_TRUE(controller->documents().empty());
        EXPECT_EQ(QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files), copiesBefore);
        return;
    }
    ASSERT_NE(document, nullptr);
    const std::vector<std::size_t> inTheFile = [&] {
        const QString counts =
            sqliteCli(path, QStringLiteral(
                                "SELECT (SELECT count(*) FROM shotlist), (SELECT count(*) FROM shotlist), "
                                "(SELECT count(*) FROM captureFile), (SELECT count(*) FROM matchingPattern), "
                                "(SELECT count(*) FROM outputFile), (SELECT count(*) FROM documentSettings), "
                                "(SELECT count(*) FROM sidebarGroupState);"));
        std::vector<std::size_t> values;
        for (const QString& value : counts.trimmed().split(u'|')) {
            values.push_back(value.toULongLong());
        }
        return values;
    }();
    EXPECT_EQ(shotlist(document).worker()->dbQueue().read(rowsRead), inTheFile);
    controller->discard(*document);
}

// Per column kind; the row-by-row import (a file carrying a view of another program)
// and the page copy are held to the same rule.
const StoredValue storedValues[] = {
    {"text_where_a_number_belongs",
     "UPDATE shotlist SET status = 'done' WHERE id = (SELECT min(id) FROM shotlist);",
     "table shotlist, column status (1 row)"},
    {"text_where_a_number_belongs_imported_row_by_row",
     "UPDATE shotlist SET status = 'done'; CREATE VIEW mine AS SELECT 1;",
     "table shotlist, column status (2 rows)"},
    {"real_in_an_integer_column", "UPDATE captureFile SET starRating = 2.5 WHERE path = 'A/1.CR3';",
     "table captureFile, column starRating (1 row)"},
    {"colour_tag_out_of_range", "UPDATE captureFile SET colorTag = 9;",
     "table captureFile, column colorTag (4 rows)"},
    {"metadata_source_of_another_spelling",
     "UPDATE captureFile SET metadataSource = 'XMP' WHERE path = 'A/1.CR3';",
     "table captureFile, column metadataSource (1 row)"},
    {"date_of_another_form",
     "UPDATE captureFile SET exposureDate = '2024:05:01 10:00:00' WHERE exposureDate IS NOT NULL;",
     "table captureFile, column exposureDate (1 row)"},
    // Dates of the stored form that are no day or time there is: the window's file tables
    // read every date of their rows.
    {"date_of_a_month_there_is_not",
     "UPDATE captureFile SET exposureDate = '2024-13-45 10:00:00.000' WHERE path = 'A/1.CR3';",
     "table captureFile, column exposureDate (1 row)"},
    {"date_of_a_day_its_month_lacks",
     "UPDATE captureFile SET exposureDate = '2024-02-30 10:00:00.000' WHERE path LIKE 'A/%';",
     "table captureFile, column exposureDate (2 rows)"},
    {"date_with_a_letter_among_its_digits",
     "UPDATE captureFile SET exposureDate = '2024-1a-01 10:00:00.000' WHERE path = 'A/1.CR3';",
     "table captureFile, column exposureDate (1 row)"},
    {"date_of_an_hour_there_is_not",
     "UPDATE captureFile SET exposureDate = '2024-05-01 24:00:00.000' WHERE path = 'A/1.CR3';",
     "table captureFile, column exposureDate (1 row)"},
    {"date_of_the_year_0",
     "UPDATE captureFile SET exposureDate = '0000-12-31 10:00:00.000' WHERE path = 'A/1.CR3';",
     "table captureFile, column exposureDate (1 row)"},
    {"date_past_the_year_9999",
     "UPDATE captureFile SET exposureDate = '10000-01-01 00:00:00.000' WHERE path = 'A/1.CR3';",
     "table captureFile, column exposureDate (1 row)"},
    {"date_as_seconds_past_the_year_9999",
     "UPDATE captureFile SET exposureDate = 253402300800 WHERE path = 'A/1.CR3';",
     "table captureFile, column exposureDate (1 row)"},
    {"date_as_seconds_no_date_holds", "UPDATE captureFile SET exposureDate = 1e300 WHERE path = 'A/1.CR3';",
     "table captureFile, column exposureDate (1 row)"},
    {"date_of_a_leap_day", "UPDATE captureFile SET exposureDate = '2024-02-29 23:59:59.999';", {}},
    {"dates_of_the_first_and_last_days",
     "UPDATE captureFile SET exposureDate = '0001-01-01 00:00:00.000' WHERE path = 'A/1.CR3'; UPDATE "
     "captureFile SET exposureDate = '9999-12-31 23:59:59.999' WHERE path = 'A/2.CR3';",
     {}},
    {"date_as_seconds", "UPDATE captureFile SET exposureDate = 1700000000.5 WHERE path = 'A/1.CR3';", {}},
    {"date_of_a_month_there_is_not_imported_row_by_row",
     "UPDATE captureFile SET exposureDate = '2024-13-45 10:00:00.000' WHERE path = 'A/1.CR3'; CREATE VIEW "
     "mine AS SELECT 1;",
     "table captureFile, column exposureDate (1 row)"},
    {"null_where_this_version_writes_none", "UPDATE sidebarGroupState SET mode = NULL;",
     "table sidebarGroupState, column mode (1 row)"},
    {"two_columns_of_two_tables",
     "UPDATE captureFile SET fileSize = 'large' WHERE shotlistId IS NULL; UPDATE sidebarGroupState SET "
     "state = 'open';",
     "table captureFile, column fileSize (1 row); table sidebarGroupState, column state (1 row)"},
    {"status_out_of_range", "UPDATE shotlist SET status = 77 WHERE id = (SELECT min(id) FROM shotlist);", {}},
    {"blob_in_a_text_column",
     "UPDATE shotlist SET name = x'5a5a' WHERE id = (SELECT min(id) FROM shotlist);",
     {}},
    {"number_stored_in_a_text_column", "UPDATE shotlist SET setList = 12;", {}},
};

INSTANTIATE_TEST_SUITE_P(PerColumnKind, UnreadableValue, testing::ValuesIn(storedValues),
                         [](const testing::TestParamInfo<StoredValue>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
