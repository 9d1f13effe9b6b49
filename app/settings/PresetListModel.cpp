/*
 * Provides a view with a two-level tree: two section rows at the top, each with its presets or a
 * single placeholder row beneath it. An index's internal id gives its level: 0 for a section, and
 * section plus one for a child. parent, presetAt, data and flags work out positions from that tag
 * alone. setPresets turns each new list for a section into removals, moves, insertions and data
 * changes keyed by id. Name edits are not applied here but sent out through renameRequested.
 */
#include "app/settings/PresetListModel.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace Tessery {

namespace {

// Child indexes carry their section plus one; sections carry 0.
constexpr quintptr sectionTag = 0;

// Section 0 is capture and section 1 output, matching sectionRow.
QString sectionTitle(int section) {
    return section == 0 ? PresetListModel::tr("Capture Presets") : PresetListModel::tr("Output Presets");
}

QString placeholderText(int section) {
    return section == 0 ? PresetListModel::tr("No Capture Presets")
                        : PresetListModel::tr("No Output Presets");
}

} // namespace

PresetListModel::PresetListModel(QObject* parent)
    : QAbstractItemModel(parent) {}

const std::vector<TokenPreset>& PresetListModel::presets(PresetKind kind) const {
    // sectionRow maps capture to 0 and every other kind to 1.
    return m_sections[std::size_t(sectionRow(kind))];
}

void PresetListModel::setPresets(PresetKind kind, const std::vector<TokenPreset>& next) {
    const int section = sectionRow(kind);
    auto& rows = m_sections[std::size_t(section)];
    bool& placeholder = m_placeholders[std::size_t(section)];
    const QModelIndex parent = sectionIndex(kind);
    // An empty delivery removes all rows in one step and then shows the placeholder; each step
    // runs only if needed, so repeated empty deliveries emit nothing.
    if (next.empty()) {
        if (!rows.empty()) {
            beginRemoveRows(parent, 0, int(rows.size()) - 1);
            rows.clear();
            endRemoveRows();
        }
        if (!placeholder) {
            beginInsertRows(parent, 0, 0);
            placeholder = true;
            endInsertRows();
        }
        return;
    }
    // The placeholder sits at row 0 and must go before real rows are compared by position.
    if (placeholder) {
        beginRemoveRows(parent, 0, 0);
        placeholder = false;
        endRemoveRows();
    }
    // Rows whose preset is gone, from the bottom up.
    for (int row = int(rows.size()) - 1; row >= 0; --row) {
        // Going from the bottom up keeps the rows not yet checked at their indexes after an erase.
        const auto id = rows[std::size_t(row)].id;
        if (std::none_of(next.begin(), next.end(),
                         [&](const TokenPreset& preset) { return preset.id == id; })) {
            beginRemoveRows(parent, row, row);
            rows.erase(rows.begin() + row);
            endRemoveRows();
        }
    }
    // Then each position in turn: the same preset stays (changed if need be), one
    // further down moves up, a new one is inserted.
    for (std::size_t position = 0; position < next.size(); ++position) {
        const TokenPreset& wanted = next[position];
        // The search starts at position because the rows above it already match next; e.g. rows
        // [a,b,c] and next [c,a]: b is removed, then position 0 finds c at row 1 and moves it up,
        // and position 1 finds a in place.
        const auto found = std::find_if(rows.begin() + std::ptrdiff_t(position), rows.end(),
                                        [&](const TokenPreset& preset) { return preset.id == wanted.id; });
        const int row = int(position);
        if (found == rows.end()) {
            beginInsertRows(parent, row, row);
            rows.insert(rows.begin() + row, wanted);
            endInsertRows();
            continue;
        }
        const int from = int(found - rows.begin());
        if (from != row) {
            // from is always below row because the search starts at row, so the row only moves up
            // and row is its destination index.
            beginMoveRows(parent, from, from, parent, row);
            TokenPreset moved = std::move(*found);
            rows.erase(found);
            rows.insert(rows.begin() + row, std::move(moved));
            endMoveRows();
        }
        // Same id but other fields changed, e.g. a rename: the row is replaced in place and only
        // its data change is announced.
        if (rows[position] != wanted) {
            rows[position] = wanted;
            const QModelIndex changed = index(row, 0, parent);
            emit dataChanged(changed, changed);
        }
    }
}

QModelIndex PresetListModel::sectionIndex(PresetKind kind) const {
    // Sections are the top-level rows, tagged 0.
    return createIndex(sectionRow(kind), 0, sectionTag);
}

QModelIndex PresetListModel::indexOf(std::optional<std::int64_t> presetID) const {
    if (!presetID) {
        return {};
    }
    // Both sections are searched in order; an id found in neither gives an invalid index.
    for (const PresetKind kind : allPresetKinds) {
        const auto& rows = presets(kind);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].id == presetID) {
                return index(int(row), 0, sectionIndex(kind));
            }
        }
    }
    return {};
}

std::optional<std::int64_t> PresetListModel::presetID(const QModelIndex& index) {
    // Reads through the index's own model; sections, placeholders and presets without an id give
    // an invalid value and so nullopt.
    const QVariant value = index.data(PresetIDRole);
    return value.isValid() ? std::optional<std::int64_t>(value.toLongLong()) : std::nullopt;
}

const TokenPreset* PresetListModel::presetAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == sectionTag) {
        return nullptr;
    }
    // The tag minus one is the section; a row past its presets is the placeholder and gives
    // nullptr.
    const auto& rows = m_sections[std::size_t(index.internalId() - 1)];
    return index.row() < int(rows.size()) ? &rows[std::size_t(index.row())] : nullptr;
}

QModelIndex PresetListModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, column, sectionTag);
    }
    // Children carry their section plus one, which keeps 0 free for sections.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex PresetListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == sectionTag) {
        return {};
    }
    // A child's parent is the section row its tag names.
    return createIndex(int(child.internalId() - 1), 0, sectionTag);
}

int PresetListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        // The top level always has the two sections.
        return 2;
    }
    // Preset and placeholder rows have no children.
    if (parent.internalId() != sectionTag || parent.column() != 0) {
        return 0;
    }
    const auto section = std::size_t(parent.row());
    // At most one term is nonzero, because setPresets shows the placeholder only while the section
    // is empty.
    return int(m_sections[section].size()) + (m_placeholders[section] ? 1 : 0);
}

int PresetListModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant PresetListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (index.internalId() == sectionTag) {
        if (role == Qt::DisplayRole) {
            return sectionTitle(index.row());
        }
        if (role == Qt::FontRole) {
            QFont font = QGuiApplication::font();
            font.setBold(true);
            // Headers use the application font, bold and at 90% size; e.g. 13 points becomes 11.7.
            font.setPointSizeF(font.pointSizeF() * 0.9);
            return font;
        }
        if (role == Qt::ForegroundRole) {
            return QGuiApplication::palette().color(QPalette::PlaceholderText);
        }
        return {};
    }
    const TokenPreset* preset = presetAt(index);
    // A child with no preset is the placeholder row.
    if (preset == nullptr) {
        switch (role) {
        case Qt::DisplayRole:
            return placeholderText(int(index.internalId() - 1));
        case Qt::ForegroundRole:
            return QGuiApplication::palette().color(QPalette::PlaceholderText);
        case IsPlaceholderRole:
            return true;
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return preset->name;
    case PresetIDRole:
        // A preset without an id gives an invalid value, which presetID turns into nullopt.
        return preset->id ? QVariant(qlonglong(*preset->id)) : QVariant();
    case IsPlaceholderRole:
        return false;
    default:
        return {};
    }
}

bool PresetListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const TokenPreset* preset = presetAt(index);
    if (preset == nullptr || role != Qt::EditRole) {
        return false;
    }
    // The row is not changed here; it shows the new name only when the store delivers it back
    // through setPresets.
    emit renameRequested(preset->id, value.toString());
    return true;
}

Qt::ItemFlags PresetListModel::flags(const QModelIndex& index) const {
    // Only preset rows can be selected or edited.
    if (presetAt(index) != nullptr) {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
    }
    if (!index.isValid()) {
        // The root is no row: it has no flags of a row.
        return Qt::NoItemFlags;
    }
    // The placeholder is enabled but cannot be selected.
    if (index.internalId() != sectionTag) {
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    // Section headers are enabled and may have children.
    return Qt::ItemIsEnabled;
}

} // namespace Tessery
