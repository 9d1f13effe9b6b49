#include "tokens/token_naming/CurrentDate.h"

#include <QDateTime>

namespace Quillmark::Tokens {

QString CurrentDate::tokenValue(const TokenContext&) const {
    return formatted(double(QDateTime::currentMSecsSinceEpoch()));
}

QString CurrentDate::poolID() const {
    switch (m_formatterType) {
    case DateTokenComponents::year:
        return QStringLiteral("Current Year");
    case DateTokenComponents::month:
        return QStringLiteral("Current Month");
    case DateTokenComponents::dayOfMonth:
        return QStringLiteral("Current Day of Month");
    case DateTokenComponents::dayOfWeek:
        return QStringLiteral("Current Day of Week");
    case DateTokenComponents::date:
        break;
    }
    return QStringLiteral("Current Date");
}

std::vector<CurrentDate> CurrentDate::poolRepresentations() {
    static const std::vector<CurrentDate> tokens{
        CurrentDate(DateTokenComponents::date, QStringLiteral("yyyy-MM-dd")),
        CurrentDate(DateTokenComponents::year, QStringLiteral("yyyy")),
        CurrentDate(DateTokenComponents::month, QStringLiteral("MM")),
        CurrentDate(DateTokenComponents::dayOfMonth, QStringLiteral("dd")),
        CurrentDate(DateTokenComponents::dayOfWeek, QStringLiteral("EEE")),
    };
    return tokens;
}

} // namespace Quillmark::Tokens
