#pragma once

#include "session_core/database/ColorTag.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace Keelstone {

// The metadata of one RAW file as the sidecar readers find it. A new value has no
// source, rating 0, no colour tag and no exposure values; the readers fill it.
struct CaptureOneMetadata {
    // Which metadata file the values came from; stored in captureFile.metadataSource
    // as "xmp", "eip" or "cos".
    enum class Source {
        xmp,
        eip,
        cos,
    };

    QUrl rawURL;
    std::optional<Source> source;
    std::int64_t rating = 0;
    ColorTag colorTag = ColorTag::none;
    std::optional<QDateTime> exposureDate;
    // The f-number.
    std::optional<double> exposureAperture;
    // The exposure time in seconds.
    std::optional<double> exposureShutterSpeed;
    std::optional<std::int64_t> exposureISO;

    CaptureOneMetadata() = default;
    explicit CaptureOneMetadata(QUrl rawURL)
        : rawURL(std::move(rawURL)) {}

    friend bool operator==(const CaptureOneMetadata&, const CaptureOneMetadata&) = default;
};

inline QString text(CaptureOneMetadata::Source source) {
    switch (source) {
    case CaptureOneMetadata::Source::xmp:
        return QStringLiteral("xmp");
    case CaptureOneMetadata::Source::eip:
        return QStringLiteral("eip");
    case CaptureOneMetadata::Source::cos:
        return QStringLiteral("cos");
    }
    return QStringLiteral("xmp");
}

// The source a stored text names, or nullopt for any other text.
inline std::optional<CaptureOneMetadata::Source> metadataSource(const QString& text) {
    if (text == QLatin1String("xmp")) {
        return CaptureOneMetadata::Source::xmp;
    }
    if (text == QLatin1String("eip")) {
        return CaptureOneMetadata::Source::eip;
    }
    if (text == QLatin1String("cos")) {
        return CaptureOneMetadata::Source::cos;
    }
    return std::nullopt;
}

} // namespace Keelstone
