/*
 * Declares the token that formats the current time with a date pattern. It shares its fields, pool
 * titles and menus with the image-date token through DateTokenFields. A default-constructed token
 * is of the date kind with "yyyy-MM-dd". The menu replaces the pattern but never the kind.
 */
#pragma once

#include "tokens/token_naming/DateTokenFields.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Quillmark::Tokens {

class CurrentDate final : public TokenOf<CurrentDate>,
                          public TokenUIOf<CurrentDate, QString>,
                          public DateTokenFields {
public:
    static constexpr const char* tokenPrefix = "CurrentDate";
    static constexpr const char* typeName = "CurrentDate";

    CurrentDate(DateTokenComponents formatterType = DateTokenComponents::date,
                QString dateFormat = QStringLiteral("yyyy-MM-dd"))
        : DateTokenFields(formatterType, std::move(dateFormat)) {}

    static auto parameterFields() { return dateParameterFields(); }

    QString tokenValue(const TokenContext& context) const override;

    // For example, a month token's pool title is "Current Month".
    QString poolID() const override { return datePoolID(QStringLiteral("Current")); }
    // For example, a default token displays as "Current Date (yyyy-MM-dd)".
    QString displayString() const override { return dateDisplayString(poolID()); }
    bool hasMenu() const override { return true; }
    std::vector<MenuToken> menuItems() const override { return dateMenuItems(id()); }
    using TokenUIOf::menuAction;
    CurrentDate menuAction(const QString& dateFormat) const {
        // Returns a copy with only the pattern changed, so the kind and the title stay the same.
        return menuAction(&CurrentDate::m_dateFormat, dateFormat);
    }
    static std::vector<CurrentDate> poolRepresentations();
};

} // namespace Quillmark::Tokens
