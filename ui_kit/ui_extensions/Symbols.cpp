#include "ui_kit/ui_extensions/Symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace TessUIExtensions {

namespace {

QString symbolPath(const QString& name) {
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

} // namespace

bool hasSymbol(const QString& name) {
    return QFile::exists(symbolPath(name));
}

QImage symbolImage(const QString& name, const QSize& size, const QColor& color, qreal devicePixelRatio) {
    QSvgRenderer renderer(symbolPath(name));
    if (!renderer.isValid() || size.isEmpty()) {
        return {};
    }
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Recolour the drawn shape: keep its coverage, take the requested colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    return image;
}

QIcon symbolIcon(const QString& name) {
    if (!hasSymbol(name)) {
        return {};
    }
    const QPalette palette = QGuiApplication::palette();
    QIcon icon;
    for (const int extent : {16, 24, 32}) {
        const QSize size(extent, extent);
        icon.addPixmap(QPixmap::fromImage(
                           symbolImage(name, size, palette.color(QPalette::Active, QPalette::WindowText))),
                       QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(
                           symbolImage(name, size, palette.color(QPalette::Disabled, QPalette::WindowText))),
                       QIcon::Disabled);
    }
    return icon;
}

QColor namedColor(const QString& name) {
    if (name == QLatin1String("AccentColor")) {
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    }
    return {};
}

} // namespace TessUIExtensions
