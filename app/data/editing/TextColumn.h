#pragma once

#include "app/data/editing/EditedText.h"

#include <QString>
#include <functional>
#include <optional>

namespace Platform::Sql {
class Database;
}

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

} // namespace Tessery
