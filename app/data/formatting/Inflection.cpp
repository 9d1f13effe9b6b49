/*
 * Builds English counted phrases. inflect() replaces the first "%lld" with the locale-grouped
 * count, and only for a count of exactly 1 singularises the word after it through singularNoun().
 * singularNoun() applies suffix rules and keeps the rest of the word's characters unchanged.
 */
#include "app/data/formatting/Inflection.h"

#include "app/data/formatting/NumberFormat.h"

namespace Tessery {

QString singularNoun(const QString& plural) {
    const QString lower = plural.toLower();
    // The size check leaves a bare "ies" to the later rules. For longer words the case of the last
    // letter decides the new "y": "ENTRIES" becomes "ENTRY".
    if (lower.endsWith(QLatin1String("ies")) && plural.size() > 3) {
        const bool upper = plural.back().isUpper();
        return plural.left(plural.size() - 3) + (upper ? QLatin1Char('Y') : QLatin1Char('y'));
    }
    for (const char* ending : {"ches", "shes", "sses", "xes", "zzes"}) {
        if (lower.endsWith(QLatin1String(ending))) {
            return plural.left(plural.size() - 2);
        }
    }
    if (lower.endsWith(QLatin1String("ss"))) {
        return plural;
    }
    // Runs after the "ss" check, so "glass" is kept while "Shots" becomes "Shot".
    if (lower.endsWith(QLatin1Char('s'))) {
        return plural.left(plural.size() - 1);
    }
    return plural;
}

QString inflect(const QString& phrase, long long count) {
    static const QString placeholder = QStringLiteral("%lld");
    const auto at = phrase.indexOf(placeholder);
    if (at < 0) {
        return phrase;
    }
    const QString number = formatCount(count);
    QString before = phrase.left(at);
    QString after = phrase.mid(at + placeholder.size());
    // Example: "Drop %lld Shots" with 1 gives after = " Shots". The leading space is skipped,
    // "Shots" is taken as the letter run and becomes "Shot", and the result is "Drop 1 Shot". If
    // no letter follows the spaces, the text after the count is kept as it is.
    if (count == 1) {
        // The noun is the first word after the number.
        qsizetype start = 0;
        while (start < after.size() && after[start].isSpace()) {
            ++start;
        }
        qsizetype end = start;
        while (end < after.size() && after[end].isLetter()) {
            ++end;
        }
        if (end > start) {
            after = after.left(start) + singularNoun(after.mid(start, end - start)) + after.mid(end);
        }
    }
    return before + number + after;
}

} // namespace Tessery
