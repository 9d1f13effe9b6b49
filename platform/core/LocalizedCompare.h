#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace Platform {

// The file browser's order of names in the user's locale: letters compare without
// regard to case, runs of digits by numeric value ("Shot 2" before "Shot 10"), and
// texts equal in those respects are ordered by code point, so the order is total.
// Returns <0, 0 or >0. Safe to call from any thread.
int localizedStandardCompare(QStringView a, QStringView b);

// A key that orders like localizedStandardCompare when compared with
// compareLocalizedSortKeys: comparing keys is a byte comparison, so sorting many
// names whose keys are made once (or kept) is much cheaper than comparing the names.
struct LocalizedSortKey {
    QByteArray collation; // the collator's sort key; empty when there is no collator
    QString text;         // breaks ties by code point, as the comparison does
};

LocalizedSortKey localizedStandardSortKey(const QString& text);
int compareLocalizedSortKeys(const LocalizedSortKey& a, const LocalizedSortKey& b);

inline bool localizedStandardLess(QStringView a, QStringView b) {
    return localizedStandardCompare(a, b) < 0;
}

} // namespace Platform
