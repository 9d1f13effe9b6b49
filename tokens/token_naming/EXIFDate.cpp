#include "tokens/token_naming/EXIFDate.h"

#include "tokens/token_naming/TokenContext.h"

namespace Quillmark::Tokens {

QString EXIFDate::tokenValue(const TokenContext& context) const {
    const std::optional<QDateTime> date = context.value<QDateTime>(QStringLiteral("exifDate"));
    return formatted(date && date->isValid() ? double(date->toMSecsSinceEpoch())
                                             : DateFormatter::distantPast);
}

QString EXIFDate::poolID() const {
    switch (m_formatterType) {
    case DateTokenComponents::year:
        return QStringLiteral("Image Year");
    case DateTokenComponents::month:
        return QStringLiteral("Image Month");
    case DateTokenComponents::dayOfMonth:
        return QStringLiteral("Image Day of Month");
    case DateTokenComponents::dayOfWeek:
        return QStringLiteral("Image Day of Week");
    case DateTokenComponents::date:
        break;
    }
    return QStringLiteral("Image Date");
}

std::vector<EXIFDate> EXIFDate::poolRepresentations() {
    static const std::vector<EXIFDate> tokens{
        EXIFDate(DateTokenComponents::date, QStringLiteral("yyyy-MM-dd")),
        EXIFDate(DateTokenComponents::year, QStringLiteral("yyyy")),
        EXIFDate(DateTokenComponents::month, QStringLiteral("MM")),
        EXIFDate(DateTokenComponents::dayOfMonth, QStringLiteral("dd")),
        EXIFDate(DateTokenComponents::dayOfWeek, QStringLiteral("EEE")),
    };
    return tokens;
}

} // namespace Quillmark::Tokens
