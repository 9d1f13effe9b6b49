/*
 * Shows collected log entries as a six-column Qt table model. It colours the type column by level
 * and writes times in the locale's short formats with seconds added. setEntries replaces every row
 * inside a model reset. data reads each row through its wrapper's log, and IdRole gives back the
 * wrapper's id so that the viewer can find the selected entry.
 */
#include "ui_kit/logging/LogTableModel.h"

#include "foundation/color/Contrast.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

namespace TessLogging {

// Raw levels outside 0–5 fall through to pink.
QColor levelColor(int rawLevel) {
    switch (rawLevel) {
    case static_cast<int>(LogEntryLevel::undefined):
        return QColor(Qt::white);
    case static_cast<int>(LogEntryLevel::debug):
        return QColor(Qt::gray);
    case static_cast<int>(LogEntryLevel::info):
        return QColor(Qt::blue);
    case static_cast<int>(LogEntryLevel::notice):
        return QColor(Qt::green);
    case static_cast<int>(LogEntryLevel::error):
        return QColor(0xff, 0xa5, 0x00); // orange
    case static_cast<int>(LogEntryLevel::fault):
        return QColor(Qt::red);
    default:
        break;
    }
    return QColor(0xff, 0xc0, 0xcb); // pink
}

QColor levelColor(int rawLevel, const QColor& background) {
    // The base hue is adjusted against the background by TessColor::readableColor.
    return TessColor::readableColor(levelColor(rawLevel), background);
}

// Examples: "HH:mm" becomes "HH:mm:ss", "h:mm AP" becomes "h:mm:ss AP", and a format without "mm"
// gets ":ss" appended. A format that already has 's' is left unchanged.
QString logTimeFormat(const QLocale& locale) {
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // The short form stops at minutes; entries logged in one minute differ by their seconds.
    if (!time.contains(QLatin1Char('s'))) {
        const qsizetype minutes = time.indexOf(QStringLiteral("mm"));
        if (minutes >= 0) {
            time.insert(minutes + 2, QStringLiteral(":ss"));
        } else {
            time += QStringLiteral(":ss");
        }
    }
    return locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" ") + time;
}

LogTableModel::LogTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// A reset invalidates every index, so views drop their selection.
void LogTableModel::setEntries(std::vector<LogWrapper> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    // A stale index past the last row yields an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const LogWrapper& wrapper = m_entries[std::size_t(index.row())];
    const LogMessage& entry = *wrapper.log;
    // Checked before the column, so the id can be read from any cell, the type column included.
    if (role == IdRole) {
        return wrapper.id;
    }
    if (index.column() == type) {
        switch (role) {
        case Qt::DisplayRole:
            // Looks up the English name in this class's translation context and falls back to
            // English when no translation exists.
            return tr(levelDescription(entry.level).toUtf8().constData());
        case Qt::ForegroundRole:
            // Read at every paint, so the colours follow a palette change.
            return levelColor(entry.level, QGuiApplication::palette().color(QPalette::Base));
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
    }
    // Tooltips repeat the display text, so a cut-off message can be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    switch (index.column()) {
    case time:
        // Times are stored in UTC. They are converted to local time and formatted with the current
        // default locale on each call.
        return QLocale().toString(entry.date.toLocalTime(), logTimeFormat(QLocale()));
    case subsystem:
        return entry.subsystem;
    case category:
        return entry.category;
    case process:
        return entry.sender;
    case message:
        return entry.composedMessage;
    default:
        break;
    }
    return {};
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // Vertical headers and roles other than display use the base class behaviour.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case type:
        return tr("Type");
    case time:
        return tr("Time");
    case subsystem:
        return tr("Subsystem");
    case category:
        return tr("Category");
    case process:
        return tr("Process");
    case message:
        return tr("Message");
    default:
        break;
    }
    return {};
}

} // namespace TessLogging
