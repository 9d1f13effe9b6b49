#include "session_core/database/SessionRepository.h"

#include "foundation/extensions/RegularExpression.h"
#include "platform/log/Logger.h"
#include "platform/sql/TextStart.h"

#include <QStringDecoder>
#include <sqlite3.h>

namespace Keelstone {

using namespace Platform::Sql;

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Keelstone"), QStringLiteral("SessionRepository"));
    return instance;
}

// Text as is, a BLOB decoded when it is valid UTF-8; nothing else is text.
std::optional<QString> textArgument(const DatabaseValue& value) {
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        return *text;
    }
    if (const auto* bytes = std::get_if<QByteArray>(&value.storage())) {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError()) {
            return std::nullopt;
        }
        return text;
    }
    return std::nullopt;
}

DatabaseValue regexp(std::span<const DatabaseValue> arguments) {
    const auto pattern = textArgument(arguments[0]);
    const auto text = textArgument(arguments[1]);
    if (!pattern || !text) {
        return {};
    }
    // Compiled patterns are shared through the wrapper's process-wide cache, so an
    // UPDATE testing every row compiles its pattern once.
    const TessExtensions::RegularExpression expression(*pattern);
    return expression.hasMatch(*text) ? 1 : 0;
}

// A document may come from anywhere. Its views, indexes and table definitions call no
// function an application registered unless it is marked harmless, and no statement
// may change the file behind SQLite's back (writable_schema and the like).
void distrustSchema(Database& db) {
    db.execute(QStringLiteral("PRAGMA trusted_schema = OFF"));
    int defensive = 0;
    const int result = sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
    if (result != SQLITE_OK || defensive != 1) {
        throw DatabaseError(result == SQLITE_OK ? SQLITE_ERROR : result,
                            QStringLiteral("The database connection could not be made defensive."));
    }
}

} // namespace

Configuration SessionRepository::configuration(bool enableTrace,
                                               std::function<void(Database&)> additionalSteps) {
    Configuration configuration;
    configuration.label = QStringLiteral("document");
    configuration.prepareDatabase = [additionalSteps = std::move(additionalSteps)](Database& db) {
        distrustSchema(db);
        db.add(regexpFunction());
        Platform::Sql::addTextStartFunction(db);
        if (additionalSteps) {
            additionalSteps(db);
        }
    };
    configuration.prepareReader = [](Database& db) {
        distrustSchema(db);
        db.add(regexpFunction());
        Platform::Sql::addTextStartFunction(db);
    };
    if (enableTrace) {
        configuration.trace = [](const QString& sql) {
            static const Platform::Logger trace(QStringLiteral("Keelstone"), QStringLiteral("SQL"));
            trace.debug("%s", sql);
        };
    }
    return configuration;
}

const std::shared_ptr<const DatabaseFunction>& SessionRepository::regexpFunction() {
    static const std::shared_ptr<const DatabaseFunction> function =
        std::make_shared<DatabaseFunction>(QStringLiteral("regexp"), 2, true, &regexp);
    return function;
}

void SessionRepository::prepare() const {
    logger().info("Preparing Database Schema...");
    makeMigrator().migrate(*m_database);
    m_database->write([](Database& db) {
        db.execute(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS shotURL ("
                                  "shotlistID INTEGER NOT NULL UNIQUE ON CONFLICT REPLACE, "
                                  "path TEXT NOT NULL, "
                                  "pathExists BOOLEAN NOT NULL DEFAULT 0)"));
    });
    logger().notice("Finished database migration.");
}

} // namespace Keelstone
