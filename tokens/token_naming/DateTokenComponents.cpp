/*
 * Lists the date patterns offered for each kind of date part. These lists become the date tokens'
 * menu items, in the order given.
 */
#include "tokens/token_naming/DateTokenComponents.h"

namespace Quillmark {

QStringList validDateFormats(DateTokenComponents kind) {
    switch (kind) {
    case DateTokenComponents::year:
        return {QStringLiteral("yy"), QStringLiteral("yyyy")};
    case DateTokenComponents::month:
        // The last entry, "MM MMMM", shows the month number and its name together.
        return {QStringLiteral("M"),    QStringLiteral("MM"),    QStringLiteral("MMM"),
                QStringLiteral("MMMM"), QStringLiteral("MMMMM"), QStringLiteral("MM MMMM")};
    case DateTokenComponents::dayOfMonth:
        return {QStringLiteral("d"), QStringLiteral("dd")};
    case DateTokenComponents::dayOfWeek:
        return {QStringLiteral("EEE"), QStringLiteral("EEEE"), QStringLiteral("EEEEE")};
    case DateTokenComponents::date:
        return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("MMM dd yyyy"), QStringLiteral("yy-MM-dd"),
                QStringLiteral("dd-MM-yy"), QStringLiteral("yyMMdd")};
    }
    // Reached only for a value outside the enum, such as one cast from an integer. It gives an
    // empty list and so an empty menu.
    return {};
}

} // namespace Quillmark
