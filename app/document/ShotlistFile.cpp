#include "app/document/ShotlistFile.h"

#include "app/document/ShotlistDocumentError.h"
#include "platform/sql/Database.h"

#include <QRegularExpression>

namespace Tessery::ShotlistFile {

QString canonicalText(const QUuid& identifier) {
    return identifier.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseCanonicalText(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QUuid identifier = QUuid::fromString(text);
    if (identifier.isNull()) {
        return std::nullopt;
    }
    return identifier;
}

void verify(Platform::Sql::Database& db) {
    try {
        const auto check = db.fetchValue<QString>(QStringLiteral("PRAGMA quick_check"));
        if (check != QStringLiteral("ok")) {
            throw ShotlistDocumentError(
                ShotlistDocumentError::Kind::notAShotlist,
                QStringLiteral("The file is damaged: %1").arg(check.value_or(QString())));
        }
        if (!db.tableExists(QStringLiteral("grdb_migrations")) ||
            db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT count(*) FROM grdb_migrations WHERE identifier = 'v1'")) != 1) {
            throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist,
                                        QStringLiteral("The file holds no shotlist."));
        }
    } catch (const Platform::Sql::DatabaseError& error) {
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist, error.message());
    }
}

} // namespace Tessery::ShotlistFile
