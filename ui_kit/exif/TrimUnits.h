#pragma once

#include <QString>

namespace Stopwise {

// The text without the letters, marks, white space and line breaks at either end:
// what is left of "1/250 s" or "50 mm" to read as a number.
QString trimmedOfLettersAndSpaces(const QString& text);

} // namespace Stopwise
