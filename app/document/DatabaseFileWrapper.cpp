/*
 * Saves the document by copying its live database into a new file at the chosen path. The copy is
 * made in three steps: a write on the document's queue refreshes the settings for the destination
 * folder, the queue is backed up into the new file, and the file is tagged with the document's
 * identifier as an extended attribute. Any failure is logged in SQLite's own words and rethrown as
 * a couldNotSave ShotlistDocumentError. That error carries a reason phrased as a disk would phrase
 * it and a suggestion, both chosen from the SQLite result code or the attribute error.
 */
#include "app/document/DatabaseFileWrapper.h"

#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistFile.h"
#include "foundation/extensions/ExtendedAttributes.h"
#include "platform/documents/DocumentError.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseError.h"
#include "session_core/database/DocumentSettings.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sqlite3.h>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ShotlistDocument"));
    return instance;
}

// Both codes are checked because some platforms give them different values and others the same
// one.
bool attributesUnsupported(const TessExtensions::ExtendedAttributeError& error) {
    return error.code() == ENOTSUP || error.code() == EOPNOTSUPP;
}

// Why the write failed, in the words of a disk rather than of SQLite, whose own words
// the log keeps. `path` is the new file beside the destination, which the user never
// named: a reason of our own names its folder.
QString saveFailureReason(const std::exception& error, const QString& path) {
    // Maps SQLite result codes to errno wording. For example, SQLITE_FULL is reported as ENOSPC
    // for `path`, so the user reads that the disk is full rather than a database message.
    if (const auto* database = dynamic_cast<const Platform::Sql::DatabaseError*>(&error)) {
        switch (database->resultCode()) {
        case SQLITE_FULL:
            return Platform::DocumentError::plainReason(ENOSPC, path, true);
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Platform::DocumentError::plainReason(EACCES, path, true);
        case SQLITE_CANTOPEN:
            // What the file system says of the file and its folder now: a folder gone, one
            // standing where the file belongs, a permission taken away.
            return database->failureReason().isEmpty()
                       ? Platform::DocumentError::plainReason(EACCES, path, true)
                       : database->failureReason();
        case SQLITE_IOERR:
            return Platform::DocumentError::plainReason(EIO, path, true);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("Another program held the new file locked while it was written.");
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return QStringLiteral("Another program changed the new file while it was written.");
        case SQLITE_NOMEM:
            return QStringLiteral("There isn’t enough memory.");
        default:
            return QStringLiteral("Writing the document in the folder “%1” failed.")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        }
    }
    // This is reached only for attribute errors other than unsupported ones, because writeDatabase
    // swallows those.
    if (const auto* attribute = dynamic_cast<const TessExtensions::ExtendedAttributeError*>(&error)) {
        return QStringLiteral("The document’s identifier couldn’t be stored with the file: %1")
            .arg(Platform::DocumentError::plainReason(attribute->code(), path, true));
    }
    // Any other exception is passed on in its own description.
    return Platform::describe(error);
}

// What to do about it: the window keeps the changes either way.
QString saveFailureSuggestion(const std::exception& error) {
    const auto* database = dynamic_cast<const Platform::Sql::DatabaseError*>(&error);
    // Errors that are not database errors take code 0 and so get the default advice. SQLITE_IOERR
    // also gets the default advice.
    switch (database != nullptr ? database->resultCode() : 0) {
    case SQLITE_FULL:
        return QStringLiteral("Make space on that disk, then save again, or choose Save As… to save the "
                              "document on another disk.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return QStringLiteral("Choose Save As… to save the document in a folder you can write to.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Quit the other program, then save again, or choose Save As… to save the "
                              "document elsewhere.");
    case SQLITE_NOMEM:
        return QStringLiteral("Quit other programs, then save again.");
    default:
        return QStringLiteral("Check the disk, then save again, or choose Save As… to save the document "
                              "elsewhere.");
    }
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

// Settings are looked up for the folder holding the document, not for the file itself: /a/b/Doc is
// looked up by /a/b. The found settings are saved back, and their ID becomes the file's
// identifier.
QUuid DatabaseFileWrapper::refreshSettings(Platform::Sql::Database& db, const QUrl& documentURL) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(documentURL.toLocalFile()).absolutePath());
    Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, folder);
    settings.save(db);
    return settings.documentID;
}

void DatabaseFileWrapper::writeDatabase(const QUrl& url, const std::optional<QUrl>&) const {
    const QString path = url.toLocalFile();
    try {
        // Opening the new file fails as its writing does: in the words of a disk.
        Platform::Sql::DatabaseQueue destination(path);
        // The settings are refreshed in a write before the backup, so the copy carries settings
        // for its new folder.
        const QUuid identifier =
            m_databaseQueue->write([&](Platform::Sql::Database& db) { return refreshSettings(db, url); });
        m_databaseQueue->backup(destination);
        try {
            // The attribute is set on the finished file, after the backup has written it.
            TessExtensions::setExtendedAttribute(path, ShotlistFile::canonicalText(identifier),
                                                 ShotlistFile::identifierAttribute);
        } catch (const TessExtensions::ExtendedAttributeError& error) {
            // Only a file system that keeps no attributes is tolerated. Any other attribute error
            // fails the save through the outer catch.
            if (!attributesUnsupported(error)) {
                throw;
            }
            logger().notice("File system of %s keeps no extended attributes, saved without the shotlist ID",
                            path);
        }
        logger().debug("Backed up database to %s", path);
    } catch (const std::exception& error) {
        logger().error("Failed to write database to %s: %{public}s", path, Platform::describe(error));
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::couldNotSave, saveFailureReason(error, path),
                                    saveFailureSuggestion(error));
    }
}

} // namespace Tessery
