/*
 * Turns a date-field skeleton into a locale's date pattern through ICU's pattern generator, and
 * formats dates with an ICU SimpleDateFormat built from that pattern. Both the pattern and the
 * formatter are cached in thread-local maps keyed by locale name and skeleton. format() goes
 * through pattern(), so the first format() call on a thread fills both maps. A failed build is
 * cached as an empty pattern or a null formatter, so it is not retried on that thread.
 */
#include "app/data/formatting/DateFormatStyle.h"

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>
#include <unordered_map>

namespace Tessery {

namespace {

// The length is passed explicitly, so the QString's buffer needs no terminator.
icu::UnicodeString unicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

// QString copies the buffer, so the result stays valid after the ICU string is gone.
QString qString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// QLocale::name() gives the "language_territory" form, for example "de_DE", which ICU's Locale
// accepts.
icu::Locale icuLocale(const QLocale& locale) {
    return icu::Locale(locale.name().toLatin1().constData());
}

// Making a pattern generator loads the locale's data and costs far more than a format,
// and ICU's formatters are not to be shared between threads: each thread keeps its own
// pattern and formatter per locale and skeleton (none when the locale has none).
struct ThreadFormatters {
    std::unordered_map<QString, QString> patterns;
    std::unordered_map<QString, std::unique_ptr<icu::SimpleDateFormat>> formatters;
};

ThreadFormatters& threadFormatters() {
    thread_local ThreadFormatters formatters;
    return formatters;
}

// The separator joins the locale name and the skeleton into one key, so different pairs do not run
// together.
QString cacheKey(const QLocale& locale, const QString& skeleton) {
    return locale.name() + QChar(0x1F) + skeleton;
}

// Builds a new generator on every call, which loads the locale's data; only the caching in
// pattern() keeps this to once per thread, locale and skeleton. Any failure yields an empty
// string.
QString makePattern(const QString& skeleton, const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
    if (U_FAILURE(status) || !generator) {
        return {};
    }
    const icu::UnicodeString best =
        generator->getBestPattern(unicode(skeleton), UDATPG_MATCH_ALL_FIELDS_LENGTH, status);
    return U_FAILURE(status) ? QString() : qString(best);
}

} // namespace

DateFormatStyle DateFormatStyle::standard() {
    return DateFormatStyle(QStringLiteral("yMMddjjmmss"));
}

// Because an empty result is also stored, a locale the generator cannot serve returns "" on every
// later call without rebuilding.
QString DateFormatStyle::pattern(const QLocale& locale) const {
    auto& patterns = threadFormatters().patterns;
    const QString key = cacheKey(locale, m_skeleton);
    auto known = patterns.find(key);
    if (known == patterns.end()) {
        known = patterns.emplace(key, makePattern(m_skeleton, locale)).first;
    }
    return known->second;
}

QString DateFormatStyle::format(const QDateTime& date, const QLocale& locale) const {
    auto& formatters = threadFormatters().formatters;
    const QString key = cacheKey(locale, m_skeleton);
    auto known = formatters.find(key);
    if (known == formatters.end()) {
        std::unique_ptr<icu::SimpleDateFormat> made;
        // With no pattern, or when the formatter cannot be built, a null pointer is stored under
        // the key, and the check below then returns "".
        if (const QString datePattern = pattern(locale); !datePattern.isEmpty()) {
            UErrorCode status = U_ZERO_ERROR;
            made = std::make_unique<icu::SimpleDateFormat>(unicode(datePattern), icuLocale(locale), status);
            if (U_FAILURE(status)) {
                made.reset();
            }
        }
        known = formatters.emplace(key, std::move(made)).first;
    }
    if (!known->second) {
        return {};
    }
    icu::UnicodeString result;
    // UDate is milliseconds since the epoch as a double; for example, 1 500 000 000 000 ms is
    // passed unchanged, and the formatter applies its own default time zone.
    known->second->format(static_cast<UDate>(date.toMSecsSinceEpoch()), result);
    return qString(result);
}

} // namespace Tessery
