/*
 * Turns a capture file's status under one pattern into an appearance (symbol, colour, title and
 * help text) and draws it in a table cell. The delegate reads only model roles: the symbol and
 * colour roles for the glyph, the display role for the path beside it, and the font role for its
 * metrics. sizeHint measures the same layout that paintSymbol draws.
 */
#include "app/views/status/OutputStatusView.h"

#include "app/data/formatting/FileNameFormat.h"
#include "app/views/cells/TableRoles.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Tessery {

namespace {

constexpr qreal titleSpacing = 4;

qreal symbolSide(const QFontMetricsF& metrics) {
    return std::round(metrics.height());
}

} // namespace

OutputStatusAppearance outputStatusAppearance(const Keelstone::CaptureFileStatus& file,
                                              const Keelstone::MatchingPattern& pattern,
                                              const Presence<Keelstone::OutputFile>& outputPresence,
                                              bool showOutputPaths) {
    // Stays empty unless the output's row exists and the status has an entry for the pattern's
    // name; then it holds that entry's value.
    std::optional<bool> exists;
    if (outputPresence.exists()) {
        const auto entry = file.outputStatus.find(pattern.name);
        if (entry != file.outputStatus.end()) {
            exists = entry.value();
        }
    }
    OutputStatusAppearance appearance;
    // In the unknown state the default slashed circle and inherited colour remain. The help text
    // names the capture file without its last suffix, so "a.b.raw" becomes "a.b".
    if (!exists) {
        appearance.helpText = formatFileName(QFileInfo(file.captureFile.path).completeBaseName()) +
                              QObject::tr(" can not be matched.");
        return appearance;
    }
    // exists is set only inside the outputPresence.exists() branch, so the record is read only
    // when the output's row is present.
    const QString path = formatFileName(outputPresence.record()->path);
    appearance.symbol = *exists ? StatusSymbol::checkmarkCircle : StatusSymbol::circle;
    appearance.color = *exists ? LabelColor::green : LabelColor::red;
    // With paths hidden the title stays empty and the cell draws the symbol alone, while the help
    // text still names the path.
    appearance.title = showOutputPaths ? path : QString();
    appearance.helpText = path + QLatin1Char(' ') +
                          (*exists ? QObject::tr("exists") : QObject::tr("does not exist")) +
                          QObject::tr(" on disk.");
    return appearance;
}

QSize OutputStatusView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    // Measures with the model's font when the cell has one, and with the view's font otherwise.
    const QFontMetricsF metrics(index.data(Qt::FontRole).isValid() ? font : option.font);
    const QString title = index.data(Qt::DisplayRole).toString();
    qreal width = symbolSide(metrics);
    if (!title.isEmpty()) {
        width += titleSpacing + metrics.horizontalAdvance(title);
    }
    // Adds 8 across and 4 down as padding, so a font 16 high with no title gives a cell 24 by 20.
    return QSizeF(width + 8, metrics.height() + 4).toSize();
}

void OutputStatusView::paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                   const QPalette& palette, bool selected) const {
    const QVariant symbol = index.data(TableRole::statusSymbol);
    if (!symbol.isValid()) {
        return;
    }
    const auto color = static_cast<LabelColor>(index.data(TableRole::labelColor).toInt());
    // Only the inherited colour follows the selection highlight; named colours keep their hue on a
    // selected row.
    const QColor ink = color == LabelColor::inherited && selected ? palette.color(QPalette::HighlightedText)
                                                                  : labelColor(color, palette);
    const QVariant fontData = index.data(Qt::FontRole);
    const QFont font = fontData.isValid() ? fontData.value<QFont>() : painter.font();
    const QFontMetricsF metrics(font);
    // The symbol is never taller than the cell.
    const qreal side = std::min(symbolSide(metrics), rect.height());
    const QString title = index.data(Qt::DisplayRole).toString();
    // Without a title, the symbol is centred in the cell.
    if (title.isEmpty()) {
        paintStatusSymbol(painter, static_cast<StatusSymbol>(symbol.toInt()),
                          QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), ink);
        return;
    }
    // With its path the symbol leads and the path takes the rest, cut at its end.
    const QRectF symbolRect(rect.left(), rect.center().y() - side / 2, side, side);
    paintStatusSymbol(painter, static_cast<StatusSymbol>(symbol.toInt()), symbolRect, ink);
    // The text starts after the symbol and the 4-pixel gap, the same spacing sizeHint allows for.
    const QRectF textRect = rect.adjusted(side + titleSpacing, 0, 0, 0);
    // The painter's state is saved and then restored, so the font and pen set here do not carry
    // over into later painting with the same painter.
    painter.save();
    painter.setFont(font);
    painter.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideRight, textRect.width()));
    painter.restore();
}

} // namespace Tessery
