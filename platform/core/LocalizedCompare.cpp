/*
 * Orders names with an ICU collator for the system locale, set to secondary strength with numeric
 * collation. Ties, and the case where no collator exists, are settled by comparing code points.
 * Each thread uses its own clone of one shared prototype collator. Sort keys hold the collator's
 * bytes and the text, so comparing them gives the same order as comparing the strings directly.
 */
#include "platform/core/LocalizedCompare.h"

#include <QLocale>
#include <algorithm>
#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace Platform {

namespace {

std::unique_ptr<icu::Collator> makeCollator() {
    QString name = QLocale::system().name();
    if (name == QLatin1String("C")) {
        name.clear(); // the root collation, not the POSIX tailoring
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(name.toLatin1().constData()), status));
    // If the locale's collator cannot be made, fall back to the root collation. If that fails as
    // well, a null collator makes every caller compare code points alone.
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator) {
        // Secondary strength ignores case (a tertiary difference) but keeps accents, so "a" and
        // "A" collate equal and fall to the code-point tie-break.
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    return collator;
}

icu::Collator* threadCollator() {
    // Collators are cheap to clone and not meant to be shared across threads.
    static const std::unique_ptr<icu::Collator> prototype = makeCollator();
    thread_local const std::unique_ptr<icu::Collator> collator(prototype ? prototype->clone() : nullptr);
    return collator.get();
}

int compareCodePoints(QStringView a, QStringView b) {
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        char32_t x = i->unicode();
        char32_t y = j->unicode();
        if (x != y) {
            // Surrogates stand for code points above every BMP character.
            const auto rank = [](char32_t c) { return (c >= 0xD800 && c <= 0xDFFF) ? c + 0x10000 : c; };
            return rank(x) < rank(y) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i == a.end() && j == b.end()) {
        return 0;
    }
    return i == a.end() ? -1 : 1;
}

} // namespace

int localizedStandardCompare(QStringView a, QStringView b) {
    if (icu::Collator* collator = threadCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            collator->compare(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                              reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()), status);
        if (U_SUCCESS(status) && result != UCOL_EQUAL) {
            return result == UCOL_LESS ? -1 : 1;
        }
    }
    return compareCodePoints(a, b);
}

LocalizedSortKey localizedStandardSortKey(const QString& text) {
    LocalizedSortKey key{{}, text};
    if (icu::Collator* collator = threadCollator()) {
        const auto* source = reinterpret_cast<const UChar*>(text.utf16());
        const auto length = int32_t(text.size());
        // The first guess is four bytes per UTF-16 unit, with at least 16; three characters get 16
        // bytes. getSortKey returns the full length it needs, so a buffer that is too small leads
        // to one resize and a second call.
        key.collation.resize(qsizetype(std::max(text.size() * 4, qsizetype(16))));
        int32_t needed = collator->getSortKey(
            source, length, reinterpret_cast<uint8_t*>(key.collation.data()), int32_t(key.collation.size()));
        if (needed > key.collation.size()) {
            key.collation.resize(needed);
            needed = collator->getSortKey(source, length, reinterpret_cast<uint8_t*>(key.collation.data()),
                                          int32_t(key.collation.size()));
        }
        key.collation.resize(std::max(needed, int32_t(0)));
    }
    return key;
}

int compareLocalizedSortKeys(const LocalizedSortKey& a, const LocalizedSortKey& b) {
    // Sort keys compare as unsigned bytes; QByteArray's comparison is memcmp's.
    const int collated = a.collation.compare(b.collation);
    if (collated != 0) {
        return collated < 0 ? -1 : 1;
    }
    return compareCodePoints(a.text, b.text);
}

} // namespace Platform
