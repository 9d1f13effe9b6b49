#pragma once

#include "platform/documents/FileWrapper.h"
#include "platform/sql/DatabaseQueue.h"

#include <QUrl>
#include <QUuid>
#include <memory>

namespace Tessery {

// The file of a save: a snapshot database (held in RAM) that write() copies into the
// destination by online backup, after refreshing the snapshot's settings for the
// destination's folder, and marks with the document identifier attribute.
class DatabaseFileWrapper : public Platform::FileWrapper {
public:
    explicit DatabaseFileWrapper(std::shared_ptr<Platform::Sql::DatabaseQueue> databaseQueue);

    const std::shared_ptr<Platform::Sql::DatabaseQueue>& databaseQueue() const { return m_databaseQueue; }

    void write(const QString& path, const std::optional<QString>& originalContentsPath) const override;

    // Writes the snapshot to `url`. Throws the error of opening the destination as it
    // is; any later failure is logged and thrown as ShotlistDocumentError (sqlite).
    // Where the file system keeps no extended attributes the save still succeeds, with
    // a log line: the identifier also lives in the settings row.
    void writeDatabase(const QUrl& url, const std::optional<QUrl>& originalContentsURL) const;

    // Loads the settings with their folders resolved against the folder holding
    // `documentURL`, saves them and returns their document identifier.
    static QUuid refreshSettings(Platform::Sql::Database& db, const QUrl& documentURL);

private:
    std::shared_ptr<Platform::Sql::DatabaseQueue> m_databaseQueue;
};

} // namespace Tessery
