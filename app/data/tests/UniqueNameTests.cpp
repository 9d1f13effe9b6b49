/*
 * Checks TokenPreset::uniqueName against a tokenPreset table in an in-memory database: each case
 * inserts the existing names, asks for a name from a base, and expects either the bare base or the
 * base followed by the lowest free number from 2.
 */
#include "app/data/editing/UniqueName.h"
#include "app/data/presets/TokenPreset.h"
#include "app/data/tests/Printers.h"
#include "platform/sql/DatabaseQueue.h"

#include <gtest/gtest.h>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

struct NameCase {
    const char* name;
    QString base;
    QStringList existing;
    QString expected;
};

// gtest prints only the case's label when a case fails.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class UniqueNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(UniqueNames, LowestFreeNumberFromTwo) {
    const NameCase& c = GetParam();
    const auto queue = Platform::Sql::DatabaseQueue::inMemory();
    const QString result = queue->write([&](Database& db) {
        // The table holds only the columns the insert fills; each existing name becomes a
        // 'capture' row with an empty pattern.
        db.execute(QStringLiteral("CREATE TABLE tokenPreset (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "name TEXT NOT NULL, kind TEXT, pattern TEXT)"));
        for (const QString& name : c.existing) {
            db.execute(
                QStringLiteral("INSERT INTO tokenPreset (name, kind, pattern) VALUES (?, 'capture', '')"),
                {name});
        }
        return TokenPreset::uniqueName(c.base, db);
    });
    EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UniqueNames,
    ::testing::Values(
        NameCase{"emptyTable", "New Preset", {}, "New Preset"},
        NameCase{"baseTaken", "New Preset", {"New Preset"}, "New Preset 2"},
        NameCase{"twoTaken", "New Preset", {"New Preset", "New Preset 2"}, "New Preset 3"},
        NameCase{"gapIsFilled", "New Preset", {"New Preset", "New Preset 3"}, "New Preset 2"},
        NameCase{"longerNameBlocksBase", "New Preset", {"New Presets"}, "New Preset 2"},
        NameCase{"numberedNameBlocksBase", "New Preset", {"New Preset 7"}, "New Preset 2"},
        NameCase{"likeIgnoresAsciiCase", "New Preset", {"New Preset", "new preset 2"}, "New Preset 2"},
        NameCase{"portrait", "Portrait", {"Portrait", "Portrait 2"}, "Portrait 3"},
        NameCase{"unrelated", "Portrait", {"Landscape"}, "Portrait"},
        NameCase{"percentIsLiteral", "50%", {"500"}, "50%"},
        NameCase{"percentFamily", "50%", {"50%", "500"}, "50% 2"},
        NameCase{"underscoreIsLiteral", "A_B", {"AxB"}, "A_B"},
        NameCase{"underscoreFamily", "A_B", {"A_B", "AxB 2"}, "A_B 2"},
        NameCase{"backslashIsLiteral", "A\\", {"A\\", "A\\ 2"}, "A\\ 3"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

} // namespace
