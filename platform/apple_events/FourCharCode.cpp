/*
 * Turns a code back into its four characters, most significant byte first, so 'utxt' prints utxt.
 */
#include "platform/apple_events/FourCharCode.h"

namespace Platform {

QString fourCharCodeString(FourCharCode code) {
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += QChar::fromLatin1(char((code >> shift) & 0xFF));
    }
    return text;
}

} // namespace Platform
