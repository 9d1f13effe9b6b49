#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <optional>
#include <string_view>

namespace TessExtensions {

// A one-way pipe (both ends close-on-exec) owned by this object.
class Pipe {
public:
    Pipe(); // throws std::system_error when the system has no pipe to give
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readingDescriptor() const { return m_read; }
    int writingDescriptor() const { return m_write; }
    // Closes our writing end, so that reading ends once every other writer has closed theirs.
    void closeWriting();

    // Everything up to the end of file (our writing end is closed first).
    QByteArray readDataToEndOfFile();
    // The same as UTF-8; absent when it is not valid UTF-8.
    std::optional<QString> readStringToEndOfFile();
    // Writes that text and a line feed to standard output; nothing when it is absent.
    void printPipe();

private:
    int m_read = -1;
    int m_write = -1;
};

// Writes the units decoded with `encoding` (ill-formed sequences as U+FFFD) and a line feed to
// standard output.
void printDecoding(const QByteArray& units, QStringConverter::Encoding encoding);
void printDecoding(std::u16string_view units);
void printDecoding(std::u32string_view units);

} // namespace TessExtensions
