/*
 * PatternPresetBox refers to a preset as a kind plus a payload: a QString identifier for the two
 * system kinds, or an int64 ID for a user preset. rawValue() writes this as "word payload", and
 * fromRawValue() parses that form back. The pattern and display name of system kinds come from the
 * built-in enums through patternPreset(), and those of user presets come from PresetManager. The
 * asynchronous pattern() hands system results to the main thread through runOnMain and, through
 * the QPointer, skips the completion if its context object is gone.
 */
#include "app/data/presets/PatternPresetBox.h"

#include "app/data/presets/CapturePatternPreset.h"
#include "app/data/presets/OutputPatternPreset.h"
#include "platform/concurrency/MainThread.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <charconv>

namespace Tessery {

namespace {

// These words are the first half of every raw value, so changing one stops fromRawValue() from
// parsing raw values written with the old word.
const QString systemCaptureWord = QStringLiteral("systemCapture");
const QString systemOutputWord = QStringLiteral("systemOutput");
const QString userDefinedWord = QStringLiteral("userDefined");

// ASCII digits with an optional leading "+" or "-", at least one digit, within
// the signed 64-bit range.
std::optional<std::int64_t> parseDecimal(const QString& text) {
    // A "+" is removed first, and "+-5" is rejected. The loop lets "-" appear anywhere, but
    // from_chars accepts only a leading one and stops at any other, so "1-2" parses 1 and then
    // fails the stop check. An empty string fails with invalid_argument, and a value past the
    // int64 range fails with result_out_of_range.
    QString digits = text;
    if (digits.startsWith(u'+')) {
        digits.remove(0, 1);
        if (digits.startsWith(u'-')) {
            return std::nullopt;
        }
    }
    for (const QChar character : digits) {
        if (!(character == u'-' || (character >= u'0' && character <= u'9'))) {
            return std::nullopt;
        }
    }
    // Only ASCII digits and "-" remain at this point, so the Latin-1 conversion loses nothing.
    const QByteArray ascii = digits.toLatin1();
    std::int64_t value = 0;
    const char* end = ascii.constData() + ascii.size();
    const auto [stop, error] = std::from_chars(ascii.constData(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// Yields nullopt when no case of P has this identifier.
template <PatternPreset P>
std::optional<QString> builtInPattern(const QString& wanted) {
    const auto preset = patternPreset<P>(wanted);
    return preset ? std::optional<QString>(pattern(*preset)) : std::nullopt;
}

template <PatternPreset P>
std::optional<QString> builtInDisplayName(const QString& wanted) {
    const auto preset = patternPreset<P>(wanted);
    return preset ? std::optional<QString>(displayName(*preset)) : std::nullopt;
}

} // namespace

PatternPresetBox PatternPresetBox::systemCapture(QString identifier) {
    return PatternPresetBox(Kind::systemCapture, std::move(identifier));
}

PatternPresetBox PatternPresetBox::systemOutput(QString identifier) {
    return PatternPresetBox(Kind::systemOutput, std::move(identifier));
}

PatternPresetBox PatternPresetBox::userDefined(std::int64_t presetID) {
    return PatternPresetBox(Kind::userDefined, presetID);
}

std::optional<PatternPresetBox> PatternPresetBox::fromRawValue(const QString& rawValue) {
    // Keeping empty parts means the word and the payload must be separated by exactly one space;
    // "systemCapture  x", with two spaces, splits into three pieces and is rejected.
    const QStringList pieces = rawValue.split(u' ', Qt::KeepEmptyParts);
    if (pieces.size() != 2) {
        return std::nullopt;
    }
    const QString& word = pieces.at(0);
    if (word == systemCaptureWord) {
        return systemCapture(pieces.at(1));
    }
    if (word == systemOutputWord) {
        return systemOutput(pieces.at(1));
    }
    // A userDefined raw value whose number does not parse falls through to nullopt, just like an
    // unknown word.
    if (word == userDefinedWord) {
        if (const auto presetID = parseDecimal(pieces.at(1))) {
            return userDefined(*presetID);
        }
    }
    return std::nullopt;
}

QString PatternPresetBox::identifier() const {
    // Empty for a user preset, whose payload holds a number.
    const auto* text = std::get_if<QString>(&m_payload);
    return text != nullptr ? *text : QString();
}

std::optional<std::int64_t> PatternPresetBox::presetID() const {
    const auto* number = std::get_if<std::int64_t>(&m_payload);
    return number != nullptr ? std::optional<std::int64_t>(*number) : std::nullopt;
}

QString PatternPresetBox::rawValue() const {
    switch (m_kind) {
    case Kind::systemCapture:
        return systemCaptureWord + u' ' + identifier();
    case Kind::systemOutput:
        return systemOutputWord + u' ' + identifier();
    case Kind::userDefined:
        // Example: userDefined(42) gives "userDefined 42", which fromRawValue() parses back to the
        // same kind and ID.
        return userDefinedWord + u' ' + QString::number(presetID().value_or(0));
    }
    return {};
}

QString PatternPresetBox::description() const {
    switch (m_kind) {
    case Kind::systemCapture:
        return QStringLiteral("System Capture Preset '%1'").arg(identifier());
    case Kind::systemOutput:
        return QStringLiteral("System Output Preset '%1'").arg(identifier());
    case Kind::userDefined:
        return QStringLiteral("User Preset '%1'").arg(presetID().value_or(0));
    }
    return {};
}

// System kinds resolve at once and give nullopt for an unknown identifier. A user preset is read
// from PresetManager by ID in the calling thread.
std::optional<QString> PatternPresetBox::pattern(PresetManager& presets) const {
    switch (m_kind) {
    case Kind::systemCapture:
        return builtInPattern<CapturePatternPreset>(identifier());
    case Kind::systemOutput:
        return builtInPattern<OutputPatternPreset>(identifier());
    case Kind::userDefined:
        return presets.pattern(presetID());
    }
    return std::nullopt;
}

void PatternPresetBox::pattern(PresetManager& presets, QObject* context,
                               PresetManager::Completion<std::optional<QString>> completion) const {
    // User presets go through PresetManager's own asynchronous lookup, which receives the context
    // and the completion directly.
    if (m_kind == Kind::userDefined) {
        presets.pattern(presetID(), context, std::move(completion));
        return;
    }
    Platform::runOnMain([context = QPointer<QObject>(context), completion = std::move(completion),
                         result = Platform::Sql::DatabaseResult<std::optional<QString>>(pattern(presets))] {
        if (context && completion) {
            completion(result);
        }
    });
}

std::optional<QString> PatternPresetBox::displayName(PresetManager& presets) const {
    switch (m_kind) {
    case Kind::systemCapture:
        return builtInDisplayName<CapturePatternPreset>(identifier());
    case Kind::systemOutput:
        return builtInDisplayName<OutputPatternPreset>(identifier());
    case Kind::userDefined:
        // A user preset's display name is its stored name; nullopt when PresetManager has no
        // preset for the ID.
        if (const auto preset = presets.preset(presetID())) {
            return preset->name;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Hashes the raw value, so two boxes with the same kind and payload hash alike.
size_t qHash(const PatternPresetBox& box, size_t seed) {
    return ::qHash(box.rawValue(), seed);
}

} // namespace Tessery
