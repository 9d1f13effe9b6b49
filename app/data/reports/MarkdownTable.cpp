/*
 * Lays out report rows as a Markdown table whose first row is the header, padding each column to
 * its widest cell counted in grapheme clusters. preparedRows escapes every cell through
 * markdownCell and fixes each row to the header's column count. widthsOfPrepared measures those
 * escaped cells through graphemeCount, then line and separatorLine pad and join them. Widths are
 * measured after escaping because escaping adds backslashes that change the visible length.
 */
#include "app/data/reports/MarkdownTable.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Tessery {

namespace {

// The rows with every cell escaped and each row fitted to the header's count.
std::vector<QStringList> preparedRows(const std::vector<QStringList>& rows) {
    std::vector<QStringList> prepared;
    if (rows.empty()) {
        return prepared;
    }
    // The header fixes the column count: shorter rows get empty cells and longer rows lose their
    // extra cells.
    const qsizetype columns = rows.front().size();
    prepared.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(columns);
        for (qsizetype column = 0; column < columns; ++column) {
            cells << (column < row.size() ? markdownCell(row.at(column)) : QString());
        }
        prepared.push_back(std::move(cells));
    }
    return prepared;
}

std::vector<qsizetype> widthsOfPrepared(const std::vector<QStringList>& rows) {
    std::vector<qsizetype> widths;
    if (rows.empty()) {
        return widths;
    }
    widths.assign(static_cast<std::size_t>(rows.front().size()), 0);
    for (const QStringList& row : rows) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], graphemeCount(row.at(static_cast<qsizetype>(column))));
        }
    }
    return widths;
}

QString spaces(qsizetype count) {
    return QString(std::max<qsizetype>(count, 0), u' ');
}

QString line(const QStringList& cells, const std::vector<qsizetype>& widths) {
    QStringList pieces;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const QString& cell = cells.at(static_cast<qsizetype>(column));
        const QString padding = spaces(widths[column] - graphemeCount(cell));
        // The first column is padded on the right and the others on the left, matching the
        // alignment that separatorLine writes.
        pieces << (column == 0 ? cell + padding : padding + cell);
    }
    return QStringLiteral("| ") + pieces.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// The first column left-aligned, the others right-aligned.
QString separatorLine(const std::vector<qsizetype>& widths) {
    QStringList pieces;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const qsizetype width = widths[column];
        // A width of 5 gives "-----" in the first column and "----:" elsewhere; widths must be at
        // least 1 and 2 here, which markdownTable ensures.
        pieces << (column == 0 ? QString(width, u'-') : QString(width - 1, u'-') + u':');
    }
    return QStringLiteral("| ") + pieces.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

} // namespace

QString markdownCell(const QString& cell) {
    QString escaped;
    escaped.reserve(cell.size());
    for (qsizetype index = 0; index < cell.size(); ++index) {
        const QChar character = cell.at(index);
        if (character == u'\r') {
            escaped.append(u' ');
            // A CR LF pair becomes one space, not two.
            if (index + 1 < cell.size() && cell.at(index + 1) == u'\n') {
                ++index;
            }
        } else if (character == u'\n' || character == QChar::LineSeparator ||
                   character == QChar::ParagraphSeparator) {
            escaped.append(u' ');
        } else if (character == u'|') {
            // A backslash written just before would escape the escape.
            qsizetype backslashes = 0;
            while (backslashes < escaped.size() && escaped.at(escaped.size() - 1 - backslashes) == u'\\') {
                ++backslashes;
            }
            // Backslashes already written before the pipe are doubled so that the pipe's own
            // escape still applies: the input a\| becomes a\\\|, which is a literal backslash
            // followed by a literal pipe.
            escaped.append(QString(backslashes, u'\\'));
            escaped.append(QStringLiteral("\\|"));
        } else {
            escaped.append(character);
        }
    }
    return escaped;
}

qsizetype graphemeCount(const QString& text) {
    // Plain ASCII without CR (the only ASCII pair that forms one cluster) needs no
    // segmentation; report cells mostly are.
    const bool simple =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
    if (simple) {
        return text.size();
    }
    // Making a break iterator is costly: keep one per thread.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!iterator) {
        // Without an iterator, the count falls back to UTF-16 code units.
        return text.size();
    }
    // This UnicodeString constructor aliases the QString's UTF-16 data read-only instead of
    // copying it.
    const icu::UnicodeString buffer(false, reinterpret_cast<const UChar*>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    iterator->setText(buffer);
    qsizetype count = 0;
    iterator->first();
    // Each boundary after the start closes one cluster, so the loop counts clusters. An e followed
    // by a combining accent is two code units but one cluster, and an empty string gives 0.
    while (iterator->next() != icu::BreakIterator::DONE) {
        ++count;
    }
    return count;
}

std::vector<qsizetype> markdownColumnWidths(const std::vector<QStringList>& rows) {
    // These widths have no minimum, so a column whose cells are all empty reports 0.
    return widthsOfPrepared(preparedRows(rows));
}

QByteArray markdownTable(const std::vector<QStringList>& rows) {
    const std::vector<QStringList> prepared = preparedRows(rows);
    if (prepared.empty()) {
        return {};
    }
    // A delimiter cell needs a dash, and a right-aligned one a dash and a colon:
    // narrower columns are laid out wider so that the table stays a valid one.
    std::vector<qsizetype> widths = widthsOfPrepared(prepared);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // A column whose cells are all empty is widened to 2 here, giving a "-:" delimiter cell.
        widths[column] = std::max<qsizetype>(widths[column], column == 0 ? 1 : 2);
    }
    QStringList lines;
    lines << line(prepared.front(), widths) << separatorLine(widths);
    for (std::size_t index = 1; index < prepared.size(); ++index) {
        lines << line(prepared[index], widths);
    }
    return lines.join(u'\n').toUtf8();
}

} // namespace Tessery
