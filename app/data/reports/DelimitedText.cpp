/*
 * Turns report rows into delimited text, passing each cell through delimitedCell before the rows
 * are joined.
 */
#include "app/data/reports/DelimitedText.h"

namespace Tessery {

namespace {

// A spreadsheet reads a cell that begins with one of these as a formula.
bool startsLikeFormula(const QString& cell) {
    if (cell.isEmpty()) {
        return false;
    }
    const QChar first = cell.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
           first == u'\r';
}

} // namespace

QString delimitedCell(const QString& text, QChar separator) {
    // The apostrophe is added before the quoting check, so a formula-like cell that also holds the
    // separator is quoted with it: =1,2 becomes "'=1,2".
    const QString cell = startsLikeFormula(text) ? u'\'' + text : text;
    const bool needsQuotes =
        cell.contains(separator) || cell.contains(u'"') || cell.contains(u'\r') || cell.contains(u'\n');
    if (!needsQuotes) {
        return cell;
    }
    QString quoted = cell;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray delimitedText(const std::vector<QStringList>& rows, QChar separator) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows.size()));
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row) {
            cells << delimitedCell(cell, separator);
        }
        lines << cells.join(separator);
    }
    // No rows give an empty byte array, and a row with no cells gives an empty line.
    return lines.join(u'\n').toUtf8();
}

} // namespace Tessery
