/*
 * Turns a capture file's fields into cell text, each function returning an empty string when its
 * value is missing or unusable. sharedCellData answers the display, font, accessibility, tag and
 * rating roles that file tables have in common. SharedColumns tells it which column numbers hold
 * the name, color tag and rating. monospacedFont supplies the font for file-name cells.
 */
#include "app/views/cells/CaptureFileCells.h"

#include "app/data/formatting/ByteCountFormat.h"
#include "app/data/formatting/ColorTagDisplay.h"
#include "app/data/formatting/DateFormatStyle.h"
#include "app/data/formatting/FileNameFormat.h"
#include "app/data/formatting/Inflection.h"
#include "app/views/cells/TableRoles.h"
#include "ui_kit/exif/ApertureFormat.h"
#include "ui_kit/exif/ShutterSpeedFormat.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace Tessery::CaptureFileCells {

namespace {

// Zero, negative, NaN and infinite values count as no exposure value and give an empty cell.
bool isExposureValue(const std::optional<double>& value) {
    return value && std::isfinite(*value) && *value > 0;
}

} // namespace

QString fileName(const Keelstone::CaptureFile& file) {
    return formatFileName(file.lastPathComponent());
}

QString parentFolder(const Keelstone::CaptureFile& file) {
    // Trailing slashes are dropped first, so /a/b/c.jpg/ and /a/b/c.jpg both give /a/b; a path
    // without a slash gives an empty string.
    QString path = file.path;
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : formatFileName(path.left(slash));
}

QString exposureDate(const Keelstone::CaptureFile& file) {
    // Built once on first call and reused for every date.
    static const DateFormatStyle style = DateFormatStyle::standard();
    return file.exposureDate ? style.format(*file.exposureDate) : QString();
}

QString aperture(const Keelstone::CaptureFile& file) {
    if (!isExposureValue(file.exposureAperture)) {
        return {};
    }
    return Stopwise::ApertureFormat(Stopwise::ApertureFormat::Style::fStop).format(*file.exposureAperture);
}

QString shutterSpeed(const Keelstone::CaptureFile& file) {
    if (!isExposureValue(file.exposureShutterSpeed)) {
        return {};
    }
    return Stopwise::ShutterSpeedFormat(true).format(*file.exposureShutterSpeed);
}

QString iso(const Keelstone::CaptureFile& file) {
    // Grouped by the current locale, for example 12800 as 12,800 in English.
    return file.exposureISO ? QLocale().toString(static_cast<qlonglong>(*file.exposureISO)) : QString();
}

QString fileSize(const Keelstone::CaptureFile& file) {
    return formatByteCount(file.fileSize);
}

QString metadataSource(const Keelstone::CaptureFile& file) {
    return file.metadataSource ? Keelstone::text(*file.metadataSource).toUpper() : QString();
}

QString colorTagText(const Keelstone::CaptureFile& file) {
    return displayName(file.colorTag);
}

QString ratingText(const Keelstone::CaptureFile& file) {
    // The delegate fills at most five stars and none for a rating below one.
    const std::int64_t stars = std::clamp<std::int64_t>(file.starRating, 0, 5);
    // For example a rating of 7 reads as 5 stars, and 0 or -2 as No rating.
    return stars == 0 ? QStringLiteral("No rating") : inflect(QStringLiteral("%lld stars"), stars);
}

QVariant sharedCellData(const Keelstone::CaptureFile& file, int column, const SharedColumns& columns,
                        int role) {
    // Display text and font apply only to the file-name column and accessible text only to the
    // color tag and rating columns, while the raw tag and rating roles answer for any column.
    switch (role) {
    case Qt::DisplayRole:
        return column == columns.fileName ? QVariant(fileName(file)) : QVariant();
    case Qt::FontRole:
        return column == columns.fileName ? QVariant(monospacedFont()) : QVariant();
    case Qt::AccessibleTextRole:
        if (column == columns.colorTag) {
            return colorTagText(file);
        }
        return column == columns.rating ? QVariant(ratingText(file)) : QVariant();
    case TableRole::colorTag:
        return static_cast<int>(file.colorTag);
    case TableRole::starRating:
        // The stored rating, not clamped as in ratingText.
        return static_cast<int>(file.starRating);
    default:
        return {};
    }
}

QFont monospacedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system fixed font keeps its family but takes the application font's point size.
    font.setPointSizeF(QGuiApplication::font().pointSizeF());
    return font;
}

} // namespace Tessery::CaptureFileCells
