#pragma once

#include "ui_kit/exif/ApertureFormat.h"

#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

namespace Stopwise {

// Which values of a lens's range a lens text shows.
enum class LensValues {
    range = 0, // the fixed value, or both ends joined by an en dash
    min = 1,   // the fixed value, or the lower end
    max = 2,   // the fixed value, or the upper end
    none = 3,  // nothing: the part is left out
};

std::optional<LensValues> lensValues(int rawValue);

// The focal-length range and aperture range of a lens, as image metadata states them.
class LensSpecification {
public:
    // One range of a lens: a single value, a range from min to max, or nothing stated.
    class Measure {
    public:
        enum class Kind { fixed, range, notSpecified };

        static Measure fixed(double value) { return Measure(Kind::fixed, value, value); }
        static Measure range(double min, double max) { return Measure(Kind::range, min, max); }
        static Measure notSpecified() { return Measure(Kind::notSpecified, 0, 0); }

        Kind kind() const { return m_kind; }
        // The fixed value, min and max of a range, nothing when not specified.
        std::vector<double> values() const;
        std::optional<double> lowerValue() const;
        std::optional<double> upperValue() const;
        bool isFixed() const { return m_kind == Kind::fixed; }
        // "24", "24-70" (hyphen-minus), or empty when not specified.
        QString description() const;

        // Same case and equal numbers; a not-a-number value equals nothing.
        bool operator==(const Measure& other) const;

    private:
        Measure(Kind kind, double lower, double upper)
            : m_kind(kind)
            , m_lower(lower)
            , m_upper(upper) {}

        Kind m_kind;
        double m_lower;
        double m_upper;
    };

    LensSpecification(Measure focalLength, Measure aperture)
        : focalLength(focalLength)
        , aperture(aperture) {}
    // A measure is fixed at the first number without a second one, else a range from the first to the second.
    LensSpecification(double focalLength, std::optional<double> focalLength2, double aperture,
                      std::optional<double> aperture2);

    // "24–70mm f/2.8–4" with the given choice of values and aperture style.
    QString formatted(LensValues focalLengthValues, LensValues apertureValues,
                      ApertureFormat::Style apertureStyle) const;

    // "Lens (24.0 70.0 2.8 0.0)".
    QString description() const;

    // The stored text form: four numbers separated by blanks, "24 70 2.8 0".
    QString textForm() const;
    static LensSpecification fromTextForm(const QString& text);

    QJsonValue toJson() const { return textForm(); }
    // Throws TypeMismatchError when the stored value is not a text.
    static LensSpecification fromJson(const QJsonValue& value);

    bool operator==(const LensSpecification&) const = default;

    Measure focalLength;
    Measure aperture;
};

} // namespace Stopwise
