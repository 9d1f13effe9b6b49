#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace TessGallery {

// How the gallery runs: its colour scheme, a scheme to switch to once shown (to see a run-time
// change restyle everything), and where to save a screenshot before quitting.
struct GalleryOptions {
    enum class Theme { light, dark };

    Theme theme = Theme::dark;
    std::optional<Theme> switchTo;
    std::optional<QString> screenshot;

    // From the command line: --theme light|dark, --switch-to light|dark, --screenshot FILE.
    // nullopt (with the message in `error`) for anything else.
    static std::optional<GalleryOptions> parse(const QStringList& arguments, QString& error);
};

} // namespace TessGallery
