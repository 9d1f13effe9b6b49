#include "tokens/token_naming/ShadowTokenDecoder.h"

#include <QRandomGenerator>

namespace Quillmark {

qint64 randomTokenIdentity() {
    // The global generator is seeded from the system's source and is thread-safe; dropping the top bit of a
    // uniform 64-bit draw is uniform over 0 ... 2^63 - 1; 0 is drawn again.
    for (;;) {
        const qint64 value = qint64(QRandomGenerator::global()->generate64() & 0x7fff'ffff'ffff'ffffULL);
        if (value != 0) {
            return value;
        }
    }
}

} // namespace Quillmark
