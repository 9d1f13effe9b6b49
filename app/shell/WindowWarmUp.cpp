#include "app/shell/WindowWarmUp.h"

#include "app/data/formatting/DateFormatStyle.h"
#include "app/data/formatting/NumberFormat.h"

#include <QDateTime>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>

namespace Tessery {

void warmWindowResources() {
    // The sizes of the sidebar's rows are the first text a window measures: the font
    // database is read and the application font matched, with its fallbacks.
    QFontDatabase::families();
    QFont font = QGuiApplication::font();
    const QString sample = QStringLiteral("Shotlist Overview 0123456789 %…");
    QFontMetrics(font).horizontalAdvance(sample);
    font.setBold(true);
    QFontMetrics(font).horizontalAdvance(sample);
    // The inspector's first percentage and date load ICU's data for the locale.
    formatPercent(0.5);
    DateFormatStyle::standard().format(QDateTime::currentDateTime());
    // The style's icons are read through the image readers, whose plugins are looked up once.
    QImageReader::supportedImageFormats();
}

} // namespace Tessery
