/*
 * Turns one capture file's fields into the texts of a file table's cells, giving an empty string
 * wherever a value is absent or unusable, and maps a pattern's output status to an OutputState and
 * its help text. Each function reads only its argument; the one shared state is the date style,
 * built once on first use.
 */
#include "app/views/CaptureFileCells.h"

#include "app/data/ByteCountFormat.h"
#include "app/data/DateFormatStyle.h"
#include "ui_kit/exif/ApertureFormat.h"
#include "ui_kit/exif/ShutterSpeedFormat.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <cmath>

namespace Tessery::CaptureFileCells {

namespace {

// NaN, infinity, zero and negative values all count as absent, so the aperture and shutter cells
// stay empty for them.
bool isExposureValue(const std::optional<double>& value) {
    return value && std::isfinite(*value) && *value > 0;
}

} // namespace

QString fileName(const Keelstone::CaptureFile& file) {
    return file.lastPathComponent();
}

// Trailing slashes go first, so "a/b/" gives "a" just like "a/b"; a path without a slash, or one
// like "/b" with its slash at index 0, gives an empty folder.
QString parentFolder(const Keelstone::CaptureFile& file) {
    QString path = file.path;
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString exposureDate(const Keelstone::CaptureFile& file) {
    // A function-local static, so the standard style is built once, on the first call, and reused.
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
    // Formatted with the default locale, so any digit grouping follows that locale.
    return file.exposureISO ? QLocale().toString(static_cast<qlonglong>(*file.exposureISO)) : QString();
}

QString fileSize(const Keelstone::CaptureFile& file) {
    return formatByteCount(file.fileSize);
}

QString metadataSource(const Keelstone::CaptureFile& file) {
    return file.metadataSource ? Keelstone::text(*file.metadataSource).toUpper() : QString();
}

// Example: for {"Web": true}, "Web" gives exists, {"Web": false} gives missing, and a name not in
// the map gives unmatched.
OutputState outputState(const std::map<QString, bool>& outputStatus, const QString& patternName) {
    const auto found = outputStatus.find(patternName);
    if (found == outputStatus.end()) {
        return OutputState::unmatched;
    }
    return found->second ? OutputState::exists : OutputState::missing;
}

QString outputStateHelp(OutputState state) {
    switch (state) {
    case OutputState::exists:
        return QStringLiteral("Output file exists");
    case OutputState::missing:
        return QStringLiteral("Output file is missing");
    case OutputState::unmatched:
        return QStringLiteral("No output file matched");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an unexpected
    // integer.
    return {};
}

QFont monospacedFont() {
    // Keeps the fixed-width family but takes the application font's point size, so monospaced
    // cells match the size of the other text.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QGuiApplication::font().pointSizeF());
    return font;
}

} // namespace Tessery::CaptureFileCells
