/*
 * Sets up what a document window gives its settings views. It creates a fresh SessionWorker, a
 * PresetManager over Presets.db and UserDefaults over settings.ini, the last two inside the
 * fixture's temporary folder. It then writes three matching patterns on the worker's queue and
 * keeps their row ids. The helpers send SQL through that same queue, writes with write and reads
 * with read. context() hands out pointers to the fixture's members, so a context is valid only
 * while the fixture lives.
 */
#include "app/views/tests/SettingsSheetFixture.h"

#include "app/data/AppDefaults.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <gtest/gtest.h>

using Platform::Sql::Database;

namespace ViewTesting {

SettingsSheetFixture::SettingsSheetFixture() {
    worker = std::make_unique<Tessery::SessionWorker>(false);
    presets = std::make_unique<Tessery::PresetManager>(
        std::make_unique<Platform::Sql::DatabaseQueue>(folder.filePath(QStringLiteral("Presets.db"))));
    defaults = std::make_unique<Platform::UserDefaults>(folder.filePath(QStringLiteral("settings.ini")));
    // The app's defaults are registered, so views reading the new settings file see the app's
    // values before anything is set.
    defaults->registerDefaults(Tessery::appDefaults());
    worker->dbQueue().write([&](Database& db) {
        const auto pattern = [&](const QString& name, const QString& text, bool isOutput) {
            db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                                      "VALUES (?, ?, ?, 0)"),
                       {name, text, isOutput});
            // The id is read in the same write block, straight after its own insert.
            return db.lastInsertedRowID();
        };
        capture = pattern(QStringLiteral("Capture"), QStringLiteral("{Shot shotName}_{RegexCount 4}"), false);
        jpeg = pattern(QStringLiteral("JPEG"), QStringLiteral("{Filename}{OutputExtension jpg}"), true);
        web = pattern(QStringLiteral("Web"), QStringLiteral("web/{Filename}{OutputExtension jpg}"), true);
    });
}

SettingsSheetFixture::~SettingsSheetFixture() = default;

Tessery::ViewContext SettingsSheetFixture::context() const {
    // Queries, edits, presets, defaults and the session token manager are passed; the last slot
    // stays null.
    return {worker->queries(),
            worker->edits(),
            presets.get(),
            defaults.get(),
            &Keelstone::sessionTokenManager(),
            nullptr};
}

void SettingsSheetFixture::run(const QString& sql, const Platform::Sql::StatementArguments& arguments) {
    worker->dbQueue().write([&](Database& db) { db.execute(sql, arguments); });
}

QString SettingsSheetFixture::text(const QString& sql, const Platform::Sql::StatementArguments& arguments) {
    return worker->dbQueue().read([&](Database& db) {
        const auto row = db.fetchOne(sql, arguments);
        if (!row) {
            return QStringLiteral("<none>");
        }
        return row->get<std::optional<QString>>(0).value_or(QStringLiteral("<null>"));
    });
}

std::int64_t SettingsSheetFixture::integer(const QString& sql,
                                           const Platform::Sql::StatementArguments& arguments) {
    // -1 when the query yields no value.
    return worker->dbQueue().read(
        [&](Database& db) { return db.fetchValue<std::int64_t>(sql, arguments).value_or(-1); });
}

} // namespace ViewTesting
