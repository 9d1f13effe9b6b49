#include "platform/sql/TextStart.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sqlite3.h>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Sql {

namespace {

const char* const functionName = "tessery_text_start";

// How many bytes the first `characters` characters take of `bytes`, counted as SQLite's
// substr() counts them: a UTF-8 lead byte with its continuation bytes, or a UTF-16
// surrogate pair, is one character.
std::size_t bytesOfFirst(const std::vector<unsigned char>& bytes, std::int64_t characters, int encoding) {
    std::size_t at = 0;
    if (encoding == SQLITE_UTF8) {
        for (std::int64_t counted = 0; counted < characters && at < bytes.size(); ++counted) {
            if (bytes[at++] >= 0xc0) {
                while (at < bytes.size() && (bytes[at] & 0xc0) == 0x80) {
                    ++at;
                }
            }
        }
        return at;
    }
    const auto unit = [&](std::size_t offset) {
        return encoding == SQLITE_UTF16LE ? unsigned(bytes[offset]) | unsigned(bytes[offset + 1]) << 8
                                          : unsigned(bytes[offset]) << 8 | unsigned(bytes[offset + 1]);
    };
    for (std::int64_t counted = 0; counted < characters && at + 1 < bytes.size(); ++counted) {
        const bool high = (unit(at) & 0xfc00) == 0xd800;
        at += 2;
        if (high && at + 1 < bytes.size() && (unit(at) & 0xfc00) == 0xdc00) {
            at += 2;
        }
    }
    return at;
}

// The statement's open read of one column, moved from row to row; closed with the
// statement's auxiliary data, as the statement ends.
struct ColumnRead {
    sqlite3_blob* blob = nullptr;
    ~ColumnRead() { sqlite3_blob_close(blob); }
};

// The text encoding of a connection's main database, asked once it holds a row: it is
// fixed from the first table on, and a copy takes its file's before that.
struct TextEncoding {
    int value = 0;

    int of(sqlite3* db) {
        if (value != 0) {
            return value;
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA main.encoding", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const std::string_view name(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            value = name == "UTF-16le" ? SQLITE_UTF16LE : name == "UTF-16be" ? SQLITE_UTF16BE : SQLITE_UTF8;
        }
        sqlite3_finalize(statement);
        return value != 0 ? value : SQLITE_UTF8;
    }
};

// tessery_text_start(table, column, rowid, characters).
void textStartOf(sqlite3_context* context, int, sqlite3_value** values) {
    sqlite3* db = sqlite3_context_db_handle(context);
    const int encoding = static_cast<TextEncoding*>(sqlite3_user_data(context))->of(db);
    const sqlite3_int64 row = sqlite3_value_int64(values[2]);
    const std::int64_t characters = std::max<sqlite3_int64>(0, sqlite3_value_int64(values[3]));
    auto* kept = static_cast<ColumnRead*>(sqlite3_get_auxdata(context, 1));
    sqlite3_blob* blob = kept != nullptr ? kept->blob : nullptr;
    if (blob != nullptr && sqlite3_blob_reopen(blob, row) != SQLITE_OK) {
        // A read that could not move is spent: opened again below.
        sqlite3_blob_close(std::exchange(kept->blob, nullptr));
        blob = nullptr;
    }
    std::unique_ptr<ColumnRead> opened;
    if (blob == nullptr) {
        opened = std::make_unique<ColumnRead>();
        if (sqlite3_blob_open(db, "main", reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                              reinterpret_cast<const char*>(sqlite3_value_text(values[1])), row, 0,
                              &opened->blob) != SQLITE_OK) {
            sqlite3_result_error(context, sqlite3_errmsg(db), -1);
            return;
        }
        blob = opened->blob;
    }
    // At most four bytes a character, in UTF-8 and UTF-16 alike.
    const int size = sqlite3_blob_bytes(blob);
    const auto wanted = static_cast<int>(std::min<std::int64_t>(size, characters * 4));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(wanted));
    if (wanted > 0 && sqlite3_blob_read(blob, bytes.data(), wanted, 0) != SQLITE_OK) {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        return;
    }
    const auto used = static_cast<int>(bytesOfFirst(bytes, characters, encoding));
    // An empty text is text still, never NULL, which a null pointer would make it.
    const char* text = used > 0 ? reinterpret_cast<const char*>(bytes.data()) : "";
    if (encoding == SQLITE_UTF8) {
        sqlite3_result_text(context, text, used, SQLITE_TRANSIENT);
    } else {
        sqlite3_result_text64(context, text, sqlite3_uint64(used), SQLITE_TRANSIENT,
                              static_cast<unsigned char>(encoding));
    }
    if (opened) {
        if (kept != nullptr) {
            kept->blob = std::exchange(opened->blob, nullptr);
        } else {
            sqlite3_set_auxdata(context, 1, opened.release(),
                                [](void* read) { delete static_cast<ColumnRead*>(read); });
        }
    }
}

QString literal(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

QString textStart(const QString& table, const QString& column, qsizetype characters) {
    const QString value = quoteIdentifier(table) + QLatin1Char('.') + quoteIdentifier(column);
    return QStringLiteral(
               "CASE WHEN typeof(%1) = 'text' THEN %2(%3, %4, %5.rowid, %6) ELSE substr(%1, 1, %6) END")
        .arg(value, QLatin1String(functionName), literal(table), literal(column), quoteIdentifier(table))
        .arg(characters);
}

void addTextStartFunction(Database& db) {
    if (sqlite3_create_function_v2(db.handle(), functionName, 4, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                   new TextEncoding(), &textStartOf, nullptr, nullptr, [](void* encoding) {
                                       delete static_cast<TextEncoding*>(encoding);
                                   }) != SQLITE_OK) {
        throw DatabaseError(sqlite3_extended_errcode(db.handle()),
                            QString::fromUtf8(sqlite3_errmsg(db.handle())), {}, db.path());
    }
}

} // namespace Platform::Sql
