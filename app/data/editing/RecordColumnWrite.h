#pragma once

#include "app/data/editing/EditedText.h"
#include "platform/sql/Record.h"

#include <QString>
#include <functional>
#include <optional>

namespace Tessery {

// What the user is told about a stored text: what it brings, then why and what to do.
struct TextNotice {
    QString description;
    QString reason;
};

// How a text edit reaches one column of a record: its name among the edited texts, the
// column it changes, how the record's column reads as text (NULL as "") and how a text
// is written into it. The write may transform the text (a set list loses its outer "/")
// or throw.
template <typename R>
struct TextColumn {
    EditedText field;
    QString column;
    std::function<QString(const R&)> read;
    std::function<void(R&, const QString&)> write;
    // What the user is told once the column holds a text (a shot name that makes a hidden
    // folder), or none; unset for most columns. Asked inside the write's transaction, so
    // that it can read what else the document says about the text.
    std::function<std::optional<TextNotice>(Platform::Sql::Database&, const QString&)> notice = {};

    // A text column that stores the text unchanged (an empty text stays empty).
    static TextColumn plain(EditedText field, QString column, QString R::*member) {
        return {field, std::move(column), [member](const R& record) { return record.*member; },
                [member](R& record, const QString& text) { record.*member = text; }};
    }

    // An optional text column: an empty text stores NULL, any other text unchanged.
    static TextColumn optional(EditedText field, QString column, std::optional<QString> R::*member) {
        return {field, std::move(column),
                [member](const R& record) { return (record.*member).value_or(QString()); },
                [member](R& record, const QString& text) {
                    record.*member = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
                }};
    }
};

// Writes `text` into one column of the stored record with primary key `key`, inside
// the caller's transaction: the row is read again, the text written into its column
// and only that column updated, so a change another writer made to the row's other
// columns in the meantime is kept. Returns the row as stored afterwards, or nullopt
// when no row has the key. Throws the database's error (a constraint violation among
// them) and whatever `column.write` throws.
template <typename R>
requires Platform::Sql::PersistableRecord<R> && Platform::Sql::FetchableRecord<R> std::optional<R>
writeTextColumn(Platform::Sql::Database& db, const Platform::Sql::DatabaseValue& key,
                const TextColumn<R>& column, const QString& text) {
    std::optional<R> record = Platform::Sql::fetchOne<R>(db, key);
    if (!record) {
        return std::nullopt;
    }
    column.write(*record, text);
    Platform::Sql::update(db, *record, {column.column});
    return Platform::Sql::fetchOne<R>(db, key);
}

} // namespace Tessery
