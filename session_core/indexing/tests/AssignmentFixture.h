#pragma once

#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/Shot.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace IndexingTesting {

struct ShotSeed {
    QString name;
    std::optional<QString> nickname = std::nullopt;
    std::optional<QString> setList = std::nullopt;
};

// Inserts the shots and unassigned capture files (size 100 each) into the document.
void seedShotsAndFiles(Platform::Sql::DatabaseQueue& queue, const std::vector<ShotSeed>& shots,
                       const QStringList& paths);

// Sets the capture pattern of the document (the first non-output pattern).
void setCapturePattern(Platform::Sql::DatabaseQueue& queue, const QString& pattern);

// Each capture file's path with its shot's name ("" when unassigned).
QMap<QString, QString> shotsByPath(Platform::Sql::DatabaseQueue& queue);

} // namespace IndexingTesting
