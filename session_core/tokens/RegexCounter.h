#pragma once

#include "tokens/token_naming/ShadowTokenDecoder.h"
#include "tokens/token_naming/TokenOf.h"

#include <optional>
#include <tuple>

namespace Keelstone::Tokens {

// The frame counter of a capture pattern: at least `digits` digits, optionally captured as a
// named group; as plain text the context's "counter" padded to `digits`, or that many zeros.
class RegexCounter final : public Quillmark::TokenOf<RegexCounter>,
                           public Quillmark::TokenUIOf<RegexCounter, qint64> {
public:
    static constexpr const char* tokenPrefix = "RegexCount";
    static constexpr const char* typeName = "RegexCounter";

    RegexCounter() = default;
    explicit RegexCounter(qint64 digits, std::optional<QString> groupName = std::nullopt)
        : m_digits(digits)
        , m_groupName(std::move(groupName)) {}

    // Reading takes the digits and the group name only: the identity stays 0.
    static auto parameterFields() {
        return std::tuple{Quillmark::field(u"digits", &RegexCounter::m_digits),
                          Quillmark::field(u"groupName", &RegexCounter::m_groupName)};
    }

    // The group name may be left out (or be unreadable): the token then has none. A negative
    // digit count, or a group name the expression engine would refuse, fails the reading.
    static RegexCounter decode(Quillmark::ShadowTokenDecoder& decoder);

    qint64 digits() const { return m_digits; }
    void setDigits(qint64 digits) { m_digits = digits; }
    const std::optional<QString>& groupName() const { return m_groupName; }
    void setGroupName(std::optional<QString> groupName) { m_groupName = std::move(groupName); }

    QString tokenValue(const Quillmark::TokenContext& context) const override;

    QString displayString() const override;
    bool hasMenu() const override { return true; }
    std::vector<Quillmark::MenuToken> menuItems() const override;
    using TokenUIOf::menuAction;
    // A new token (identity 0) with the chosen digits and no group name.
    RegexCounter menuAction(const qint64& digits) const { return RegexCounter(digits); }
    static std::vector<RegexCounter> poolRepresentations() { return {RegexCounter(4)}; }

private:
    qint64 m_digits = 0;
    std::optional<QString> m_groupName;
};

// Whether a text can name a capture group: an ASCII letter followed by ASCII letters and digits.
bool isValidGroupName(const QString& name);

} // namespace Keelstone::Tokens
