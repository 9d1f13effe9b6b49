/*
 * Defines an enumeration and three small token types for the naming tests. Each type names its
 * prefix, lists its parameter fields and computes its value from a TokenContext. ShotToken looks
 * up a context value keyed by its enumeration's raw text. RegexCountToken supplies its own decode
 * so that a missing group name does not fail reading. FileExtensionToken falls back to a fixed
 * extension. sessionLikeTokens hands all three type descriptors to a TokenManager.
 */
#pragma once

// Small token types for the tests, shaped like the application's session tokens; the widget
// tests share the shot token.

#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace QuillmarkTest {

using namespace Quillmark;

enum class ShotProperty { name, nickname, setList };

} // namespace QuillmarkTest

template <>
struct Quillmark::TextEnumTraits<QuillmarkTest::ShotProperty> {
    static constexpr const char* typeName = "Property";
    // Maps each enumerator to the raw text used both as its written parameter and, in ShotToken,
    // as the context key. typeName appears in the error for an unknown raw text.
    static constexpr std::array values{std::pair{QuillmarkTest::ShotProperty::name, "shotName"},
                                       std::pair{QuillmarkTest::ShotProperty::nickname, "shotNickname"},
                                       std::pair{QuillmarkTest::ShotProperty::setList, "shotSetList"}};
};

namespace QuillmarkTest {

// "{Shot shotName}": a context text named by an enumeration parameter; no menu.
class ShotToken final : public TokenOf<ShotToken>, public TokenUIOf<ShotToken> {
public:
    static constexpr const char* tokenPrefix = "Shot";
    static constexpr const char* typeName = "ShotName";

    ShotToken() = default;
    explicit ShotToken(ShotProperty property)
        : property(property) {}

    static auto parameterFields() {
        return std::tuple{identityField(), field(u"property", &ShotToken::property)};
    }

    QString tokenValue(const TokenContext& context) const override {
        // rawValue turns name into shotName, which is looked up in the context; contextString
        // gives that value's description.
        return contextString(context, rawValue(property));
    }
    QString displayString() const override {
        // name breaks out to the final return, which also answers any value the switch does not
        // list.
        switch (property) {
        case ShotProperty::name:
            break;
        case ShotProperty::nickname:
            return QStringLiteral("Shot Nickname");
        case ShotProperty::setList:
            return QStringLiteral("Shot Set List");
        }
        return QStringLiteral("Shot Name");
    }
    // Only name and nickname are offered; setList has no pool entry.
    static std::vector<ShotToken> poolRepresentations() {
        return {ShotToken(ShotProperty::name), ShotToken(ShotProperty::nickname)};
    }

    ShotProperty property = ShotProperty::name;
};

// "{RegexCount 4}": an integer and an optional group name, which reading may leave out.
class RegexCountToken final : public TokenOf<RegexCountToken> {
public:
    static constexpr const char* tokenPrefix = "RegexCount";
    static constexpr const char* typeName = "RegexCounter";

    RegexCountToken() = default;
    RegexCountToken(qint64 digits, std::optional<QString> groupName = std::nullopt)
        : digits(digits)
        , groupName(std::move(groupName)) {}

    static auto parameterFields() {
        // No identity field, so digits and groupName occupy the first two positions.
        return std::tuple{field(u"digits", &RegexCountToken::digits),
                          field(u"groupName", &RegexCountToken::groupName)};
    }

    // The group name is optional: a missing or unreadable one leaves it absent.
    static RegexCountToken decode(ShadowTokenDecoder& decoder) {
        ShadowTokenDecoder::KeyedView view = decoder.container();
        RegexCountToken token;
        token.digits = view.decode<qint64>(u"digits");
        // Reading past the end throws, so catching the error is what leaves the group name absent;
        // any other reading error of the group is treated the same.
        try {
            token.groupName = view.decode<std::optional<QString>>(u"groupName");
        } catch (const ParameterReadingError&) {
            token.groupName.reset();
        }
        return token;
    }

    QString tokenValue(const TokenContext&) const override {
        // Builds a regular expression fragment: digits 4 gives \d{4,}, meaning at least four
        // digits.
        return QStringLiteral("\\d{") + QString::number(digits) + QStringLiteral(",}");
    }

    qint64 digits = 0;
    std::optional<QString> groupName;
};

// "{FileExtension}": no parameters.
class FileExtensionToken final : public TokenOf<FileExtensionToken> {
public:
    static constexpr const char* tokenPrefix = "FileExtension";
    static constexpr const char* typeName = "FileExtension";

    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const TokenContext& context) const override {
        // The producer runs only when the context lacks the key, giving .raw.
        return u'.' +
               context.string(QStringLiteral("captureFileExtension"), [] { return QStringLiteral("raw"); });
    }
};

inline TokenTypeList sessionLikeTokens() {
    return {&ShotToken::tokenType(), &RegexCountToken::tokenType(), &FileExtensionToken::tokenType()};
}

} // namespace QuillmarkTest
