/*
 * Supplies the cells of the shot files table from the capture file status rows held by
 * KeyedRowModel. The nine fixed columns take their text from the local text switch or the shared
 * cell helpers, their alignment from fixedColumns and their sort key from fixedSortColumns, all
 * indexed by the Column enum, so the two lists must keep its order. Columns from fixedColumnCount
 * on are output patterns: setOutputPatterns fills m_patterns and the name-to-pattern map,
 * setOutputFiles hands in the outputs read, and outputAppearance joins row, pattern and outputs
 * into what outputCellData returns per role. Setters that change output state end in
 * outputCellsChanged, which repaints only the pattern columns.
 */
#include "app/views/tables/ShotFilesModel.h"

#include "app/data/formatting/MetadataSourceHelp.h"
#include "app/views/cells/CaptureFileCells.h"
#include "app/views/cells/MonospacedDigits.h"
#include "app/views/cells/TableRoles.h"

namespace Tessery {

namespace {

using Keelstone::CaptureFileStatus;
namespace Cells = CaptureFileCells;

// One entry per Column value in enum order; data() reads the alignment by column number and
// columns() puts these before the pattern columns.
const std::vector<TableColumn>& fixedColumns() {
    static const std::vector<TableColumn> columns{
        {QStringLiteral("Filename"), QStringLiteral("filename"), 100, 300},
        {QStringLiteral("Color Tag"), QStringLiteral("color_tag"), 60, 60, true, TableColumn::centred},
        {QStringLiteral("Rating"), QStringLiteral("rating"), 75, 75, true, TableColumn::centred},
        {QStringLiteral("Date"), QStringLiteral("exposure_date"), 150, 170},
        {QStringLiteral("Aperture"), QStringLiteral("exposure_aperture"), 75, 75, false,
         TableColumn::numeric},
        {QStringLiteral("Shutter Speed"), QStringLiteral("exposure_shutter_speed"), 80, 100, false,
         TableColumn::numeric},
        {QStringLiteral("ISO"), QStringLiteral("exposure_iso"), 55, 60, false, TableColumn::numeric},
        {QStringLiteral("File Size"), QStringLiteral("file_size"), 75, 80, false, TableColumn::numeric,
         false},
        {QStringLiteral("Metadata Source"), QStringLiteral("metadata_source"), 75, 110, false,
         Qt::AlignLeft | Qt::AlignVCenter, false},
    };
    return columns;
}

// Also in Column order, so sortComparator can index it by column number: column 0, Filename, sorts
// by path.
const std::vector<CaptureFileStatus::Columns>& fixedSortColumns() {
    static const std::vector<CaptureFileStatus::Columns> columns{
        CaptureFileStatus::Columns::path,
        CaptureFileStatus::Columns::colorTag,
        CaptureFileStatus::Columns::starRating,
        CaptureFileStatus::Columns::exposureDate,
        CaptureFileStatus::Columns::exposureAperture,
        CaptureFileStatus::Columns::exposureShutterSpeed,
        CaptureFileStatus::Columns::exposureISO,
        CaptureFileStatus::Columns::fileSize,
        CaptureFileStatus::Columns::metadataSource,
    };
    return columns;
}

// The columns whose cells sharedCellData answers; data() falls through to it for any role or
// column it does not answer itself.
constexpr Cells::SharedColumns sharedColumns{ShotFilesModel::filename, ShotFilesModel::colorTag,
                                             ShotFilesModel::rating};

// The text of a column beside the shared ones.
std::optional<QString> text(const Keelstone::CaptureFile& file, int column) {
    switch (column) {
    case ShotFilesModel::date:
        return Cells::exposureDate(file);
    case ShotFilesModel::aperture:
        return Cells::aperture(file);
    case ShotFilesModel::shutterSpeed:
        return Cells::shutterSpeed(file);
    case ShotFilesModel::iso:
        return Cells::iso(file);
    case ShotFilesModel::fileSize:
        return Cells::fileSize(file);
    case ShotFilesModel::metadataSource:
        return Cells::metadataSource(file);
    default:
        return std::nullopt;
    }
}

} // namespace

ShotFilesModel::ShotFilesModel(QObject* parent)
    : KeyedRowModel(parent) {}

// The map is rebuilt from scratch, so a pattern no longer listed loses its entry; a later pattern
// with the same name replaces the earlier one in the map.
void ShotFilesModel::setOutputPatterns(const std::vector<Keelstone::MatchingPattern>& patterns) {
    std::vector<QString> names;
    m_outputPatterns.clear();
    for (const Keelstone::MatchingPattern& pattern : patterns) {
        names.push_back(pattern.name);
        m_outputPatterns.insert_or_assign(pattern.name, pattern);
    }
    setPatternNames(m_patterns, names);
    // A pattern renamed in place keeps its column, but not its id.
    outputCellsChanged();
}

void ShotFilesModel::setOutputPatterns(const std::vector<QString>& names) {
    std::vector<Keelstone::MatchingPattern> patterns;
    for (const QString& name : names) {
        patterns.emplace_back(std::nullopt, name, QString(), true, false);
    }
    setOutputPatterns(patterns);
}

// An equal set of outputs returns early, sparing a repaint of every output cell.
void ShotFilesModel::setOutputFiles(CaptureFileOutputs outputs) {
    if (outputs == m_outputs) {
        return;
    }
    m_outputs = std::move(outputs);
    outputCellsChanged();
}

void ShotFilesModel::setShowOutputPaths(bool show) {
    if (show == m_showOutputPaths) {
        return;
    }
    m_showOutputPaths = show;
    outputCellsChanged();
}

// Covers every row from the first pattern column to the last column: with 500 rows and two
// patterns, (0, 9) to (499, 10). With no rows or no pattern columns the range would be empty, so
// nothing is emitted.
void ShotFilesModel::outputCellsChanged() {
    if (rowCount() > 0 && m_patterns.count() > 0) {
        emit dataChanged(index(0, fixedColumnCount), index(rowCount() - 1, columnCount() - 1));
    }
}

// Out-of-range rows and fixed columns give none. The pattern is found by its column's name, then
// the outputs are looked up by the row's id and the pattern's id; no presence means the row's
// outputs have not been read.
std::optional<OutputStatusAppearance> ShotFilesModel::outputAppearance(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < fixedColumnCount || column >= columnCount()) {
        return std::nullopt;
    }
    const CaptureFileStatus& status = this->row(row);
    const QString& name = m_patterns.names()[static_cast<std::size_t>(column - fixedColumnCount)];
    const Keelstone::MatchingPattern& pattern = m_outputPatterns.at(name);
    const std::optional<Presence<Keelstone::OutputFile>> presence =
        m_outputs.presence(status.id(), pattern.id);
    if (!presence) {
        return std::nullopt;
    }
    return outputStatusAppearance(status, pattern, *presence, m_showOutputPaths);
}

// The first switch drops unhandled roles and answers the font before any appearance is built, so
// those roles cost no lookup.
QVariant ShotFilesModel::outputCellData(int row, int column, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: // drawn as a symbol: its help says what it shows
    case TableRole::statusSymbol:
    case TableRole::labelColor:
        break;
    case Qt::FontRole:
        return Cells::monospacedFont();
    default:
        return {};
    }
    const std::optional<OutputStatusAppearance> appearance = outputAppearance(row, column);
    if (!appearance) {
        return {};
    }
    // Tool tip, accessible text and any other role let through above get the help text; an empty
    // title gives a null value rather than an empty string.
    switch (role) {
    case Qt::DisplayRole:
        return appearance->title.isEmpty() ? QVariant() : QVariant(appearance->title);
    case TableRole::statusSymbol:
        return static_cast<int>(appearance->symbol);
    case TableRole::labelColor:
        return static_cast<int>(appearance->color);
    default:
        return appearance->helpText;
    }
}

// Each pattern column uses its name as both title and key, is 40 to 100 wide and centred.
std::vector<TableColumn> ShotFilesModel::columns() const {
    std::vector<TableColumn> columns = fixedColumns();
    for (const QString& name : m_patterns.names()) {
        columns.push_back({name, name, 40, 100, false, TableColumn::centred});
    }
    return columns;
}

// A pattern column sorts by the output of the pattern named at that place: column 10 takes
// names()[1].
CaptureFileStatusComparator ShotFilesModel::sortComparator(int column) const {
    if (column < fixedColumnCount) {
        return {fixedSortColumns()[static_cast<std::size_t>(column)], SortOrder::forward};
    }
    return {CaptureFileStatus::Columns::output(
                m_patterns.names()[static_cast<std::size_t>(column - fixedColumnCount)]),
            SortOrder::reverse};
}

// A table model: a valid parent has no columns.
int ShotFilesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fixedColumnCount + m_patterns.count();
}

// The record id is answered for every column before the fixed and pattern columns part, so the
// table can read it from any cell of a row.
QVariant ShotFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const CaptureFileStatus& status = row(index.row());
    const Keelstone::CaptureFile& file = status.captureFile;
    const int column = index.column();
    if (role == TableRole::recordID) {
        return QVariant::fromValue<qlonglong>(status.id());
    }
    if (column >= fixedColumnCount) {
        return outputCellData(index.row(), column, role);
    }
    switch (role) {
    case Qt::DisplayRole:
        if (const std::optional<QString> own = text(file, column)) {
            return *own;
        }
        break;
    case Qt::TextAlignmentRole:
        return static_cast<int>(fixedColumns()[static_cast<std::size_t>(column)].alignment);
    case Qt::ToolTipRole:
        return column == colorTag || column == rating ? QVariant(metadataSourceHelp(file)) : QVariant();
    // Date, aperture, shutter speed, ISO and file size are the columns between date and fileSize
    // in the enum.
    case Qt::FontRole:
        // The figures line up in their columns.
        if (column >= date && column <= fileSize) {
            return tableDigitFont();
        }
        break;
    default:
        break;
    }
    return Cells::sharedCellData(file, column, sharedColumns, role);
}

// Vertical headers keep the base behaviour; horizontal ones come from the current columns, pattern
// columns included.
QVariant ShotFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return columnHeaderData(columns(), section, role);
}

} // namespace Tessery
