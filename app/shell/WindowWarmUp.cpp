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

void warmFontEngines() {
    // The application font as the views write with it: plain, bold, the sidebar's
    // smaller size and the fixed-pitch digits of counts.
    const QFont font = QGuiApplication::font();
    QFont bold = font;
    bold.setBold(true);
    QFont small = font;
    if (font.pointSizeF() > 0) {
        small.setPointSizeF(font.pointSizeF() * 0.85);
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pointSizeF() > 0) {
        fixed.setPointSizeF(font.pointSizeF());
    }
    const QString sample = QStringLiteral("Shotlist Overview 0123456789 %…");
    for (const QFont& each : {font, bold, small, fixed}) {
        QFontMetrics(each).boundingRect(sample);
    }
}

void warmWindowResources() {
    // The sizes of the sidebar's rows are the first text a window measures: the font
    // database is read and each font matched, with its fallbacks.
    QFontDatabase::families();
    warmFontEngines();
    // The inspector's first percentage and date load ICU's data for the locale.
    formatPercent(0.5);
    DateFormatStyle::standard().format(QDateTime::currentDateTime());
    // The style's icons are read through the image readers, whose plugins are looked up once.
    QImageReader::supportedImageFormats();
}

} // namespace Tessery
