/*
 * Turns the program's argument list into GalleryOptions and reports the first problem it finds
 * through `error`. Every option takes the next argument as its value. If the same option appears
 * twice, the later value replaces the earlier one.
 */
#include "tools/gallery/GalleryOptions.h"

namespace TessGallery {

namespace {

std::optional<GalleryOptions::Theme> themeNamed(const QString& name) {
    if (name == QLatin1String("light")) {
        return GalleryOptions::Theme::light;
    }
    if (name == QLatin1String("dark")) {
        return GalleryOptions::Theme::dark;
    }
    return std::nullopt;
}

} // namespace

std::optional<GalleryOptions> GalleryOptions::parse(const QStringList& arguments, QString& error) {
    GalleryOptions options;
    // Starts at 1 to skip the program name. The value check comes before the option is matched, so
    // any word given last fails here: ["ui-gallery", "--theme"] gives "--theme needs a value".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        // Pre-incrementing consumes the value, so the loop's own ++i moves on to the next option.
        const QString& value = arguments.at(++i);
        if (option == QLatin1String("--theme") || option == QLatin1String("--switch-to")) {
            const std::optional<Theme> theme = themeNamed(value);
            if (!theme) {
                error = QStringLiteral("Unknown theme \"%1\": use light or dark").arg(value);
                return std::nullopt;
            }
            if (option == QLatin1String("--theme")) {
                options.theme = *theme;
            } else {
                options.switchTo = *theme;
            }
        } else if (option == QLatin1String("--screenshot")) {
            options.screenshot = value;
        } else {
            error = QStringLiteral("Unknown option %1").arg(option);
            return std::nullopt;
        }
    }
    return options;
}

} // namespace TessGallery
