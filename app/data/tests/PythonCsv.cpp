/*
 * Runs small Python scripts as independent readers of CSV and Markdown table text, so tests can
 * check exported reports against a parser outside this code. Both public functions go through
 * runPython. It writes the text to a temporary file, starts python3 with the script, the file name
 * and any extra arguments, and decodes the JSON list of rows that the script prints into
 * QStringLists.
 */
#include "app/data/tests/PythonCsv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>

namespace TesseryTesting {

namespace {

// The file name is the first argument and the delimiter the second. Strict mode makes malformed
// quoting raise an error, which exits non-zero and so yields nullopt.
const char* csvScript = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2], strict=True))))
)";

// A line is dropped as the separator row only when every cell is non-empty and made only of dashes
// and colons. A blank line, such as the one after a trailing newline, gives a row with one empty
// cell.
const char* markdownScript = R"(
import json, string, sys
rows = []
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    lines = f.read().split('\n')
for line in lines:
    body = line.strip()
    if body.startswith('|'):
        body = body[1:]
    if body.endswith('|') and not body.endswith('\\|'):
        body = body[:-1]
    cells, cell, i = [], '', 0
    while i < len(body):
        c = body[i]
        if c == '\\' and i + 1 < len(body) and body[i + 1] in string.punctuation:
            cell += body[i + 1]
            i += 2
            continue
        if c == '|':
            cells.append(cell.strip())
            cell = ''
        else:
            cell += c
        i += 1
    cells.append(cell.strip())
    if all(set(x) <= set('-:') and x for x in cells):
        continue
    rows.append(cells)
print(json.dumps(rows))
)";

std::optional<std::vector<QStringList>> runPython(const char* script, const QByteArray& text,
                                                  const QStringList& extraArguments) {
    // The temporary file is deleted when it goes out of scope at return. Flushing makes the
    // written bytes visible to python3 before it starts.
    QTemporaryFile file;
    if (!file.open()) {
        return std::nullopt;
    }
    file.write(text);
    file.flush();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(script), file.fileName()} +
                     extraArguments);
    // Running past sixty seconds, crashing or exiting non-zero all yield nullopt, the same result
    // as a temporary file that could not be opened.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        return std::nullopt;
    }
    // Output that is not a JSON array reads as an empty array here, so it becomes an empty row
    // list rather than nullopt.
    const QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput());
    std::vector<QStringList> rows;
    for (const QJsonValue& row : document.array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) {
            cells << cell.toString();
        }
        rows.push_back(cells);
    }
    return rows;
}

} // namespace

std::optional<std::vector<QStringList>> readWithPythonCsv(const QByteArray& text, QChar delimiter) {
    return runPython(csvScript, text, {QString(delimiter)});
}

std::optional<std::vector<QStringList>> readMarkdownTableWithPython(const QByteArray& text) {
    return runPython(markdownScript, text, {});
}

} // namespace TesseryTesting
