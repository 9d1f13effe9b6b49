#include "ui_kit/ui_extensions/Symbols.h"

#include <QCache>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <memory>

namespace TessUIExtensions {

namespace {

QString symbolPath(const QString& name) {
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

// Draws the symbol in the application palette's colours at the moment it is drawn, so that a
// palette change (light to dark) recolours every icon already handed out.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, SymbolTone tone)
        : m_name(std::move(name))
        , m_tone(tone) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawImage(rect.topLeft(), symbolImage(m_name, rect.size(), symbolColor(mode), ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // `size` is in device pixels here; the image is drawn at them and marked with the ratio.
        const QSize logical = (QSizeF(size) / scale).toSize();
        return QPixmap::fromImage(symbolImage(m_name, logical, symbolColor(mode), scale));
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_tone); }
    QString key() const override { return QStringLiteral("TessSymbol"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return !hasSymbol(m_name); }

private:
    QColor symbolColor(QIcon::Mode mode) const {
        const QPalette palette = QGuiApplication::palette();
        QColor color = palette.color(QPalette::Active, QPalette::WindowText);
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Normal:
            if (m_tone == SymbolTone::secondary) {
                color.setAlphaF(0.55f);
            }
            break;
        case QIcon::Active:
            break;
        }
        return color;
    }

    QString m_name;
    SymbolTone m_tone;
};

} // namespace

bool hasSymbol(const QString& name) {
    return QFile::exists(symbolPath(name));
}

QImage symbolImage(const QString& name, const QSize& size, const QColor& color, qreal devicePixelRatio) {
    // A view draws the same few symbols at every repaint (a sidebar row with each count it
    // is told), and drawing one reads and parses its file: each drawing is kept, per
    // thread, as the symbol, size, colour and pixel ratio it was drawn for.
    thread_local QCache<QString, QImage> drawn(256);
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(qulonglong(quint64(color.rgba64())), 16, 16)
                            .arg(devicePixelRatio);
    if (const QImage* kept = drawn.object(key)) {
        return *kept;
    }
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
    painter.end();
    drawn.insert(key, new QImage(image));
    return image;
}

QIcon symbolIcon(const QString& name) {
    return symbolIcon(name, SymbolTone::primary);
}

QIcon symbolIcon(const QString& name, SymbolTone tone) {
    if (!hasSymbol(name)) {
        return {};
    }
    return QIcon(new SymbolIconEngine(name, tone));
}

QColor namedColor(const QString& name) {
    if (name == QLatin1String("AccentColor")) {
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    }
    return {};
}

} // namespace TessUIExtensions
