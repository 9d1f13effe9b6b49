/*
 * Declares the counter token, which stores a context key and a digit count and gets its text from
 * NumberToken through the overridden accessors. Its parameter fields are the identity,
 * counterSource and digits. Its menu changes only the digit count.
 */
#pragma once

#include "tokens/token_naming/NumberToken.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Quillmark::Tokens {

// A counter read from the context, zero-padded to a minimum number of digits.
class Counter final : public TokenOf<Counter, NumberToken>, public TokenUIOf<Counter, qint64> {
public:
    static constexpr const char* tokenPrefix = "BasicCounter";
    static constexpr const char* typeName = "Counter";

    Counter() = default;
    Counter(QString counterSource, qint64 digits)
        : m_counterSource(std::move(counterSource))
        , m_digits(digits) {}

    static auto parameterFields() {
        return std::tuple{identityField(), field(u"counterSource", &Counter::m_counterSource),
                          field(u"digits", &Counter::m_digits)};
    }

    QString counterSource() const override { return m_counterSource; }
    void setCounterSource(const QString& source) override { m_counterSource = source; }
    qint64 digits() const override { return m_digits; }
    void setDigits(qint64 digits) override { m_digits = digits; }

    QString displayString() const override;
    bool hasMenu() const override { return true; }
    std::vector<MenuToken> menuItems() const override;
    using TokenUIOf::menuAction;
    // Returns a copy with only m_digits replaced. For example, choosing "3 Digits" gives a token
    // that renders a context value of 7 as "007".
    Counter menuAction(const qint64& digits) const { return menuAction(&Counter::m_digits, digits); }
    static std::vector<Counter> poolRepresentations();

private:
    QString m_counterSource;
    // Zero means no padding, because zeroPadded returns the plain number when the width is 0.
    qint64 m_digits = 0;
};

} // namespace Quillmark::Tokens
