#pragma once

#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace Quillmark {

// An enumeration with text raw values, written into a pattern as its raw text. Describe it
// with `typeName` (for error messages) and `values`, the cases with their raw texts in order:
//
//   template <> struct TextEnumTraits<Kind> {
//       static constexpr const char* typeName = "Kind";
//       static constexpr std::array values{std::pair{Kind::a, "a"}, std::pair{Kind::b, "b"}};
//   };
template <typename E>
struct TextEnumTraits;

template <typename E>
concept TextEnum = requires {
    TextEnumTraits<E>::typeName;
    TextEnumTraits<E>::values;
};

template <TextEnum E>
QString rawValue(E value) {
    for (const auto& [item, text] : TextEnumTraits<E>::values) {
        if (item == value) {
            return QString::fromUtf8(text);
        }
    }
    return {};
}

template <TextEnum E>
std::optional<E> enumFromRawValue(const QString& text) {
    for (const auto& [item, raw] : TextEnumTraits<E>::values) {
        if (text == QLatin1StringView(raw)) {
            return item;
        }
    }
    return std::nullopt;
}

template <TextEnum E>
constexpr auto allCases() {
    std::array<E, TextEnumTraits<E>::values.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i] = TextEnumTraits<E>::values[i].first;
    }
    return cases;
}

} // namespace Quillmark
