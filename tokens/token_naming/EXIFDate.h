/*
 * Declares the image-date token, which formats the date stored under "exifDate" in the context. It
 * shares its fields, menus and title rules with the current-date token through DateTokenFields.
 */
#pragma once

#include "tokens/token_naming/DateTokenFields.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Quillmark::Tokens {

class EXIFDate final : public TokenOf<EXIFDate>, public TokenUIOf<EXIFDate, QString>, public DateTokenFields {
public:
    static constexpr const char* tokenPrefix = "ImageDate";
    static constexpr const char* typeName = "EXIFDate";

    EXIFDate(DateTokenComponents formatterType = DateTokenComponents::date,
             QString dateFormat = QStringLiteral("yyyy-MM-dd"))
        : DateTokenFields(formatterType, std::move(dateFormat)) {}

    static auto parameterFields() { return dateParameterFields(); }

    QString tokenValue(const TokenContext& context) const override;

    // For example, a day-of-week token is titled "Image Day of Week".
    QString poolID() const override { return datePoolID(QStringLiteral("Image")); }
    QString displayString() const override { return dateDisplayString(poolID()); }
    bool hasMenu() const override { return true; }
    std::vector<MenuToken> menuItems() const override { return dateMenuItems(id()); }
    using TokenUIOf::menuAction;
    EXIFDate menuAction(const QString& dateFormat) const {
        // Returns a copy with only the pattern changed. The kind, and therefore the title, stays
        // the same.
        return menuAction(&EXIFDate::m_dateFormat, dateFormat);
    }
    static std::vector<EXIFDate> poolRepresentations();
};

} // namespace Quillmark::Tokens
