#pragma once

#include "app/document/SqlTokens.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace Platform::Sql {
class Database;
}

namespace Tessery {

// What a table, index or view of a database means, in a form that two statements of
// the same meaning share however they are spelt: names and keywords in any case and
// quoting, constraints of a column in any order, a single column's UNIQUE or FOREIGN
// KEY written beside it or at the table's end.
namespace SchemaMeaning {

struct Column {
    QString name;       // in lower case
    QString definition; // its type and constraints, each constraint once, sorted
};

struct Table {
    std::vector<Column> columns;
    // The constraints that span columns, sorted, and the table's options.
    QString constraints;
};

Table table(const SqlTokens& statement);

// By what SQLite says of it: its table, uniqueness, and each key column with its
// order and collation; an expression or a WHERE clause by its statement.
QString index(Platform::Sql::Database& db, const QString& name, const QString& table,
              const SqlTokens& statement);

struct View {
    // Its columns' names and declared types as SQLite reads them; absent when SQLite
    // cannot read the view (a table it reads is missing).
    std::optional<QString> columns;
    // The statement that computes them, without the names given to them.
    QString statement;
};

View view(Platform::Sql::Database& db, const QString& name, const SqlTokens& statement);

} // namespace SchemaMeaning

} // namespace Tessery
