#include "app/document/ListedNames.h"

#include "app/data/formatting/NumberFormat.h"

namespace Tessery {

namespace {

// Longer names are another program's; their start tells which they are.
constexpr qsizetype longestName = 60;

QString cut(const QString& name) {
    if (name.size() <= longestName) {
        return name;
    }
    qsizetype end = longestName - 1;
    // Never between the halves of a surrogate pair.
    if (name.at(end).isLowSurrogate()) {
        --end;
    }
    return name.left(end) + u'…';
}

} // namespace

QString listedNames(QStringList names, qsizetype shown) {
    names.sort();
    names.removeDuplicates();
    QStringList listed;
    for (qsizetype index = 0; index < names.size() && index < shown; ++index) {
        listed << cut(names.at(index));
    }
    QString text = listed.join(QStringLiteral(", "));
    if (names.size() > listed.size()) {
        text += QStringLiteral(", and %1 more").arg(formatCount(names.size() - listed.size()));
    }
    return text;
}

} // namespace Tessery
