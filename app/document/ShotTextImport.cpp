#include "app/document/ShotTextImport.h"

#include "foundation/extensions/TextDecoding.h"
#include "platform/concurrency/StopToken.h"
#include "platform/core/SystemErrorWords.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Tessery {

ShotTextImportError::ShotTextImportError(Kind kind, QString fileName, QString reason, QString suggestion)
    : m_kind(kind)
    , m_fileName(std::move(fileName))
    , m_reason(std::move(reason))
    , m_suggestion(std::move(suggestion)) {}

QString ShotTextImportError::description() const {
    switch (m_kind) {
    case Kind::unreadable:
        return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened.").arg(m_fileName);
    case Kind::notText:
        return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t in the "
                              "correct format.")
            .arg(m_fileName);
    case Kind::tooLarge:
        return QStringLiteral("The file \u201C%1\u201D is too large to be a shotlist.").arg(m_fileName);
    case Kind::nameTooLong:
        return QStringLiteral("A shot name in the file is too long.");
    case Kind::invisibleCharacter:
        return QStringLiteral("A shot name in the file holds an invisible character.");
    case Kind::abandoned:
        return QStringLiteral("The file \u201C%1\u201D was not read to its end.").arg(m_fileName);
    }
    return {};
}

QString ShotTextImportError::failureReason() const {
    if (!m_reason.isEmpty()) {
        return m_reason;
    }
    switch (m_kind) {
    case Kind::notText:
        return QStringLiteral("The file holds no text in a known encoding.");
    case Kind::tooLarge:
        return QStringLiteral("A shotlist file holds at most %1 MB.")
            .arg(ShotTextImport::maximumFileSize >> 20);
    case Kind::abandoned:
        return QStringLiteral("The document closed while the file was being read.");
    case Kind::unreadable:
    case Kind::nameTooLong:
    case Kind::invisibleCharacter:
        break;
    }
    return {};
}

namespace ShotTextImport {

namespace {

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size())) {
        return false;
    }
    qsizetype index = 0;
    for (const unsigned char byte : mark) {
        if (static_cast<unsigned char>(bytes[index++]) != byte) {
            return false;
        }
    }
    return true;
}

std::optional<QString> decodeStrictly(QStringConverter::Encoding encoding, const QByteArray& bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Text without a mark whose NUL bytes all sit on one side of each byte pair, as the
// high bytes of Latin text in UTF-16 do.
std::optional<QStringConverter::Encoding> unmarkedUtf16(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    qsizetype evenNuls = 0;
    qsizetype oddNuls = 0;
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        if (bytes[index] == '\0') {
            (index % 2 == 0 ? evenNuls : oddNuls) += 1;
        }
    }
    const qsizetype pairs = bytes.size() / 2;
    if (oddNuls == 0 && evenNuls * 2 >= pairs) {
        return QStringConverter::Utf16BE;
    }
    if (evenNuls == 0 && oddNuls * 2 >= pairs) {
        return QStringConverter::Utf16LE;
    }
    return std::nullopt;
}

bool isLineEnd(char16_t code) {
    return (code >= 0x0A && code <= 0x0D) || code == 0x85 || code == 0x2028 || code == 0x2029;
}

// The index of the first control character other than tab and the line ends: C0,
// DEL and C1. None in text.
std::optional<qsizetype> firstControl(const QString& text) {
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t code = text[index].unicode();
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        if (control && code != u'\t' && !isLineEnd(code)) {
            return index;
        }
    }
    return std::nullopt;
}

bool isText(const QString& text) {
    return !firstControl(text);
}

// The one-based line that holds `index`; CR LF ends one line.
qsizetype lineAt(const QString& text, qsizetype index) {
    qsizetype line = 1;
    for (qsizetype position = 0; position < index; ++position) {
        const char16_t code = text[position].unicode();
        if (isLineEnd(code) &&
            !(code == u'\r' && position + 1 < text.size() && text[position + 1] == u'\n')) {
            ++line;
        }
    }
    return line;
}

// Refuses what is not a regular file before reading a byte: opening a pipe for
// reading waits for a writer, and a device such as /dev/zero never ends.
QByteArray readRegularFile(const QString& path, const QString& fileName) {
    // Something other than a file stands there: the user chooses the file itself.
    const auto failed = [&](const QString& reason) {
        return ShotTextImportError(ShotTextImportError::Kind::unreadable, fileName, reason,
                                   QStringLiteral("Choose the text file of the shot list itself, then "
                                                  "import it again."));
    };
    // What the system refused, in plain words, and what to do about it.
    const auto refused = [&](int error) {
        return ShotTextImportError(ShotTextImportError::Kind::unreadable, fileName,
                                   Platform::systemReason(error, Platform::SystemAccess::read),
                                   Platform::systemSuggestion(error, Platform::SystemAccess::read));
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw refused(errno);
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        throw refused(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        throw failed(QStringLiteral("It is a folder."));
    }
    if (!S_ISREG(status.st_mode)) {
        throw failed(QStringLiteral("It is not a regular file but a pipe, socket or device."));
    }
    if (status.st_size > ShotTextImport::maximumFileSize) {
        throw ShotTextImportError(ShotTextImportError::Kind::tooLarge, fileName);
    }
    // One byte more than the limit tells a file that grew since it was measured.
    QByteArray bytes(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() > ShotTextImport::maximumFileSize) {
                throw ShotTextImportError(ShotTextImportError::Kind::tooLarge, fileName);
            }
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, ShotTextImport::maximumFileSize + 1));
        }
        const ssize_t count = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw refused(errno);
        }
        if (count == 0) {
            break;
        }
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

// Windows-1252, the single-byte encoding of text saved on Windows: Latin-1 but for
// 0x80 to 0x9F, which hold curly quotes, dashes and the euro sign rather than control
// characters. The five bytes it leaves undefined keep their Latin-1 meaning.
QString decodingWindows1252(const QByteArray& bytes) {
    static constexpr char16_t high[32] = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = QChar(code >= 0x80 && code < 0xA0 ? high[code - 0x80] : char16_t(code));
    }
    return text;
}

// The length of the well-formed UTF-8 sequence at `index`, or 0 when the byte there
// starts none (the table of well-formed byte sequences of Unicode, chapter 3).
int utf8SequenceAt(const QByteArray& bytes, qsizetype index) {
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (index + length > bytes.size() || byte(index + 1) < low || byte(index + 1) > high) {
        return 0;
    }
    for (int next = 2; next < length; ++next) {
        if (byte(index + next) < 0x80 || byte(index + next) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Where bytes that are not valid UTF-8 hold more UTF-8 than stray bytes, the offset of
// the first stray byte: such a file is UTF-8 text damaged in a few places, and read as
// Windows-1252 every accented letter of it would turn into two others. Text written in
// Windows-1252 seldom holds a UTF-8 sequence by chance (an accented capital before a
// quotation mark), and then among many accented letters that are not.
std::optional<qsizetype> strayByteInUtf8(const QByteArray& bytes) {
    qsizetype wellFormed = 0;
    qsizetype stray = 0;
    std::optional<qsizetype> first;
    for (qsizetype index = 0; index < bytes.size();) {
        const int length = utf8SequenceAt(bytes, index);
        if (length == 0) {
            ++stray;
            if (!first) {
                first = index;
            }
            ++index;
            continue;
        }
        wellFormed += length > 1 ? 1 : 0;
        index += length;
    }
    if (!first || wellFormed < stray) {
        return std::nullopt;
    }
    return first;
}

std::optional<QString> detect(const QByteArray& bytes, const QString& fileName) {
    struct Mark {
        std::initializer_list<unsigned char> bytes;
        QStringConverter::Encoding encoding;
    };
    // UTF-32 before UTF-16: the little-endian marks share their first two bytes.
    const Mark marks[] = {
        {{0xEF, 0xBB, 0xBF}, QStringConverter::Utf8},
        {{0xFF, 0xFE, 0x00, 0x00}, QStringConverter::Utf32LE},
        {{0x00, 0x00, 0xFE, 0xFF}, QStringConverter::Utf32BE},
        {{0xFF, 0xFE}, QStringConverter::Utf16LE},
        {{0xFE, 0xFF}, QStringConverter::Utf16BE},
    };
    for (const Mark& mark : marks) {
        if (startsWith(bytes, mark.bytes)) {
            return decodeStrictly(mark.encoding, bytes.mid(qsizetype(mark.bytes.size())));
        }
    }
    // UTF-16 without a mark is valid UTF-8 too, full of NULs: it is tried before UTF-8
    // text holding control characters is taken (and then refused for them).
    const auto utf8 = TessExtensions::decodingUtf8(bytes);
    if (utf8 && isText(*utf8)) {
        return utf8;
    }
    if (const auto encoding = unmarkedUtf16(bytes)) {
        return decodeStrictly(*encoding, bytes);
    }
    if (utf8) {
        return utf8;
    }
    if (const auto stray = strayByteInUtf8(bytes)) {
        // What comes before the stray byte is whole UTF-8 sequences.
        const QString before = QString::fromUtf8(bytes.first(*stray));
        throw ShotTextImportError(
            ShotTextImportError::Kind::notText, fileName,
            QStringLiteral("Line %1 is not valid UTF-8 (the byte 0x%2), though the rest of the file is "
                           "UTF-8 text; correct the line, or save the file as UTF-8 again.")
                .arg(lineAt(before, before.size()))
                .arg(QStringLiteral("%1")
                         .arg(int(static_cast<unsigned char>(bytes[*stray])), 2, 16, QLatin1Char('0'))
                         .toUpper()));
    }
    return decodingWindows1252(bytes);
}

} // namespace

QString decode(const QByteArray& bytes, const QString& fileName) {
    const auto text = detect(bytes, fileName);
    if (!text) {
        throw ShotTextImportError(ShotTextImportError::Kind::notText, fileName);
    }
    if (const auto control = firstControl(*text)) {
        const QString code =
            QStringLiteral("%1").arg(int((*text)[*control].unicode()), 4, 16, QLatin1Char('0')).toUpper();
        throw ShotTextImportError(
            ShotTextImportError::Kind::notText, fileName,
            QStringLiteral("Line %1 holds the control character U+%2; a shotlist is plain text.")
                .arg(lineAt(*text, *control))
                .arg(code));
    }
    return *text;
}

QString readText(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    const std::stop_token stop = Platform::currentStopToken();
    if (!stop.stop_possible()) {
        return decode(readRegularFile(path, fileName), fileName);
    }
    auto result = std::make_shared<std::promise<QByteArray>>();
    std::future<QByteArray> bytes = result->get_future();
    std::thread([path, fileName, result] {
        try {
            result->set_value(readRegularFile(path, fileName));
        } catch (...) {
            result->set_exception(std::current_exception());
        }
    }).detach();
    while (bytes.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout) {
        if (stop.stop_requested()) {
            throw ShotTextImportError(ShotTextImportError::Kind::abandoned, fileName);
        }
    }
    return decode(bytes.get(), fileName);
}

namespace {

// Characters that do not show and change how the text around them reads: bidirectional
// embeddings, overrides and isolates, and zero-width spaces. "Shot \u202Egpj.exe"
// reads as "Shot exe.jpg". The zero-width joiner and non-joiner are not among them.
const char* invisibleCharacterName(char16_t code) {
    switch (code) {
    case 0x200B:
        return "zero width space";
    case 0x202A:
        return "left-to-right embedding";
    case 0x202B:
        return "right-to-left embedding";
    case 0x202C:
        return "pop directional formatting";
    case 0x202D:
        return "left-to-right override";
    case 0x202E:
        return "right-to-left override";
    case 0x2066:
        return "left-to-right isolate";
    case 0x2067:
        return "right-to-left isolate";
    case 0x2068:
        return "first strong isolate";
    case 0x2069:
        return "pop directional isolate";
    case 0xFEFF:
        return "zero width no-break space";
    default:
        return nullptr;
    }
}

} // namespace

QStringList shotNames(const QString& text) {
    QStringList names;
    qsizetype line = 1;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        const bool atEnd = index == text.size();
        if (!atEnd && !isLineEnd(text[index].unicode())) {
            continue;
        }
        // Taken as it stands: blanks at either end belong to the name, as they do to the
        // shot folder's name that the folder importer reads.
        const QString name = text.mid(start, index - start);
        if (!name.isEmpty()) {
            const qsizetype size = name.toUtf8().size();
            if (size > maximumNameBytes) {
                throw ShotTextImportError(
                    ShotTextImportError::Kind::nameTooLong, {},
                    QStringLiteral(
                        "The name on line %1 takes %2 bytes in UTF-8. A shot\u2019s name becomes the "
                        "name of its folder, which holds at most %3 bytes.")
                        .arg(line)
                        .arg(size)
                        .arg(maximumNameBytes));
            }
            for (const QChar character : name) {
                if (const char* invisible = invisibleCharacterName(character.unicode())) {
                    throw ShotTextImportError(
                        ShotTextImportError::Kind::invisibleCharacter, {},
                        QStringLiteral("Line %1 holds the invisible character U+%2 (%3), which makes the "
                                       "name read other than it is, in the shotlist and as its folder’s "
                                       "name; remove it and import the file again.")
                            .arg(line)
                            .arg(QStringLiteral("%1")
                                     .arg(int(character.unicode()), 4, 16, QLatin1Char('0'))
                                     .toUpper())
                            .arg(QLatin1String(invisible)));
                }
            }
            names << name;
        }
        if (!atEnd) {
            // CR LF ends one line.
            if (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n') {
                ++index;
            }
            ++line;
        }
        start = index + 1;
    }
    return names;
}

} // namespace ShotTextImport

} // namespace Tessery
