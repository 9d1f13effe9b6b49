#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace Tessery {

// Rows as a Markdown table: the first row is the header, followed by the separator
// line; the first column is left-aligned, the others right-aligned, each padded to
// its width in user-perceived characters (at least 1 for the first column and 2 for
// the others, so that each delimiter cell holds a dash). Lines are joined by "\n" with none after
// the last; UTF-8. A row is taken with the header's number of cells: missing cells
// are empty and extra ones are left out.
QByteArray markdownTable(const std::vector<QStringList>& rows);

// A cell as the table holds it: "|" escaped (so it cannot end the cell) and every
// line break made a space, so that the row stays on one line.
QString markdownCell(const QString& cell);

// Per column of the header, the largest number of extended grapheme clusters of its
// cells (as written by markdownCell) over all rows.
std::vector<qsizetype> markdownColumnWidths(const std::vector<QStringList>& rows);

// The number of user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString& text);

} // namespace Tessery
