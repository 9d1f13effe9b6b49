#include "app/document/ShotTextImport.h"

#include "foundation/extensions/TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

namespace Tessery {

ShotTextImportError::ShotTextImportError(Kind kind, QString fileName, QString reason)
    : m_kind(kind)
    , m_fileName(std::move(fileName))
    , m_reason(std::move(reason)) {}

QString ShotTextImportError::description() const {
    switch (m_kind) {
    case Kind::unreadable:
        return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened.").arg(m_fileName);
    case Kind::notText:
        return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t in the "
                              "correct format.")
            .arg(m_fileName);
    }
    return {};
}

QString ShotTextImportError::failureReason() const {
    if (!m_reason.isEmpty()) {
        return m_reason;
    }
    return m_kind == Kind::notText ? QStringLiteral("The file holds no text in a known encoding.")
                                   : QString();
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

bool isText(const QString& text) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code < 0x20 && code != u'\t' && (code < 0x0A || code > 0x0D)) {
            return false;
        }
        if (code == 0x7F) {
            return false;
        }
    }
    return true;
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

std::optional<QString> detect(const QByteArray& bytes) {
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
    if (auto text = TessExtensions::decodingUtf8(bytes); text && isText(*text)) {
        return text;
    }
    if (const auto encoding = unmarkedUtf16(bytes)) {
        return decodeStrictly(*encoding, bytes);
    }
    return decodingWindows1252(bytes);
}

} // namespace

QString decode(const QByteArray& bytes, const QString& fileName) {
    const auto text = detect(bytes);
    if (!text || !isText(*text)) {
        throw ShotTextImportError(ShotTextImportError::Kind::notText, fileName);
    }
    return *text;
}

QString readText(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ShotTextImportError(ShotTextImportError::Kind::unreadable, fileName, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw ShotTextImportError(ShotTextImportError::Kind::unreadable, fileName, file.errorString());
    }
    return decode(bytes, fileName);
}

QStringList shotNames(const QString& text) {
    QStringList names;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        const bool atEnd = index == text.size();
        if (!atEnd) {
            const char16_t code = text[index].unicode();
            const bool lineEnd =
                (code >= 0x0A && code <= 0x0D) || code == 0x85 || code == 0x2028 || code == 0x2029;
            if (!lineEnd) {
                continue;
            }
        }
        if (index > start) {
            names << text.mid(start, index - start);
        }
        start = index + 1;
    }
    return names;
}

} // namespace ShotTextImport

} // namespace Tessery
