#pragma once

#include "ui_kit/exif/ApertureFormat.h"
#include "ui_kit/exif/LensSpecification.h"

#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <cstddef>

namespace Stopwise {

// Writes a lens's focal lengths and apertures as one line such as "24–70mm f/2.8–4".
class LensSpecificationFormat {
public:
    using LensValues = Stopwise::LensValues;

    LensSpecificationFormat(LensValues focalLength = LensValues::range,
                            LensValues aperture = LensValues::range,
                            ApertureFormat::Style apertureStyle = ApertureFormat::Style::fStop)
        : focalLength(focalLength)
        , aperture(aperture)
        , apertureStyle(apertureStyle) {}

    QString format(const LensSpecification& lens) const;
    QString operator()(const LensSpecification& lens) const { return format(lens); }
    LensSpecificationFormat locale(const QLocale&) const { return *this; }

    QJsonObject toJson() const;
    // Throws DataCorruptedError for a value that is no raw value.
    static LensSpecificationFormat fromJson(const QJsonObject& object);

    bool operator==(const LensSpecificationFormat&) const = default;

    LensValues focalLength;
    LensValues aperture;
    ApertureFormat::Style apertureStyle;
};

std::size_t qHash(const LensSpecificationFormat& format, std::size_t seed = 0);

} // namespace Stopwise
