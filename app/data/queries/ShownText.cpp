#include "app/data/queries/ShownText.h"

#include "platform/sql/Database.h"
#include "platform/sql/TextStart.h"

#include <utility>

namespace Tessery::ShownText {

using Keelstone::Shot;
using Platform::Sql::quoteIdentifier;

namespace {

// Code units of the first `characters` code points of `text`, or nullopt when it has
// no more than that.
std::optional<qsizetype> unitsOfFirst(QStringView text, qsizetype characters) {
    if (text.size() <= characters) {
        // Each code point takes at least one code unit.
        return std::nullopt;
    }
    qsizetype units = 0;
    for (qsizetype counted = 0; counted < characters; ++counted) {
        if (units >= text.size()) {
            return std::nullopt;
        }
        units +=
            (text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate())
                ? 2
                : 1;
    }
    return units < text.size() ? std::optional<qsizetype>(units) : std::nullopt;
}

QString qualified(const QString& table, const QString& column) {
    return quoteIdentifier(table) + QLatin1Char('.') + quoteIdentifier(column);
}

} // namespace

QString shown(QString fetched) {
    if (const auto units = unitsOfFirst(fetched, shownCharacters)) {
        fetched.truncate(*units);
        fetched.append(QChar(cutMark));
    }
    return fetched;
}

std::optional<QString> shown(std::optional<QString> fetched) {
    if (fetched) {
        *fetched = shown(std::move(*fetched));
    }
    return fetched;
}

bool mayBeCut(QStringView text) {
    return unitsOfFirst(text, shownCharacters).has_value();
}

void showTexts(Shot& shot) {
    shot.name = shown(std::move(shot.name));
    shot.setList = shown(std::move(shot.setList));
    shot.nickname = shown(std::move(shot.nickname));
}

QString shotColumns(Texts texts, const QString& table) {
    if (texts == Texts::whole) {
        return quoteIdentifier(table) + QStringLiteral(".*");
    }
    QStringList columns{qualified(table, QStringLiteral("id"))};
    for (const QString& text : {Shot::Columns::name, Shot::Columns::setList, Shot::Columns::nickname}) {
        columns << Platform::Sql::textStart(table, text, shownCharacters + 1) + QStringLiteral(" AS ") +
                       quoteIdentifier(text);
    }
    columns << qualified(table, Shot::Columns::status);
    return columns.join(QStringLiteral(", "));
}

QString orderedText(Texts texts, const QString& column, const QString& table) {
    // The result column by its name, not its start again: SQLite takes an ORDER BY term
    // that names a result column as that column and reads the value once, where it would
    // read a long value a second time for an expression under a collation.
    return texts == Texts::whole ? qualified(table, column) : quoteIdentifier(column);
}

} // namespace Tessery::ShownText
