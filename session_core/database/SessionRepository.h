#pragma once

#include "platform/sql/Configuration.h"
#include "platform/sql/DatabaseFunction.h"
#include "platform/sql/DatabaseMigrator.h"
#include "platform/sql/DatabaseQueue.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace Keelstone {

// Prepares a document database for the session library: the configuration every
// connection opens with, the schema migrations v1 to v7 and the temporary shotURL
// table of each prepared connection.
class SessionRepository {
public:
    // `baseURL` is the folder holding the user's document file: migration v4 makes
    // the old folder paths into bookmarks relative to it. Without one, v4 drops
    // the paths unconverted.
    explicit SessionRepository(Platform::Sql::DatabaseQueue& database,
                               std::optional<QUrl> baseURL = std::nullopt)
        : m_database(&database)
        , m_baseURL(std::move(baseURL)) {}

    Platform::Sql::DatabaseQueue& database() const { return *m_database; }
    const std::optional<QUrl>& baseURL() const { return m_baseURL; }

    // Switches trusted_schema off and SQLite's defensive mode on, registers `regexp`,
    // then runs `additionalSteps`, as each connection opens (a reader's: the first two
    // and `regexp`). With
    // `enableTrace`, every statement is logged at debug level.
    static Platform::Sql::Configuration
    configuration(bool enableTrace = false,
                  std::function<void(Platform::Sql::Database&)> additionalSteps = {});

    // regexp(pattern, text): 1 when the ICU pattern matches somewhere in the text,
    // 0 when not, NULL when an argument is neither text nor a BLOB of valid UTF-8.
    // A pattern that does not compile fails the statement.
    static const std::shared_ptr<const Platform::Sql::DatabaseFunction>& regexpFunction();

    // Migrates to v7 and creates the temporary shotURL table. Throws the database's
    // error; migrations before a failing one stay applied.
    void prepare() const;

    Platform::Sql::DatabaseMigrator makeMigrator() const;

private:
    Platform::Sql::DatabaseQueue* m_database;
    std::optional<QUrl> m_baseURL;
};

} // namespace Keelstone
