/*
 * Orders and checks version texts from the feed. compareVersions splits each trimmed text at its
 * first "-" into a dotted core and a pre-release. It compares the cores with missing parts as 0
 * and looks at the pre-release only when the cores are equal. Digit runs are compared by length
 * and then by text, so any length works.
 */
#include "platform/updates/UpdateVersion.h"

#include <QStringList>
#include <algorithm>

namespace Platform {

namespace {

int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

bool isNumber(const QString& part) {
    return !part.isEmpty() &&
           std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Compares two runs of decimal digits of any length by value, without converting them
// to a type they could overflow.
int compareNumbers(const QString& a, const QString& b) {
    const auto significant = [](const QString& digits) {
        qsizetype start = 0;
        // Stops one short of the end so an all-zero run such as "000" keeps a single "0" instead
        // of becoming empty.
        while (start + 1 < digits.size() && digits[start] == u'0') {
            ++start;
        }
        return QStringView(digits).mid(start);
    };
    const QStringView left = significant(a);
    const QStringView right = significant(b);
    if (left.size() != right.size()) {
        // Without leading zeros, a longer run is the larger number: "0100" against "99" becomes
        // "100" against "99", and 3 digits beat 2.
        return left.size() < right.size() ? -1 : 1;
    }
    return sign(left.compare(right));
}

// Compares parts as numbers where both are numbers, else as text; a missing part is
// `missing` (0 for the core, ordering before anything for pre-release parts).
int compareParts(const QStringList& a, const QStringList& b, bool missingIsZero) {
    const auto count = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < count; ++i) {
        // For pre-release parts, a shorter list that matched so far is older, so "beta" sorts
        // before "beta.1".
        if (!missingIsZero && (i >= a.size() || i >= b.size())) {
            return i >= a.size() ? -1 : 1;
        }
        const QString left = i < a.size() ? a[i] : QStringLiteral("0");
        const QString right = i < b.size() ? b[i] : QStringLiteral("0");
        const int order =
            isNumber(left) && isNumber(right) ? compareNumbers(left, right) : sign(left.compare(right));
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

} // namespace

int compareVersions(const QString& a, const QString& b) {
    const QString left = a.trimmed();
    const QString right = b.trimmed();
    // indexOf gives -1 when there is no dash, and left(-1) returns the whole string, so a plain
    // version's core is all of it.
    const qsizetype leftDash = left.indexOf(u'-');
    const qsizetype rightDash = right.indexOf(u'-');
    const int core = compareParts(left.left(leftDash).split(u'.'), right.left(rightDash).split(u'.'), true);
    if (core != 0) {
        return core;
    }
    if ((leftDash < 0) != (rightDash < 0)) {
        // For example, "2.0" against "2.0-beta.3": the cores are equal and only the right has a
        // dash, so the release is newer.
        return leftDash < 0 ? 1 : -1;
    }
    if (leftDash < 0) {
        return 0;
    }
    return compareParts(left.mid(leftDash + 1).split(u'.'), right.mid(rightDash + 1).split(u'.'), false);
}

bool isAcceptedVersion(const QString& version) {
    constexpr qsizetype longest = 64;
    if (version.isEmpty() || version.size() > longest) {
        return false;
    }
    return std::all_of(version.begin(), version.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               c == u'.' || c == u'-';
    });
}

} // namespace Platform
