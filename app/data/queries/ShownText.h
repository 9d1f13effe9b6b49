#pragma once

#include "session_core/database/Shot.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace Tessery {

// How a query reads the shots' texts: as a window shows them, or whole, as a report or
// an edit that keeps the text needs them.
enum class Texts { shown, whole };

// A window reads only the start of each long text: a name of any length then costs a
// row a few KiB to fetch, hold, sort and draw, however large the document's value is.
namespace ShownText {

// The characters (Unicode code points, as SQLite's substr() counts them) a window shows
// of one text.
inline constexpr qsizetype shownCharacters = 4096;
// What follows the start of a text that was cut.
inline constexpr char16_t cutMark = u'\u2026';

// A text read through shotColumns() as the window shows it: its first shownCharacters
// characters followed by cutMark when it has more.
QString shown(QString fetched);
std::optional<QString> shown(std::optional<QString> fetched);

// Whether `text`, as the window holds it, may be only the start of the stored text: a
// text longer than the window shows. Written back, it would replace the whole value
// with its start.
bool mayBeCut(QStringView text);

// The shot's name, set list and nickname as shown().
void showTexts(Keelstone::Shot& shot);

// The result columns of the shotlist's rows for `texts`: every column of `table`, the
// texts cut when shown (their first shownCharacters characters and one more, which tells
// a cut text, read without reading the rest: Platform::Sql::textStart), named as the
// table names them.
QString shotColumns(Texts texts, const QString& table = Keelstone::Shot::databaseTableName);

// The SQL by which a request orders by `column`, a text column of the shotlist read
// through shotColumns(): when shown, the result column, the start a window reads, so
// that a long value is neither read again nor compared whole.
QString orderedText(Texts texts, const QString& column,
                    const QString& table = Keelstone::Shot::databaseTableName);

} // namespace ShownText

} // namespace Tessery
