/*
 * Owns both ends of a close-on-exec pipe, drains the read end to end of file as bytes or as UTF-8
 * text, and prints text to standard output as one UTF-8 line. Reading first closes this object's
 * writing end, so end of file arrives once every other holder of that end has closed it. The
 * printDecoding overloads turn bytes in a Qt encoding, or UTF-16 or UTF-32 units, into text with
 * U+FFFD for ill-formed units and print it the same way.
 */
#include "foundation/extensions/Pipe.h"

#include "foundation/extensions/TextDecoding.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace TessExtensions {

namespace {

void printLine(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Flushing after each line keeps the text from waiting in the buffer behind output written by
    // other means.
    std::fflush(stdout);
}

} // namespace

Pipe::Pipe() {
    int ends[2];
    // O_CLOEXEC keeps both ends from being inherited by programs this process executes, unless an
    // end is handed over explicitly.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    m_read = ends[0];
    m_write = ends[1];
}

Pipe::~Pipe() {
    closeWriting();
    if (m_read >= 0) {
        ::close(m_read);
    }
}

void Pipe::closeWriting() {
    if (m_write >= 0) {
        ::close(m_write);
        m_write = -1;
    }
}

QByteArray Pipe::readDataToEndOfFile() {
    // Without this, our own writing end would keep the pipe open and the read would never see end
    // of file.
    closeWriting();
    QByteArray data;
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(m_read, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any other read error ends the loop, and the bytes read so far are returned.
            break;
        }
        if (count == 0) {
            break;
        }
        data.append(buffer, static_cast<qsizetype>(count));
    }
    return data;
}

std::optional<QString> Pipe::readStringToEndOfFile() {
    return decodingUtf8(readDataToEndOfFile());
}

void Pipe::printPipe() {
    if (const auto text = readStringToEndOfFile()) {
        printLine(*text);
    }
}

void printDecoding(const QByteArray& units, QStringConverter::Encoding encoding) {
    // A leading byte order mark stays in the text as U+FEFF instead of being dropped.
    QStringDecoder decoder(encoding,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    printLine(decoder.decode(units));
}

void printDecoding(std::u16string_view units) {
    QString text;
    text.reserve(static_cast<qsizetype>(units.size()));
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // Example: D83D followed by DE00 is kept as one pair, while a D83D at the end or before a
        // non-surrogate becomes U+FFFD.
        if (QChar::isHighSurrogate(unit) && i + 1 < units.size() && QChar::isLowSurrogate(units[i + 1])) {
            text.append(QChar(unit));
            text.append(QChar(units[++i]));
        } else if (QChar::isSurrogate(unit)) {
            text.append(QChar(QChar::ReplacementCharacter));
        } else {
            text.append(QChar(unit));
        }
    }
    printLine(text);
}

void printDecoding(std::u32string_view units) {
    QString text;
    for (const char32_t unit : units) {
        // Values past U+10FFFF and surrogate code points become U+FFFD; fromUcs4 turns a
        // supplementary value such as 0x1F600 into two UTF-16 units.
        if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) {
            text.append(QChar(QChar::ReplacementCharacter));
        } else {
            text.append(QString::fromUcs4(&unit, 1));
        }
    }
    printLine(text);
}

} // namespace TessExtensions
