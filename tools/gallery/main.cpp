// ui-gallery: shows every shared interface piece in one window, for review in light and dark.
//   ui-gallery [--theme light|dark] [--switch-to light|dark] [--screenshot FILE]

#include "tools/gallery/GalleryOptions.h"
#include "tools/gallery/GalleryWindow.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>

namespace {

using TessGallery::GalleryOptions;

void applyTheme(QApplication& app, GalleryOptions::Theme theme) {
    if (theme == GalleryOptions::Theme::dark) {
        TessUI::applyAppearance(app);
        return;
    }
    // The light scheme: the same style with its own palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(QApplication::style()->standardPalette());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QString error;
    const std::optional<GalleryOptions> options = GalleryOptions::parse(QApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "ui-gallery: %s\n", qPrintable(error));
        return 2;
    }
    applyTheme(app, options->theme);
    TessGallery::GalleryWindow window;
    window.show();
    window.activateWindow();
    window.raise();
    if (options->switchTo) {
        applyTheme(app, *options->switchTo);
    }
    if (!options->screenshot) {
        window.showReviewState();
        return QApplication::exec();
    }
    // Give the window time to be exposed, activated and laid out, then save what it shows.
    QTimer::singleShot(300, &window, [&window] { window.showReviewState(); });
    QTimer::singleShot(900, &window, [&window, path = *options->screenshot] {
        const bool saved = window.grab().save(path);
        if (!saved) {
            std::fprintf(stderr, "ui-gallery: could not save %s\n", qPrintable(path));
        }
        QApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
