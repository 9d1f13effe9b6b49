#pragma once

#include "platform/sql/DatabaseQueue.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace KeelstoneTesting {

// A document connection as the application opens one (the repository's configuration).
std::unique_ptr<Platform::Sql::DatabaseQueue> openDocument(const QString& path = QStringLiteral(":memory:"));

// An in-memory document prepared to v7.
std::unique_ptr<Platform::Sql::DatabaseQueue> preparedDocument();

// Runs SQL through the sqlite3 command-line tool and returns its output; fails the
// test when the tool fails.
QString sqliteCli(const QString& path, const QString& sql);

// The schema of a document at v3, with its bookkeeping rows, as older builds wrote it.
QString version3Schema();

// The folders of a statement's result column, one value per row.
QStringList column(Platform::Sql::DatabaseQueue& queue, const QString& sql);

} // namespace KeelstoneTesting
