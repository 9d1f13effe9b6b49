#pragma once

#include "ui_kit/logging/LogWrapper.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QLocale>
#include <vector>

namespace TessLogging {

// The colour an entry's level is named by: white, gray, blue, green, orange and red
// from undefined to fault, pink for any other level.
QColor levelColor(int rawLevel);
// That colour as drawn on `background`: the same hue, darkened or lightened to readable
// contrast, so that every level (white "Undefined" too) reads on a light and a dark table.
QColor levelColor(int rawLevel, const QColor& background);

// How the "Time" column writes a date: the locale's short date and its short time with seconds.
QString logTimeFormat(const QLocale& locale);

// The viewer's table: one row per collected entry with the columns "Type", "Time",
// "Subsystem", "Category", "Process" and "Message".
class LogTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { type, time, subsystem, category, process, message, columnCount_ };
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit LogTableModel(QObject* parent = nullptr);

    void setEntries(std::vector<LogWrapper> entries);
    const std::vector<LogWrapper>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<LogWrapper> m_entries;
};

} // namespace TessLogging
