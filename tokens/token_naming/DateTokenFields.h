#pragma once

#include "tokens/token_naming/DateFormatter.h"
#include "tokens/token_naming/DateTokenComponents.h"
#include "tokens/token_naming/MenuToken.h"
#include "tokens/token_naming/TokenOf.h"

#include <QString>
#include <memory>
#include <tuple>
#include <vector>

namespace Quillmark {

// What the two date tokens share: the kind of date part (names the token in titles and menus)
// and the format pattern (alone decides the text), with a formatter made with the token and
// shared by its copies.
class DateTokenFields {
public:
    DateTokenComponents formatterType() const { return m_formatterType; }
    void setFormatterType(DateTokenComponents type) { m_formatterType = type; }
    const QString& dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString& format) { m_dateFormat = format; }

protected:
    DateTokenFields(DateTokenComponents formatterType, QString dateFormat)
        : m_formatterType(formatterType)
        , m_dateFormat(std::move(dateFormat))
        , m_formatter(std::make_shared<DateFormatter>()) {}

    // Reading takes the kind and the format only: the identity stays 0.
    static auto dateParameterFields() {
        return std::tuple{field(u"formatterType", &DateTokenFields::m_formatterType),
                          field(u"dateFormat", &DateTokenFields::m_dateFormat)};
    }

    // The pool title: the date's source ("Current", "Image") followed by the kind.
    QString datePoolID(const QString& source) const;

    // One token of each kind, with the kind's first format.
    template <typename DateToken>
    static std::vector<DateToken> datePoolRepresentations() {
        return {DateToken(DateTokenComponents::date, QStringLiteral("yyyy-MM-dd")),
                DateToken(DateTokenComponents::year, QStringLiteral("yyyy")),
                DateToken(DateTokenComponents::month, QStringLiteral("MM")),
                DateToken(DateTokenComponents::dayOfMonth, QStringLiteral("dd")),
                DateToken(DateTokenComponents::dayOfWeek, QStringLiteral("EEE"))};
    }

    QString formatted(double millisecondsSinceEpoch) const {
        return m_formatter->format(m_dateFormat, millisecondsSinceEpoch);
    }

    // One item per format of the kind, the format as title and value.
    std::vector<MenuToken> dateMenuItems(qint64 tokenID) const;
    // The pool title followed by " (" format ")".
    QString dateDisplayString(const QString& poolID) const {
        return poolID + QStringLiteral(" (") + m_dateFormat + u')';
    }

    DateTokenComponents m_formatterType;
    QString m_dateFormat;
    std::shared_ptr<DateFormatter> m_formatter;
};

} // namespace Quillmark
