#pragma once

#include "platform/sql/DatabaseQueue.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace IndexingTesting {

// A document database prepared as the application prepares one, in the file at
// `path` (a private in-memory database when empty).
std::unique_ptr<Platform::Sql::DatabaseQueue> preparedDocument(const QString& path = {});

// "path|fileSize|starRating|colorTag|metadataSource|shotlistId" of every capture
// file, ordered by path.
QStringList captureFileRows(Platform::Sql::DatabaseQueue& queue);

} // namespace IndexingTesting
