#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>

namespace TessUIExtensions {

// The text of a localizable key from the application's main string table.
inline QString localized(const QString& key) {
    return key.isEmpty() ? QString() : QCoreApplication::translate("Localizable", key.toUtf8().constData());
}

// The value through `format` (any callable from the value to a text, such as the
// exposure formats) when present, else the localized placeholder. An absent value
// never reaches the format.
template <typename T, typename Format>
QString optionalText(const std::optional<T>& value, const Format& format, const QString& placeholderKey) {
    return value ? QString(format(*value)) : localized(placeholderKey);
}

// The same with an empty text for an absent value.
template <typename T, typename Format>
QString optionalText(const std::optional<T>& value, const Format& format) {
    return value ? QString(format(*value)) : QString();
}

// A localizable key when present, else the placeholder key, both localized.
inline QString optionalLocalizedText(const std::optional<QString>& key, const QString& placeholderKey) {
    return localized(key ? *key : placeholderKey);
}

// A plain string shown as it stands (never looked up) when present, else the placeholder.
inline QString optionalVerbatimText(const std::optional<QString>& text, const QString& placeholder) {
    return text ? *text : placeholder;
}

// The first text, a line feed and the second text.
inline QString joinedByNewline(const QString& first, const QString& second) {
    return first + QLatin1Char('\n') + second;
}

inline bool inverted(bool flag) {
    return !flag;
}

} // namespace TessUIExtensions
