#include "app/document/DatabaseFileWrapper.h"

#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistFile.h"
#include "foundation/extensions/ExtendedAttributes.h"
#include "platform/log/Logger.h"
#include "session_core/database/DocumentSettings.h"

#include <QFileInfo>
#include <cerrno>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ShotlistDocument"));
    return instance;
}

bool attributesUnsupported(const TessExtensions::ExtendedAttributeError& error) {
    return error.code() == ENOTSUP || error.code() == EOPNOTSUPP;
}

} // namespace

DatabaseFileWrapper::DatabaseFileWrapper(std::shared_ptr<Platform::Sql::DatabaseQueue> databaseQueue)
    : m_databaseQueue(std::move(databaseQueue)) {}

void DatabaseFileWrapper::write(const QString& path,
                                const std::optional<QString>& originalContentsPath) const {
    std::optional<QUrl> original;
    if (originalContentsPath) {
        original = QUrl::fromLocalFile(*originalContentsPath);
    }
    writeDatabase(QUrl::fromLocalFile(path), original);
}

QUuid DatabaseFileWrapper::refreshSettings(Platform::Sql::Database& db, const QUrl& documentURL) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(documentURL.toLocalFile()).absolutePath());
    Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, folder);
    settings.save(db);
    return settings.documentID;
}

void DatabaseFileWrapper::writeDatabase(const QUrl& url, const std::optional<QUrl>&) const {
    const QString path = url.toLocalFile();
    Platform::Sql::DatabaseQueue destination(path);
    try {
        const QUuid identifier =
            m_databaseQueue->write([&](Platform::Sql::Database& db) { return refreshSettings(db, url); });
        m_databaseQueue->backup(destination);
        try {
            TessExtensions::setExtendedAttribute(path, ShotlistFile::canonicalText(identifier),
                                                 ShotlistFile::identifierAttribute);
        } catch (const TessExtensions::ExtendedAttributeError& error) {
            if (!attributesUnsupported(error)) {
                throw;
            }
            logger().notice("File system of %s keeps no extended attributes, saved without the shotlist ID",
                            path);
        }
        logger().debug("Backed up database to %s", path);
    } catch (const std::exception& error) {
        logger().error("Failed to write database to %s: %s", path, Platform::describe(error));
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::sqlite);
    }
}

} // namespace Tessery
