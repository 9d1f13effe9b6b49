/*
 * Loads, resolves and stores the document's settings row. Reading runs fetchOrDefault (the row, or
 * new settings on any failure) and then resolveBookmarks, which turns the stored bookmark bytes
 * into folder URLs against a base folder. Writing runs the other way: createBookmarks turns the
 * folder URLs into bookmarks before save stores the row. Bookmark failures are handled per folder,
 * so one folder that fails does not cost the other.
 */
#include "session_core/database/DocumentSettings.h"

#include "platform/bookmarks/Bookmark.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/RecordWrites.h"

namespace Keelstone {

using namespace Platform::Sql;

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Keelstone"), QStringLiteral("DocumentSettings"));
    return instance;
}

// A URL's path as the log shows it: decoded, without a trailing slash.
QString displayPath(const QUrl& url) {
    // A local file gives its decoded file-system path; any other URL gives its path component.
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    // Keeps a lone "/" so the root folder still prints; "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

QString displayBase(const std::optional<QUrl>& base) {
    return base ? displayPath(*base) : QStringLiteral("nothing");
}

} // namespace

DocumentSettings DocumentSettings::fromRow(const Row& row) {
    DocumentSettings settings;
    settings.id = row.get<std::int64_t>(u"id");
    settings.documentID = row.get<QUuid>(u"documentID");
    settings.captureFolderBookmark = row.get<std::optional<QByteArray>>(u"captureFolderBookmark");
    settings.outputFolderBookmark = row.get<std::optional<QByteArray>>(u"outputFolderBookmark");
    settings.testFolderName = row.get<std::optional<QString>>(u"testFolderName");
    settings.autoMetadataImport = row.get<bool>(u"autoMetadataImport");
    // Rows written before the column existed hold NULL: no grouping.
    if (const auto raw = row.get<std::optional<std::int64_t>>(u"sidebarNestingMode")) {
        const auto mode = nestingMode(*raw);
        if (!mode) {
            throw RowDecodingError(Columns::sidebarNestingMode,
                                   QStringLiteral("%1 is no NestingMode").arg(*raw));
        }
        settings.sidebarNestingMode = *mode;
    }
    return settings;
}

void DocumentSettings::encode(PersistenceContainer& container) const {
    // The id and the bookmark columns are named by literal because Columns has no entry for them;
    // the nesting mode is stored as its raw integer, the form fromRow reads back.
    container.set(QStringLiteral("id"), id);
    container.set(Columns::documentID, documentID);
    container.set(QStringLiteral("captureFolderBookmark"), captureFolderBookmark);
    container.set(QStringLiteral("outputFolderBookmark"), outputFolderBookmark);
    container.set(Columns::testFolderName, testFolderName);
    container.set(Columns::autoMetadataImport, autoMetadataImport);
    container.set(Columns::sidebarNestingMode, rawValue(sidebarNestingMode));
}

DocumentSettings DocumentSettings::fetchOrDefault(ReadOnlyDatabase db) {
    try {
        const auto row = fetchOne(db, QStringLiteral("SELECT * FROM documentSettings LIMIT 1"));
        if (!row) {
            logger().error("Could not find document settings, returning new DocumentSettings");
            // New settings come with a fresh documentID from QUuid::createUuid(), so two calls
            // that both miss the row return different ids.
            return {};
        }
        return fromRow(*row);
    } catch (const Platform::Error& error) {
        logger().error("Failed to load document settings, returning new DocumentSettings: %@", error);
        return {};
    }
}

DocumentSettings DocumentSettings::find(ReadOnlyDatabase db, const std::optional<QUrl>& base) {
    DocumentSettings settings = fetchOrDefault(db);
    try {
        settings.resolveBookmarks(base);
    } catch (const Platform::Error& error) {
        // The folder may only be out of reach for now (an unmounted volume, another
        // base): the stored bookmarks are kept for a later load.
        logger().error("Failed to resolve bookmarks, resetting bookmarks: %@", error);
    }
    return settings;
}

void DocumentSettings::resolveBookmarks(const std::optional<QUrl>& base) {
    logger().info("Resolving bookmarks for session folders relative to %s", displayBase(base));
    // Holds the first failure so the output folder is still tried after the capture folder fails.
    std::exception_ptr firstFailure;
    if (captureFolderBookmark) {
        try {
            captureFolder = Platform::Bookmark::resolve(*captureFolderBookmark, base).url;
            captureFolderUnresolved.reset();
            logger().debug("Resolved bookmark for capture folder at %s", displayPath(*captureFolder));
        } catch (const Platform::BookmarkError& error) {
            captureFolder.reset();
            captureFolderUnresolved = UnresolvedFolder{error.path(), error.code()};
            firstFailure = std::current_exception();
        }
    }
    if (outputFolderBookmark) {
        try {
            outputFolder = Platform::Bookmark::resolve(*outputFolderBookmark, base).url;
            logger().debug("Resolved bookmark for output folder at %s", displayPath(*outputFolder));
        } catch (const Platform::BookmarkError&) {
            outputFolder.reset();
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

void DocumentSettings::createBookmarks(const std::optional<QUrl>& base, bool keepMissing) {
    logger().info("Creating bookmarks for session folders relative to %s", displayBase(base));
    if (captureFolder) {
        logger().debug("Creating bookmark for capture folder at %s", displayPath(*captureFolder));
        try {
            // A failure is only logged and leaves the previous bookmark in place, so a folder that
            // cannot be bookmarked now does not erase the stored one.
            captureFolderBookmark = Platform::Bookmark::create(*captureFolder, base, !keepMissing);
        } catch (const Platform::Error& error) {
            logger().error("Failed to create bookmark for capture folder: %s", error.description());
        }
    }
    if (outputFolder) {
        logger().debug("Creating bookmark for output folder at %s", displayPath(*outputFolder));
        try {
            outputFolderBookmark = Platform::Bookmark::create(*outputFolder, base, !keepMissing);
        } catch (const Platform::Error& error) {
            logger().error("Failed to create bookmark for output folder: %s", error.description());
        }
    }
}

void DocumentSettings::migratePathsToBookmarks(const QUrl& base, Database& db) {
    // Column 0 is the capture path and column 1 the output path, in the order the SELECT lists
    // them.
    const auto row =
        db.fetchOne(QStringLiteral("SELECT captureFolderPath, outputFolderPath FROM DocumentSettings"));
    if (!row) {
        logger().error(
            "Could not fetch session folder paths from database, has the migration already been run?");
        return;
    }
    logger().notice("Beginning migration of session paths to bookmarks");
    // Only a text value gives a folder; NULL or any other stored type leaves the current folder as
    // it is.
    const auto folderURL = [](const DatabaseValue& value) -> std::optional<QUrl> {
        if (const auto* path = std::get_if<QString>(&value.storage())) {
            return QUrl::fromLocalFile(*path);
        }
        return std::nullopt;
    };
    if (const auto folder = folderURL(row->value(0))) {
        captureFolder = folder;
    }
    if (const auto folder = folderURL(row->value(1))) {
        outputFolder = folder;
    }
    createBookmarks(base, true);
}

void DocumentSettings::setFolder(FolderField field, const std::optional<QUrl>& folder,
                                 const std::optional<QUrl>& base) {
    // Sets the chosen member through the pointer, then remakes both bookmarks, so the other
    // folder's bookmark is also rebuilt relative to base.
    this->*field = folder;
    createBookmarks(base);
}

void DocumentSettings::setFolder(FolderField field, const std::optional<QUrl>& folder,
                                 const std::optional<QUrl>& base, DatabaseQueue& database) {
    database.write([&](Database& db) {
        // Loads the stored row inside the write rather than using an in-memory copy, so the change
        // is made on what is stored now; find() never throws, so a missing row gives new settings
        // that save() then writes.
        DocumentSettings settings = find(db, base);
        settings.setFolder(field, folder, base);
        settings.save(db);
    });
}

void DocumentSettings::save(Database& db) {
    Platform::Sql::save(db, *this);
}

void DocumentSettings::willUpdate(Database& db, const QSet<QString>&) const {
    // Checks for the row by this value's id; when it is missing, default settings (id 1) are
    // inserted so the update that follows has a row to change.
    if (!exists<DocumentSettings>(db, id)) {
        DocumentSettings defaults;
        insert(db, defaults);
    }
}

} // namespace Keelstone
