/*
 * Builds the date tokens' menus and pool titles from the kind of date part a token holds.
 */
#include "tokens/token_naming/DateTokenFields.h"

namespace Quillmark {

std::vector<MenuToken> DateTokenFields::dateMenuItems(qint64 tokenID) const {
    std::vector<MenuToken> items;
    // For example, a year token gets two items, "yy" and "yyyy", and each pattern serves as both
    // the title and the value.
    for (const QString& format : validDateFormats(m_formatterType)) {
        items.emplace_back(tokenID, format, QVariant(format));
    }
    return items;
}

QString DateTokenFields::datePoolID(const QString& source) const {
    switch (m_formatterType) {
    case DateTokenComponents::year:
        return source + QStringLiteral(" Year");
    case DateTokenComponents::month:
        return source + QStringLiteral(" Month");
    case DateTokenComponents::dayOfMonth:
        return source + QStringLiteral(" Day of Month");
    case DateTokenComponents::dayOfWeek:
        return source + QStringLiteral(" Day of Week");
    case DateTokenComponents::date:
        // The date kind falls through to the shared return, so a value outside the enum is also
        // titled as a date.
        break;
    }
    return source + QStringLiteral(" Date");
}

} // namespace Quillmark
