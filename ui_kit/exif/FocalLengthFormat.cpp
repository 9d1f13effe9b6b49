/*
 * Writes a positive focal length as a locale number followed by "mm", and reads such a text back
 * through readNumber.
 */
#include "ui_kit/exif/FocalLengthFormat.h"

#include "ui_kit/exif/NumberText.h"
#include "ui_kit/exif/TrimUnits.h"

#include <cmath>

namespace Stopwise {

QString FocalLengthFormat::format(double millimetres) const {
    if (!(millimetres > 0) || !std::isfinite(millimetres)) {
        return {};
    }
    return localizedNumber(millimetres) + QStringLiteral("mm");
}

double FocalLengthFormat::Strategy::parse(const QString& text) const {
    if (text.isEmpty()) {
        throw ParseError(ParseFailure::emptyString);
    }
    const std::optional<double> number = readNumber(trimmedOfLettersAndSpaces(text));
    if (!number) {
        throw ParseError(ParseFailure::couldNotParse);
    }
    // Zero and negative numbers throw negativeNumber, while text that does not read throws
    // couldNotParse.
    if (!(*number > 0)) {
        throw ParseError(ParseFailure::negativeNumber);
    }
    return *number;
}

} // namespace Stopwise
