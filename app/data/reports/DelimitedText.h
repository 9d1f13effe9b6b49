#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace Tessery {

// Rows as delimited text (comma- or tab-separated): cells joined by the separator,
// rows by "\n" with none after the last, UTF-8 without a byte-order mark. A cell
// holding the separator, a double quote, CR or LF is enclosed in double quotes
// with its inner quotes doubled (RFC 4180), so that every file reads back into
// the same cells. A cell that a spreadsheet would take for a formula (it begins with
// "=", "+", "-", "@", a tab or a carriage return) gets a leading apostrophe, so opening
// a report never runs what a shot or file name holds.
QByteArray delimitedText(const std::vector<QStringList>& rows, QChar separator);

// One cell as it is written.
QString delimitedCell(const QString& cell, QChar separator);

} // namespace Tessery
