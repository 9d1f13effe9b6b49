#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringList>
#include <optional>
#include <vector>

namespace TesseryTesting {

// The rows that Python's csv module reads from `text` with that delimiter; nullopt
// when python3 could not run.
std::optional<std::vector<QStringList>> readWithPythonCsv(const QByteArray& text, QChar delimiter);

// The cells of each line of a Markdown table as a GitHub-flavoured reader splits
// them: unescaped "|" ends a cell, backslash escapes of punctuation are resolved
// and the cells are trimmed. The separator line is dropped.
std::optional<std::vector<QStringList>> readMarkdownTableWithPython(const QByteArray& text);

} // namespace TesseryTesting
