/*
 * Supplies the shot overview table's cells from ShotInfo rows held by KeyedRowModel: eleven fixed
 * columns described by a static table, then one numeric column per output pattern name kept in
 * m_patterns. data dispatches on role. displayData produces the text of every column, and
 * outputCount looks up a pattern's count by the column's offset past the fixed ones. The set list,
 * name and nickname columns map to an EditedText field. flags and setData both check that mapping
 * and refuse cells whose shown text may be cut, and setData passes an accepted edit to the commit
 * handler without touching the row. setShowStatusText changes the status column's layout and
 * announces a change for that column only.
 */
#include "app/views/tables/ShotlistOverviewModel.h"

#include "app/data/formatting/ByteCountFormat.h"
#include "app/data/formatting/NumberFormat.h"
#include "app/data/formatting/ShotStatusDisplay.h"
#include "app/data/queries/ShownText.h"
#include "app/views/cells/CaptureFileCells.h"
#include "app/views/cells/MonospacedDigits.h"
#include "app/views/cells/TableRoles.h"
#include "app/views/status/OutputCountView.h"

#include <QLocale>
#include <optional>
#include <utility>

namespace Tessery {

namespace {

using Keelstone::ShotInfo;

// The fixed columns in Column order, so an enum value indexes this vector. Both this list and
// fixedSortColumns must keep fixedColumnCount entries. Entries whose last field is false start
// hidden: set list, shot name, nickname and both percentages.
const std::vector<TableColumn>& fixedColumns() {
    static const std::vector<TableColumn> columns{
        {QStringLiteral("Status"), QStringLiteral("shot_status"), 65, 65, false, TableColumn::centred},
        {QStringLiteral("Shot"), QStringLiteral("shot_name"), 100, 300},
        {QStringLiteral("Set List"), QStringLiteral("set_list"), 100, 300, false,
         Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("Shot Name"), QStringLiteral("shot_name_full"), 100, 300, false,
         Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("Nickname"), QStringLiteral("shot_nickname"), 100, 300, false,
         Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("Raw File Count"), QStringLiteral("raw_file_count"), 85, 100, false,
         TableColumn::numeric},
        {QStringLiteral("Raw File Size"), QStringLiteral("raw_file_size"), 75, 100, false,
         TableColumn::numeric},
        {QStringLiteral("Rated Files"), QStringLiteral("rated_count"), 75, 100, false, TableColumn::numeric},
        {QStringLiteral("Percent Rated"), QStringLiteral("rated_percent"), 75, 100, false,
         TableColumn::numeric, false},
        {QStringLiteral("Tagged Files"), QStringLiteral("tagged_count"), 75, 100, false,
         TableColumn::numeric},
        {QStringLiteral("Percent Tagged"), QStringLiteral("tagged_percent"), 75, 100, false,
         TableColumn::numeric, false},
    };
    return columns;
}

// "Shot" and "Shot Name" both sort by the name; the percentages by their counts.
const std::vector<ShotInfo::Columns>& fixedSortColumns() {
    // One entry per fixed column, in Column order; sortComparator indexes it directly with the
    // clicked column number.
    static const std::vector<ShotInfo::Columns> columns{
        ShotInfo::Columns::status,
        ShotInfo::Columns::shotName,
        ShotInfo::Columns::setList,
        ShotInfo::Columns::shotName,
        ShotInfo::Columns::nickname,
        ShotInfo::Columns::captureFileCount,
        ShotInfo::Columns::captureFileFileSizeSum,
        ShotInfo::Columns::ratedFiles,
        ShotInfo::Columns::ratedFiles,
        ShotInfo::Columns::taggedFiles,
        ShotInfo::Columns::taggedFiles,
    };
    return columns;
}

// Writes the count with the default locale's digit grouping, e.g. 12345 as "12,345" in an English
// locale.
QString integer(std::int64_t value) {
    return QLocale().toString(static_cast<qlonglong>(value));
}

// The column's text as the cell writes it: as typed, where an empty set list or nickname
// stores none and an empty name stays the empty name. Nothing is trimmed, not even the
// set list's outer "/" that the inspector removes.
std::optional<EditedText> editedField(int column) {
    // Only the three text columns map to a field. Every other column gives nullopt, which data,
    // flags and setData all treat as not editable.
    switch (column) {
    case ShotlistOverviewModel::setList:
        return EditedText::shotSetListAsTyped;
    case ShotlistOverviewModel::shotName:
        return EditedText::shotName;
    case ShotlistOverviewModel::nickname:
        return EditedText::shotNickname;
    default:
        return std::nullopt;
    }
}

} // namespace

ShotlistOverviewModel::ShotlistOverviewModel(QObject* parent)
    : KeyedRowModel(parent) {}

// setPatternNames applies the new names to m_patterns, whose count sets how many columns follow
// the fixed ones.
void ShotlistOverviewModel::setOutputPatterns(const std::vector<QString>& names) {
    setPatternNames(m_patterns, names);
}

void ShotlistOverviewModel::setShowStatusText(bool showText) {
    // An unchanged setting returns early and emits nothing.
    if (showText == m_showStatusText) {
        return;
    }
    m_showStatusText = showText;
    // Only the status column is announced as changed, from the first row to the last. With no rows
    // there is no range to emit.
    if (rowCount() > 0) {
        emit dataChanged(index(0, status), index(rowCount() - 1, status));
    }
}

// Built fresh from the fixed list on each call, so the status-width change and the pattern columns
// never accumulate in the static copy.
std::vector<TableColumn> ShotlistOverviewModel::columns() const {
    std::vector<TableColumn> columns = fixedColumns();
    if (m_showStatusText) {
        columns[status].alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // Room for the longest name, "In-Progress", beside the dot.
        columns[status].idealWidth = 115;
    }
    // Each pattern column uses its name as both title and customisation identifier, is
    // right-aligned, and spans 40 to 100 pixels.
    for (const QString& name : m_patterns.names()) {
        columns.push_back({name, name, 40, 100, false, TableColumn::numeric});
    }
    return columns;
}

ShotInfoComparator ShotlistOverviewModel::sortComparator(int column) const {
    // A fixed column sorts forward by its mapped ShotInfo column. A pattern column sorts by that
    // pattern's output in reverse order: with patterns [a, b], column 12 is 12 − 11 = 1, so it
    // sorts by output(b).
    if (column < fixedColumnCount) {
        return {fixedSortColumns()[static_cast<std::size_t>(column)], SortOrder::forward};
    }
    return {
        ShotInfo::Columns::output(m_patterns.names()[static_cast<std::size_t>(column - fixedColumnCount)]),
        SortOrder::reverse};
}

float ShotlistOverviewModel::share(std::int64_t part, std::int64_t whole) {
    // Gives part / whole as a fraction, e.g. 3 of 4 files give 0.75. A whole of zero or less gives
    // 0 instead of dividing.
    if (whole <= 0) {
        return 0;
    }
    return static_cast<float>(part) / static_cast<float>(whole);
}

QString ShotlistOverviewModel::percentText(float share) {
    return formatPercent(static_cast<double>(share));
}

int ShotlistOverviewModel::columnCount(const QModelIndex& parent) const {
    // Child indexes have no columns. The top level has the fixed columns plus one per pattern.
    return parent.isValid() ? 0 : fixedColumnCount + m_patterns.count();
}

QVariant ShotlistOverviewModel::displayData(const ShotInfo& info, int column) const {
    // The status column has no case here, so it falls through to the empty QVariant at the end. An
    // unset set list or nickname shows as the empty string.
    switch (column) {
    case shot:
        return info.shot.displayName();
    case setList:
        return info.shot.setList.value_or(QString());
    case shotName:
        return info.shot.name;
    case nickname:
        return info.shot.nickname.value_or(QString());
    case rawFileCount:
        return integer(info.captureFileCount);
    case rawFileSize:
        return formatByteCount(info.captureFileFileSizeSum);
    case ratedCount:
        return integer(info.ratedFiles);
    case ratedPercent:
        return percentText(share(info.ratedFiles, info.captureFileCount));
    case taggedCount:
        return integer(info.taggedFiles);
    case taggedPercent:
        return percentText(share(info.taggedFiles, info.captureFileCount));
    default:
        break;
    }
    // Any column past the fixed ones is a pattern column, whose text outputCountText builds from
    // that pattern's count.
    if (column >= fixedColumnCount) {
        return outputCountText(info, outputCount(info, column));
    }
    return {};
}

std::int64_t ShotlistOverviewModel::outputCount(const ShotInfo& info, int column) const {
    // The pattern name is indexed by column minus fixedColumnCount, so the column must lie within
    // the pattern columns.
    const auto found =
        info.outputCounts.find(m_patterns.names()[static_cast<std::size_t>(column - fixedColumnCount)]);
    return found == info.outputCounts.end() ? 0 : found->second;
}

QVariant ShotlistOverviewModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or a row at or beyond rowCount, gives an empty QVariant for every role.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ShotInfo& info = row(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The status cell has no display text. Its status is offered as the raw value under
        // TableRole::shotStatus and as a name for the tooltip.
        return column == status ? QVariant() : displayData(info, column);
    case Qt::EditRole:
        // An editable column hands its display text to the editor, so editing starts from exactly
        // what the cell shows.
        return editedField(column) ? displayData(info, column) : QVariant();
    case TableRole::recordID:
        return QVariant::fromValue<qlonglong>(key(info));
    case TableRole::shotStatus:
        return QVariant::fromValue<qlonglong>(info.shot.status.rawValue);
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        // Only the status cell carries a tooltip and accessible text, both set to the status's
        // display name.
        return column == status ? QVariant(displayName(info.shot.status)) : QVariant();
    case Qt::TextAlignmentRole:
        // Alignment is read from columns(), rebuilt on each call, so it follows the status-text
        // setting.
        return static_cast<int>(columns()[static_cast<std::size_t>(column)].alignment);
    case TableRole::labelColor: {
        // Only pattern columns get a label colour, which outputCountColor chooses from the shot's
        // count. No colour gives an empty QVariant.
        if (column < fixedColumnCount) {
            return {};
        }
        const std::optional<LabelColor> color = outputCountColor(info, outputCount(info, column));
        return color ? QVariant(static_cast<int>(*color)) : QVariant();
    }
    case Qt::FontRole: {
        // Every column from rawFileCount on, pattern columns included, uses the digit font. Of the
        // rest, shot through nickname use the monospaced font and status gets none.
        if (column >= rawFileCount) {
            return tableDigitFont();
        }
        if (column < shot || column > nickname) {
            return {};
        }
        QFont font = CaptureFileCells::monospacedFont();
        // Only the Shot cell of a dropped shot is struck through.
        font.setStrikeOut(column == shot && info.shot.dropped());
        return font;
    }
    default:
        return {};
    }
}

QVariant ShotlistOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        // Vertical headers fall back to the base table model.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return columnHeaderData(columns(), section, role);
}

Qt::ItemFlags ShotlistOverviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = KeyedRowModel::flags(index);
    // A cell that shows only the start of its text is not edited: the start would be written
    // back over the whole text.
    if (index.isValid() && editedField(index.column()) &&
        !ShownText::mayBeCut(displayData(row(index.row()), index.column()).toString())) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool ShotlistOverviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const std::optional<EditedText> field = editedField(index.column());
    // Refuses any role but EditRole, a column without a field, an invalid index, and a model with
    // no commit handler.
    if (role != Qt::EditRole || !field || !index.isValid() || !m_commit) {
        return false;
    }
    const QString text = value.toString();
    const QString shown = displayData(row(index.row()), index.column()).toString();
    // An unchanged value is not committed, and a cell whose text may be cut is refused here just
    // as flags refuses it.
    if (text == shown || ShownText::mayBeCut(shown)) {
        return false;
    }
    // The row itself is left alone: the handler receives the stored shot, the text shown before
    // the edit and the new text. Success is reported once the edit is handed over.
    m_commit(row(index.row()).shot, *field, shown, text);
    return true;
}

} // namespace Tessery
