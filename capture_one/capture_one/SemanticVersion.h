#pragma once

#include <QString>
#include <compare>

namespace CaptureOne {

// A version of three numbers, without pre-release or build labels.
struct SemanticVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    constexpr SemanticVersion() = default;
    // Brace initialisers: `major` and `minor` are function-like macros on some C libraries.
    constexpr SemanticVersion(qint64 majorNumber, qint64 minorNumber, qint64 patchNumber)
        : major{majorNumber}
        , minor{minorNumber}
        , patch{patchNumber} {}
    // From a text split at every "."; parts that are not whole decimal numbers (an
    // optional sign, digits only, within 64 bits) are dropped, so later numbers move
    // up a place; missing numbers are 0 and numbers after the third are ignored.
    explicit SemanticVersion(const QString& text);
    SemanticVersion(const char* text)
        : SemanticVersion(QString::fromUtf8(text)) {}

    // "16.6.0"
    QString description() const;

    friend constexpr bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
    friend constexpr std::strong_ordering operator<=>(const SemanticVersion&,
                                                      const SemanticVersion&) = default;
};

} // namespace CaptureOne
