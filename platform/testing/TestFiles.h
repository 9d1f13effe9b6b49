#pragma once

#include <QByteArray>
#include <QString>

namespace Testing {

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Replaces the file's bytes, making its folder first; fails the running test when it
// cannot.
void writeFile(const QString& path, const QByteArray& contents);

} // namespace Testing
