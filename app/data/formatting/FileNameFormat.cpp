#include "app/data/formatting/FileNameFormat.h"

#include <QChar>
#include <optional>

namespace Tessery {

namespace {

constexpr char16_t replacement = 0xFFFD;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool isDirectionalFormatting(char16_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// The visible stand-in of a character that does not show as itself in a name.
std::optional<char16_t> standIn(char16_t code) {
    // C0 controls map onto the Control Pictures block by offset: a tab, 0x09, becomes 0x2409, "␉".
    if (code < 0x20) {
        return static_cast<char16_t>(0x2400 + code);
    }
    if (code == 0x7F) {
        return char16_t(0x2421);
    }
    if ((code >= 0x80 && code < 0xA0) || code == 0x2028 || code == 0x2029 || isDirectionalFormatting(code)) {
        return replacement;
    }
    return std::nullopt;
}

bool isRightToLeft(char32_t code) {
    const QChar::Direction direction = QChar::direction(code);
    return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN;
}

} // namespace

QString formatFileName(const QString& name) {
    QString shown;
    bool rightToLeft = false;
    bool changed = false;
    for (qsizetype index = 0; index < name.size(); ++index) {
        const char16_t code = name[index].unicode();
        if (const std::optional<char16_t> visible = standIn(code)) {
            if (!changed) {
                shown = name.left(index);
                changed = true;
            }
            shown.append(QChar(*visible));
            continue;
        }
        char32_t point = code;
        // Only a high surrogate followed by a low surrogate is combined, to find the direction.
        // Both halves are still appended one at a time, so the pair stays intact in the copy.
        if (QChar::isHighSurrogate(code) && index + 1 < name.size() && name[index + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(code, name[index + 1].unicode());
        }
        rightToLeft = rightToLeft || isRightToLeft(point);
        if (changed) {
            shown.append(QChar(code));
        }
    }
    if (!changed) {
        shown = name;
    }
    if (rightToLeft) {
        shown.prepend(QChar(firstStrongIsolate));
        shown.append(QChar(popDirectionalIsolate));
    }
    return shown;
}

} // namespace Tessery
