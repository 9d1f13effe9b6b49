#pragma once

#include "capture_one/capture_one/CaptureOneAdjustment.h"
#include "platform/core/Error.h"

#include <QList>
#include <QString>
#include <concepts>
#include <map>
#include <optional>

namespace CaptureOne {

// A value that cannot be written into a script without quotes: only numbers, true,
// false and known enumeration words may stand there, so that no value can change
// what a script does.
class UnsafeScriptValueError : public Platform::Error {
public:
    explicit UnsafeScriptValueError(QString value);

    const QString& value() const { return m_value; }

private:
    QString m_value;
};

// A script text literal: the text between double quotes, every backslash doubled
// first and then every double quote escaped, so the value cannot end the literal.
QString quotedScriptText(const QString& text);

// A decimal number as a script writes it ("12", "-0.5", "1e-07").
bool isScriptNumber(const QString& text);
// The words of Capture One's enumerations that may stand unquoted in a script.
const QStringList& knownEnumerationWords();
// The text unchanged when it is a number, true, false or a known enumeration word;
// throws UnsafeScriptValueError otherwise.
QString unquotedScriptWord(const QString& text);

// The value as a script writes it for the adjustment: a quoted text literal for a
// text-valued adjustment (a city, a headline), else unquotedScriptWord.
QString adjustmentScriptValue(CaptureOneAdjustment adjustment, const QString& value);

// A value's plain printed form for a script, unquoted: numbers in decimal, truth
// values as true and false, texts only as unquotedScriptWord allows.
QString plainScriptValue(bool value);
QString plainScriptValue(qint64 value);
QString plainScriptValue(int value);
// Throws UnsafeScriptValueError for a value that is not finite.
QString plainScriptValue(double value);
QString plainScriptValue(const QString& value);

// How a type writes itself as a script literal (`scriptValue`): specialise with
// `static QString scriptValue(const T&)`.
template <typename T>
struct ScriptValueTraits;

template <typename T>
concept ScriptValueRepresentable = requires(const T& value) {
    { ScriptValueTraits<T>::scriptValue(value) } -> std::same_as<QString>;
};

template <ScriptValueRepresentable T>
QString scriptValue(const T& value) {
    return ScriptValueTraits<T>::scriptValue(value);
}

// A text: a quoted literal.
template <>
struct ScriptValueTraits<QString> {
    static QString scriptValue(const QString& value) { return quotedScriptText(value); }
};

// A whole number: its decimal digits.
template <std::integral T>
requires(!std::same_as<T, bool>) struct ScriptValueTraits<T> {
    static QString scriptValue(const T& value) { return QString::number(value); }
};

// A list of texts: one quoted text of the items joined by commas (not a script list).
template <>
struct ScriptValueTraits<QList<QString>> {
    static QString scriptValue(const QList<QString>& value) { return quotedScriptText(value.join(u',')); }
};

// An optional: the value's literal, or an empty quoted text.
template <ScriptValueRepresentable T>
struct ScriptValueTraits<std::optional<T>> {
    static QString scriptValue(const std::optional<T>& value) {
        return value ? ScriptValueTraits<T>::scriptValue(*value) : QStringLiteral("\"\"");
    }
};

// Any script-representable value, kept as its literal, so that tables may mix kinds.
class ScriptValue {
public:
    template <ScriptValueRepresentable T>
    ScriptValue(const T& value)
        : m_scriptValue(CaptureOne::scriptValue(value)) {}
    ScriptValue(const char* text)
        : m_scriptValue(quotedScriptText(QString::fromUtf8(text))) {}

    const QString& scriptValue() const { return m_scriptValue; }

    friend bool operator==(const ScriptValue&, const ScriptValue&) = default;

private:
    QString m_scriptValue;
};

// Values for adjustments, written as script literals.
using AdjustmentValues = std::map<CaptureOneAdjustment, ScriptValue>;
// Values for adjustments written unquoted (numbers, truth values, enumeration words).
using AdjustmentTexts = std::map<CaptureOneAdjustment, QString>;

// Something that gives a script value for an adjustment.
class AdjustmentCollection {
public:
    virtual ~AdjustmentCollection() = default;
    virtual ScriptValue operator[](CaptureOneAdjustment adjustment) const = 0;
};

} // namespace CaptureOne
