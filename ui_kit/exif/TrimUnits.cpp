/*
 * Strips letters, combining marks and white space from both ends of a text, leaving everything
 * between alone, so "1/250 s" becomes "1/250".
 */
#include "ui_kit/exif/TrimUnits.h"

namespace Stopwise {

namespace {

bool isTrimmed(QChar c) {
    return c.isLetter() || c.isMark() || c.isSpace();
}

} // namespace

QString trimmedOfLettersAndSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isTrimmed(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

} // namespace Stopwise
