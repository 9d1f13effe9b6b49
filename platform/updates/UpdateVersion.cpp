#include "platform/updates/UpdateVersion.h"

#include <QStringList>
#include <algorithm>

namespace Platform {

namespace {

int sign(qlonglong value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Compares parts as numbers where both are numbers, else as text; a missing part is
// `missing` (0 for the core, ordering before anything for pre-release parts).
int compareParts(const QStringList& a, const QStringList& b, bool missingIsZero) {
    const auto count = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (!missingIsZero && (i >= a.size() || i >= b.size())) {
            return i >= a.size() ? -1 : 1;
        }
        const QString left = i < a.size() ? a[i] : QStringLiteral("0");
        const QString right = i < b.size() ? b[i] : QStringLiteral("0");
        bool leftIsNumber = false;
        bool rightIsNumber = false;
        const qlonglong leftNumber = left.toLongLong(&leftIsNumber);
        const qlonglong rightNumber = right.toLongLong(&rightIsNumber);
        const int order =
            leftIsNumber && rightIsNumber ? sign(leftNumber - rightNumber) : sign(left.compare(right));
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
    const qsizetype leftDash = left.indexOf(u'-');
    const qsizetype rightDash = right.indexOf(u'-');
    const int core = compareParts(left.left(leftDash).split(u'.'), right.left(rightDash).split(u'.'), true);
    if (core != 0) {
        return core;
    }
    if ((leftDash < 0) != (rightDash < 0)) {
        return leftDash < 0 ? 1 : -1;
    }
    if (leftDash < 0) {
        return 0;
    }
    return compareParts(left.mid(leftDash + 1).split(u'.'), right.mid(rightDash + 1).split(u'.'), false);
}

} // namespace Platform
