/*
 * Finds a free name by fetching, in one query, every name that starts with the base, then counting
 * upward from 2 in memory.
 */
#include "app/data/editing/UniqueName.h"

#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"

#include <QSet>

namespace Tessery {

namespace {

// Escapes LIKE's wildcards and its escape character, then appends "%". For example, "50%_off"
// becomes "50\%\_off%", which matches only names beginning with that literal text.
QString likePrefix(const QString& base) {
    QString escaped;
    escaped.reserve(base.size() + 1);
    for (const QChar character : base) {
        if (character == u'\\' || character == u'%' || character == u'_') {
            escaped.append(u'\\');
        }
        escaped.append(character);
    }
    escaped.append(u'%');
    return escaped;
}

} // namespace

QString uniqueName(const QString& base, Platform::Sql::Database& db, const QString& table,
                   const QString& column) {
    const auto names = db.fetchValues<std::optional<QString>>(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE ? ESCAPE '\\'")
            .arg(Platform::Sql::quoteIdentifier(column), Platform::Sql::quoteIdentifier(table)),
        {likePrefix(base)});
    // Any match rules the base out, even one that is not the base itself: with only "Recipe 1"
    // stored, the answer is "Recipe 2".
    if (names.empty()) {
        return base;
    }
    QSet<QString> taken;
    for (const auto& name : names) {
        if (name) {
            // NULL names are skipped. Stored names and candidates are both compared in NFC, so
            // precomposed and decomposed spellings count as equal.
            taken.insert(name->normalized(QString::NormalizationForm_C));
        }
    }
    for (qint64 number = 2;; ++number) {
        const QString candidate = base + u' ' + QString::number(number);
        if (!taken.contains(candidate.normalized(QString::NormalizationForm_C))) {
            return candidate;
        }
    }
}

QString uniqueShotName(const QString& base, Platform::Sql::Database& db) {
    return uniqueName(base, db, Keelstone::Shot::databaseTableName, Keelstone::Shot::Columns::name);
}

QString uniqueMatchingPatternName(const QString& base, Platform::Sql::Database& db) {
    return uniqueName(base, db, Keelstone::MatchingPattern::databaseTableName,
                      Keelstone::MatchingPattern::Columns::name);
}

} // namespace Tessery
