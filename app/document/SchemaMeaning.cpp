#include "app/document/SchemaMeaning.h"

#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"

#include <algorithm>
#include <optional>

namespace Tessery::SchemaMeaning {

namespace {

using Kind = SqlToken::Kind;

// Only a symbol token with exactly this text matches; a word with the same text does not.
bool isSymbol(const SqlToken& token, QStringView symbol) {
    return token.kind == Kind::symbol && token.text == symbol;
}

// The index after the parenthesis that closes the one at `open`.
std::size_t afterGroup(const SqlTokens& tokens, std::size_t open) {
    // `open` must be "(". For "( a ( b ) )" from 0, depth reaches 2 and falls back to 0 at index
    // 5, giving 6; an unclosed group gives the end of the tokens.
    int depth = 0;
    for (std::size_t at = open; at < tokens.size(); ++at) {
        if (isSymbol(tokens[at], u"(")) {
            ++depth;
        } else if (isSymbol(tokens[at], u")") && --depth == 0) {
            return at + 1;
        }
    }
    return tokens.size();
}

// The pieces of [begin, end) between commas outside parentheses.
std::vector<SqlTokens> splitAtCommas(const SqlTokens& tokens, std::size_t begin, std::size_t end) {
    // Starts with one empty piece, so an empty range or a trailing comma yields an empty piece;
    // callers skip those.
    std::vector<SqlTokens> pieces(1);
    int depth = 0;
    for (std::size_t at = begin; at < end; ++at) {
        const SqlToken& token = tokens[at];
        if (isSymbol(token, u"(")) {
            ++depth;
        } else if (isSymbol(token, u")")) {
            --depth;
        } else if (depth == 0 && isSymbol(token, u",")) {
            pieces.emplace_back();
            continue;
        }
        pieces.back().push_back(token);
    }
    return pieces;
}

// Whether the word at `at` starts a column constraint rather than continuing one.
bool startsConstraint(const SqlTokens& tokens, std::size_t at) {
    const SqlToken& token = tokens[at];
    if (token.kind != Kind::word) {
        return false;
    }
    const SqlToken* before = at > 0 ? &tokens[at - 1] : nullptr;
    const bool afterSet = before != nullptr && before->is(u"set");
    // "not" starts a constraint only as "not null"; elsewhere it continues one.
    if (token.is(u"not")) {
        return at + 1 < tokens.size() && tokens[at + 1].is(u"null");
    }
    // "null" continues after "not", "default" or "set", as in "default null" and "on delete set
    // null".
    if (token.is(u"null")) {
        return before == nullptr || !(before->is(u"not") || before->is(u"default") || afterSet);
    }
    // "set default" in an ON DELETE or ON UPDATE action continues the foreign key.
    if (token.is(u"default")) {
        return !afterSet;
    }
    // "as" after "always" continues "generated always as"; otherwise it starts the short form "as
    // (expr)".
    if (token.is(u"as")) {
        return before == nullptr || !before->is(u"always");
    }
    static const QString starts[] = {QStringLiteral("constraint"), QStringLiteral("primary"),
                                     QStringLiteral("unique"),     QStringLiteral("check"),
                                     QStringLiteral("collate"),    QStringLiteral("references"),
                                     QStringLiteral("generated")};
    return std::any_of(std::begin(starts), std::end(starts),
                       [&](const QString& word) { return token.is(word); });
}

// One constraint's text, in the spelling that means the same: a generated column's
// "GENERATED ALWAYS" left out, a default's single value without parentheses.
QString constraintText(SqlTokens constraint) {
    // "generated always as (x)" becomes "as (x)", the same as the short form.
    if (constraint.size() >= 3 && constraint[0].is(u"generated") && constraint[1].is(u"always")) {
        constraint.erase(constraint.begin(), constraint.begin() + 2);
    }
    // Only a single token inside the parentheses is unwrapped: "default (0)" becomes "default 0",
    // but "default (1 + 2)" stays as written.
    if (constraint.size() == 4 && constraint[0].is(u"default") && isSymbol(constraint[1], u"(") &&
        isSymbol(constraint[3], u")")) {
        constraint = {constraint[0], constraint[2]};
    }
    return joined(constraint);
}

// A column's type and its constraints, each once and sorted.
Column column(const SqlTokens& tokens) {
    Column made{tokens.empty() ? QString() : tokens.front().text, {}};
    // The type runs from the token after the name to the first constraint word; a group such as
    // "(10, 2)" is skipped whole, so nothing inside it is read as a constraint.
    std::size_t at = 1;
    const std::size_t typeStart = at;
    while (at < tokens.size() && !startsConstraint(tokens, at)) {
        at = isSymbol(tokens[at], u"(") ? afterGroup(tokens, at) : at + 1;
    }
    const QString type = joined(tokens, typeStart, at);
    QStringList constraints;
    SqlTokens current;
    const auto finish = [&] {
        if (!current.empty()) {
            constraints << constraintText(std::exchange(current, {}));
        }
    };
    while (at < tokens.size()) {
        // "constraint" and its name stay with the word that follows, so "constraint pk primary
        // key" is one constraint.
        if (startsConstraint(tokens, at) && !(current.size() == 2 && current[0].is(u"constraint"))) {
            finish();
        }
        // A group is copied whole, so the words in "check (x not null)" do not start constraints.
        if (isSymbol(tokens[at], u"(")) {
            const std::size_t end = afterGroup(tokens, at);
            current.insert(current.end(), tokens.begin() + std::ptrdiff_t(at),
                           tokens.begin() + std::ptrdiff_t(end));
            at = end;
            continue;
        }
        current.push_back(tokens[at]);
        ++at;
    }
    finish();
    // Sorting makes order irrelevant: "int not null unique" and "int unique not null" give
    // "int|not null|unique". A column with no constraints gives "int|".
    constraints.sort();
    constraints.removeDuplicates();
    made.definition = (type + u'|' + constraints.join(u'|'));
    return made;
}

// A table constraint on one column that reads the same as a constraint of that column:
// "UNIQUE (c) ..." and "FOREIGN KEY (c) REFERENCES ...". The column and its constraint.
std::optional<std::pair<QString, SqlTokens>> singleColumnConstraint(const SqlTokens& tokens) {
    std::size_t open = 0;
    SqlTokens lead;
    // UNIQUE keeps its word; FOREIGN KEY drops "foreign key", leaving the "references ..." form a
    // column uses.
    if (!tokens.empty() && tokens[0].is(u"unique")) {
        open = 1;
        lead = {tokens[0]};
    } else if (tokens.size() > 1 && tokens[0].is(u"foreign") && tokens[1].is(u"key")) {
        open = 2;
    } else {
        return std::nullopt;
    }
    // Exactly one name must be in the parentheses; "unique (a, b)" stays a table constraint.
    if (tokens.size() < open + 3 || !isSymbol(tokens[open], u"(") || !tokens[open + 1].isName() ||
        !isSymbol(tokens[open + 2], u")")) {
        return std::nullopt;
    }
    SqlTokens constraint = lead;
    constraint.insert(constraint.end(), tokens.begin() + std::ptrdiff_t(open + 3), tokens.end());
    // "foreign key (c) references t (id)" gives "c" and the tokens of "references t (id)".
    return std::pair{tokens[open + 1].text, constraint};
}

} // namespace

Table table(const SqlTokens& statement) {
    Table made;
    std::size_t open = 0;
    while (open < statement.size() && !isSymbol(statement[open], u"(")) {
        ++open;
    }
    // With no "(" at all, there are no definitions, so the whole statement stands as the
    // constraints.
    if (open == statement.size()) {
        // CREATE TABLE ... AS SELECT: no definitions to read.
        made.constraints = joined(statement);
        return made;
    }
    const std::size_t close = afterGroup(statement, open);
    QStringList tableConstraints;
    std::vector<std::pair<QString, SqlTokens>> moved;
    // `close` is just past the body's ")", so the body runs from open + 1 to close - 1.
    for (const SqlTokens& piece : splitAtCommas(statement, open + 1, close - 1)) {
        if (piece.empty()) {
            continue;
        }
        const SqlToken& first = piece.front();
        // A piece starting with one of these words is a table constraint; any other piece is a
        // column.
        const bool isTableConstraint =
            first.kind == Kind::word && (first.is(u"constraint") || first.is(u"primary") ||
                                         first.is(u"unique") || first.is(u"check") || first.is(u"foreign"));
        if (!isTableConstraint) {
            made.columns.push_back(column(piece));
        } else if (auto single = singleColumnConstraint(piece)) {
            moved.push_back(std::move(*single));
        } else {
            tableConstraints << joined(piece);
        }
    }
    // Folded in only after every column is read, so a constraint listed before its column still
    // finds it. Names must match exactly.
    for (const auto& entry : moved) {
        const QString& name = entry.first;
        const SqlTokens& constraint = entry.second;
        const auto target = std::find_if(made.columns.begin(), made.columns.end(),
                                         [&](const Column& candidate) { return candidate.name == name; });
        if (target == made.columns.end()) {
            tableConstraints << joined(constraint);
            continue;
        }
        // The first part is the type. An empty part, which a column without constraints leaves, is
        // dropped: "integer|" plus "unique" gives "integer|unique".
        QStringList parts = target->definition.split(u'|');
        parts << constraintText(constraint);
        const QString type = parts.takeFirst();
        parts.sort();
        parts.removeDuplicates();
        parts.removeAll(QString());
        target->definition = type + u'|' + parts.join(u'|');
    }
    tableConstraints.sort();
    // Sorted table constraints, then whatever follows the closing parenthesis, such as the table's
    // options.
    made.constraints = tableConstraints.join(u'|') + u'|' + joined(statement, close);
    return made;
}

QString index(Platform::Sql::Database& db, const QString& name, const QString& table,
              const SqlTokens& statement) {
    QString meaning = asciiLowered(table);
    const std::optional<Platform::Sql::Row> listed = db.fetchOne(
        QStringLiteral("SELECT \"unique\", partial FROM pragma_index_list(?) WHERE name = ?"), {table, name});
    const bool unique = listed && listed->get<bool>(0);
    const bool partial = listed && listed->get<bool>(1);
    meaning += unique ? QStringLiteral(" unique") : QString();
    bool expression = partial;
    // Only key columns (key = 1), in their order within the index.
    for (const auto& row : db.fetchAll(
             QStringLiteral(
                 "SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
             {name})) {
        // A negative column id means the key is not a plain table column, so its text must come
        // from the statement.
        if (row.get<std::int64_t>(0) < 0) {
            expression = true;
        }
        // Each key reads " (name asc|desc collation)", lowercased; a key with no name leaves the
        // name empty.
        meaning += QStringLiteral(" (%1 %2 %3)")
                       .arg(asciiLowered(row.get<std::optional<QString>>(1).value_or(QString())),
                            row.get<bool>(2) ? QStringLiteral("desc") : QStringLiteral("asc"),
                            asciiLowered(row.get<std::optional<QString>>(3).value_or(QString())));
    }
    if (expression) {
        // What SQLite cannot say of an expression or a WHERE clause, the statement does.
        const auto on = std::find_if(statement.begin(), statement.end(),
                                     [](const SqlToken& token) { return token.is(u"on"); });
        meaning += QStringLiteral(" | ") + joined(statement, std::size_t(on - statement.begin()));
    }
    return meaning;
}

View view(Platform::Sql::Database& db, const QString& name, const SqlTokens& statement) {
    std::optional<QString> columns;
    try {
        QStringList read;
        for (const auto& row :
             db.fetchAll(QStringLiteral("SELECT name, type FROM pragma_table_xinfo(?)"), {name})) {
            // Each column reads "name type", lowercased, and the columns are joined by commas.
            read << asciiLowered(row.get<QString>(0)) + u' ' +
                        asciiLowered(row.get<std::optional<QString>>(1).value_or(QString()));
        }
        columns = read.join(u',');
    } catch (const Platform::Sql::DatabaseError&) {
        // Told by what is missing.
    }
    // The statement after "CREATE VIEW name [(columns)] AS".
    std::size_t at = 0;
    // A group is jumped over whole, so an "as" inside the view's column list is not taken for the
    // keyword.
    while (at < statement.size() && !statement[at].is(u"as")) {
        at = isSymbol(statement[at], u"(") ? afterGroup(statement, at) : at + 1;
    }
    SqlTokens body;
    for (std::size_t index = at + 1; index < statement.size(); ++index) {
        const SqlToken& token = statement[index];
        // "AS" before an alias, "OUTER" in a left join, "INNER" in a join and a
        // closing semicolon change nothing.
        if (token.is(u"as") || token.is(u"outer") ||
            (token.is(u"inner") && index + 1 < statement.size() && statement[index + 1].is(u"join")) ||
            (isSymbol(token, u";") && index + 1 == statement.size())) {
            continue;
        }
        body.push_back(token);
    }
    // The names the first SELECT gives its columns are told by SQLite above.
    std::size_t begin = 0;
    if (!body.empty() && body[0].is(u"select")) {
        begin = 1;
    }
    // After "select", a "distinct" or "all" is skipped so that it is not read as part of the first
    // item.
    if (begin < body.size() && (body[begin].is(u"distinct") || body[begin].is(u"all"))) {
        ++begin;
    }
    std::size_t end = begin;
    int depth = 0;
    // Stops at the first FROM outside parentheses, so a subquery's FROM is passed over; with no
    // FROM at all, the list runs to the end.
    for (; end < body.size(); ++end) {
        if (isSymbol(body[end], u"(")) {
            ++depth;
        } else if (isSymbol(body[end], u")")) {
            --depth;
        } else if (depth == 0 && body[end].is(u"from")) {
            break;
        }
    }
    QStringList items;
    for (SqlTokens item : splitAtCommas(body, begin, end)) {
        // A trailing name preceded by a name, ")" or a literal is an alias written without AS and
        // is dropped: "count(*) total" and "a b" lose "total" and "b". "null" and "end" are kept
        // for "x is null" and "case ... end".
        if (item.size() >= 2 && item.back().isName() && !item.back().is(u"null") && !item.back().is(u"end")) {
            const SqlToken& before = item[item.size() - 2];
            if (before.isName() || isSymbol(before, u")") || before.kind == Kind::string ||
                before.kind == Kind::number || before.kind == Kind::blob) {
                item.pop_back();
            }
        }
        items << joined(item);
    }
    // Rejoins the parts around the select list, whose items are joined with " , ".
    return {columns,
            joined(body, 0, begin) + u' ' + items.join(QStringLiteral(" , ")) + u' ' + joined(body, end)};
}

} // namespace Tessery::SchemaMeaning
